// A change is whole or absent: a failing block undoes its statements, a
// failing init leaves the folder as it was, and a role password is never
// stored without the module's file that matches it.
#include "tests/support/EmbeddedServerFixture.h"
#include "tests/support/DeadPid.h"

#include <filesystem>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

using namespace korva;
using namespace korva::server;
using namespace korva::test;

namespace fs = std::filesystem;

namespace {

class Atomicity : public EmbeddedServerFixture {};

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

TEST_F(Atomicity, AFailingBlockUndoesAllItsStatements)
{
    const char* blocks[] = {
        "begin insert into korva_fin.banco (codigo_banco, nome) values (1, 'A'); "
        "insert into korva_fin.banco (codigo_banco, nome) values (1, 'de novo'); end;",
        "begin insert into korva_fin.banco (codigo_banco, nome) values (1, 'A'); "
        "update korva_fin.banco set nome = 'B'; korva_fis.pkg_inconsistencia_contabil.simula_erro_ctb('falhou'); end;",
        "begin delete korva_fin.agencia; insert into korva_fin.banco (codigo_banco, nome) values (1, 'A'); "
        "insert into korva_fin.agencia (sequencial_agencia, codigo_banco, nome) values (1, 1, 1 / 0); end;",
    };
    Exec("INSERT INTO korva_fin.agencia (sequencial_agencia, codigo_banco, nome) VALUES (9, 9, 'antes')");
    for (const char* block : blocks) {
        EXPECT_THROW(session->Execute(block, {}), EDatabaseError) << block;
        EXPECT_EQ(Run("select count(*) n from korva_fin.banco"), "N\n0\n") << block;
        EXPECT_EQ(Run("select nome from korva_fin.agencia"), "NOME\nantes\n") << block;
    }
    // A block that succeeds keeps everything, and the session goes on.
    session->Execute("begin insert into korva_fin.banco (codigo_banco, nome) values (1, 'A'); "
                     "insert into korva_fin.banco (codigo_banco, nome) values (2, 'B'); end;", {});
    EXPECT_EQ(Run("select count(*) n from korva_fin.banco"), "N\n2\n");
}

TEST_F(Atomicity, RolePasswordWritesTheModulesFileFirstAndNeverThroughALink)
{
    const fs::path conf = fs::path(folder) / kModuleConfFile;
    // A link planted in place of the file: replaced, its target untouched.
    const fs::path outside = database->Scratch().File("alheio.txt");
    { std::ofstream(outside) << "alheio\n"; }
    fs::remove(conf);
    fs::create_symlink(outside, conf);
    server->SetRolePassword("NOVASENHA1");
    EXPECT_EQ(ReadFile(outside), "alheio\n");
    EXPECT_FALSE(fs::is_symlink(conf));
    EXPECT_EQ(ReadFile(conf), "KORVA_ROLE_PASSWORD=NOVASENHA1\n");
    EXPECT_EQ(fs::status(conf).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);

    // The file cannot be written: the stored hash stays the one the file names.
    fs::remove(conf);
    fs::create_directory(conf);
    { std::ofstream(conf / "x") << "x"; }
    EXPECT_THROW(server->SetRolePassword("OUTRASENHA2"), EDatabaseError);
    EXPECT_NO_THROW(session->Execute("SET ROLE KORVA_USER IDENTIFIED BY NOVASENHA1", {}));
    EXPECT_THROW(session->Execute("SET ROLE KORVA_USER IDENTIFIED BY OUTRASENHA2", {}), EDatabaseError);
}

TEST(InitAtomicity, AFailingInitLeavesTheFolderAsItWas)
{
    const korva::test::TempFolder scratch("init");
    const std::string dir = scratch.File("db");
    DemoOptions options;
    options.scale = 0;
    const DemoResult first = InitDemoDatabase(dir, options);
    Server::Open(dir)->SetUser("antigo", "senha-antiga", {1});

    options.force = true;
    options.beforeMove = [](const std::string&) { throw std::runtime_error("disco cheio"); };
    EXPECT_THROW(InitDemoDatabase(dir, options), std::runtime_error);
    EXPECT_NO_THROW(Session::Login(dir, "antigo", "senha-antiga"));
    EXPECT_NO_THROW(Session::Login(dir, first.demoUser, first.demoPassword));
    for (const auto& entry : fs::directory_iterator(dir))
        EXPECT_EQ(entry.path().filename().string().rfind(".init-", 0), std::string::npos) << entry.path();

    const std::string fresh = scratch.File("novo");
    EXPECT_THROW(InitDemoDatabase(fresh, options), std::runtime_error);
    EXPECT_FALSE(Server::Exists(fresh));

    // Replaced when it succeeds.
    options.beforeMove = nullptr;
    InitDemoDatabase(dir, options);
    EXPECT_THROW(Session::Login(dir, "antigo", "senha-antiga"), EDatabaseError);
}

// An init killed half-way leaves its building folder; the next init removes
// it, never one of a process still running.
TEST(InitAtomicity, TheNextInitRemovesWhatAKilledOneLeft)
{
    const korva::test::TempFolder scratch("init");
    const fs::path dir = scratch.File("db");
    fs::create_directories(dir);
    const fs::path stale = dir / (".init-" + std::to_string(korva::test::DeadPid()));
    const fs::path running = dir / (".init-" + std::to_string(getppid()));
    for (const fs::path& p : {stale, running}) {
        fs::create_directories(p);
        std::ofstream(p / kModuleConfFile) << "KORVA_ROLE_PASSWORD=SEGREDO\n";
    }
    DemoOptions options;
    options.scale = 0;
    InitDemoDatabase(dir.string(), options);
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(running / kModuleConfFile));
}

// A database built only to be copied to another server keeps no password in
// its folder at any moment: the passwords come back in memory.
TEST(InitAtomicity, SecretsInMemoryNeverReachTheFolder)
{
    const korva::test::TempFolder scratch("init");
    const std::string dir = scratch.File("db");
    DemoOptions options;
    options.scale = 0;
    options.secretsInMemory = true;
    std::vector<std::string> seen;
    options.beforeMove = [&](const std::string& build) {
        for (const auto& e : fs::recursive_directory_iterator(build))
            seen.push_back(e.path().filename().string());
    };
    const DemoResult made = InitDemoDatabase(dir, options);
    EXPECT_FALSE(seen.empty());
    for (const std::string& name : seen) {
        EXPECT_NE(name, kModuleConfFile);
        EXPECT_NE(name, kDemoCredentialsFile);
    }
    EXPECT_FALSE(fs::exists(fs::path(dir) / kModuleConfFile));
    EXPECT_FALSE(fs::exists(fs::path(dir) / kDemoCredentialsFile));
    EXPECT_EQ(made.rolePassword.size(), 29u);
    auto session = Session::Login(dir, made.demoUser, made.demoPassword);
    EXPECT_NO_THROW(session->Execute("SET ROLE KORVA_USER IDENTIFIED BY " + made.rolePassword, {}));
}

} // namespace
