// Sessions: log-in, handles, private tables, the role, settings read per
// statement (clock and faults), rows fetched on demand.
#include "tests/support/EmbeddedServerFixture.h"

#include "server/EmbeddedDriver.h"
#include "server/RuntimeFunctions.h"
#include "server/routines/StoredRoutines.h"
#include "server/adapter/RuntimeNames.h"

#include <cmath>

using namespace korva;
using namespace korva::server;
using namespace korva::test;

namespace {

using Sessions = EmbeddedServerFixture;

// Runs f and returns the text of the EDatabaseError it throws, so a test can compare messages with
// a plain EXPECT_EQ. When f returns normally the result is "(no error)", which makes a missing
// error fail the comparison. Exceptions of other types pass through to the test.
std::string MessageOf(const std::function<void()>& f)
{
    try {
        f();
    } catch (const EDatabaseError& e) {
        return e.Message();
    }
    return "(no error)";
}

// The user name is accepted in any of three spellings and reported in upper case. A wrong
// password, an empty one and an unknown user give the same text, so the message doesn't tell which
// part was wrong.
TEST_F(Sessions, LogIn)
{
    auto upper = Session::Login(folder, "AUDITOR", kPassword);
    EXPECT_EQ(RunOn(*upper, "select user from dual"), "USER\nAUDITOR\n");
    auto mixed = Session::Login(folder, "Auditor", kPassword);
    EXPECT_EQ(mixed->State().User(), "AUDITOR");
    const std::string denied = "ORA-01017: invalid username/password; logon denied";
    EXPECT_EQ(MessageOf([&] { Session::Login(folder, kUser, "errada"); }), denied);
    EXPECT_EQ(MessageOf([&] { Session::Login(folder, kUser, ""); }), denied);
    EXPECT_EQ(MessageOf([&] { Session::Login(folder, "ninguem", kPassword); }), denied);
    // A folder without a database fails with another code than bad credentials. Just the nine
    // characters of the code are compared, which leaves the rest of the text free to change.
    EXPECT_EQ(MessageOf([&] { Session::Login(folder + "/nada", kUser, kPassword); }).substr(0, 9), "ORA-12154");
    // Both sessions are still open here, and Attach finds a session by its handle alone, so two
    // live ones must not share a number.
    EXPECT_NE(upper->Handle(), mixed->Handle());
}

TEST_F(Sessions, AttachToALiveHandleOnly)
{
    // This row is written through the owning session and read back through the attached view
    // below, which shows that both work on the same private table.
    Run("insert into korva.korva_session (name, c_value, n_value) values ('*BDE*LANGUAGE', '2', 1)");
    {
        auto view = Session::Attach(session->Handle());
        EXPECT_EQ(view->Handle(), session->Handle());
        // A view is not the owner, so the end of this block destroys it without closing the
        // session behind it.
        EXPECT_FALSE(view->Owner());
        EXPECT_EQ(RunOn(*view, "select c_value from korva.korva_session where name like '*BDE*%' order by n_value"), "C_VALUE\n2\n");
    }
    // Dropping the view leaves the session open.
    EXPECT_EQ(Run("select count(*) n from korva.korva_session"), "N\n1\n");

    const std::string invalid = "ORA-01012: not logged on (invalid session handle)";
    EXPECT_EQ(MessageOf([&] { Session::Attach(0); }), invalid);
    // The address of a live Session object is a plausible number but not its handle. Attach has to
    // refuse it like 0, rather than treat the number as a pointer.
    EXPECT_EQ(MessageOf([&] { Session::Attach(reinterpret_cast<std::uintptr_t>(session.get())); }), invalid);
    auto other = Session::Login(folder, kUser, kPassword);
    const auto closedHandle = other->Handle();
    // The view is taken before the close on purpose: afterwards a new Attach to the same handle
    // must fail, and so must a statement on a view that was already attached.
    auto view = Session::Attach(closedHandle);
    other->Close();
    EXPECT_EQ(MessageOf([&] { Session::Attach(closedHandle); }), invalid);
    EXPECT_EQ(MessageOf([&] { view->Execute("select 1 x from dual", {}); }).substr(0, 9), "ORA-01012");
}

// Goes through the driver interface instead of Session, with the log-in data as NAME=value
// strings. Log-in, attach and the error for a bad password must match what Session gives directly.
TEST_F(Sessions, DriverEntry)
{
    db::Driver* driver = korva_embedded_server_driver();
    ASSERT_NE(driver, nullptr);
    auto own = driver->Login({"SERVER NAME=" + folder, "NET PROTOCOL=TNS", "USER NAME=auditor", std::string("PASSWORD=") + kPassword});
    auto cursor = own->Execute("select user \"USER\" from dual", {});
    ASSERT_TRUE(cursor->Next());
    EXPECT_EQ(cursor->Value(0).RawBytes(), "AUDITOR");
    auto attached = driver->Attach(own->Handle());
    EXPECT_EQ(attached->Handle(), own->Handle());
    // NET PROTOCOL is left out here, and the log-in still gets as far as the password check.
    EXPECT_EQ(MessageOf([&] { driver->Login({"SERVER NAME=" + folder, "USER NAME=auditor", "PASSWORD=x"}); }),
              "ORA-01017: invalid username/password; logon denied");
    EXPECT_THROW(driver->Attach(own->Handle() + 1000), EDatabaseError);
}

// Two sessions of the same user on the same folder. Both insert chave 1 into clausula_in, with 10
// and 20, and the first one must still read just its own 10.
TEST_F(Sessions, SessionTablesArePrivate)
{
    Run("insert into korva.korva_session (name, c_value, n_value) values ('*BDE*PASSWORD', 'segredo', 1)");
    Run("insert into korva.clausula_in (chave, numero) values (1, 10)");
    auto other = Session::Login(folder, kUser, kPassword);
    EXPECT_EQ(RunOn(*other, "select count(*) n from korva.korva_session"), "N\n0\n");
    EXPECT_EQ(RunOn(*other, "select count(*) n from korva.clausula_in"), "N\n0\n");
    RunOn(*other, "insert into korva.clausula_in (chave, numero) values (1, 20)");
    EXPECT_EQ(Run("select numero from korva.clausula_in where chave = 1"), "NUMERO\n10\n");
    Run("delete korva.korva_session where name like '*BDE*%'");
    EXPECT_EQ(Run("select count(*) n from korva.korva_session"), "N\n0\n");
    // Nothing of the session table reaches the schema files.
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::ifstream in(entry.path(), std::ios::binary);
        // The files are searched as raw bytes, not through SQL. The row is already deleted by now,
        // but SQLite by default doesn't wipe freed space, so a copy that had reached a file could
        // still turn up here.
        const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(bytes.find("segredo"), std::string::npos) << entry.path();
    }
}

TEST_F(Sessions, Role)
{
    EXPECT_FALSE(session->State().roleEnabled);
    // A failed attempt must leave the role disabled, which is why the flag is checked again
    // afterwards. A wrong password and an unknown role have separate errors.
    EXPECT_EQ(MessageOf([&] { session->Execute("SET ROLE KORVA_USER IDENTIFIED BY ERRADA", {}); }),
              "ORA-01979: missing or invalid password for role 'KORVA_USER'");
    EXPECT_FALSE(session->State().roleEnabled);
    EXPECT_EQ(MessageOf([&] { session->Execute("SET ROLE OUTRO_PAPEL IDENTIFIED BY X", {}); }), "ORA-01919: role 'OUTRO_PAPEL' does not exist");
    session->Execute(std::string("SET ROLE KORVA_USER IDENTIFIED BY ") + kRolePassword, {});
    EXPECT_TRUE(session->State().roleEnabled);
    // The installation's settings file carries the same password, for the module.
    std::ifstream conf(std::filesystem::path(folder) / kModuleConfFile);
    std::string line;
    std::getline(conf, line);
    EXPECT_EQ(line, std::string("KORVA_ROLE_PASSWORD=") + kRolePassword);
    // The mask keeps the nine permission bits and drops special ones such as setuid. The rest must
    // be exactly read and write for the owner, because the file holds the password in plain text.
    EXPECT_EQ(std::filesystem::status(std::filesystem::path(folder) / kModuleConfFile).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    // The server's own setting is a hash, so the password must not appear anywhere inside it.
    EXPECT_EQ(server->Setting(setting::kRolePasswordHash).find(kRolePassword), std::string::npos);
}

// Checks just that both statements run without an error, not what they do to data.
TEST_F(Sessions, CommitAndRollbackAreAccepted)
{
    EXPECT_NO_THROW(session->Execute("COMMIT", {}));
    EXPECT_NO_THROW(session->Execute("ROLLBACK", {}));
}

TEST_F(Sessions, FaultInjection)
{
    // One title worth 10 with no payments, so valor_aberto returns 10 until a fault is set.
    Exec("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, valor_titulo) VALUES (1, 10)");
    const char* query = "select korva_fin.pkg_titulo_pagar.valor_aberto(1, sysdate) v from dual";
    EXPECT_EQ(Value(query), "10");
    server->SetFault("KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO", "ORA-20010: Falha simulada no cálculo");
    // Next belongs inside the lambda: rows are evaluated on demand, so an error from a routine may
    // not show before the first fetch.
    EXPECT_EQ(MessageOf([&] { session->Execute(query, {})->Next(); }), "ORA-20010: Falha simulada no cálculo");
    // Other routines and plain statements still run.
    EXPECT_EQ(Value("select korva.permissao_empresa(1) p from dual"), "1");
    // The name "*" also hits a plain select and an anonymous block, and both fail in Execute
    // itself, before any Next.
    server->SetFault("*", "ORA-03113: end-of-file on communication channel");
    EXPECT_EQ(MessageOf([&] { session->Execute("select 1 x from dual", {}); }), "ORA-03113: end-of-file on communication channel");
    EXPECT_EQ(MessageOf([&] { session->Execute("BEGIN KORVA.SET_NLS_PARAMETERS; END;", {}); }), "ORA-03113: end-of-file on communication channel");
    // The session that just failed works again without a new log-in, so a fault leaves no lasting
    // damage to it.
    server->ClearFault();
    EXPECT_EQ(Value(query), "10");
}

TEST_F(Sessions, AFaultOnATableFailsTheQueriesThatReadIt)
{
    Exec("INSERT INTO korva_fis.inconsistencia_contabilizacao (codigo_empresa, chave) VALUES (1, 7)");
    // The schema is in lower case and the table in upper case, unlike the queries below, so the
    // match must ignore case.
    server->SetFault("korva_fis.INCONSISTENCIA_CONTABILIZACAO", "ORA-01115: IO error reading block");
    const std::string fault = "ORA-01115: IO error reading block";
    EXPECT_EQ(MessageOf([&] { session->Execute("select i.* from korva_fis.inconsistencia_contabilizacao i", {}); }), fault);
    // The table appears just inside an EXISTS subquery here, so looking at the outer FROM would
    // not be enough.
    EXPECT_EQ(MessageOf([&] {
                  session->Execute("select 1 x from dual where exists (select 1 from korva_fis.inconsistencia_contabilizacao)", {});
              }),
              fault);
    // Other tables, and statements that change the faulty one, still run.
    EXPECT_EQ(Value("select count(*) n from korva_fis.empresa"), "0");
    EXPECT_NO_THROW(session->Execute("BEGIN  DELETE KORVA_FIS.INCONSISTENCIA_CONTABILIZACAO;END;", {}));
    server->ClearFault();
    // The count of 0 proves that the delete really removed the row while the fault was set, and
    // wasn't silently skipped.
    EXPECT_EQ(Value("select count(*) n from korva_fis.inconsistencia_contabilizacao"), "0");
}

// FailNextCall arms the fault in the state of one session, while SetFault writes a server setting
// that other sessions read too. The steps run in order: calls that must not use up the fault, the
// one that does, then the same query working again.
TEST_F(Sessions, AOneTimeRoutineFaultOfOneSession)
{
    Exec("INSERT INTO korva_fin.titulo_pagar (sequencial_titulo_pagar, valor_titulo) VALUES (1, 10)");
    const char* query = "select korva_fin.pkg_titulo_pagar.valor_aberto(1, sysdate) v from dual";
    auto other = Session::Login(folder, kUser, kPassword);
    session->State().FailNextCall("KORVA_FIN.PKG_TITULO_PAGAR.VALOR_ABERTO", "ORA-20999: CTB_ONLINE: rejeitado");
    // Other routines and other sessions are not touched, and the fault waits.
    EXPECT_EQ(Value("select korva.permissao_empresa(1) p from dual"), "1");
    EXPECT_EQ(RunOn(*other, query), "V\n10\n");
    EXPECT_EQ(MessageOf([&] { session->Execute(query, {})->Next(); }), "ORA-20999: CTB_ONLINE: rejeitado");
    EXPECT_EQ(Value(query), "10");
    // An empty setting shows that the one-time fault never went through the server's settings.
    EXPECT_EQ(server->Setting(setting::kFaultRoutine), "");
}

TEST_F(Sessions, ClockOffset)
{
    // Reads SYSDATE as a number of days, so the differences below are fractions of a day. The
    // tolerance of 60.0 / 86400 is one minute, which covers the time between the two clock
    // readings.
    const auto sysdate = [&] {
        auto c = session->Execute("SELECT SYSDATE \"Data\" FROM DUAL", {});
        EXPECT_TRUE(c->Next());
        return c->Value(0).AsDateTime().value;
    };
    EXPECT_LT(std::fabs(sysdate() - ServerNow(0)), 60.0 / 86400);
    // The offset is in seconds: 4 * 3600 = 14400, or 4.0 / 24 of a day. The open session must see
    // it at its next statement.
    server->SetClockOffset(4 * 3600);
    EXPECT_LT(std::fabs(sysdate() - ServerNow(0) - 4.0 / 24), 60.0 / 86400);
    // A new offset replaces the old one. If offsets added up, +4 and -4 hours would give 0 here
    // instead of -4.
    server->SetClockOffset(-4 * 3600);
    EXPECT_LT(std::fabs(sysdate() - ServerNow(0) + 4.0 / 24), 60.0 / 86400);
}

// Counts the calls of CountingUpper. It is global because the function is registered without user
// data, and it must be reset before each measurement.
int g_calls = 0;

// Hands its argument back unchanged instead of in upper case, so the "f3" checked later also
// proves that this function ran and not the usual one.
void CountingUpper(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    ++g_calls;
    sqlite3_result_value(ctx, argv[0]);
}

TEST_F(Sessions, RowsAreFetchedOnDemand)
{
    // The recursive query makes 50000 rows, f1 to f50000, enough that reading them all up front
    // would be obvious in the count.
    Exec("INSERT INTO korva_mat.familia (codigo_familia, descricao) "
         "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 50000) SELECT i, 'f' || i FROM n");
    // Count the rows the statement really evaluated.
    ASSERT_EQ(sqlite3_create_function_v2(session->State().Db(), "korva_upper", 1, SQLITE_UTF8, nullptr, CountingUpper, nullptr, nullptr, nullptr), SQLITE_OK);
    // Registering the same name and argument count replaces the function on this connection. That
    // must come before Execute, so that the statement is prepared with the counting one.
    g_calls = 0;
    auto cursor = session->Execute("select upper(descricao) d from korva_mat.familia", {});
    // Execute may evaluate one row ahead but no more. After three calls of Next the count must be
    // exactly 3, so a row read ahead is handed out and not evaluated again.
    EXPECT_LE(g_calls, 1);
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(cursor->Next());
    EXPECT_EQ(cursor->Value(0).RawBytes(), "f3");
    EXPECT_EQ(g_calls, 3);
    // Drops the cursor with 49997 rows unread. The count that follows shows the session is still
    // usable after an abandoned result.
    cursor.reset();
    EXPECT_EQ(Value("select count(*) n from korva_mat.familia"), "50000");
}

TEST_F(Sessions, EveryFunctionTheAdapterEmitsIsRegistered)
{
    // Asks SQLite's own function list whether a name can be called with this many arguments. An
    // narg of -1 marks a function that takes any number, so it matches whatever args is.
    const auto registered = [&](const std::string& name, int args) {
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(session->State().Db(), "SELECT count(*) FROM pragma_function_list WHERE name = ?1 AND (narg = ?2 OR narg = -1)", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, name.c_str(), -1, SQLITE_TRANSIENT);
        sqlite3_bind_int(st, 2, args);
        // If the prepare failed, st is null and the step doesn't return SQLITE_ROW, so the lambda
        // answers false and the test fails instead of passing by accident.
        const bool found = sqlite3_step(st) == SQLITE_ROW && sqlite3_column_int(st, 0) > 0;
        sqlite3_finalize(st);
        return found;
    };
    for (const auto& f : runtime::kRuntimeFunctions) {
        // A negative maxArgs means no upper limit, so a sample is tried: with minArgs 2 the loop
        // checks 2, 3, 4 and 5 arguments.
        const int maxArgs = f.maxArgs < 0 ? f.minArgs + 3 : f.maxArgs;
        for (int n = f.minArgs; n <= maxArgs; ++n)
            EXPECT_TRUE(registered(f.name, n)) << f.name << "/" << n;
    }
    for (const RoutineDef& r : StoredRoutineDefs()) {
        // Each count in the range is checked, so a routine with optional arguments must be
        // registered for the short forms as well.
        for (int n = r.minArgs; n <= r.maxArgs; ++n)
            EXPECT_TRUE(registered(r.functionName, n)) << r.functionName << "/" << n;
    }
}

TEST_F(Sessions, ClosedSessionFailsItsCursors)
{
    Exec("INSERT INTO korva_mat.familia (codigo_familia) VALUES (1), (2)");
    auto cursor = session->Execute("select codigo_familia from korva_mat.familia", {});
    ASSERT_TRUE(cursor->Next());
    // One of the two rows is still unread, so the next fetch fails because of the close and not
    // because the result has ended. The cursor object outlives the close and must report an error.
    session->Close();
    EXPECT_EQ(MessageOf([&] { cursor->Next(); }).substr(0, 9), "ORA-01012");
    EXPECT_EQ(MessageOf([&] { session->Execute("select 1 x from dual", {}); }).substr(0, 9), "ORA-01012");
}

TEST_F(Sessions, UsersAndCompanyRights)
{
    server->SetUser("Gerente", "outra-senha", {3});
    auto g = Session::Login(folder, "gerente", "outra-senha");
    EXPECT_EQ(RunOn(*g, "select korva.permissao_empresa(3) a, korva.permissao_empresa(1) b from dual"), "A\tB\n1\t0\n");
    // Replacing a user replaces its password and rights.
    server->SetUser("GERENTE", "nova", {1});
    EXPECT_THROW(Session::Login(folder, "gerente", "outra-senha"), EDatabaseError);
    auto g2 = Session::Login(folder, "gerente", "nova");
    EXPECT_EQ(RunOn(*g2, "select korva.permissao_empresa(3) a, korva.permissao_empresa(1) b from dual"), "A\tB\n0\t1\n");
}

// Builds two databases in separate folders from equal options and compares them by counts, totals
// and a few columns, not row by row. It needs no fixture because it brings its own databases.
TEST(DemoData, SameSeedSameDayGivesTheSameDatabase)
{
    DemoOptions options;
    options.scale = 0.05;
    options.seed = 7;
    options.today = 45000;
    const korva::test::TempDatabase a("demo-a", options), b("demo-b", options);
    auto sa = a.Login(false);
    std::string user, password;
    // The second database is entered with the credentials stored in its folder, which also checks
    // that they can be read and really log in.
    ASSERT_TRUE(ReadDemoCredentials(b.Folder(), user, password));
    auto sb = Session::Login(b.Folder(), user, password);
    const char* checks[] = {
        "select count(*) n, sum(valor_titulo) v, min(data_emissao) a, max(data_emissao) b from korva_fin.titulo_receber",
        "select count(*) n, sum(valor) v from korva_fin.recebimento_titulo",
        "select count(*) n, sum(valor_titulo) v from korva_fin.titulo_pagar",
        "select count(*) n, sum(quantidade) q from korva_mat.movimento_estoque",
        "select count(*) n, sum(valor_credito - valor_debito) s from korva_fin.saldo_conta",
        "select codigo_empresa, razao_social, length(logotipo) l from korva_fis.empresa order by 1",
    };
    for (const char* sql : checks)
        EXPECT_EQ(RunOn(*sa, sql), RunOn(*sb, sql)) << sql;
    // Dates fall in the twelve months before the generation day.
    const char* dated[] = {"korva_fin.titulo_receber where data_emissao", "korva_fin.titulo_receber where data_baixa",
                           "korva_fin.recebimento_titulo where data", "korva_fin.titulo_pagar where data_emissao",
                           "korva_fin.pagamento_titulo where data", "korva_fin.saldo_conta where data",
                           "korva_mat.movimento_estoque where data", "korva_mat.custo_material where data"};
    for (const char* d : dated) {
        // Takes the last word of the entry, such as data_emissao, because the column is needed a
        // second time in the condition.
        const std::string column = std::string(d).substr(std::string(d).rfind(' ') + 1);
        // The allowed range runs from 45000 - 365 = 44635 up to, but not including, 45000. A null
        // date meets neither condition and isn't counted, so open titles without a data_baixa do
        // no harm.
        EXPECT_EQ(RunOn(*sa, std::string("select count(*) n from ") + d + " < 45000 - 365 or " + column + " >= 45000"), "N\n0\n") << d;
        // At least one date must reach the lower bound, otherwise an empty table would pass the
        // check above.
        EXPECT_NE(RunOn(*sa, std::string("select count(*) n from ") + d + " >= 45000 - 365"), "N\n0\n") << d;
    }
    EXPECT_EQ(RunOn(*sa, "select korva.permissao_empresa(1) a, korva.permissao_empresa(2) b, korva.permissao_empresa(3) c from dual"), "A\tB\tC\n1\t1\t0\n");
    // Logos are images the report can show.
    auto logo = sa->Execute("select logotipo from korva_fis.empresa where codigo_empresa = 1", {});
    ASSERT_TRUE(logo->Next());
    // A BMP file starts with the bytes "BM".
    EXPECT_EQ(logo->Value(0).RawBytes().substr(0, 2), "BM");
}

} // namespace
