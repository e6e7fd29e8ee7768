// The command-line tool end to end.
#include "tests/support/EmbeddedServerFixture.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempFolder.h"

#include <fstream>

using namespace korva::server;
using namespace korva::test;

namespace {

using Output = korva::test::ProgramOutput;

// The tool with arguments of our own (no outside input), stdout captured;
// `input` is its standard input.
Output Tool(const std::vector<std::string>& args, const std::string& input = {})
{
    korva::test::ProgramOptions options;
    options.input = input;
    return korva::test::RunProgram("korva-server", args, options);
}

TEST(Cli, InitUserSqlSet)
{
    const korva::test::TempFolder scratch("cli");
    const std::string dir = scratch.File("db");
    Output init = Tool({"init", dir, "--scale", "0"});
    ASSERT_EQ(init.status, 0) << init.out;
    EXPECT_NE(init.out.find("usuário de demonstração: DEMO"), std::string::npos) << init.out;
    EXPECT_NE(init.out.find("senha de demonstração: "), std::string::npos);
    EXPECT_NE(init.out.find(dir + "/module.conf"), std::string::npos);
    EXPECT_EQ(std::filesystem::status(dir + "/demo-credentials.conf").permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);

    // An existing database stays unless --force is given.
    EXPECT_NE(Tool({"init", dir, "--scale", "0"}).status, 0);

    EXPECT_EQ(Tool({"user", dir, "fiscal", "senha-fiscal", "1", "3"}).status, 0);
    Output sql = Tool({"sql", dir, "--user", "fiscal", "--password", "senha-fiscal",
                       "select user \"USER\", korva.permissao_empresa(3) p3, korva.permissao_empresa(2) p2 from dual",
                       "select 1.5 a, -0.25 b, 1000000 c, to_date('05/03/2024 10:11:12', 'DD/MM/YYYY HH24:MI:SS') d, null e, 'x' \"Quoted\" from dual",
                       "insert into korva_fin.banco (codigo_banco, nome) values (1, 'Banco')"});
    EXPECT_EQ(sql.status, 0);
    EXPECT_EQ(sql.out, "USER\tP3\tP2\nFISCAL\t1\t0\n"
                       "A\tB\tC\tD\tE\tQuoted\n1.5\t-0.25\t1000000\t2024-03-05 10:11:12\t\tx\n");

    // The demo user by default, from the folder's credentials file.
    EXPECT_EQ(Tool({"sql", dir, "select user from dual", "select nome from korva_fin.banco"}).out, "USER\nDEMO\nNOME\nBanco\n");
    EXPECT_NE(Tool({"sql", dir, "--user", "fiscal", "--password", "errada", "select 1 x from dual"}).status, 0);
    EXPECT_NE(Tool({"sql", dir, "select * from korva_fin.nao_existe"}).status, 0);

    EXPECT_EQ(Tool({"set", dir, "fault", "*|ORA-20001: fora do ar"}).status, 0);
    EXPECT_NE(Tool({"sql", dir, "select 1 x from dual"}).status, 0);
    EXPECT_EQ(Tool({"set", dir, "fault", ""}).status, 0);
    EXPECT_EQ(Tool({"sql", dir, "select 1 x from dual"}).out, "X\n1\n");
    EXPECT_EQ(Tool({"set", dir, "clock-offset", "7200"}).status, 0);
    EXPECT_EQ(Tool({"sql", dir, "select round((sysdate - sysdate) * 24) x from dual"}).out, "X\n0\n");
    EXPECT_EQ(Server::Open(dir)->Setting(setting::kClockOffset), "7200");
    EXPECT_EQ(Tool({"set", dir, "role-password", "NOVASENHADOPAPEL123"}).status, 0);
    auto s = Session::Login(dir, "fiscal", "senha-fiscal");
    EXPECT_NO_THROW(s->Execute("SET ROLE KORVA_USER IDENTIFIED BY NOVASENHADOPAPEL123", {}));
    EXPECT_NE(Tool({"set", dir, "no-such-key", "1"}).status, 0);

    EXPECT_EQ(Tool({"init", dir, "--scale", "0", "--force"}).status, 0);
    EXPECT_THROW(Session::Login(dir, "fiscal", "senha-fiscal"), korva::EDatabaseError);
}

// New passwords can stay out of the process list: from a file or from the
// first line of standard input.
TEST(Cli, NewPasswordsFromAFileOrStandardInput)
{
    const korva::test::TempFolder scratch("cli");
    const std::string dir = scratch.File("db");
    ASSERT_EQ(Tool({"init", dir, "--scale", "0"}).status, 0);
    const std::string userFile = scratch.File("fiscal.pw");
    const std::string roleFile = scratch.File("role.pw");
    const std::string emptyFile = scratch.File("empty.pw");
    std::ofstream(userFile) << "senha do arquivo\n";
    std::ofstream(roleFile) << "PAPELDOARQUIVO123\r\n";
    std::ofstream(emptyFile) << "\n";

    EXPECT_EQ(Tool({"user", dir, "fiscal", "--password-file", userFile, "1"}).status, 0);
    EXPECT_EQ(Tool({"set", dir, "role-password", "--password-file", roleFile}).status, 0);
    auto s = Session::Login(dir, "fiscal", "senha do arquivo");
    EXPECT_NO_THROW(s->Execute("SET ROLE KORVA_USER IDENTIFIED BY PAPELDOARQUIVO123", {}));

    EXPECT_EQ(Tool({"user", dir, "contador", "-", "2"}, "senha da entrada\nresto ignorado\n").status, 0);
    EXPECT_NO_THROW(Session::Login(dir, "contador", "senha da entrada"));
    EXPECT_EQ(Tool({"set", dir, "role-password", "-"}, "PAPELDAENTRADA456\n").status, 0);
    s = Session::Login(dir, "contador", "senha da entrada");
    EXPECT_NO_THROW(s->Execute("SET ROLE KORVA_USER IDENTIFIED BY PAPELDAENTRADA456", {}));

    // No password, or nothing usable where it should come from: refused, nothing changed.
    const std::vector<std::pair<std::vector<std::string>, std::string>> refused = {
        {{"user", dir, "fiscal", "--password-file", emptyFile}, ""},
        {{"user", dir, "fiscal", "--password-file", scratch.File("missing.pw")}, ""},
        {{"user", dir, "fiscal", "--password-file"}, ""},
        {{"user", dir, "fiscal", "-"}, ""},
        {{"set", dir, "role-password", "-"}, "\n"},
        {{"set", dir, "role-password", "--password-file", roleFile, "extra"}, ""},
    };
    for (const auto& [args, input] : refused)
        EXPECT_NE(Tool(args, input).status, 0) << args[1] << " " << args[3];
    EXPECT_NO_THROW(Session::Login(dir, "fiscal", "senha do arquivo"));
    s = Session::Login(dir, "contador", "senha da entrada");
    EXPECT_NO_THROW(s->Execute("SET ROLE KORVA_USER IDENTIFIED BY PAPELDAENTRADA456", {}));
}

TEST(Cli, ValuesOutOfRangeAreRefused)
{
    const korva::test::TempFolder scratch("cli");
    const std::string fresh = scratch.File("fresh");
    const std::vector<std::vector<std::string>> refused = {
        {"init", fresh, "--scale", "nan"}, {"init", fresh, "--scale", "inf"}, {"init", fresh, "--scale", "-1"},
        {"init", fresh, "--seed", "1e30"}, {"init", fresh, "--seed", "-1"},  {"init", fresh, "--seed", "1.5"},
    };
    for (const auto& args : refused) {
        EXPECT_NE(Tool(args).status, 0) << args[2] << " " << args[3];
        EXPECT_FALSE(Server::Exists(fresh)) << args[2] << " " << args[3];
    }
    const std::string dir = scratch.File("db");
    ASSERT_EQ(Tool({"init", dir, "--scale", "0", "--seed", "18446744073709551615"}).status, 0);
    EXPECT_EQ(std::filesystem::status(dir).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_all);
    EXPECT_EQ(std::filesystem::status(dir + "/korva.db").permissions() & (std::filesystem::perms::group_all | std::filesystem::perms::others_all),
              std::filesystem::perms::none);
    const std::vector<std::vector<std::string>> settings = {
        {"set", dir, "clock-offset", "inf"}, {"set", dir, "clock-offset", "nan"}, {"set", dir, "clock-offset", "1e300"},
        {"set", dir, "fault", "*|"},          {"set", dir, "fault", "korva.nao_existe|ORA-20001: x"},
    };
    for (const auto& args : settings)
        EXPECT_NE(Tool(args).status, 0) << args[2] << " " << args[3];
    EXPECT_EQ(Tool({"sql", dir, "select 1 x from dual"}).out, "X\n1\n");
}

} // namespace
