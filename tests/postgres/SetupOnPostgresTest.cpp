// A newcomer's PostgreSQL database: `korva-server init` writes the demo user
// down where the programs find it, a killed init leaves nothing the next one
// keeps, and text PostgreSQL refuses says so in the dialect's words.
#include "platform/core/Exception.h"
#include "platform/db/TsvWriter.h"
#include "server/postgres/PgCredentials.h"
#include "server/Session.h"
#include "server/postgres/PgSession.h"
#include "tests/support/DeadPid.h"
#include "tests/support/PgTestDatabase.h"
#include "tests/support/PrivateCluster.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

namespace fs = std::filesystem;
using namespace korva;

test::ProgramOutput RunTool(const std::string& program, const std::vector<std::string>& args, const std::string& password = {})
{
    test::ProgramOptions o;
    o.withErrors = true;
    if (!password.empty())
        o.environment.emplace_back("KORVA_PASSWORD", password);
    return test::RunProgram(program, args, o);
}

// The database's own configuration folder for the programs this test starts.
class ConfigHome {
public:
    ConfigHome() { setenv("XDG_CONFIG_HOME", folder_.Path().c_str(), 1); }
    ~ConfigHome() { unsetenv("XDG_CONFIG_HOME"); }
    const std::string& Path() const { return folder_.Path(); }

private:
    test::TempFolder folder_{"xdg"};
};

TEST(NewcomerOnPostgres, InitWritesTheDemoUserDownAndTheProgramsUseIt)
{
    const ConfigHome home;
    // A cluster of its own: in the suite's, other programs' databases would
    // already have the demo login, whose password init then keeps.
    const test::PrivateCluster cluster;
    const std::string& location = cluster.Uri(); // the administrator's URI

    const test::ProgramOutput init = RunTool("korva-server", {"init", location, "--scale", "0.1", "--force"});
    ASSERT_EQ(init.status, 0) << init.out;
    const std::string file = server::pg::DemoCredentialsPath(location);
    EXPECT_EQ(file.rfind(home.Path() + "/korva/demo-credentials/", 0), 0u) << file;
    EXPECT_NE(init.out.find("arquivo das credenciais de demonstração: " + file + "\n"), std::string::npos) << init.out;
    struct stat st {};
    ASSERT_EQ(stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    std::string user, password;
    ASSERT_TRUE(server::pg::ReadDemoCredentials(location, user, password));
    EXPECT_EQ(user, "DEMO");
    EXPECT_NE(init.out.find("senha de demonstração: " + password + "\n"), std::string::npos) << init.out;
    const std::string rolePassword = server::pg::ReadDemoRolePassword(location);
    EXPECT_NE(init.out.find("senha do papel para o módulo (KORVA_ROLE_PASSWORD): " + rolePassword + "\n"), std::string::npos)
        << init.out;

    // Started with the administrator's URI and no user, the tool runs as the
    // demo user: the same companies, the same figures.
    const std::vector<std::string> period = {"--empresa", "0", "--de", "01/01/2000", "--ate", "31/12/2099", "--base", "31/12/2099",
                                             "--almoxarifados", "1,2,3"};
    std::vector<std::string> asAdmin = {"--db", location};
    asAdmin.insert(asAdmin.end(), period.begin(), period.end());
    std::vector<std::string> asDemo = asAdmin;
    asDemo.insert(asDemo.end(), {"--user", user});
    const test::ProgramOutput withoutUser = RunTool("balanco", asAdmin);
    const test::ProgramOutput withUser = RunTool("balanco", asDemo, password);
    ASSERT_EQ(withUser.status, 0) << withUser.out;
    EXPECT_EQ(withoutUser.status, 0) << withoutUser.out;
    // The demo user's companies have receivables (the administrator has no company).
    const std::string receivables = "\tCONTAS A RECEBER\t\t \t\t\t";
    const std::size_t at = withUser.out.find(receivables);
    ASSERT_NE(at, std::string::npos) << withUser.out;
    EXPECT_NE(withUser.out.substr(at + receivables.size(), 2), "0\t") << withUser.out;
    EXPECT_EQ(withoutUser.out, withUser.out);

    // The installation's role password wins over the file's; a wrong one, or
    // none at all, ends the run with the reason instead of empty figures.
    test::ProgramOptions wrongRole;
    wrongRole.withErrors = true;
    wrongRole.environment = {{"KORVA_ROLE_PASSWORD", "ERRADA123"}};
    const test::ProgramOutput refused = test::RunProgram("balanco", asAdmin, wrongRole);
    EXPECT_EQ(refused.status, 1) << refused.out;
    EXPECT_NE(refused.out.find("ORA-01979"), std::string::npos) << refused.out;
    EXPECT_EQ(refused.out.find("ERRADA123"), std::string::npos) << refused.out;
    // `set role-password` carries the new password into the file.
    const test::ProgramOutput set = RunTool("korva-server", {"set", location, "role-password", "NOVOPAPEL456"});
    ASSERT_EQ(set.status, 0) << set.out;
    EXPECT_EQ(server::pg::ReadDemoRolePassword(location), "NOVOPAPEL456");
    EXPECT_EQ(RunTool("balanco", asAdmin).out, withUser.out);
    server::pg::WriteDemoCredentials(location, user, password, "");
    const test::ProgramOutput noRole = RunTool("balanco", asAdmin);
    EXPECT_EQ(noRole.status, 1) << noRole.out;
    EXPECT_NE(noRole.out.find("a senha do papel KORVA_USER não foi informada"), std::string::npos) << noRole.out;
}

TEST(NewcomerOnPostgres, TheNextInitRemovesWhatAKilledOneLeft)
{
    const fs::path temp = fs::temp_directory_path();
    const fs::path stale = temp / ("korva-pg-init-" + std::to_string(test::DeadPid()) + "-aB3xYz");
    const fs::path running = temp / ("korva-pg-init-" + std::to_string(getppid()) + "-aB3xYz");
    for (const fs::path& p : {stale, running}) {
        fs::create_directories(p / "db");
        std::ofstream(p / "db" / "schema.db") << "metade";
    }
    server::DemoOptions none;
    none.scale = 0;
    const test::PgTestDatabase database("stale", none);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running / "db" / "schema.db"));
    std::error_code ec;
    fs::remove_all(running, ec);
    // And this init left no scratch folder of its own.
    for (const auto& e : fs::directory_iterator(temp))
        EXPECT_NE(e.path().filename().string().rfind("korva-pg-init-" + std::to_string(getpid()) + "-", 0), 0u) << e.path();
}

// Legacy Latin-1 bytes: the embedded server keeps them and the programs read
// them as Windows-1252; PostgreSQL refuses them, and says what is wrong.
TEST(NewcomerOnPostgres, TextThatIsNotUtf8)
{
    const test::TempDatabase embedded("latin1");
    server::DemoOptions none;
    none.scale = 0;
    const test::PgTestDatabase postgres("latin1", none);
    const db::ParamValues latin1{{"T", Variant::FromString("Poupan\xe7" "a")}};
    auto tsv = [&](db::DriverSession& s) {
        try {
            auto cursor = s.Execute("select :t t from dual", latin1);
            std::ostringstream out;
            db::WriteTsv(*cursor, out);
            return out.str();
        } catch (const Exception& e) {
            return "ERROR: " + e.Message();
        }
    };
    EXPECT_EQ(tsv(*embedded.Login()), "T\nPoupan\xc3\xa7" "a\n");
    const std::string refused = tsv(*postgres.Login());
    EXPECT_EQ(refused.rfind("ERROR: ORA-29275: o texto contém bytes que não formam caracteres válidos", 0), 0u) << refused;
    EXPECT_EQ(refused.find("ORA-00600"), std::string::npos) << refused;
}

} // namespace
