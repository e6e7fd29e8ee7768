#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "tests/support/DbFixture.h"

#include <memory>

using namespace korva;
using namespace korva::db;
using namespace korva::test;

namespace {

// The kind of set-up the module's data module runs on a session it opens itself.
void SetUpSession(Database& db, int& runs)
{
    ++runs;
    Query q(db.DatabaseName());
    q.SetSQLText("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;");
    q.ParamByName("empresa").SetAsFloat(StrToFloat(db.Params().Value("DEFAULT COMPANY")));
    q.ExecSQL();
}

} // namespace

TEST(Database, DefaultsOfAConnection)
{
    Database db;
    EXPECT_EQ(db.DatabaseName(), "Data_Base");
    EXPECT_EQ(db.DriverName, "ORACLE");
    EXPECT_FALSE(db.LoginPrompt);
    EXPECT_TRUE(db.KeepConnection);
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(db.Attached());
}

TEST(Database, FoundByNameWithoutRegardToCaseWhileItLives)
{
    EXPECT_EQ(Database::Find("Registry_Probe"), nullptr);
    {
        Database db("Registry_Probe");
        EXPECT_EQ(Database::Find("registry_probe"), &db);
        EXPECT_EQ(Database::Find("REGISTRY_PROBE"), &db);
        db.SetDatabaseName("Renamed_Probe");
        EXPECT_EQ(Database::Find("Registry_Probe"), nullptr);
        EXPECT_EQ(Database::Find("renamed_PROBE"), &db);
    }
    EXPECT_EQ(Database::Find("Renamed_Probe"), nullptr);
}

TEST_F(DbFixture, QueryOnAnUnknownConnectionFailsWithItsName)
{
    Query q("No_Such_Base");
    q.SetSQLText("select 1 from dual");
    try {
        q.Open();
        FAIL() << "opened on a connection that does not exist";
    } catch (const EDatabaseError& e) {
        EXPECT_NE(e.Message().find("No_Such_Base"), std::string::npos) << e.Message();
    }
    EXPECT_FALSE(q.Active());
    EXPECT_TRUE(driver.sent.empty());
}

TEST_F(DbFixture, QueryResolvesItsConnectionWithoutRegardToCase)
{
    Dml("update t set x = 1", 3);
    Query q("DATA_BASE");
    q.SetSQLText("update t set x = 1");
    q.ExecSQL();
    EXPECT_EQ(q.RowsAffected(), 3);
    EXPECT_TRUE(db.Connected());
}

TEST_F(DbFixture, SelfLoginPassesTheParameterListAndRunsAfterConnectOnce)
{
    Dml("BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;");
    Rows("select 1 from dual", {Col("1", FieldType::Float)}, {{1.0}});
    db.Params().Add("DEFAULT COMPANY=7");
    int runs = 0;
    db.AfterConnect = [&](Database& d) { SetUpSession(d, runs); };

    Query q1, q2;
    q1.SetSQLText("select 1 from dual");
    q2.SetSQLText("select 1 from dual");
    q1.Open();
    q2.Open();

    EXPECT_EQ(runs, 1);
    ASSERT_EQ(driver.logins.size(), 1u);
    EXPECT_EQ(driver.logins[0], db.Params().Lines());
    EXPECT_EQ(driver.openLoginSessions, 1);
    // The set-up statement ran first, on the same session, with its bind.
    ASSERT_EQ(driver.sent.size(), 3u);
    EXPECT_EQ(driver.sent[0].sql, "BEGIN KORVA.PKG_KORVA.SET_EMPRESA(:empresa); END;");
    EXPECT_EQ(driver.sent[0].session, "login");
    EXPECT_EQ(driver.sent[0].params.at("EMPRESA"), Variant::FromDouble(7.0));

    // A new session after closing gets its set-up again.
    db.Close();
    EXPECT_EQ(driver.openLoginSessions, 0);
    EXPECT_FALSE(q1.Active());
    q1.Open();
    EXPECT_EQ(runs, 2);
}

TEST_F(DbFixture, AfterConnectFailureReachesTheQueryAndIsNotRetriedWhileOpen)
{
    Fails("SET ROLE KORVA_USER IDENTIFIED BY x", "ORA-01979: missing or invalid password for role");
    Rows("select 1 from dual", {Col("1", FieldType::Float)}, {{1.0}});
    int runs = 0;
    db.AfterConnect = [&](Database& d) {
        ++runs;
        Query q(d.DatabaseName());
        q.SetSQLText("SET ROLE KORVA_USER IDENTIFIED BY x");
        q.ExecSQL();
    };

    Query q;
    q.SetSQLText("select 1 from dual");
    try {
        q.Open();
        FAIL() << "the set-up error did not reach the query";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ORA-01979: missing or invalid password for role");
    }
    EXPECT_FALSE(q.Active());
    EXPECT_TRUE(db.Connected());

    q.Open();
    EXPECT_TRUE(q.Active());
    EXPECT_EQ(runs, 1);
    EXPECT_EQ(driver.logins.size(), 1u);
}

TEST_F(DbFixture, LoginFailureLeavesTheConnectionClosed)
{
    driver.loginError = "ORA-01017: invalid username/password; logon denied";
    Query q;
    q.SetSQLText("select 1 from dual");
    try {
        q.Open();
        FAIL();
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ORA-01017: invalid username/password; logon denied");
    }
    EXPECT_FALSE(db.Connected());
}

TEST_F(DbFixture, AttachRunsNoSetUpAndQueriesRunOnTheHostSession)
{
    Rows("select 1 from dual", {Col("1", FieldType::Float)}, {{1.0}});
    int runs = 0;
    db.AfterConnect = [&](Database&) { ++runs; };
    const auto host = driver.OpenHostSession();

    db.AttachHandle(host);
    EXPECT_TRUE(db.Connected());
    EXPECT_TRUE(db.Attached());
    EXPECT_EQ(db.Session().Handle(), host);

    Query q;
    q.SetSQLText("select 1 from dual");
    q.Open();
    EXPECT_EQ(runs, 0);
    EXPECT_TRUE(driver.logins.empty());
    ASSERT_EQ(driver.sent.size(), 1u);
    EXPECT_EQ(driver.sent[0].session, "host:" + std::to_string(host));
}

TEST_F(DbFixture, RefusedHandleLeavesTheConnectionClosedAndItsParametersUnchanged)
{
    Rows("select 1 from dual", {Col("1", FieldType::Float)}, {{1.0}});
    const auto host = driver.OpenHostSession();
    db.AttachHandle(host);
    Query q;
    q.SetSQLText("select 1 from dual");
    q.Open();
    const auto before = db.Params().Lines();

    EXPECT_THROW(db.AttachHandle(0xBAD), EDatabaseError);
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(db.Attached());
    EXPECT_FALSE(q.Active()); // attaching closes first, whatever comes of it
    EXPECT_EQ(db.Params().Lines(), before);
    EXPECT_EQ(driver.liveViews, 0);
    EXPECT_TRUE(driver.HostSessionOpen(host));

    // A handle the host has closed is refused too.
    driver.CloseHostSession(host);
    EXPECT_THROW(db.AttachHandle(host), EDatabaseError);
    EXPECT_FALSE(db.Connected());
}

TEST_F(DbFixture, DetachClosesQueriesAndLeavesTheHostSessionOpen)
{
    Rows("select 1 from dual", {Col("1", FieldType::Float)}, {{1.0}});
    const auto host = driver.OpenHostSession();
    db.AttachHandle(host);
    Query q;
    q.SetSQLText("select 1 from dual");
    q.Open();

    db.DetachHandle();
    EXPECT_FALSE(q.Active());
    EXPECT_FALSE(db.Connected());
    EXPECT_FALSE(db.Attached());
    EXPECT_EQ(driver.liveViews, 0);
    EXPECT_TRUE(driver.HostSessionOpen(host));

    // Attach again, then let the connection go away while attached.
    {
        Database other("Other_Base");
        other.DriverName = "fake_test";
        other.AttachHandle(host);
        EXPECT_EQ(driver.liveViews, 1);
    }
    EXPECT_EQ(driver.liveViews, 0);
    EXPECT_TRUE(driver.HostSessionOpen(host));
}

TEST_F(DbFixture, CloseClosesTheOpenQueriesOfThatConnectionOnly)
{
    Rows("select 1 from dual", {Col("1", FieldType::Float)}, {{1.0}});
    Database other("Other_Base");
    other.DriverName = "FAKE_TEST";
    Query a1, a2("data_base"), b("OTHER_BASE"), closed;
    for (Query* q : {&a1, &a2, &b, &closed}) {
        q->SetSQLText("select 1 from dual");
        q->Open();
    }
    closed.Close();

    db.Close();
    EXPECT_FALSE(a1.Active());
    EXPECT_FALSE(a2.Active());
    EXPECT_TRUE(b.Active());
    EXPECT_FALSE(db.Connected());
    EXPECT_TRUE(other.Connected());

    // CloseDataSets keeps the connection.
    a1.Open();
    db.CloseDataSets();
    EXPECT_FALSE(a1.Active());
    EXPECT_TRUE(db.Connected());
}

TEST_F(DbFixture, QueriesOutlivingOrDyingBeforeTheirConnection)
{
    Rows("select 1 from dual", {Col("1", FieldType::Float)}, {{1.0}});
    auto q = std::make_unique<Query>();
    q->SetSQLText("select 1 from dual");
    q->Open();
    q.reset(); // an open query that goes away must not stay on the connection's list
    db.Close();

    auto other = std::make_unique<Database>("Short_Lived");
    other->DriverName = "FAKE_TEST";
    Query survivor("Short_Lived");
    survivor.SetSQLText("select 1 from dual");
    survivor.Open();
    other.reset();
    EXPECT_FALSE(survivor.Active());
    EXPECT_THROW(survivor.Open(), EDatabaseError);
}
