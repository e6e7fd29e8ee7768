#pragma once
// The demo databases the benchmarks run on: one folder per scale under a
// cache folder, generated once and reused by later runs.
#include <memory>
#include <string>
#include <vector>

struct sqlite3;

namespace korva::server { class Session; class SessionCore; }
namespace korva::db { class Query; }

namespace korva::bench {

// The folder of the demo database of a scale: <cache>/korva-bench-db-<scale>
// when a cache folder is given (argument, else KORVA_BENCH_CACHE), else
// /tmp/korva-bench-db-<scale>. Generated when it holds no database yet.
std::string DemoFolder(double scale, const std::string& cache);

// A session of the demo user, national-language settings applied.
std::unique_ptr<server::Session> DemoSession(const std::string& folder);

// A plain SQLite connection opened the way the server opens its sessions'
// (every schema attached, the session tables in temp, the runtime functions
// and stored routines registered on it, the given session's user and
// formats), used without the adapter, the session's statement path or the
// database layer: the floor the layer is compared against. The stored
// routines' own statements run on this same connection, as they do on a
// session's.
class ConexaoCrua {
public:
    explicit ConexaoCrua(server::Session& session);
    ~ConexaoCrua();
    ConexaoCrua(const ConexaoCrua&) = delete;
    ConexaoCrua& operator=(const ConexaoCrua&) = delete;

    sqlite3* db;
    // Its session state: the benchmarks drop the routines' passes kept from
    // an earlier run, so that every run is timed as a first look.
    server::SessionCore& Core() { return *core_; }

private:
    std::shared_ptr<server::SessionCore> core_;
};

// Reopens the query and reads every value of every row, as a window showing
// the whole result would: the work each benchmark times. Returns the rows.
long OpenAndReadAll(db::Query& q);

// Rows as text for comparing the module's with a floor's: numbers to the
// cent, NULL as nothing.
using RowTexts = std::vector<std::string>;
std::string Cents(double v);
// An open query's rows so, sorted (rows with equal sort keys may come in
// either order).
RowTexts RowsToTheCent(db::Query& q);

// The scales of a --scales argument: "1,10,100".
std::vector<double> ParseScales(const std::string& text);

double Seconds(); // a steady clock in seconds
// The calling thread's CPU time in seconds: on a machine shared with other
// jobs it measures the work done, where the wall clock also counts the
// waits for a core.
double CpuSeconds();

} // namespace korva::bench
