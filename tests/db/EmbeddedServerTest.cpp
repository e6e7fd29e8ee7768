// The database layer over the real embedded server: a small database made in
// a temporary folder, a host session to attach to, and a self-opened session
// with the set-up the module runs on it.
#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "server/DriverRegistration.h"
#include "server/Server.h"
#include "server/Session.h"
#include "tests/support/ScriptedDriver.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <random>

using namespace korva;
using namespace korva::db;

namespace {

// Credentials made up for each run; nothing of them is kept. They start with
// a letter: "SET ROLE ... IDENTIFIED BY" takes the password as an unquoted name.
std::string RandomSecret()
{
    static const char kChars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    std::random_device rd;
    std::string s(1, kChars[rd() % 26]);
    for (int i = 1; i < 20; ++i)
        s += kChars[rd() % (sizeof kChars - 1)];
    return s;
}

class EmbeddedServer : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        database_ = new test::TempDatabase("db");
        folder_ = database_->Folder();
        auto srv = database_->GetServer();
        password_ = RandomSecret();
        rolePassword_ = RandomSecret();
        srv->SetUser("tester", password_, {1, 2, 7});
        srv->SetRolePassword(rolePassword_);
    }
    static void TearDownTestSuite()
    {
        delete database_;
        database_ = nullptr;
    }

    // The parameter list a host would hand over for a self-opened session.
    void SelfLoginParams(Database& db, const std::string& company)
    {
        db.Params().Clear();
        db.Params().Add("SERVER NAME=" + folder_);
        db.Params().Add("NET PROTOCOL=TNS");
        db.Params().Add("USER NAME=tester");
        db.Params().Add("PASSWORD=" + password_);
        if (!company.empty())
            db.Params().Add("DEFAULT COMPANY=" + company);
    }

    // What the module's data module runs on every session it opens itself.
    static void SetUpSession(Database& db, const std::string& rolePassword, int& runs)
    {
        ++runs;
        Query q(db.DatabaseName());
        q.SetSQLText("SET ROLE KORVA_USER IDENTIFIED BY " + rolePassword);
        q.ExecSQL();
        q.SetSQLText("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
        q.ExecSQL();
        const auto company = TryStrToFloat(db.Params().Value("DEFAULT COMPANY"));
        q.SetSQLText("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;");
        q.ParamByName("empresa").SetAsFloat(company ? *company : 1.0);
        q.ExecSQL();
    }

    static double CurrentCompany()
    {
        Query q;
        q.SetSQLText("select korva.pkg_korva.get_empresa EMPRESA from dual");
        q.Open();
        return q.FieldByName("empresa").AsFloat();
    }

    static test::TempDatabase* database_;
    static std::string folder_;
    static std::string password_;
    static std::string rolePassword_;
};

test::TempDatabase* EmbeddedServer::database_ = nullptr;
std::string EmbeddedServer::folder_;
std::string EmbeddedServer::password_;
std::string EmbeddedServer::rolePassword_;

} // namespace

TEST_F(EmbeddedServer, OracleDriverIsTheEmbeddedServerOnceRegistered)
{
    // The test database registered it, as a program's start-up does.
    Driver* embedded = FindDriver("ORACLE");
    ASSERT_NE(embedded, nullptr);
    EXPECT_EQ(FindDriver("oracle"), embedded);
    EXPECT_EQ(FindDriver(server::kEmbeddedDriverName), embedded);

    // A later registration under the name wins; registering the server's
    // driver again puts it back.
    test::ScriptedDriver fake;
    RegisterDriver("oracle", &fake);
    EXPECT_EQ(FindDriver("ORACLE"), &fake);
    server::RegisterServerDrivers();
    EXPECT_EQ(FindDriver("ORACLE"), embedded);
}

TEST_F(EmbeddedServer, AttachedConnectionRunsQueriesWithBindsOnTheHostSession)
{
    auto host = server::Session::Login(folder_, "tester", password_);
    Database db;
    int runs = 0;
    db.AfterConnect = [&](Database& d) { SetUpSession(d, rolePassword_, runs); };
    db.AttachHandle(host->Handle());
    EXPECT_TRUE(db.Attached());

    Query q;
    q.AddSQL("select :n + :N as dobro, upper(:t) as texto, user as usuario,");
    q.AddSQL("       :d as data");
    q.AddSQL("  from dual /* :not_a_param */ where 'x:y' = 'x:y'");
    ASSERT_EQ(q.GetParams().Count(), 3);
    q.ParamByName("n").SetAsFloat(2.5);
    q.ParamByName("T").SetAsString("matriz");
    q.ParamByName("d").SetAsDateTime(EncodeDateTime(2024, 1, 5, 10, 30, 0));
    q.Open();
    EXPECT_EQ(q.FieldByName("DOBRO").AsFloat(), 5.0);
    EXPECT_EQ(q.FieldByName("dobro").DataType(), FieldType::Float);
    EXPECT_EQ(q.FieldByName("Texto").AsString(), "MATRIZ");
    EXPECT_EQ(q.FieldByName("USUARIO").AsString(), "TESTER");
    EXPECT_EQ(q.FieldByName("DATA").AsDateTime(), EncodeDateTime(2024, 1, 5, 10, 30, 0));
    EXPECT_EQ(runs, 0); // attaching prepares nothing

    // The company the host chose is the one the module sees.
    host->State().empresa = 7.0;
    EXPECT_EQ(CurrentCompany(), 7.0);

    db.DetachHandle();
    EXPECT_FALSE(q.Active());
    auto still = host->Execute("select 1 X from dual");
    ASSERT_TRUE(still->Next()); // the host's session outlived the detach
}

TEST_F(EmbeddedServer, BogusHandleIsRefusedAndTheConnectionStaysClosed)
{
    Database db;
    db.Params().Add("LANGUAGE=2");
    const auto before = db.Params().Lines();
    EXPECT_THROW(db.AttachHandle(0xDEADBEEF), EDatabaseError);
    EXPECT_FALSE(db.Connected());
    EXPECT_EQ(db.Params().Lines(), before);

    // A handle whose session has ended is refused as well.
    auto host = server::Session::Login(folder_, "tester", password_);
    const auto handle = host->Handle();
    host.reset();
    EXPECT_THROW(db.AttachHandle(handle), EDatabaseError);
    EXPECT_FALSE(db.Connected());
}

TEST_F(EmbeddedServer, SelfLoginRunsTheSetUpOnce)
{
    Database db;
    SelfLoginParams(db, "7");
    int runs = 0;
    db.AfterConnect = [&](Database& d) { SetUpSession(d, rolePassword_, runs); };

    EXPECT_EQ(CurrentCompany(), 7.0);
    EXPECT_EQ(CurrentCompany(), 7.0);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(db.Connected());
    EXPECT_FALSE(db.Attached());

    db.Close();
    SelfLoginParams(db, "");
    EXPECT_EQ(CurrentCompany(), 1.0); // no DEFAULT COMPANY: company 1
    EXPECT_EQ(runs, 2);
}

TEST_F(EmbeddedServer, SetUpFailureReachesTheQueryAndIsNotRetried)
{
    Database db;
    SelfLoginParams(db, "2");
    int runs = 0;
    db.AfterConnect = [&](Database& d) { SetUpSession(d, rolePassword_ + "X", runs); };

    try {
        CurrentCompany();
        FAIL() << "a wrong role password went unnoticed";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find("ORA-01979"), std::string::npos) << e.Message();
    }
    EXPECT_TRUE(db.Connected());
    EXPECT_EQ(CurrentCompany(), 1.0); // the company statement never ran
    EXPECT_EQ(runs, 1);
}

TEST_F(EmbeddedServer, WrongCredentialsLeaveTheConnectionClosed)
{
    Database db;
    SelfLoginParams(db, "");
    db.Params().SetValue("PASSWORD", "wrong");
    Query q;
    q.SetSQLText("select 1 X from dual");
    EXPECT_THROW(q.Open(), EDatabaseError);
    EXPECT_FALSE(db.Connected());
}
