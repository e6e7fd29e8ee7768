// A run reads one moment of the database, can be stopped on the server, and
// gets its rows as it asks for them; a server that goes away ends it with
// its text, not a hang nor a crash. On both servers, with real connections.
#include "BothServers.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/ReadSnapshot.h"
#include "server/DriverRegistration.h"
#include "server/admin/PgDatabase.h"
#include "server/postgres/PgConnection.h"
#include "tests/support/PrivateCluster.h"
#include "tests/support/TempFolder.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <thread>

extern char** environ;

namespace korva::pgtest {

namespace {

// A server's name and a way to log in. Every call of login gives a new connection, so a test can
// hold a reader and a writer at once.
struct Server {
    const char* name;
    std::function<std::unique_ptr<db::DriverSession>()> login;
};

std::vector<Server> BothLogins()
{
    return {{"embedded", [] { return std::unique_ptr<db::DriverSession>(Servers().embedded.Login()); }},
            {"postgres", [] { return std::unique_ptr<db::DriverSession>(Servers().postgres.Login()); }}};
}

// Gives the message of a failure, or an empty string when nothing was thrown. Only the project's
// own Exception is caught; anything else goes on to the caller.
std::string Error(const std::function<void()>& f)
{
    try {
        f();
    } catch (const Exception& e) {
        return e.Message();
    }
    return {};
}

// The table name goes straight behind "from", so a caller can add a where clause to it. The result
// is the whole printed answer, such as "N\n0\n".
std::string Count(db::DriverSession& s, const std::string& table)
{
    return Tsv(s, "select count(*) n from " + table);
}

TEST(ConsistentRead, OneMomentUntilItEndsAndNoWriteInside)
{
    for (const Server& server : BothLogins()) {
        SCOPED_TRACE(server.name);
        auto reader = server.login();
        auto writer = server.login();
        // Taken before the snapshot begins. It is the figure that must hold until the snapshot
        // ends, whatever the writer does.
        const std::string before = Count(*reader, "korva_fin.banco");
        reader->BeginReadSnapshot();
        EXPECT_EQ(Count(*reader, "korva_fin.banco"), before);
        // This row stays in the table after the test. The other tests that compare bank rows ask
        // for codes below 9000, which leaves 9001 and 9002 out.
        writer->Execute("insert into korva_fin.banco (codigo_banco, nome) values (:c, 'Novo')",
                        {{"C", Variant(std::string(server.name) == "embedded" ? 9001.0 : 9002.0)}});
        // A commit of another session, in a file the read had not touched yet too.
        writer->Execute("insert into korva_mat.familia (codigo_familia, descricao) values (901, 'Nova')", {});
        EXPECT_EQ(Count(*reader, "korva_fin.banco"), before);
        // The reader asks for this table for the first time after the commit, so the answer 0
        // shows that the moment covers the whole database and not only tables already read.
        EXPECT_EQ(Count(*reader, "korva_mat.familia where codigo_familia = 901"), "N\n0\n");
        EXPECT_EQ(Error([&] { reader->Execute("insert into korva_fin.banco (codigo_banco, nome) values (9100, 'X')", {}); }),
                  "ORA-01456: may not perform insert/delete/update operation inside a READ ONLY transaction");
        // Wrapping the write in a block must not get it past the check.
        EXPECT_EQ(Error([&] { reader->Execute("BEGIN delete korva_fin.banco where codigo_banco = 9100; END;", {}); }),
                  "ORA-01456: may not perform insert/delete/update operation inside a READ ONLY transaction");
        reader->EndReadSnapshot();
        // The same connection sees both commits as soon as the snapshot has ended.
        EXPECT_NE(Count(*reader, "korva_fin.banco"), before);
        EXPECT_EQ(Count(*reader, "korva_mat.familia where codigo_familia = 901"), "N\n1\n");
        writer->Execute("delete korva_mat.familia where codigo_familia = 901", {});
    }
}

TEST(ConsistentRead, CursorsOpenAtTheEdgesKeepTheirRowsOrSayWhy)
{
    // The order makes the rows comparable as text, and the limit leaves out the banks that another
    // test adds.
    const std::string rows = "select codigo_banco from korva_fin.banco where codigo_banco < 9000 order by codigo_banco";
    for (const Server& server : BothLogins()) {
        SCOPED_TRACE(server.name);
        auto s = server.login();
        const std::string all = Tsv(*s, rows);
        // Open before: read to its end when the snapshot begins, nothing lost.
        auto before = s->Execute(rows, {});
        // One row is taken, so the cursor is half read when the snapshot begins.
        ASSERT_TRUE(before->Next());
        s->BeginReadSnapshot();
        // The header is written by hand so that the text can be compared with what Tsv prints for
        // the same query.
        std::string seen = "CODIGO_BANCO\n";
        do
            seen += before->Value(0).AsString() + "\n";
        while (before->Next());
        EXPECT_EQ(seen, all);
        // Open when it ends: its next row fails, it never reads another moment.
        auto during = s->Execute(rows, {});
        ASSERT_TRUE(during->Next());
        s->EndReadSnapshot();
        // Reading on until something throws. If the cursor just came to its end, Error would give
        // an empty string and the code would not be found.
        EXPECT_NE(Error([&] { while (during->Next()) {} }).find("ORA-01555"), std::string::npos);
        // The failed cursor must leave the connection usable.
        EXPECT_EQ(Tsv(*s, "select 1 x from dual"), "X\n1\n");
    }
}

TEST(ConsistentRead, CancelInterruptsTheRunningStatement)
{
    // Counting a triple join of the bank movements takes far longer than the test.
    const std::string endless = "select count(*) n from korva_fin.saldo_conta a, korva_fin.saldo_conta b, korva_fin.saldo_conta c";
    for (const Server& server : BothLogins()) {
        SCOPED_TRACE(server.name);
        auto s = server.login();
        std::string error;
        std::atomic<bool> done{false};
        // The call that runs the statement blocks, so it has a thread of its own. Both Execute and
        // Next are inside Error, since the cancel may surface in either.
        std::thread run([&] {
            error = Error([&] {
                auto c = s->Execute(endless, {});
                c->Next();
            });
            done = true;
        });
        // A cancel before the statement starts may be lost: it is repeated until one lands.
        for (int i = 0; i < 1500 && !done; ++i) {
            s->Cancel();
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The error text is no atomic; it may be read only once the thread has been joined.
        run.join();
        EXPECT_EQ(error, "ORA-01013: user requested cancel of current operation");
        // The last cancel may be sent when the statement has already failed. It must not strike
        // the next one.
        EXPECT_EQ(Tsv(*s, "select 1 x from dual"), "X\n1\n");
    }
}

TEST(ConsistentRead, RequestedCancelStopsEveryLaterStatementOfTheConnection)
{
    // Comes before the first Database, which reaches the servers through these drivers.
    server::RegisterServerDrivers();
    for (const Server& server : BothLogins()) {
        SCOPED_TRACE(server.name);
        const bool embedded = std::string(server.name) == "embedded";
        // The queries find the database by this name. All of them live for one turn of the loop,
        // so the name is free again for the next server.
        db::Database database("Data_Base");
        database.Params().Add("SERVER NAME=" + (embedded ? Servers().embedded.Folder() : Servers().postgres.Location()));
        database.Params().Add("USER NAME=" + (embedded ? Servers().embedded.User() : Servers().postgres.User()));
        database.Params().Add("PASSWORD=" + (embedded ? Servers().embedded.Password() : Servers().postgres.Password()));
        db::Query role("Data_Base");
        role.SetSQLText("SET ROLE KORVA_USER IDENTIFIED BY " +
                        (embedded ? Servers().embedded.RolePassword() : Servers().postgres.RolePassword()));
        role.ExecSQL();
        db::Query q("Data_Base");
        q.SetSQL({"select codigo_banco from korva_fin.banco"});
        q.Open();
        database.RequestCancel(); // between two statements: nothing runs to interrupt
        // The query was opened before the request, and still its next work meets it.
        EXPECT_EQ(Error([&] { q.RecordCount(); }), "ORA-01013: user requested cancel of current operation");
        q.Close();
        // The first error does not use the request up: it holds for each later statement until
        // ClearCancel.
        EXPECT_EQ(Error([&] { q.Open(); }), "ORA-01013: user requested cancel of current operation");
        database.ClearCancel();
        q.Open();
        // The same query object works again after clearing, without a new log-in.
        EXPECT_GT(q.RecordCount(), 0);
    }
}

TEST(PostgresCursor, RowsComeAsTheyAreAskedFor)
{
    auto s = Servers().postgres.Login();
    // 250,000 rows: far more than the connection's buffers hold.
    const std::string large = "select a.sequencial_conta_corrente x, b.valor_debito y from korva_fin.saldo_conta a, korva_fin.saldo_conta b";
    // The process number of the connection under test, by which the watcher finds its row in the
    // activity view.
    const std::string pid = std::to_string(PQbackendPID(s->Connection()));
    // A second connection is needed because the first is busy sending rows while its state is
    // asked for.
    auto watcher = Servers().postgres.Login();
    auto stateOf = [&] {
        const server::pg::Result r =
            server::pg::Exec(watcher->Connection(), "SELECT state FROM pg_stat_activity WHERE pid = $1", {pid.c_str()});
        return std::string(PQgetvalue(r.get(), 0, 0));
    };
    // The counter runs on over the connection's life, so only the difference is meaningful.
    const std::int64_t before = s->RowsReceived();
    {
        // The inner block ends the cursor's life after ten of its rows, which is the early end the
        // next statement has to cope with.
        auto c = s->Execute(large, {});
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(c->Next());
        // Ten rows read, a handful taken from the server, and the statement
        // still sending: the rest has not been read ahead.
        EXPECT_LT(s->RowsReceived() - before, 100);
        // With full buffers the server is still in the middle of the statement. Had it sent
        // everything, it would no longer be active.
        EXPECT_EQ(stateOf(), "active");
        // Left before its end: the connection is free for the next statement.
    }
    EXPECT_EQ(Tsv(*s, "select 1 x from dual"), "X\n1\n");

    // Another statement while a cursor is half read: both read whole.
    const std::string three = "select codigo_banco b from korva_fin.banco where codigo_banco < 9000 order by codigo_banco";
    const std::string all = Tsv(*s, three);
    auto first = s->Execute(three, {});
    ASSERT_TRUE(first->Next());
    std::string seen = "B\n" + first->Value(0).AsString() + "\n";
    // Runs the same text while the first cursor has given one row. Neither may take rows from the
    // other.
    EXPECT_EQ(Tsv(*s, three), all);
    while (first->Next())
        seen += first->Value(0).AsString() + "\n";
    EXPECT_EQ(seen, all);
}

TEST(PostgresCursor, FailureMidwayLeavesTheRowsBeforeIt)
{
    auto s = Servers().postgres.Login();
    // The rows come in the table's order; one in the middle divides by zero.
    const std::string sql = "select 1 / (sequencial_titulo_receber - 250) v from korva_fin.titulo_receber";
    auto c = s->Execute(sql, {});
    int rows = 0;
    // The whole loop is inside Error, so the rows counted before the failure are kept along with
    // its message.
    const std::string error = Error([&] {
        while (c->Next()) {
            EXPECT_FALSE(c->Value(0).IsNull());
            ++rows;
        }
    });
    EXPECT_EQ(error, "ORA-01476: divisor is equal to zero");
    // A driver that fetched everything before giving out the first row would fail with none
    // counted.
    EXPECT_GT(rows, 0);
    EXPECT_EQ(Tsv(*s, "select 1 x from dual"), "X\n1\n");
}


TEST(ToolSignal, CtrlCWhileAStatementWaitsOnPostgresCancelsItAndLeavesTheFile)
{
    BothServers& s = Servers();
    test::TempFolder folder;
    const std::string target = folder.Path() + "/balanco.tsv";
    // The target exists beforehand with a known line, so any overwriting would show at the end.
    std::ofstream(target) << "o arquivo de antes\n";
    // Another desktop holds the receivables: the tool's first query waits on it.
    PGconn* holder = server::pg::Connect(s.postgres.Location());
    server::pg::Exec(holder, "BEGIN; LOCK TABLE korva_fin.titulo_receber IN ACCESS EXCLUSIVE MODE");
    // KORVA_BUILD_DIR must be set: getenv gives null otherwise, and no string can be made from
    // that.
    const std::string tool = std::string(std::getenv("KORVA_BUILD_DIR")) + "/balanco";
    const std::vector<std::string> args = {tool, "--db", s.postgres.Location(), "--user", s.postgres.User(), "--de",
                                           DateToStr(TDateTime{s.today - 365}), "--ate", DateToStr(TDateTime{s.today}),
                                           "--base", DateToStr(TDateTime{s.today}), "--almoxarifados", "1,2", "-o", target};
    // The pointers lead into the strings of args, which therefore must stay unchanged until the
    // program is started. posix_spawn expects a null pointer at the end.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // The child takes its environment from this process, so the passwords are set just before the
    // start and removed right after it. Programs started later do not inherit them.
    setenv("KORVA_PASSWORD", s.postgres.Password().c_str(), 1);
    setenv("KORVA_ROLE_PASSWORD", s.postgres.RolePassword().c_str(), 1);
    pid_t pid = 0;
    // Started directly because the test needs the process number while the tool is still running.
    ASSERT_EQ(posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ), 0);
    unsetenv("KORVA_PASSWORD");
    unsetenv("KORVA_ROLE_PASSWORD");
    // Signalled once its statement waits on the lock, so the server is told
    // (seen from a connection of its own: a transaction sees the activity as
    // it was at its first look).
    PGconn* watcher = server::pg::Connect(s.postgres.Location());
    bool waiting = false;
    // Up to 3000 rounds with 10 ms between them, so about 30 seconds at the least before giving
    // up.
    for (int i = 0; i < 3000 && !waiting; ++i) {
        const server::pg::Result r = server::pg::Exec(
            watcher, "SELECT count(*) FROM pg_stat_activity WHERE wait_event_type = 'Lock' AND application_name = 'korva'");
        // The second condition waits until the tool blocks SIGINT. Before that, the signal's
        // default action could kill it, and there would be no exit status to check.
        waiting = std::string(PQgetvalue(r.get(), 0, 0)) != "0" && test::BlocksSignal(pid, SIGINT);
        if (!waiting)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Not fatal, so that the tool is still ended and the lock released when the wait was in vain.
    EXPECT_TRUE(waiting);
    kill(pid, SIGINT);
    int status = 0;
    // The tool has to end while the lock is still held. Were the rollback done first, its query
    // could simply run on and the cancel would prove nothing.
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    server::pg::Exec(holder, "ROLLBACK");
    PQfinish(holder);
    PQfinish(watcher);
    ASSERT_TRUE(WIFEXITED(status)) << status;
    // By the shell's convention 128 plus the signal's number, and SIGINT is 2.
    EXPECT_EQ(WEXITSTATUS(status), 130);
    std::ifstream in(target);
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "o arquivo de antes");
    int files = 0;
    // Only the target itself may be in the folder; a half-written file beside it would make the
    // count 2.
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++files;
    EXPECT_EQ(files, 1) << "a temporary file was left";
}

TEST(LostServer, PostgresStoppedMidRunEndsWithTheServersNameAndNoPassword)
{
    // A server of its own, because the test stops it and the shared one must keep running for the
    // others.
    const test::PrivateCluster cluster;
    const std::string& uri = cluster.Uri();
    server::DemoOptions options;
    options.scale = 0.1;
    const server::pg::PgInitResult init = server::pg::InitPostgresDatabase(uri, options);
    auto s = server::pg::PgSession::Login(uri, init.demoUser, init.demoPassword);
    // Done on the main thread before the long statement starts, so the thread only has to run the
    // query.
    s->Execute("SET ROLE KORVA_USER IDENTIFIED BY " + init.rolePassword, {});

    std::string error;
    std::atomic<bool> done{false};
    std::thread run([&] {
        error = Error([&] {
            auto c = s->Execute("select count(*) n from korva_fin.saldo_conta a, korva_fin.saldo_conta b, korva_fin.saldo_conta c", {});
            c->Next();
        });
        done = true;
    });
    // Gives the statement time to start, so that the stop meets it in the middle of its work.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(std::system(cluster.StopCommand().c_str()), 0);
    run.join(); // the suite's time-out is the bound: it never hangs
    // Cuts the value of host= out of the address. With "host=" at 10 and "&port" at 22, it starts
    // at 15 and is 22 - 10 - 5 = 7 characters long, as "/tmp/pg" is.
    const std::string folder = uri.substr(uri.find("host=") + 5, uri.find("&port") - uri.find("host=") - 5);
    EXPECT_NE(error.find(folder), std::string::npos) << error;
    // Searching backwards from position 0 can match only at the start, so this asks whether the
    // text begins with the code.
    EXPECT_EQ(error.rfind("ORA-03113: end-of-file on communication channel (a conexão com o servidor ", 0), 0u) << error;
    EXPECT_NE(error.find("foi perdida"), std::string::npos) << error;
    // The message names the server, and must do so without giving the password away.
    EXPECT_EQ(error.find(init.demoPassword), std::string::npos);
}

TEST(LostServer, EmbeddedFolderRemovedMidRunAnswersWithItsText)
{
    server::DemoOptions options;
    options.scale = 0.1;
    // A database of its own, since its folder is deleted below.
    test::TempDatabase db("gone", options);
    auto s = db.Login();
    s->BeginReadSnapshot();
    auto c = s->Execute("select sequencial_titulo_receber from korva_fin.titulo_receber", {});
    // One row has been read, so the cursor is at work when the files go.
    ASSERT_TRUE(c->Next());
    std::filesystem::remove_all(db.Folder());
    // What was begun reads on from the files it holds open, or says why not.
    const std::string during = Error([&] { while (c->Next()) {} });
    // Both outcomes are accepted, but a failure must carry a code at the start of its text.
    EXPECT_TRUE(during.empty() || during.rfind("ORA-", 0) == 0) << during;
    // Stands outside Error on purpose of the check: ending the snapshot must not throw, even with
    // the folder gone.
    s->EndReadSnapshot();
    const std::string after = Error([&] { Tsv(*s, "select count(*) n from korva_fin.banco"); s->Execute("select 1 x from dual", {})->Next(); });
    EXPECT_TRUE(after.empty() || after.rfind("ORA-", 0) == 0) << after;
    // A new log-in names what is missing.
    EXPECT_EQ(Error([&] { db.Login(); }).rfind("ORA-", 0), 0u);
}

// ---------------------------------------------------------------- long expressions

std::string Repeat(int n, const std::function<std::string(int)>& term, const std::string& separator)
{
    // Joins n terms with n - 1 separators: three ones and " + " give "1 + 1 + 1", and n = 0 gives
    // an empty string. The term gets its index, so the first or last one can differ.
    std::string out;
    for (int i = 0; i < n; ++i) {
        if (i)
            out += separator;
        out += term(i);
    }
    return out;
}

TEST(LongExpression, FlatChainsOfAnyLengthRunOnBothServers)
{
    struct Case {
        const char* what;
        int terms;
        std::function<std::string(int)> term;
        const char* separator;
        // Null means that only the absence of an error is checked here. An empty string stands for
        // no row in a condition and for an empty value in an expression.
        const char* value;
    };
    const auto one = [](int) { return std::string("1"); };
    const auto dateThenOne = [](int i) { return i == 0 ? std::string("to_date('01/01/2026', 'DD/MM/YYYY')") : std::string("1"); };
    // From the 1st of January to the 1st of March 2026 is 31 + 28 = 59 days. With 20,000 ones
    // added, that gives the 20059 in the table.
    const auto daysThenOne = [](int i) {
        return i == 0 ? std::string("to_date('01/03/2026', 'DD/MM/YYYY') - to_date('01/01/2026', 'DD/MM/YYYY')") : std::string("1");
    };
    const auto miss = [](int i) { return "dummy = 'Y" + std::to_string(i) + "'"; };
    // Index 4999 is the last of 5,000 terms, so every term before it has to be tried. A chain of
    // 90 never reaches the hit.
    const auto missThenHit = [](int i) { return i == 4999 ? std::string("dummy = 'X'") : "dummy = 'Y" + std::to_string(i) + "'"; };
    // The signs are easy to check by hand: 20,000 ones joined by minus are 1 - 19999 = -19998.
    const Case cases[] = {
        {"or, 90 terms", 90, missThenHit, " or ", nullptr},
        {"or, 5,000 terms, the last true", 5000, missThenHit, " or ", "X"},
        {"or, 5,000 terms, none true", 5000, miss, " or ", ""},
        {"and, 5,000 terms", 5000, [](int) { return std::string("1 = 1"); }, " and ", "X"},
        {"+, 250 terms", 250, one, " + ", "250"},
        {"+, 20,000 terms", 20000, one, " + ", "20000"},
        {"-, 20,000 terms", 20000, one, " - ", "-19998"},
        {"+ and -, 301 terms", 301, [](int i) { return std::to_string(i % 7) + ".25"; }, " - ", nullptr},
        {"*, 20,000 terms", 20000, one, " * ", "1"},
        {"/, 20,000 terms", 20000, one, " / ", "1"},
        {"||, 20,000 terms", 20000, [](int) { return std::string("''"); }, " || ", ""},
        {"date + 300 days", 301, dateThenOne, " + ", nullptr},
        {"date + 20,000 days", 20001, dateThenOne, " + ", nullptr},
        {"date - date + 20,000", 20001, daysThenOne, " + ", "20059"},
    };
    for (const Server& server : BothLogins()) {
        auto s = server.login();
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(server.name) + ": " + c.what);
            const std::string chain = Repeat(c.terms, c.term, c.separator);
            // An or/and chain belongs in the where clause; the others are selected as a value.
            const bool condition = std::string(c.separator) == " or " || std::string(c.separator) == " and ";
            const std::string sql = condition ? "select dummy from dual where " + chain : "select " + chain + " v from dual";
            const std::string result = Tsv(*s, sql);
            // Tsv turns a failure into text instead of throwing. Only the start is shown, since
            // the message may repeat a very long statement.
            EXPECT_EQ(result.rfind("ERROR", 0), std::string::npos) << result.substr(0, 200);
            if (!c.value)
                continue;
            if (condition)
                EXPECT_EQ(result, std::string("DUMMY\n") + (*c.value ? std::string(c.value) + "\n" : ""));
            else
                EXPECT_EQ(result, std::string("V\n") + c.value + "\n");
        }
    }
    // Both servers agree where the answer is not written above.
    auto embedded = Servers().embedded.Login();
    auto postgres = Servers().postgres.Login();
    // Dates go through to_char with a fixed format, so the comparison does not hang on how each
    // server prints a date.
    std::vector<std::string> agree = {"select " + Repeat(301, [](int i) { return std::to_string(i % 7) + ".25"; }, " - ") + " v from dual",
                                      "select to_char(" + Repeat(301, dateThenOne, " + ") + ", 'DD/MM/YYYY') v from dual",
                                      "select to_char(" + Repeat(20001, dateThenOne, " + ") + ", 'DD/MM/YYYY') v from dual"};
    // Date chains on either side of the length from which chains are written
    // in groups (64 terms), with fractions of a day, and a difference of dates
    // to which a date is added again.
    const std::function<std::string(int)> dateThenHours = [](int i) {
        // With 64 terms, 21 of the added ones are 1.5 and 42 are 0.25, together 42 days: the
        // result is 12/02/2026 06:00:00.
        return i == 0 ? std::string("to_date('01/01/2026 06:00:00', 'DD/MM/YYYY HH24:MI:SS')") : i % 3 ? std::string("0.25") : std::string("1.5");
    };
    const std::function<std::string(int)> daysThenDate = [&](int i) {
        // The sum is a plain number until term 40 adds a date to it. With 64 terms, 59 + 62 *
        // 0.125 = 66.75 days are added to that date, giving 23/03/2026 06:00:00.
        return i == 40 ? std::string("to_date('15/01/2026 12:00:00', 'DD/MM/YYYY HH24:MI:SS')") : i == 0 ? daysThenOne(i) : std::string("0.125");
    };
    // 64 and 65 lie on the two sides of the limit, and 256 is several groups long.
    for (const int terms : {64, 65, 256})
        for (const std::function<std::string(int)>* term : {&dateThenHours, &daysThenDate})
            agree.push_back("select to_char(" + Repeat(terms, *term, " + ") + ", 'DD/MM/YYYY HH24:MI:SS') v from dual");
    for (const std::string& sql : agree)
        EXPECT_EQ(Tsv(*embedded, sql), Tsv(*postgres, sql));
}

TEST(LongExpression, DeepNestingEndsInAnErrorNotACrash)
{
    const int depth = 20000;
    // Each text nests in another way: brackets, signs, calls, negations and two alternating
    // operators. The space after each minus is needed, as two in a row would start an SQL comment.
    const std::string cases[] = {
        std::string(depth, '(') + "1" + std::string(depth, ')'),
        Repeat(depth, [](int) { return std::string("- "); }, "") + "1",
        Repeat(depth, [](int) { return std::string("abs("); }, "") + "1" + std::string(depth, ')'),
        Repeat(depth, [](int) { return std::string("not "); }, "") + "1 = 1",
        Repeat(depth / 2, [](int) { return std::string("1 || 1 + "); }, "") + "1",
    };
    for (const Server& server : BothLogins()) {
        auto s = server.login();
        for (const std::string& expression : cases) {
            SCOPED_TRACE(std::string(server.name) + ": " + expression.substr(0, 30));
            const std::string result = Tsv(*s, "select " + expression + " v from dual");
            // Both servers must refuse with the same words. The session is used again for the next
            // expression, so a refusal must not break it.
            EXPECT_NE(result.find("nested too deeply"), std::string::npos) << result.substr(0, 200);
        }
    }
}

} // namespace

} // namespace korva::pgtest
