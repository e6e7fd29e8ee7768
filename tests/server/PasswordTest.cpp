// Passwords: current PBKDF2 work for new hashes, old hashes still accepted
// and replaced at the next log-in, no empty password, and no password text
// in any error.
#include "tests/support/EmbeddedServerFixture.h"

#include "server/PasswordHash.h"

#include <cstdlib>

using namespace korva;
using namespace korva::server;
using namespace korva::test;

namespace {

// Drives log-ins and statements against the embedded server and reads the stored hash straight
// from its table, so a test sees both what the caller gets and what was kept. The iteration
// variable leaves the environment before the base fixture sets up and returns after its teardown,
// so the tests run at the full count. Checks on a hash compare its prefix, which carries the
// algorithm and the count.
class Passwords : public EmbeddedServerFixture {
protected:
    // The count new hashes get, not the quicker one the suite runs with.
    void SetUp() override
    {
        if (const char* v = std::getenv("KORVA_PBKDF2_ITERATIONS"))
            saved_ = v;
        unsetenv("KORVA_PBKDF2_ITERATIONS");
        EmbeddedServerFixture::SetUp();
    }
    void TearDown() override
    {
        EmbeddedServerFixture::TearDown();
        if (!saved_.empty())
            setenv("KORVA_PBKDF2_ITERATIONS", saved_.c_str(), 1);
    }
    std::string saved_;

    std::string StoredHash(const std::string& user)
    {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(session->State().Db(), "SELECT senha_hash FROM korva.usuario WHERE usuario = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, user.c_str(), -1, SQLITE_TRANSIENT);
        std::string hash;
        // An unknown user leaves the hash empty, so a prefix check on it fails.
        if (sqlite3_step(st) == SQLITE_ROW)
            hash = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
        return hash;
    }
};

TEST_F(Passwords, OldHashesVerifyAndAreUpgradedAtTheNextLogIn)
{
    EXPECT_EQ(StoredHash("AUDITOR").rfind("pbkdf2-sha256$600000$", 0), 0u) << StoredHash("AUDITOR");
    const std::string salt = "0123456789abcdef";
    std::string hex;
    // Salt (16 bytes) and key (32 bytes) become 96 digits, the first 32 being the salt's. Unsigned
    // char keeps c >> 4 within 0 to 15 for bytes from 128 up.
    for (unsigned char c : salt + Pbkdf2Sha256("senha-velha", salt, 20000, 32)) {
        static const char* digits = "0123456789abcdef";
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    const std::string old = "pbkdf2-sha256$20000$" + hex.substr(0, 32) + "$" + hex.substr(32);
    Exec("INSERT INTO korva.usuario (usuario, senha_hash) VALUES ('VELHO', '" + old + "')");
    EXPECT_THROW(Session::Login(folder, "velho", "errada"), EDatabaseError);
    // A refused log-in must not rewrite the hash.
    EXPECT_EQ(StoredHash("VELHO"), old);
    EXPECT_NO_THROW(Session::Login(folder, "velho", "senha-velha"));
    EXPECT_EQ(StoredHash("VELHO").rfind("pbkdf2-sha256$600000$", 0), 0u) << StoredHash("VELHO");
    // This one verifies against the replaced hash, proving the upgrade kept the password usable.
    EXPECT_NO_THROW(Session::Login(folder, "velho", "senha-velha"));
}

TEST_F(Passwords, EmptyAndUnknownAreRefused)
{
    EXPECT_THROW(server->SetUser("vazio", "", {1}), EDatabaseError);
    EXPECT_THROW(server->SetRolePassword(""), EDatabaseError);
    EXPECT_THROW(Session::Login(folder, kUser, ""), EDatabaseError);
    try {
        Session::Login(folder, "nao_existe", "qualquer");
        ADD_FAILURE() << "logged on";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("ORA-01017", 0), 0u) << e.what();
    }
}

TEST_F(Passwords, NoErrorQuotesAPassword)
{
    // Malformed variants (stray character, open quote, extra word) come before a well-formed one.
    // Each holds "segredo", so one search covers them all.
    const char* statements[] = {
        "SET ROLE KORVA_USER IDENTIFIED BY segredo!x",
        "set role korva_user identified by 'segredo",
        "SET ROLE KORVA_USER IDENTIFIED BY segredo extra",
        "set  role korva_user identified by segredo;",
        "SET ROLE KORVA_USER IDENTIFIED BY \"segredo",
        "SET ROLE KORVA_USER IDENTIFIED BY segredo",
    };
    for (const char* sql : statements) {
        try {
            session->Execute(sql, {});
            ADD_FAILURE() << sql << ": ran";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(std::string(e.what()).find("segredo"), std::string::npos) << e.what();
        }
    }
}

} // namespace
