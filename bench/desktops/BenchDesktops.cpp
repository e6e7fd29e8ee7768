// Many desktops at once: N processes each run the balance sheet chain (one
// consistent read: the three queries and every row) in a loop for a bounded
// time, while two more post balanced pairs (a receivable and a payable of
// the same amount, one transaction each), on the embedded server (separate
// processes on one folder) and on PostgreSQL (a private cluster). Prints,
// per N, the throughput relative to N = 1, the run times' p50 and p95, the
// errors, and the runs whose accumulated result moved (a balanced pair never
// moves it, so a run that reads one moment never sees it move). Then the
// peak memory of reading a 1,000,000-row result through the database layer
// on each server, each in a process of its own.
//
//   bench_desktops [--scale 1] [--seconds 20] [--desktops 1,2,4,8,16]
//                  [--servers embedded,postgres] [--cache DIR]
//
// The posted pairs change the database: the embedded one is a private copy
// of the cache (never the cache itself), the PostgreSQL one a database of
// the private cluster, both removed at the end.
#include "bench/server/BenchDatabase.h"
#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/db/Database.h"
#include "platform/db/Query.h"
#include "platform/db/ReadSnapshot.h"
#include "reports/balanco/BalancoQueries.h"
#include "server/DemoCredentials.h"
#include "server/DriverRegistration.h"
#include "server/Server.h"
#include "server/admin/DemoData.h"
#include "server/admin/PgDatabase.h"
#include "server/postgres/PgConnection.h"
#include "tools/balanco/BalancoRun.h"

#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

// One binary is both the parent and its children: the parent starts itself again in the role of a
// desktop, a poster or a memory reader, and main picks the role from the first argument. For each
// desktop count a round spawns its children, which log in, do their slow first work, drop a ready
// file and wait for a shared go file that holds the window's start and end. During the window the
// children only append to their own logs; the parent waits for them to exit and then builds the
// figures from those logs. Files in one scratch directory, the arguments and the inherited
// environment are thus the whole protocol between the processes, and the words written to the logs
// must match the ones parsed.
extern char** environ;

using namespace korva;
namespace fs = std::filesystem;

namespace {

// Wall-clock time, because the window's bounds are written by the parent and compared in other
// processes.
long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// Returns at once when the moment has already passed, so a child that sees the go file late starts
// straight away.
void SleepUntil(long long ms)
{
    const long long left = ms - NowMs();
    if (left > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(left));
}

// Gives an empty string when the file is missing or empty, with no error raised.
std::string ReadLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The connection every child opens: the location, the demo user.
struct Target {
    std::string location, user, password;
};

// Must run before the database opens, since it only fills in the parameters and the hook that acts
// on connecting. The queries in the hook find the connection by the name "Data_Base", so each
// child has to give its database that name.
void Connect(db::Database& database, const Target& t)
{
    database.Params().Add("SERVER NAME=" + t.location);
    database.Params().Add("USER NAME=" + t.user);
    database.Params().Add("PASSWORD=" + t.password);
    // As the tool does: on PostgreSQL a login reads no row before the role
    // is enabled (the parent names its password in KORVA_ROLE_PASSWORD).
    const std::string papel = tools::ComandoHabilitaPapel(server::DemoRolePassword(t.location),
                                                          server::IsPostgresLocation(t.location));
    // The statement is captured by value because the hook runs after Connect has returned.
    database.AfterConnect = [papel](db::Database&) {
        db::Query q("Data_Base");
        if (!papel.empty()) {
            q.SetSQL({papel});
            q.ExecSQL();
        }
        q.SetSQL({"BEGIN KORVA.SET_NLS_PARAMETERS; END;"});
        q.ExecSQL();
    };
}

// The company and the period have to agree with what Poster inserts: its titles carry company 1
// and yesterday's issue date, which lies between today - 365 and today. With other values here the
// posted pairs would fall outside what the chain reads and the moved count would prove nothing.
balanco::BalancoParametros Parameters()
{
    const double today = std::floor(Date().value);
    balanco::BalancoParametros p;
    p.codigoEmpresa = 1.0;
    p.codigoEmpresaLocal = 0.0;
    p.dataInicial = TDateTime{today - 365};
    p.dataFinal = TDateTime{today};
    p.dataBase = TDateTime{today};
    return p;
}

// A desktop: the chain again and again until the window closes; one line per run.
// Every child logs in and warms up first (a log-in's key derivation and a
// first run cost seconds when 18 processes share two cores), says so, and
// waits for the parent's word with the window's start and end.
void ReadyAndWait(const std::string& out, long long& start, long long& until, const std::string& go)
{
    // The temporary stream is closed at the end of this statement, so the ready file is complete
    // before the polling starts.
    std::ofstream(out + ".ready") << "ready\n";
    for (;;) {
        std::ifstream in(go);
        // Succeeds only when both numbers were read; a go file that does not exist yet fails the
        // extraction and leads to another try 10 ms later.
        if (in >> start >> until)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// Writes one "base" line, then a "run" or "error" line per pass, which RunRound reads back. The
// warehouse list must be filled before the first run, and that first run must come before the
// ready file, so that its cost stays outside the window.
int Desktop(const Target& t, const std::string& go, const std::string& out)
{
    long long start = 0, until = 0;
    server::RegisterServerDrivers();
    std::ofstream log(out);
    try {
        db::Database database("Data_Base");
        Connect(database, t);
        {
            db::Query w("Data_Base");
            // The delete makes this a replacement of list 1, so warehouses left under that key are
            // not listed twice.
            w.SetSQL({"BEGIN DELETE KORVA.CLAUSULA_IN WHERE CHAVE = 1;"
                      " INSERT INTO KORVA.CLAUSULA_IN (CHAVE, NUMERO) SELECT 1, CODIGO_ALMOXARIFADO FROM KORVA_MAT.ALMOXARIFADO"
                      " WHERE CODIGO_EMPRESA = 1 AND ATIVO = 1; END;"});
            w.ExecSQL();
        }
        balanco::TBalancoQueries queries;
        const balanco::BalancoParametros p = Parameters();
        auto run = [&] {
            // The snapshot spans the opening and the reading of the three queries. Without it a
            // pair committed between two of them could be seen by one query and not by the next,
            // and the result would seem to move.
            db::ReadSnapshot snapshot(database);
            queries.Abre(p);
            // Comes before End so that the rows are fetched while the snapshot still holds; the
            // result below is then taken from rows already read.
            queries.ReadAll();
            snapshot.End();
            // An empty liabilities result counts as 0.0 and is compared with the base like any
            // other value.
            return queries.Qr_Passivo.IsEmpty() ? 0.0 : queries.Qr_Passivo.FieldByName("PREJUIZO_ACUMULADO").AsFloat();
        };
        char line[128];
        std::snprintf(line, sizeof line, "base %.2f\n", run()); // before anyone posts
        log << line;
        ReadyAndWait(out, start, until, go);
        SleepUntil(start);
        // The clock is checked between runs only: a run begun just before the end is finished and
        // logged with its full time.
        while (NowMs() < until) {
            const double t0 = bench::Seconds();
            // A failed run is logged and the loop goes on, so one error costs one run and not the
            // desktop.
            try {
                const double result = run();
                std::snprintf(line, sizeof line, "run %.6f %.2f\n", bench::Seconds() - t0, result);
                log << line;
            } catch (const std::exception& e) {
                std::string text = e.what();
                // The log holds one record per line, so a message of several lines would otherwise
                // be parsed as several records.
                std::replace(text.begin(), text.end(), '\n', ' ');
                log << "error " << bench::Seconds() - t0 << " " << text << "\n";
            }
        }
    } catch (const std::exception& e) {
        log << "fatal " << e.what() << "\n";
        // The parent only tests that the ready file exists. Writing it on failure too keeps the
        // parent from waiting for a child that will never be ready; the "fatal" line in the log
        // tells what happened.
        std::ofstream(out + ".ready") << "failed\n";
        return 1;
    }
    return 0;
}

// Another desktop posting: a receivable and a payable of the same amount in
// one transaction, in the chain's company and period, keys of its own.
int Poster(const Target& t, int which, const std::string& go, const std::string& out)
{
    long long start = 0, until = 0;
    server::RegisterServerDrivers();
    std::ofstream log(out);
    try {
        db::Database database("Data_Base");
        Connect(database, t);
        db::Query q("Data_Base");
        // Each name is bound once and used in both inserts, so the two titles share key, dates and
        // amount and the pair cannot come out unbalanced.
        q.SetSQL({"BEGIN",
                  " insert into korva_fin.titulo_receber (sequencial_titulo_receber, sequencial_especie_titulo, codigo_empresa,"
                  " codigo_empresa_local, origem, data_emissao, data_vencimento, valor_titulo, percentual_juros_mes)"
                  " values (:k, 1, 1, 1, 'F', :emissao, :vencimento, :valor, 0);",
                  " insert into korva_fin.titulo_pagar (sequencial_titulo_pagar, codigo_empresa, codigo_empresa_local, origem,"
                  " data_emissao, data_vencimento, valor_titulo) values (:k, 1, 1, 'M', :emissao, :vencimento, :valor);",
                  " END;"});
        const double today = std::floor(Date().value);
        // Logs in now, so that the connection's cost is not part of the window.
        database.Open();
        ReadyAndWait(out, start, until, go);
        // Keys far above the generator's, apart per poster and per round.
        double key = 900000000.0 + which * 10000000.0 + static_cast<double>(start % 1000000) * 5;
        // For example, if start ends in 123456, poster 1 begins from 900000000 + 10000000 + 617280
        // = 910617280. The round's part stays below 5,000,000, half the distance between two
        // posters. It grows by 5 keys per millisecond, while the sleep below lets a poster use at
        // most one key in 5 ms.
        int posted = 0, failed = 0;
        SleepUntil(start);
        while (NowMs() < until) {
            // The key advances before each attempt, so a failed insert never has its key tried
            // again.
            q.ParamByName("K").SetAsFloat(++key);
            q.ParamByName("EMISSAO").SetAsDateTime(TDateTime{today - 1});
            q.ParamByName("VENCIMENTO").SetAsDateTime(TDateTime{today + 30});
            // Cycles through seven amounts, from 100.00 to 174.04; it follows the successful
            // posts, so a failure repeats the amount under a new key.
            q.ParamByName("VALOR").SetAsFloat(100.0 + (posted % 7) * 12.34);
            try {
                q.ExecSQL();
                ++posted;
            } catch (const std::exception&) {
                ++failed;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // RunRound looks for the word and the first number after it.
        log << "posted " << posted << " " << failed << "\n";
    } catch (const std::exception& e) {
        log << "fatal " << e.what() << "\n";
        std::ofstream(out + ".ready") << "failed\n";
        return 1;
    }
    return 0;
}

// Reads a large result forward only, every value, and prints the growth of
// the process's peak memory while it did.
int PeakMemory(const Target& t)
{
    server::RegisterServerDrivers();
    db::Database database("Data_Base");
    Connect(database, t);
    db::Query q("Data_Base");
    q.SetUniDirectional(true);
    // The two tables are joined without a condition on purpose: the result has one row for each
    // pairing of a balance with a title numbered up to :n, which makes a large result out of small
    // tables.
    q.SetSQL({"select a.sequencial_conta_corrente, a.data, a.valor_debito, a.valor_credito, b.valor_titulo",
              "  from korva_fin.saldo_conta a, korva_fin.titulo_receber b",
              " where b.sequencial_titulo_receber <= :n"});
    long rows = 0;
    {
        // Scoped so that this query is gone before the first memory reading.
        db::Query c("Data_Base");
        c.SetSQL({"select count(*) n from korva_fin.saldo_conta"});
        c.Open();
        const double perTitle = c.Fields(0).AsFloat();
        // With 3,000 balances this gives ceil(333.3) = 334 titles, or 1,002,000 rows if those
        // numbers all exist. The lower bound of 1 avoids a division by zero on an empty table.
        q.ParamByName("N").SetAsFloat(std::ceil(1000000.0 / std::max(1.0, perTitle)));
    }
    // ru_maxrss is a peak that never falls, so the difference shows only growth beyond what the
    // login and the count had already needed. It covers this process alone: on PostgreSQL the
    // server's own memory is not in it.
    rusage before{};
    getrusage(RUSAGE_SELF, &before);
    const double t0 = bench::Seconds();
    q.Open();
    double firstRow = bench::Seconds() - t0;
    double sum = 0;
    for (; !q.Eof(); q.Next()) {
        // Touches each field of each row; sum counts the non-null ones and reaches the printf
        // below, so the reading has a result that is used.
        for (int i = 0; i < q.FieldCount(); ++i)
            sum += q.Fields(i).IsNull() ? 0 : 1;
        ++rows;
    }
    rusage after{};
    getrusage(RUSAGE_SELF, &after);
    std::printf("%ld rows, first row after %.3f s, all in %.2f s, peak memory %ld KiB before, %ld KiB after (+%ld KiB)%s\n",
                rows, firstRow, bench::Seconds() - t0, before.ru_maxrss, after.ru_maxrss, after.ru_maxrss - before.ru_maxrss,
                sum > 0 ? "" : " ");
    return 0;
}

// Starts this same binary through /proc/self/exe, whatever directory it was launched from; the
// first argument is just the name the child shows. The child inherits the environment, which is
// how the PostgreSQL settings made in main reach it. The caller must Wait for the returned pid.
pid_t Spawn(const std::vector<std::string>& args)
{
    std::vector<char*> argv;
    // These pointers refer to the strings in args, which outlive the spawn call; the list must end
    // in a null pointer.
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) != 0)
        throw Exception("bench_desktops: could not start a child");
    return pid;
}

// Yields the exit code, or 128 for a child that did not exit normally. The callers here ignore it,
// as failures are read from the logs.
int Wait(pid_t pid)
{
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128;
}

// The order is the one in which main takes the last three arguments of each child form.
std::vector<std::string> TargetArgs(const Target& t) { return {t.location, t.user, t.password}; }

// Times are in seconds, and Report turns the percentiles into milliseconds. The field seconds is
// the length of the window asked for, not a measured time.
struct Round {
    int desktops = 0;
    long runs = 0, errors = 0, moved = 0, posted = 0;
    double seconds = 0, p50 = 0, p95 = 0;
    std::string firstError;
};

// The order matters: spawn, wait for the ready files, publish the window, reap the children, and
// only then read the logs, which are complete once their writers have exited.
Round RunRound(const Target& t, int desktops, int seconds, const std::string& scratch)
{
    Round r;
    r.desktops = desktops;
    const std::string go = scratch + "/go-" + std::to_string(desktops);
    std::vector<pid_t> children;
    std::vector<std::string> logs;
    for (int i = 0; i < desktops; ++i) {
        logs.push_back(scratch + "/desktop-" + std::to_string(desktops) + "-" + std::to_string(i));
        std::vector<std::string> a = {"bench_desktops", "--child-desktop", go, logs.back()};
        for (const std::string& x : TargetArgs(t))
            a.push_back(x);
        children.push_back(Spawn(a));
    }
    std::vector<std::string> posterLogs;
    for (int i = 0; i < 2; ++i) {
        posterLogs.push_back(scratch + "/poster-" + std::to_string(desktops) + "-" + std::to_string(i));
        std::vector<std::string> a = {"bench_desktops", "--child-poster", std::to_string(i), go, posterLogs.back()};
        for (const std::string& x : TargetArgs(t))
            a.push_back(x);
        children.push_back(Spawn(a));
    }
    // The window opens once every child is ready.
    std::vector<std::string> all = logs;
    all.insert(all.end(), posterLogs.begin(), posterLogs.end());
    // Waits at most about ten minutes (60000 times 10 ms), then opens the window regardless.
    for (int i = 0; i < 60000; ++i) {
        bool ready = true;
        for (const std::string& l : all)
            ready = ready && fs::exists(l + ".ready");
        if (ready)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // The lead of 200 ms covers the children's 10 ms polling, so that they can all begin at the
    // same moment.
    const long long start = NowMs() + 200;
    {
        // Written under another name and closed by this block before the rename. A rename within
        // one directory is atomic, so a child finds either no go file or a complete one, never
        // only the start.
        std::ofstream tmp(go + ".tmp");
        tmp << start << " " << start + seconds * 1000LL << "\n";
    }
    fs::rename(go + ".tmp", go);
    for (pid_t pid : children)
        Wait(pid);
    std::vector<double> times;
    for (const std::string& path : logs) {
        std::ifstream in(path);
        std::string kind;
        // While no base has been read, a run cannot be shown to be unmoved and is counted as
        // moved.
        double base = NAN;
        for (std::string line; std::getline(in, line);) {
            std::istringstream s(line);
            s >> kind;
            if (kind == "base") {
                s >> base;
            } else if (kind == "run") {
                double secs = 0, result = 0;
                s >> secs >> result;
                times.push_back(secs);
                ++r.runs;
                // Both values were logged with two decimals, so a real change is at least 0.01;
                // half of that absorbs the rounding of doubles. A base of 1250.10 against 1250.11
                // counts as moved.
                if (std::isnan(base) || std::fabs(result - base) > 0.005)
                    ++r.moved;
            } else {
                // Takes both "error" and "fatal" lines. The first one kept is the first in the
                // order of the logs, not in time.
                ++r.errors;
                if (r.firstError.empty())
                    r.firstError = line;
            }
        }
    }
    for (const std::string& path : posterLogs) {
        std::ifstream in(path);
        std::string kind;
        long posted = 0;
        // A poster that logged no count adds no pairs, and its first line is reported if no
        // desktop had an error before it.
        if (in >> kind && kind == "posted" && in >> posted)
            r.posted += posted;
        else if (r.firstError.empty())
            r.firstError = "poster: " + ReadLine(path);
    }
    std::sort(times.begin(), times.end());
    if (!times.empty()) {
        // With 30 times, p50 is index 15 and p95 is index ceil(28.5) - 1 = 28; with 10 they are 5
        // and 9. Without a single run both stay 0.
        r.p50 = times[times.size() / 2];
        r.p95 = times[std::min(times.size() - 1, static_cast<std::size_t>(std::ceil(times.size() * 0.95)) - 1)];
    }
    r.seconds = seconds;
    return r;
}

void Report(const std::string& name, const std::vector<Round>& rounds)
{
    std::printf("\n%s: the chain in a loop per desktop, two desktops posting balanced pairs\n", name.c_str());
    std::printf("  %8s %8s %10s %12s %10s %10s %8s %8s %8s\n", "desktops", "runs", "runs/s", "vs 1 desk.", "p50 ms",
                "p95 ms", "errors", "moved", "pairs");
    // The first round is the yardstick, so the ratio refers to one desktop only when the list
    // starts with 1. For example, 40 runs in 20 s give 2.00 per second, and a later round with 120
    // runs gives 6.00 and a ratio of 3.00. Without runs in the first round the ratio prints as 0.
    const double one = rounds.empty() || rounds[0].runs == 0 ? 0 : rounds[0].runs / rounds[0].seconds;
    for (const Round& r : rounds) {
        const double rate = r.runs / r.seconds;
        std::printf("  %8d %8ld %10.2f %12.2f %10.1f %10.1f %8ld %8ld %8ld\n", r.desktops, r.runs, rate, one > 0 ? rate / one : 0,
                    r.p50 * 1e3, r.p95 * 1e3, r.errors, r.moved, r.posted);
    }
    for (const Round& r : rounds)
        if (!r.firstError.empty())
            std::printf("  first error with %d desktops: %s\n", r.desktops, r.firstError.c_str());
    std::fflush(stdout);
}

// "1,2,4" gives 1, 2 and 4; an item that is not a number becomes 0, and an empty list gives no
// rounds.
std::vector<int> Numbers(const std::string& list)
{
    std::vector<int> out;
    std::stringstream s(list);
    for (std::string item; std::getline(s, item, ',');)
        out.push_back(std::atoi(item.c_str()));
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    // The child forms are recognised by their marker and exact argument count before the options
    // are parsed; a change to what Spawn is given must be matched here.
    const std::vector<std::string> a(argv, argv + argc);
    if (a.size() == 7 && a[1] == "--child-desktop")
        return Desktop({a[4], a[5], a[6]}, a[2], a[3]);
    if (a.size() == 8 && a[1] == "--child-poster")
        return Poster({a[5], a[6], a[7]}, std::stoi(a[2]), a[3], a[4]);
    if (a.size() == 5 && a[1] == "--child-memory")
        return PeakMemory({a[2], a[3], a[4]});

    double scale = 1;
    int seconds = 20;
    std::string desktops = "1,2,4,8,16", servers = "embedded,postgres", cache = "/tmp";
    for (std::size_t i = 1; i < a.size(); ++i) {
        // An option given last without its value fails this test and its siblings, and ends in the
        // usage text and exit code 2.
        if (a[i] == "--scale" && i + 1 < a.size()) scale = std::atof(a[++i].c_str());
        else if (a[i] == "--seconds" && i + 1 < a.size()) seconds = std::max(1, std::atoi(a[++i].c_str()));
        else if (a[i] == "--desktops" && i + 1 < a.size()) desktops = a[++i];
        else if (a[i] == "--servers" && i + 1 < a.size()) servers = a[++i];
        else if (a[i] == "--cache" && i + 1 < a.size()) cache = a[++i];
        else {
            std::cerr << "usage: bench_desktops [--scale 1] [--seconds 20] [--desktops 1,2,4,8,16] [--servers embedded,postgres] [--cache DIR]\n";
            return 2;
        }
    }
    server::RegisterServerDrivers();
    // The process id keeps two benchmarks running at once out of each other's files.
    const std::string scratch = fs::temp_directory_path() / ("korva-bench-desktops-" + std::to_string(getpid()));
    fs::create_directories(scratch);
    int status = 0;
    try {
        if (servers.find("embedded") != std::string::npos) {
            // A private copy: the cache is shared and the posters write.
            char name[64];
            // %g writes a scale of 1 as "1" and 0.5 as "0.5", without the trailing zeros
            // std::to_string would add.
            std::snprintf(name, sizeof name, "korva-bench-db-%g", scale);
            const fs::path shared = fs::path(cache) / name;
            const fs::path mine = fs::path(scratch) / name;
            if (server::Server::Exists(shared.string()))
                fs::copy(shared, mine, fs::copy_options::recursive);
            // Given the scratch directory and not the cache, so what the posters change is the
            // private folder.
            const std::string folder = bench::DemoFolder(scale, scratch);
            std::string user, password;
            server::ReadDemoCredentials(folder, user, password);
            const Target t{folder, user, password};
            std::vector<Round> rounds;
            // The rounds share one database, so later ones also read the pairs posted by earlier
            // ones; each desktop therefore takes a base of its own.
            for (int n : Numbers(desktops))
                rounds.push_back(RunRound(t, n, seconds, scratch));
            Report("embedded server, scale " + std::to_string(scale), rounds);
            std::printf("\nembedded server, 1,000,000 rows read forward only: ");
            // The child prints its figures on this same line, so the parent's buffered text has to
            // go out first.
            std::fflush(stdout);
            Wait(Spawn({"bench_desktops", "--child-memory", t.location, t.user, t.password}));
        }
        if (servers.find("postgres") != std::string::npos) {
            const std::string state = scratch + "/cluster";
            const std::string script = std::string(KORVA_SOURCE_DIR) + "/scripts/pg-cluster.sh";
            if (std::system(("bash '" + script + "' start '" + state + "' >/dev/null").c_str()) != 0)
                throw Exception("the private cluster did not start");
            // Stops the cluster when this block is left, by an exception too. That happens before
            // the scratch directory, which holds the cluster's state, is removed at the end of
            // main.
            struct Stop {
                std::string command;
                ~Stop() { (void)std::system(command.c_str()); }
            } stop{"bash '" + script + "' stop '" + state + "' >/dev/null"};
            const std::string uri = ReadLine(state + "/uri");
            // Set before the database is filled, and inherited by the children spawned later.
            setenv("PGPASSFILE", (state + "/pgpass").c_str(), 1);
            server::DemoOptions o;
            o.scale = scale;
            std::cout << "filling the scale " << scale << " database on PostgreSQL ..." << std::flush;
            const double t0 = bench::Seconds();
            const server::pg::PgInitResult made = server::pg::InitPostgresDatabase(uri, o);
            std::cout << " " << (bench::Seconds() - t0) << " s\n";
            setenv("KORVA_ROLE_PASSWORD", made.rolePassword.c_str(), 1); // the desktops' installation
            const Target t{uri, made.demoUser, made.demoPassword};
            std::vector<Round> rounds;
            for (int n : Numbers(desktops))
                rounds.push_back(RunRound(t, n, seconds, scratch));
            Report("PostgreSQL, scale " + std::to_string(scale), rounds);
            std::printf("\nPostgreSQL, 1,000,000 rows read forward only: ");
            std::fflush(stdout);
            Wait(Spawn({"bench_desktops", "--child-memory", t.location, t.user, t.password}));
        }
    } catch (const std::exception& e) {
        // An error with the embedded server also ends up here and skips the PostgreSQL part.
        std::cerr << "bench_desktops: " << e.what() << "\n";
        status = 1;
    }
    std::error_code ec;
    // The overload with an error code does not throw, so a failed removal leaves the exit status
    // as it was.
    fs::remove_all(scratch, ec);
    return status;
}
