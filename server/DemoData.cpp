#include "server/DemoData.h"

#include "platform/core/Exception.h"
#include "server/PasswordHash.h"
#include "server/RuntimeFunctions.h"
#include "server/Schema.h"
#include "server/Server.h"
#include "server/demo/DemoRows.h"

#include <sqlite3.h>

#include <cmath>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace korva::server {

namespace {

const char* const kUpperDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const char* const kDemoAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";

} // namespace

DemoResult InitDemoDatabase(const std::string& folder, const DemoOptions& options)
{
    Server::Create(folder, options.force);
    auto server = Server::Open(folder);
    DemoResult result;
    // The dialect reads an unquoted password as a name: it must start with a letter.
    const std::string rolePassword = RandomPassword(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ") + RandomPassword(28, kUpperDigits);
    server->SetRolePassword(rolePassword);
    result.moduleConfPath = (fs::path(server->Folder()) / kModuleConfFile).string();
    result.demoUser = "DEMO";
    result.demoPassword = RandomPassword(12, kDemoAlphabet);
    server->SetUser(result.demoUser, result.demoPassword, {1, 2, 4, 5});
    result.credentialsPath = (fs::path(server->Folder()) / kDemoCredentialsFile).string();
    WritePrivateFile(result.credentialsPath, "KORVA_DEMO_USER=" + result.demoUser + "\nKORVA_DEMO_PASSWORD=" + result.demoPassword + "\n");

    if (options.scale > 0) {
        const double today = options.today > 0 ? std::floor(options.today) : std::floor(ServerNow(0));
        sqlite3* db = OpenSchemaConnection(server->Folder());
        try {
            ExecScript(db, "BEGIN");
            demo::GenerateDemoRows(db, options.scale, options.seed, today);
            ExecScript(db, "COMMIT");
            std::string analyze;
            for (const auto& schema : SchemaNames())
                analyze += "ANALYZE " + schema + ";";
            ExecScript(db, analyze);
        } catch (...) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            CloseConnection(db);
            throw;
        }
        CloseConnection(db);
    }
    return result;
}

bool ReadDemoCredentials(const std::string& folder, std::string& user, std::string& password)
{
    std::ifstream in(fs::path(folder) / kDemoCredentialsFile);
    if (!in)
        return false;
    std::string line;
    user.clear();
    password.clear();
    while (std::getline(in, line)) {
        if (line.rfind("KORVA_DEMO_USER=", 0) == 0)
            user = line.substr(16);
        else if (line.rfind("KORVA_DEMO_PASSWORD=", 0) == 0)
            password = line.substr(20);
    }
    return !user.empty();
}

} // namespace korva::server
