// What a user's login reaches on PostgreSQL when it is used outside the
// module (psql, any libpq program): the server, not the module, holds the
// rights. No rows until the session enabled KORVA_USER with the role's
// password; then only the rows of the login's companies. The administration
// changes the module's own logins and no other role of the cluster, and a
// login connects only to the databases it is registered in.
#include "server/PasswordHash.h"
#include "server/admin/PgDatabase.h"
#include "server/postgres/PgConnection.h"
#include "tests/postgres/BothServers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace korva::pgtest {
namespace {

// Checks from plain libpq connections, without the module's driver, what a PostgreSQL login may
// reach. As opens a connection, Value runs one statement on it and folds the outcome into a single
// string, and Enable does the role handshake. The tests share the database and the administration
// connection that Db hands out, so what one test leaves there the next one meets. A test that
// changes the password of u2 therefore puts it back, and the test whose new init takes u2 off the
// database stands last.
struct ConnDeleter {
    // A refused login needs this too: libpq hands back a PGconn for a failed connection, and it
    // holds memory until it is finished.
    void operator()(PGconn* c) const { PQfinish(c); }
};
using Conn = std::unique_ptr<PGconn, ConnDeleter>;

// A plain libpq connection as a login of the cluster, to the database of location.
Conn As(const std::string& location, const std::string& user, const std::string& password)
{
    const char* keys[] = {"dbname", "user", "password", nullptr};
    const char* values[] = {location.c_str(), user.c_str(), password.c_str(), nullptr};
    // The 1 lets libpq read the dbname value as a whole connection string. User and password stand
    // after it in the arrays, so they win over the ones location may carry.
    return Conn(PQconnectdbParams(keys, values, 1));
}

bool Connected(PGconn* c) { return c && PQstatus(c) == CONNECTION_OK; }

// The first value of a statement, or "ERROR" when the server refuses it.
std::string Value(PGconn* c, const std::string& sql)
{
    server::pg::Result r(PQexec(c, sql.c_str()));
    // A null result, as PQexec gives when it cannot send the statement, counts as
    // PGRES_FATAL_ERROR and so ends as ERROR too.
    const ExecStatusType status = PQresultStatus(r.get());
    if (status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK)
        return "ERROR";
    // PQcmdTuples is empty for a command that counts no rows: CREATE ROLE gives "changed " and
    // nothing more, a DELETE that matches no row "changed 0".
    if (status == PGRES_COMMAND_OK)
        return std::string("changed ") + PQcmdTuples(r.get());
    // No row, a NULL and an empty string all come out as an empty text, so a test that needs a
    // value must rule that out.
    return PQntuples(r.get()) ? PQgetvalue(r.get(), 0, 0) : "";
}

std::string Hex(const std::string& bytes)
{
    std::string out;
    char buf[3];
    // Taken unsigned because a signed char is sign-extended on its way to snprintf: 0x80 would
    // print as ffffff80 and be cut to ff.
    for (const unsigned char b : bytes) {
        std::snprintf(buf, sizeof buf, "%02x", b);
        out += buf;
    }
    return out;
}

// SET ROLE KORVA_USER IDENTIFIED BY password, as the module's driver sends it:
// the key derived with the stored salt and work, checked by the server.
std::string Enable(PGconn* c, const std::string& rolePassword)
{
    const std::string salt = Value(c, "SELECT korva_rt.korva_role_salt()"); // scheme$iterations$salt$bytes
    std::vector<std::string> parts(1);
    for (const char ch : salt) {
        if (ch == '$')
            parts.emplace_back();
        else
            parts.back() += ch;
    }
    // A refused salt query ends here, since ERROR holds no $ and stays one part. The text returned
    // is neither t nor f, so the caller's comparison fails and prints it.
    if (parts.size() != 4)
        return "no salt: " + salt;
    std::string saltBytes;
    for (std::size_t i = 0; i + 1 < parts[2].size(); i += 2)
        saltBytes += static_cast<char>(std::stoi(parts[2].substr(i, 2), nullptr, 16));
    const std::string key = Hex(server::Pbkdf2Sha256(rolePassword, saltBytes, static_cast<unsigned>(std::stoul(parts[1])),
                                                     std::stoul(parts[3])));
    // The key is hexadecimal digits only and needs no escaping between the quotes. The server
    // answers t or f, and after an f a session that was enabled sees no rows any more.
    return Value(c, "SELECT korva_rt.korva_enable_role('" + key + "')");
}

// Swaps the database name in a connection URI and keeps its options: a URI ending in /rights?x=1
// then ends in /postgres?x=1.
std::string WithDatabase(const std::string& uri, const std::string& name)
{
    const std::size_t q = uri.find('?');
    // Searches backwards from the ?, so a slash inside an option is not taken for the one before
    // the name. Without a ? q is npos and the whole text is searched.
    const std::size_t slash = uri.rfind('/', q);
    return uri.substr(0, slash + 1) + name + (q == std::string::npos ? "" : uri.substr(q));
}

// Returns the whole log, not just the part of one test. The first line of the data file names the
// folder that holds it, and KORVA_PG_STATE must be set. A log that cannot be opened reads as
// empty, so a caller has to find something known to be there before an absence means anything.
std::string ServerLog()
{
    std::ifstream data(std::string(std::getenv("KORVA_PG_STATE")) + "/data");
    std::string folder;
    std::getline(data, folder);
    std::ifstream log(folder + "/server.log");
    return std::string(std::istreambuf_iterator<char>(log), {});
}

// One database for these tests, made after the suite's (whose demo login it
// shares), with a user limited to company 2.
struct Rights {
    Rights()
    {
        Servers(); // the cluster's first database, whose demo password must keep working
        server::DemoOptions options;
        options.scale = 0.2;
        db = std::make_unique<test::PgTestDatabase>("rights", options);
        admin = Conn(server::pg::Connect(db->Location()));
        server::pg::SetPostgresUser(db->Location(), "U2", "SenhaDoU2x9", {2});
    }
    // Declared before admin and so destroyed after it: the administration connection is closed by
    // the time the database object goes.
    std::unique_ptr<test::PgTestDatabase> db;
    Conn admin;
};

Rights& Db()
{
    static Rights r;
    return r;
}

// All the cases run on the one connection u2, against figures read beforehand through the
// administration connection. A second session of the same login, other, supplies a live token that
// must not work elsewhere, and later the ended session whose row has to disappear.
TEST(RightsOnPostgres, ALoginReachesOnlyItsCompaniesRowsAndOnlyAfterEnablingTheRole)
{
    Rights& r = Db();
    const std::string all = Value(r.admin.get(), "SELECT count(*) FROM korva_fin.titulo_receber");
    const std::string ofTwo = Value(r.admin.get(), "SELECT count(*) FROM korva_fin.titulo_receber WHERE \"CODIGO_EMPRESA\" = 2");
    const std::string ofOne = Value(r.admin.get(), "SELECT sum(\"VALOR_TITULO\") FROM korva_fin.titulo_receber WHERE \"CODIGO_EMPRESA\" = 1");
    const std::string banks = Value(r.admin.get(), "SELECT count(*) FROM korva_fin.banco");
    const std::string payableOfOne =
        Value(r.admin.get(), "SELECT min(\"SEQUENCIAL_TITULO_PAGAR\") FROM korva_fin.titulo_pagar WHERE \"CODIGO_EMPRESA\" = 1");
    const std::string payableOfTwo =
        Value(r.admin.get(), "SELECT min(\"SEQUENCIAL_TITULO_PAGAR\") FROM korva_fin.titulo_pagar WHERE \"CODIGO_EMPRESA\" = 2");
    // min over no rows is NULL and comes out empty, which would leave the routine calls built from
    // it below malformed.
    ASSERT_NE(payableOfOne, "");
    ASSERT_NE(payableOfTwo, "");
    ASSERT_NE(ofTwo, "0");
    // There must be titles of other companies as well, or a login that sees everything would pass
    // for one limited to company 2.
    ASSERT_NE(ofTwo, all);
    ASSERT_NE(banks, "0");

    Conn u2 = As(r.db->Location(), "u2", "SenhaDoU2x9");
    ASSERT_TRUE(Connected(u2.get())) << PQerrorMessage(u2.get());
    Conn other = As(r.db->Location(), "u2", "SenhaDoU2x9");
    ASSERT_TRUE(Connected(other.get()));
    // other stays open and enabled while the cases run, so the token tried on u2 belongs to a live
    // session.
    ASSERT_EQ(Enable(other.get(), r.db->RolePassword()), "t");
    const std::string othersToken = Value(other.get(), "SELECT current_setting('korva.sessao_token')");
    ASSERT_FALSE(othersToken.empty());

    const std::string titles = "SELECT count(*) FROM korva_fin.titulo_receber";
    const std::string notTwo = "SELECT count(*) FROM korva_fin.titulo_receber WHERE \"CODIGO_EMPRESA\" <> 2";
    const std::string touchOne = "UPDATE korva_fin.titulo_receber SET \"VALOR_TITULO\" = 0 WHERE \"CODIGO_EMPRESA\" = 1";
    const std::string deleteOne = "DELETE FROM korva_fin.titulo_receber WHERE \"CODIGO_EMPRESA\" = 1";
    // These rows are visible once the role is enabled, and it is their new version, with company
    // 1, that the row policy refuses. That raises an error, where touchOne merely matches no row
    // and reports changed 0.
    const std::string moveTwo = "UPDATE korva_fin.titulo_receber SET \"CODIGO_EMPRESA\" = 1 WHERE \"CODIGO_EMPRESA\" = 2";
    const std::string insertOne = "INSERT INTO korva_fin.titulo_receber (\"SEQUENCIAL_TITULO_RECEBER\", \"CODIGO_EMPRESA\") VALUES (-1, 1)";
    const std::string insertTwo = "INSERT INTO korva_fin.titulo_receber (\"SEQUENCIAL_TITULO_RECEBER\", \"CODIGO_EMPRESA\") VALUES (-2, 2)";
    const std::string bankRows = "SELECT count(*) FROM korva_fin.banco";
    // The per-row routines read as the owner and apply the same rule: NULL for a row the login cannot see.
    const std::string openOfOne = "SELECT korva_rt.korva_r_valor_aberto(" + payableOfOne + ", now()::timestamp) IS NULL";
    const std::string openOfTwo = "SELECT korva_rt.korva_r_valor_aberto(" + payableOfTwo + ", now()::timestamp) IS NULL";
    const std::string receipts = "DELETE FROM korva_fin.recebimento_titulo";
    const std::string newBank = "INSERT INTO korva_fin.banco (\"CODIGO_BANCO\", \"NOME\") VALUES (-1, 'X')";
    // The stock routine reads warehouse by warehouse inside a consistent
    // read, into tables of the definer.
    const std::string stockOfTwo = Value(r.admin.get(), "SELECT count(*) FROM korva_mat.estoque e JOIN korva_mat.almoxarifado a "
                                                        "ON a.\"CODIGO_ALMOXARIFADO\" = e.\"CODIGO_ALMOXARIFADO\" "
                                                        "WHERE coalesce(a.\"CODIGO_EMPRESA\", 2) = 2");
    // Counts the stock rows the routine gives a quantity for; those in a warehouse of another
    // company must not be among them.
    const std::string stockValued = "SELECT count(*) FROM korva_mat.estoque e WHERE korva_rt.korva_r_estoque_atual_almoxarifado("
                                    "e.\"CODIGO_MATERIAL\", e.\"CODIGO_ALMOXARIFADO\", now()::timestamp) IS NOT NULL";
    const std::string costsOfOne = "SELECT count(*) FROM korva_mat.estoque e WHERE korva_rt.korva_r_custo_medio("
                                   "e.\"CODIGO_MATERIAL\", now()::timestamp, 1) IS NOT NULL";
    // One snapshot serves all the statements that follow. The transaction stays open over several
    // cases, until the ROLLBACK in a later setup.
    const std::string groupRun = "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY";

    struct Case {
        const char* what;
        std::vector<std::string> setup; // run first; "enable" and "wrong" enable the role with the right or a wrong password
        std::string sql;
        std::string expected;
    };
    // The order is part of the test. An empty setup means the state the row before left: one
    // enable carries all the rows down to the forged token. calls_before_read is set before the
    // BEGIN, so the later ROLLBACK does not undo it and a RESET has to. The refused read of
    // korva_pass_stock aborts the open transaction, so the next row must roll back first, or its
    // ERROR would come from the aborted transaction and prove nothing.
    const std::vector<Case> cases = {
        {"before enabling: no titles", {}, titles, "0"},
        {"before enabling: no rows of a table without a company", {}, bankRows, "0"},
        {"before enabling: an update changes nothing", {}, touchOne, "changed 0"},
        {"before enabling: a delete changes nothing", {}, receipts, "changed 0"},
        {"before enabling: an insert is refused", {}, newBank, "ERROR"},
        {"before enabling: a routine reads no title", {}, openOfTwo, "t"},
        {"a wrong role password does not enable", {"wrong"}, titles, "0"},
        {"a forged token does not enable", {"SET korva.sessao_token = 'x'"}, titles, "0"},
        {"another session's token does not enable", {"SET korva.sessao_token = '" + othersToken + "'"}, titles, "0"},
        {"the session table shows nobody's row", {}, "SELECT count(*) FROM korva_rt.sessao", "0"},
        {"the session table is not the login's to write", {}, "DELETE FROM korva_rt.sessao", "ERROR"},
        {"enabled: the titles of its company", {"enable"}, titles, ofTwo},
        {"enabled: none of another company", {}, notTwo, "0"},
        {"enabled: a table without a company, whole", {}, bankRows, banks},
        {"enabled: its own session row only", {}, "SELECT count(*) FROM korva_rt.sessao", "1"},
        {"enabled: a routine values its company's title", {}, openOfTwo, "f"},
        {"enabled: a routine reads no title of another company", {}, openOfOne, "t"},
        {"enabled: group reads value only its company's stock rows", {"SELECT korva_rt.korva_prepare_passes()", "SET korva.calls_before_read = '0'", groupRun},
         stockValued, stockOfTwo},
        {"enabled: in a run, no cost of another company", {}, costsOfOne, "0"},
        {"enabled: what the group reads read is not the login's to read", {}, "SELECT count(*) FROM pg_temp.korva_pass_stock", "ERROR"},
        {"enabled: nor to write", {"ROLLBACK", "RESET korva.calls_before_read"}, "INSERT INTO pg_temp.korva_pass_group VALUES ('estoque_atual', 1, now(), 0, 0, 'r')", "ERROR"},
        {"enabled: another company's row is not updated", {}, touchOne, "changed 0"},
        {"enabled: another company's row is not deleted", {}, deleteOne, "changed 0"},
        {"enabled: its row cannot move to another company", {}, moveTwo, "ERROR"},
        {"enabled: no insert for another company", {}, insertOne, "ERROR"},
        {"enabled: an insert for its company", {}, insertTwo, "changed 1"},
        {"enabled: a delete of its company's row", {}, "DELETE FROM korva_fin.titulo_receber WHERE \"SEQUENCIAL_TITULO_RECEBER\" = -2", "changed 1"},
        {"enabled: a forged token disables", {"SET korva.sessao_token = 'x'"}, titles, "0"},
        {"enabled again, then RESET ALL disables", {"enable", "RESET ALL"}, titles, "0"},
        {"enabled again, then DISCARD ALL disables", {"enable", "DISCARD ALL"}, titles, "0"},
        {"enabled again, then a wrong password disables", {"enable"}, titles, ofTwo},
        {"then a wrong password: no titles", {"wrong"}, titles, "0"},
    };
    for (const Case& c : cases) {
        for (const std::string& step : c.setup) {
            if (step == "enable")
                EXPECT_EQ(Enable(u2.get(), r.db->RolePassword()), "t") << c.what;
            else if (step == "wrong")
                EXPECT_EQ(Enable(u2.get(), "ERRADA"), "f") << c.what;
            else
                EXPECT_NE(Value(u2.get(), step), "ERROR") << c.what << ": " << step;
        }
        EXPECT_EQ(Value(u2.get(), c.sql), c.expected) << c.what;
    }
    // An answer of "changed 0" is not proof enough: the sum of company 1 and the total count must
    // be what they were before the cases.
    EXPECT_EQ(Value(r.admin.get(), "SELECT sum(\"VALOR_TITULO\") FROM korva_fin.titulo_receber WHERE \"CODIGO_EMPRESA\" = 1"), ofOne);
    EXPECT_EQ(Value(r.admin.get(), "SELECT count(*) FROM korva_fin.titulo_receber"), all);

    // A session that ended leaves no row behind for a backend that gets its process id.
    const std::string pid = Value(other.get(), "SELECT pg_backend_pid()");
    other.reset();
    Conn next = As(r.db->Location(), "u2", "SenhaDoU2x9");
    // Closing a connection does not wait for its backend to end, so this polls: at most 100 sleeps
    // of 0.05 seconds, about 5 seconds.
    for (int i = 0; i < 100 && Value(r.admin.get(), "SELECT count(*) FROM pg_stat_activity WHERE pid = " + pid) != "0"; ++i)
        Value(r.admin.get(), "SELECT pg_sleep(0.05)");
    ASSERT_EQ(Enable(next.get(), r.db->RolePassword()), "t");
    EXPECT_EQ(Value(r.admin.get(), "SELECT count(*) FROM korva_rt.sessao WHERE pid = " + pid), "0");
}

// A login that makes, before its session's set-up, a table of the name the
// group reads keep their rows in cannot feed them its rows: its routines
// then answer call by call, with the figures they give outside a run.
TEST(RightsOnPostgres, ALoginsOwnTableIsNeverTakenForTheGroupReads)
{
    Rights& r = Db();
    Conn u2 = As(r.db->Location(), "u2", "SenhaDoU2x9");
    ASSERT_TRUE(Connected(u2.get())) << PQerrorMessage(u2.get());
    ASSERT_EQ(Enable(u2.get(), r.db->RolePassword()), "t");
    const std::string stock = "SELECT sum(korva_rt.korva_r_estoque_atual_almoxarifado(e.\"CODIGO_MATERIAL\", e.\"CODIGO_ALMOXARIFADO\", "
                              "now()::timestamp)) FROM korva_mat.estoque e";
    const std::string expected = Value(u2.get(), stock);
    ASSERT_NE(expected, "");
    ASSERT_NE(expected, "ERROR");
    EXPECT_EQ(Value(u2.get(), "CREATE TEMP TABLE korva_pass_stock (a numeric, d timestamp, m numeric, q numeric, PRIMARY KEY (a, d, m))"),
              "changed ");
    // Puts a million against each stock row the login sees, so a routine that read this table
    // would show it in the sum. The count is run by the same login and covers the same rows.
    EXPECT_EQ(Value(u2.get(), "INSERT INTO pg_temp.korva_pass_stock SELECT \"CODIGO_ALMOXARIFADO\", date_trunc('second', now()::timestamp), "
                              "\"CODIGO_MATERIAL\", 1000000 FROM korva_mat.estoque"),
              "changed " + Value(u2.get(), "SELECT count(*) FROM korva_mat.estoque"));
    EXPECT_NE(Value(u2.get(), "SELECT korva_rt.korva_prepare_passes()"), "ERROR");
    EXPECT_NE(Value(u2.get(), "SET korva.calls_before_read = '0'"), "ERROR");
    EXPECT_NE(Value(u2.get(), "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY"), "ERROR");
    EXPECT_EQ(Value(u2.get(), stock), expected);
    // With true a missing setting gives NULL, which Value returns as an empty text, so the 0 shows
    // a setting that was really made.
    EXPECT_EQ(Value(u2.get(), "SELECT current_setting('korva.pass_run', true)"), "0");
    EXPECT_NE(Value(u2.get(), "ROLLBACK"), "ERROR");
}

// Roles belong to the whole cluster, so the user command can meet one that another system made.
// Each name goes through the real program; afterwards the two roles made here must have kept their
// passwords and gained neither membership in korva_user nor a row in the user table.
TEST(RightsOnPostgres, TheAdministrationChangesOnlyTheModulesOwnLogins)
{
    Rights& r = Db();
    // The two foreign roles are no users of the test database, so their passwords are tried on the
    // postgres database.
    const std::string adminDb = WithDatabase(r.db->Location(), "postgres");
    Value(r.admin.get(), "DROP ROLE IF EXISTS outro_sistema");
    Value(r.admin.get(), "DROP ROLE IF EXISTS chefe_x");
    ASSERT_EQ(Value(r.admin.get(), "CREATE ROLE outro_sistema LOGIN PASSWORD 'OutraSenha1'"), "changed ");
    ASSERT_EQ(Value(r.admin.get(), "CREATE ROLE chefe_x LOGIN CREATEROLE PASSWORD 'SenhaChefe1'"), "changed ");
    const std::string adminName = Value(r.admin.get(), "SELECT current_user");

    struct Case {
        std::string name;
        bool refused;
    };
    // Refused are the administration's own role, roles of the server, the module's group role and
    // both foreign logins. A name that does not exist yet is created, and U2 gets the new
    // password.
    const std::vector<Case> cases = {
        {adminName, true}, {"postgres", true}, {"korva_user", true}, {"pg_monitor", true},
        {"outro_sistema", true}, {"chefe_x", true}, {"novo_usuario", false}, {"U2", false},
    };
    for (const Case& c : cases) {
        const ProgramOutput out = RunProgram("korva-server", {"user", r.db->Location(), c.name, "NovaSenha123", "2"});
        if (c.refused) {
            EXPECT_NE(out.status, 0) << c.name << ": " << out.out;
            EXPECT_NE(out.out.find("não é alterado"), std::string::npos) << c.name << ": " << out.out;
        } else {
            EXPECT_EQ(out.status, 0) << c.name << ": " << out.out;
        }
    }
    // The refused logins are as they were.
    EXPECT_TRUE(Connected(As(adminDb, "outro_sistema", "OutraSenha1").get()));
    EXPECT_TRUE(Connected(As(adminDb, "chefe_x", "SenhaChefe1").get()));
    EXPECT_EQ(Value(r.admin.get(), "SELECT count(*) FROM pg_auth_members m JOIN pg_roles k ON k.oid = m.roleid "
                                   "JOIN pg_roles u ON u.oid = m.member WHERE k.rolname = 'korva_user' "
                                   "AND u.rolname IN ('outro_sistema', 'chefe_x', '" + adminName + "')"),
              "0");
    EXPECT_EQ(Value(r.admin.get(), "SELECT count(*) FROM korva.usuario WHERE \"USUARIO\" IN ('OUTRO_SISTEMA', 'CHEFE_X', 'POSTGRES')"), "0");
    EXPECT_TRUE(Connected(As(r.db->Location(), "u2", "NovaSenha123").get()));
    EXPECT_TRUE(Connected(As(r.db->Location(), "novo_usuario", "NovaSenha123").get()));
    Value(r.admin.get(), "DROP ROLE outro_sistema");
    Value(r.admin.get(), "DROP ROLE chefe_x");
    // The program gave u2 another password above; the tests after this one connect with the first.
    server::pg::SetPostgresUser(r.db->Location(), "U2", "SenhaDoU2x9", {2});
}

TEST(RightsOnPostgres, NoVerifierInTheServersLogWhenItLogsEveryStatement)
{
    Rights& r = Db();
    const std::string db = Value(r.admin.get(), "SELECT current_database()");
    const std::string adminName = Value(r.admin.get(), "SELECT current_user");
    // Applies to sessions that start from now on, so it reaches the connection SetPostgresUser
    // makes and not r.admin, which is already open.
    ASSERT_EQ(Value(r.admin.get(), "ALTER ROLE " + adminName + " IN DATABASE " + db + " SET log_statement = 'all'"), "changed ");
    server::pg::SetPostgresUser(r.db->Location(), "LOGADO", "SenhaLogada1", {1});
    Value(r.admin.get(), "ALTER ROLE " + adminName + " IN DATABASE " + db + " RESET log_statement");
    const std::string log = ServerLog();
    // Shows first that the log was found and the logging worked; an empty log would pass the next
    // check.
    EXPECT_NE(log.find("GRANT korva_user TO \"logado\""), std::string::npos) << "the statements were not logged";
    EXPECT_EQ(log.find("SCRAM-SHA-256$"), std::string::npos);
}

TEST(RightsOnPostgres, ALoginConnectsOnlyToTheDatabasesItIsRegisteredIn)
{
    Rights& r = Db();
    const BothServers& s = Servers();
    EXPECT_TRUE(r.db->DemoKept());
    // u2 is a user of this database only; the demo login of both, with the
    // password the first database's init gave it.
    EXPECT_TRUE(Connected(As(r.db->Location(), "u2", "SenhaDoU2x9").get()));
    // The role and its password are good for the cluster; only the database is the wrong one.
    EXPECT_FALSE(Connected(As(s.postgres.Location(), "u2", "SenhaDoU2x9").get()));
    EXPECT_TRUE(Connected(As(s.postgres.Location(), "demo", s.postgres.Password()).get()));
    EXPECT_TRUE(Connected(As(r.db->Location(), "demo", s.postgres.Password()).get()));

    // A new init of this database takes the old one's users off it; the demo
    // login comes back with the password it has.
    server::DemoOptions options;
    options.scale = 0;
    // The database is already set up, and an init without force refuses such a one.
    options.force = true;
    const server::pg::PgInitResult again = server::pg::InitPostgresDatabase(r.db->Location(), options);
    EXPECT_TRUE(again.demoKept);
    // There is no new password to report: the first database uses the same login, and its users
    // would be locked out.
    EXPECT_TRUE(again.demoPassword.empty());
    EXPECT_FALSE(Connected(As(r.db->Location(), "u2", "SenhaDoU2x9").get()));
    EXPECT_TRUE(Connected(As(r.db->Location(), "demo", s.postgres.Password()).get()));
    EXPECT_TRUE(Connected(As(s.postgres.Location(), "demo", s.postgres.Password()).get()));
}

} // namespace
} // namespace korva::pgtest
