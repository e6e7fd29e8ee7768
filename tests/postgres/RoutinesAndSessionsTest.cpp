// The stored routines give the same values on both servers over the same
// rows; a PostgreSQL session keeps its own state, checks its role and takes
// the server's settings. (The dialect's rules, one table for both servers,
// are in tests/server/DialectTest.cpp.)
#include "BothServers.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "server/DriverRegistration.h"
#include "server/Server.h"
#include "server/admin/PgDatabase.h"
#include "server/postgres/PgConnection.h"

#include <cmath>

namespace korva::pgtest {

namespace {

// Runs the same statements on the embedded server and on PostgreSQL and compares the results as
// text, then checks the state, handles, role and settings of PostgreSQL sessions and what the
// korva-server program answers there. The tests share the two databases that Servers returns and
// open their own sessions on them. Most results pass through Tsv, which gives a header line and
// rows, or a text starting with ERROR when the statement fails. A setting or a function's mark
// that a test changes for the whole database is put back before the test ends.
TEST(RoutinesOnBoth, SameValuesForEveryTitleAndAccount)
{
    BothServers& s = Servers();
    auto embedded = s.embedded.Login();
    auto postgres = s.postgres.Login();
    const db::ParamValues at{{"D", Variant::FromDate(TDateTime(s.today - 20.5))}};
    // The demo user's companies: PostgreSQL shows a login no other company's
    // titles, accounts or warehouses, the embedded server leaves that to the module.
    for (const char* sql : {
             "select sequencial_titulo_receber s, korva_fin.pkg_titulo_receber.valor_atualizado(sequencial_titulo_receber, :d) v "
             "from korva_fin.titulo_receber where codigo_empresa in (1, 2, 4, 5) order by 1",
             "select sequencial_titulo_pagar s, korva_fin.pkg_titulo_pagar.valor_aberto(sequencial_titulo_pagar, :d) v "
             "from korva_fin.titulo_pagar where codigo_empresa in (1, 2, 4, 5) order by 1",
             "select sequencial_conta_corrente s, korva_fin.saldo_anterior(sequencial_conta_corrente, :d) v "
             "from korva_fin.conta_corrente where codigo_empresa in (1, 2, 4, 5) order by 1",
             "select e.codigo_material m, a.codigo_almoxarifado a, korva_mat.estoque_atual_almoxarifado(e.codigo_material, a.codigo_almoxarifado, :d) q, "
             "korva_mat.custo_medio(e.codigo_material, :d, a.codigo_empresa) c "
             "from korva_mat.estoque e join korva_mat.almoxarifado a on a.codigo_almoxarifado = e.codigo_almoxarifado "
             "where a.codigo_empresa in (1, 2, 4, 5) order by 1, 2",
             "select korva_fin.saldo_anterior(-1, :d) missing, korva.permissao_empresa(1) p1, korva.permissao_empresa(3) p3, "
             "korva.pkg_erro.mensagem_erro('ORA-20001: Falhou aqui') m from dual"}) {
        SCOPED_TRACE(sql);
        const std::string onEmbedded = Tsv(*embedded, sql, at);
        // Two empty results would be equal as well and prove nothing, so the reference must hold
        // some data.
        EXPECT_GE(std::count(onEmbedded.begin(), onEmbedded.end(), '\n'), 2) << onEmbedded; // a row beside the header
        // The same error on both servers would also pass the comparison, so the reference must not
        // be one.
        EXPECT_EQ(onEmbedded.rfind("ERROR", 0), std::string::npos) << onEmbedded;
        // On PostgreSQL both with the formulas read in place and with the
        // owner's routines called.
        for (const bool inPlace : {true, false}) {
            SCOPED_TRACE(inPlace ? "read in place" : "called");
            // The call returns the way that is now in force, which need not be the one asked for;
            // the next test shows a request turned down.
            EXPECT_EQ(postgres->ReadRoutinesInPlace(inPlace), inPlace);
            EXPECT_EQ(Tsv(*postgres, sql, at), onEmbedded);
        }
    }
}

// Read in place, the formulas run as the login, under the row policies, which
// keep a lookup on its index only with leakproof comparisons: a database whose
// comparisons are not marked has its statements call the owner's routines,
// with the same values.
TEST(RoutinesOnPostgres, StatementsCallTheRoutinesWhereTheComparisonsAreNotLeakproof)
{
    BothServers& s = Servers();
    const db::ParamValues at{{"D", Variant::FromDate(TDateTime(s.today - 20.5))}};
    const std::string sql = "select korva_fin.pkg_titulo_pagar.valor_aberto(sequencial_titulo_pagar, :d) v "
                            "from korva_fin.titulo_pagar order by sequencial_titulo_pagar";
    auto marked = s.postgres.Login();
    const std::string inPlace = Tsv(*marked, sql, at);

    struct Admin {
        PGconn* conn;
        // Runs however the test ends, by an exception as well: the mark belongs to the database,
        // and sessions of later tests would otherwise be refused the reading in place.
        ~Admin()
        {
            server::pg::Exec(conn, "ALTER FUNCTION pg_catalog.numeric_le(numeric, numeric) LEAKPROOF");
            PQfinish(conn);
        }
    } admin{server::pg::Connect(s.postgres.Location())};
    server::pg::Exec(admin.conn, "ALTER FUNCTION pg_catalog.numeric_le(numeric, numeric) NOT LEAKPROOF");
    // A new session, opened after the mark was taken off. Its request to read in place is turned
    // down, so the comparison below covers the called routines.
    auto unmarked = s.postgres.Login();
    EXPECT_FALSE(unmarked->ReadRoutinesInPlace(true));
    EXPECT_EQ(Tsv(*unmarked, sql, at), inPlace);
}

TEST(SessionsOnPostgres, EachConnectionSeesItsOwnState)
{
    BothServers& s = Servers();
    auto one = s.postgres.Login();
    // Opened without the suite's language settings, which the decimal point further down depends
    // on.
    auto two = s.postgres.Login(false);
    Tsv(*one, "begin korva.pkg_korva.set_empresa(2); end;");
    // A session's rows in this table are its own: the counts below are 1 here and 0 in two.
    Tsv(*one, "insert into korva.clausula_in (chave, numero) values (1, 42)");
    EXPECT_EQ(Tsv(*one, "select korva.pkg_korva.get_empresa e from dual"), "E\n2\n");
    EXPECT_EQ(Tsv(*two, "select korva.pkg_korva.get_empresa e from dual"), "E\n1\n");
    EXPECT_EQ(Tsv(*one, "select count(*) n from korva.clausula_in"), "N\n1\n");
    EXPECT_EQ(Tsv(*two, "select count(*) n from korva.clausula_in"), "N\n0\n");
    // National-language settings too: only the first asked for the suite's.
    EXPECT_EQ(Tsv(*one, "select to_char(0.5) t from dual"), "T\n0,5\n");
    EXPECT_EQ(Tsv(*two, "select to_char(0.5) t from dual"), "T\n0.5\n");
    EXPECT_EQ(Tsv(*one, "select user u from dual"), "U\nDEMO\n");
}

TEST(SessionsOnPostgres, AttachTakesALiveSessionAndRefusesAnyOtherHandle)
{
    BothServers& s = Servers();
    auto host = s.postgres.Login();
    Tsv(*host, "begin korva.pkg_korva.set_empresa(5); end;");
    {
        db::Database module("Data_Base_Pg");
        // There is no login here: the module works on the host's session, so the 5 set through
        // host comes back through the module's query.
        module.AttachHandle(host->Handle());
        EXPECT_TRUE(module.Attached());
        db::Query q("Data_Base_Pg");
        q.SetSQL({"select korva.pkg_korva.get_empresa e from dual"});
        q.Open();
        EXPECT_EQ(q.FieldByName("E").AsFloat(), 5.0);
    }
    // The view is gone; the host's session is not.
    EXPECT_EQ(Tsv(*host, "select 1 x from dual"), "X\n1\n");

    db::Database module("Data_Base_Pg");
    int onStack = 0;
    // Null, an arbitrary number and a valid address of something else: the last shows that
    // pointing at readable memory is not enough to pass for a session.
    for (const std::uintptr_t foreign : {std::uintptr_t{0}, std::uintptr_t{123456}, reinterpret_cast<std::uintptr_t>(&onStack)}) {
        try {
            module.AttachHandle(foreign);
            ADD_FAILURE() << "handle " << foreign << " attached";
        } catch (const EDatabaseError& e) {
            EXPECT_EQ(e.Message().rfind("ORA-01012", 0), 0u) << e.Message();
        }
        EXPECT_FALSE(module.Connected());
    }
    // A handle the host closed is refused too.
    const std::uintptr_t closed = host->Handle();
    // The handle was read first, since host is empty after this. What is tried next is the number
    // of a session that did exist.
    host.reset();
    EXPECT_THROW(module.AttachHandle(closed), EDatabaseError);
}

TEST(SessionsOnPostgres, ConnectionChoosesTheDriverByItsLocation)
{
    BothServers& s = Servers();
    server::RegisterServerDrivers();
    db::Database database("Data_Base_Pg");
    database.Params().Add("SERVER NAME=" + s.postgres.Location());
    database.Params().Add("USER NAME=demo");
    database.Params().Add("PASSWORD=" + s.postgres.Password());
    db::Query role("Data_Base_Pg");
    role.SetSQLText("SET ROLE KORVA_USER IDENTIFIED BY " + s.postgres.RolePassword());
    // The role comes before the count because PostgreSQL shows the login no rows until it is
    // enabled. Nothing has opened the database explicitly, so this statement also brings the
    // connection up.
    role.ExecSQL();
    db::Query q("Data_Base_Pg");
    q.SetSQL({"select user u, count(*) n from korva_fin.banco"});
    q.Open();
    EXPECT_EQ(q.FieldByName("U").AsString(), "DEMO");
    EXPECT_GT(q.FieldByName("N").AsFloat(), 0.0);
    q.Close();
    // Closed first, so that Open below has to log in anew with the wrong password instead of
    // keeping the session.
    database.Close();
    database.Params().SetValue("PASSWORD", "errada");
    try {
        database.Open();
        ADD_FAILURE() << "wrong password accepted";
    } catch (const EDatabaseError& e) {
        EXPECT_EQ(e.Message(), "ORA-01017: invalid username/password; logon denied");
        EXPECT_EQ(e.Message().find("errada"), std::string::npos);
    }
}

TEST(SessionsOnPostgres, RolePasswordCheckedAgainstTheStoredHash)
{
    BothServers& s = Servers();
    auto session = s.postgres.Login();
    EXPECT_EQ(Tsv(*session, "SET ROLE KORVA_USER IDENTIFIED BY " + s.postgres.RolePassword()), "");
    EXPECT_EQ(Tsv(*session, "SET ROLE KORVA_USER IDENTIFIED BY ERRADA"),
              "ERROR: ORA-01979: missing or invalid password for role 'KORVA_USER'");
    EXPECT_EQ(Tsv(*session, "SET ROLE OUTRO IDENTIFIED BY X"), "ERROR: ORA-01919: role 'OUTRO' does not exist");
}

// Settings of the server: run last in this program, each undone at its end.
TEST(SettingsOnPostgres, ClockOffsetAndFaults)
{
    BothServers& s = Servers();
    const std::string& location = s.postgres.Location();
    // Opened before the settings change, so the checks also show that they reach a session already
    // running.
    auto session = s.postgres.Login();
    // The offset is in seconds: the server's clock runs two hours behind, sysdate minus now is
    // -2/24 of a day, times 24 gives -2, and round takes away the moment between the two readings.
    server::pg::SetPostgresSetting(location, server::setting::kClockOffset, "-7200");
    const std::string text = Tsv(*session, "select round((sysdate - :agora) * 24) h from dual",
                                 {{"AGORA", Variant::FromDate(Now())}});
    // Put back before anything is compared, so the offset does not outlast a failed check.
    server::pg::SetPostgresSetting(location, server::setting::kClockOffset, "");
    EXPECT_EQ(text, "H\n-2\n");

    server::pg::SetPostgresSetting(location, server::setting::kFaultRoutine, "korva_fin.pkg_titulo_pagar.valor_aberto");
    server::pg::SetPostgresSetting(location, server::setting::kFaultText, "ORA-20123: Falha de teste");
    // Only the routine named in the setting fails, with the fault's text; the statement after it
    // calls another one and must answer.
    const std::string failed = Tsv(*session, "select korva_fin.pkg_titulo_pagar.valor_aberto(1, sysdate) v from dual");
    const std::string other = Tsv(*session, "select korva_fin.saldo_anterior(1, sysdate) v from dual");
    server::pg::SetPostgresSetting(location, server::setting::kFaultRoutine, "");
    server::pg::SetPostgresSetting(location, server::setting::kFaultText, "");
    EXPECT_EQ(failed, "ERROR: ORA-20123: Falha de teste");
    EXPECT_EQ(other.rfind("V\n", 0), 0u) << other;

    // The session's own one-time fault: the next call fails, the one after runs.
    session->FailNextCall("korva_fin.saldo_anterior", "ORA-20999: CTB_ONLINE: teste");
    EXPECT_EQ(Tsv(*session, "select korva_fin.saldo_anterior(1, sysdate) v from dual"), "ERROR: ORA-20999: CTB_ONLINE: teste");
    // Nothing has to be put back here: the first call used the fault up, and this one gives the
    // text read before.
    EXPECT_EQ(Tsv(*session, "select korva_fin.saldo_anterior(1, sysdate) v from dual"), other);
}

} // namespace

} // namespace korva::pgtest

namespace korva::pgtest {

namespace {

TEST(ToolOnPostgres, RunsStatementsAndRefusesWhatOnlyTheEmbeddedServerHas)
{
    BothServers& s = Servers();
    const ProgramOutput sql = RunProgram("korva-server", {"sql", s.postgres.Location(), "select count(*) n from korva.dual"});
    EXPECT_EQ(sql.status, 0) << sql.out;
    EXPECT_EQ(sql.out, "N\n1\n");
    // Every routine at once, a table and an unknown name: each is turned down with status 1, while
    // the settings test above makes a single existing routine fail.
    for (const char* fault : {"*|ORA-20001: tudo", "korva_fin.titulo_receber|ORA-20001: tabela", "korva.nao_existe|ORA-20001: x"}) {
        const ProgramOutput set = RunProgram("korva-server", {"set", s.postgres.Location(), "fault", fault});
        EXPECT_EQ(set.status, 1) << fault << ": " << set.out;
    }
    // No force is given, so a database that is already set up is refused and not made anew.
    const ProgramOutput again = RunProgram("korva-server", {"init", s.postgres.Location()});
    EXPECT_EQ(again.status, 1) << again.out;
    EXPECT_NE(again.out.find("ORA-00955"), std::string::npos) << again.out;
}

} // namespace

} // namespace korva::pgtest
