#include "server/admin/DemoData.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Exception.h"
#include "server/PasswordHash.h"
#include "server/RuntimeFunctions.h"
#include "server/Schema.h"
#include "server/Server.h"
#include "server/admin/CreateDatabase.h"
#include "server/admin/demo/DemoRows.h"

#include <sqlite3.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace fs = std::filesystem;

namespace korva::server {

namespace {

const char* const kUpperDigits = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const char* const kDemoAlphabet = "ABCDEFGHJKLMNPQRSTUVWXYZabcdefghijkmnopqrstuvwxyz23456789";

} // namespace

namespace {

// Fills a new database in folder (which holds nothing yet).
DemoResult Build(const std::string& folder, const DemoOptions& options)
{
    CreateDatabase(folder, false);
    auto server = Server::Open(folder);
    DemoResult result;
    // The dialect reads an unquoted password as a name: it must start with a letter.
    const std::string rolePassword = RandomPassword(1, "ABCDEFGHIJKLMNOPQRSTUVWXYZ") + RandomPassword(28, kUpperDigits);
    server->SetRolePassword(rolePassword);
    result.rolePassword = rolePassword;
    result.demoUser = "DEMO";
    result.demoPassword = RandomPassword(12, kDemoAlphabet);
    server->SetUser(result.demoUser, result.demoPassword, {1, 2, 4, 5});
    if (options.secretsInMemory) {
        // Before the long part: a process killed while generating rows must
        // not leave a password behind.
        std::error_code ec;
        fs::remove(fs::path(folder) / kModuleConfFile, ec);
    } else {
        WritePrivateFile((fs::path(folder) / kDemoCredentialsFile).string(),
                         "KORVA_DEMO_USER=" + result.demoUser + "\nKORVA_DEMO_PASSWORD=" + result.demoPassword + "\n");
    }

    if (options.scale > 0) {
        const double today = options.today > 0 ? std::floor(options.today) : std::floor(ServerNow(0));
        const SqliteConnection owned = OpenSchemaConnection(folder);
        sqlite3* db = owned.get();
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
            throw;
        }
    }
    return result;
}

void Rename(const fs::path& from, const fs::path& to)
{
    std::error_code ec;
    fs::rename(from, to, ec);
    if (ec)
        throw EDatabaseError("ORA-00600: internal error: cannot move " + from.string() + " to " + to.string() + ": " +
                             ec.message());
}

// The files of the finished database into folder. korva.db goes last and the
// old one first: a folder without it holds no database, so no interruption
// can leave one that looks whole but is not.
void MoveInto(const fs::path& build, const fs::path& folder)
{
    std::error_code ec;
    std::vector<std::string> schemas = SchemaNames();
    std::stable_partition(schemas.begin(), schemas.end(), [](const std::string& s) { return s == "korva"; });
    for (const std::string& schema : schemas)
        for (const char* suffix : {"", "-wal", "-shm", "-journal"})
            fs::remove(folder / (schema + ".db" + suffix), ec);
    std::reverse(schemas.begin(), schemas.end());
    for (const char* file : {kModuleConfFile, kDemoCredentialsFile})
        if (fs::exists(build / file))
            Rename(build / file, folder / file);
    for (const std::string& schema : schemas) {
        for (const char* suffix : {"-wal", ""}) {
            const fs::path from = build / (schema + ".db" + suffix);
            if (fs::exists(from))
                Rename(from, folder / (schema + ".db" + suffix));
        }
    }
}

} // namespace

DemoResult InitDemoDatabase(const std::string& folder, const DemoOptions& options)
{
    if (Server::Exists(folder) && !options.force)
        throw EDatabaseError("ORA-01501: database already exists in " + folder + " (use --force to replace it)");
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        throw EDatabaseError("ORA-00600: internal error: cannot create folder " + folder + ": " + ec.message());
    // The schema files hold the password hashes: the folder is its owner's alone.
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    RemoveStaleLeftovers(folder, ".init-");
    const fs::path build = fs::path(folder) / (".init-" + std::to_string(::getpid()));
    fs::remove_all(build, ec);
    DemoResult result;
    try {
        result = Build(build.string(), options);
        if (options.beforeMove)
            options.beforeMove(build.string());
        MoveInto(build, folder);
    } catch (...) {
        fs::remove_all(build, ec);
        throw;
    }
    fs::remove_all(build, ec);
    result.moduleConfPath = (fs::path(folder) / kModuleConfFile).string();
    result.credentialsPath = (fs::path(folder) / kDemoCredentialsFile).string();
    return result;
}

} // namespace korva::server
