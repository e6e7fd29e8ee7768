/*
 * Prepares the database that the server benchmarks run on and supplies their clocks and row
 * comparisons. DemoFolder finds or generates the folder for a scale, DemoSession logs in to it
 * with the credentials stored there, and a ConexaoCrua is then built from that session as the
 * floor's own connection. The order matters, because each step takes what the one before it left.
 * The remaining functions keep no state: they read out queries, turn rows into comparable text,
 * parse scales and read time.
 */
#include "BenchDatabase.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "server/DemoCredentials.h"
#include "server/Schema.h"
#include "server/Server.h"
#include "server/Session.h"
#include "server/SessionCore.h"
#include "server/admin/CreateDatabase.h"
#include "server/admin/DemoData.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sqlite3.h>
#include <string>
#include <vector>

namespace korva::bench {

long OpenAndReadAll(db::Query& q)
{
    // Closing first makes Open run the statement again even if the query was left open by an
    // earlier round.
    q.Close();
    q.Open();
    long n = 0;
    for (; !q.Eof(); q.Next()) {
        for (int i = 0; i < q.FieldCount(); ++i)
            (void)q.CurrentValue(i);
        ++n;
    }
    return n;
}

namespace {

// ANALYZE for each schema with an index on a table with rows that the
// statistics do not know (an index of an empty table never gets a row).
void AnalyseUnknownIndexes(sqlite3* db)
{
    for (const std::string& schema : server::SchemaNames()) {
        // Lists the tables that have an index whose name is missing from sqlite_stat1. In a schema
        // that was never analysed that table does not exist, the prepare fails, and the list stays
        // empty, so the schema is passed over.
        const std::string tables = "SELECT DISTINCT m.tbl_name FROM \"" + schema + "\".sqlite_master m WHERE m.type = 'index' AND NOT EXISTS "
                                   "(SELECT 1 FROM \"" + schema + "\".sqlite_stat1 s WHERE s.idx = m.name)";
        sqlite3_stmt* st = nullptr;
        std::vector<std::string> nomes;
        if (sqlite3_prepare_v2(db, tables.c_str(), -1, &st, nullptr) == SQLITE_OK)
            while (sqlite3_step(st) == SQLITE_ROW)
                nomes.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        // Finalizing a null statement does nothing, so this also holds after a failed prepare. The
        // names were copied out, so no read is left open when ANALYZE runs.
        sqlite3_finalize(st);
        bool comLinhas = false;
        for (const std::string& t : nomes) {
            // EXISTS stops at the first row found, so a large table costs no more than a small
            // one.
            const std::string q = "SELECT EXISTS (SELECT 1 FROM \"" + schema + "\".\"" + t + "\")";
            if (sqlite3_prepare_v2(db, q.c_str(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
                comLinhas = comLinhas || sqlite3_column_int(st, 0) != 0;
            sqlite3_finalize(st);
        }
        // An empty table gets no statistics however often it is analysed. Without this test its
        // indexes would look unknown on every run and the schema would be analysed each time. One
        // ANALYZE covers the whole schema.
        if (comLinhas) {
            std::cout << "analysing " << schema << " of the cached database (an index without statistics) ..." << std::flush;
            server::ExecScript(db, "ANALYZE \"" + schema + "\"");
            std::cout << " done\n";
        }
    }
}

} // namespace

std::string DemoFolder(double scale, const std::string& cache)
{
    std::string base = cache;
    if (base.empty())
        if (const char* env = std::getenv("KORVA_BENCH_CACHE"))
            base = env;
    if (base.empty())
        base = "/tmp";
    char nome[64];
    // %g drops trailing zeros, so 100 gives korva-bench-db-100 and 0.5 gives korva-bench-db-0.5.
    // It keeps six significant digits, and scales that agree in those share a folder.
    std::snprintf(nome, sizeof nome, "korva-bench-db-%g", scale);
    const std::string folder = base + "/" + nome;
    if (!server::Server::Exists(folder)) {
        std::cout << "generating the scale " << scale << " demo database in " << folder << " ..." << std::flush;
        const double t0 = Seconds();
        server::DemoOptions o;
        o.scale = scale;
        o.force = true;
        server::InitDemoDatabase(folder, o);
        std::cout << " " << (Seconds() - t0) << " s\n";
    } else {
        // A cache made by an older build: the tables and indexes it lacks.
        const server::SqliteConnection db = server::OpenSchemaConnection(folder);
        // One transaction around all the schema objects, so that they are committed together and
        // not one by one.
        server::ExecScript(db.get(), "BEGIN");
        server::CreateSchemaObjects(db.get());
        server::ExecScript(db.get(), "COMMIT");
        // A new database is analysed after its rows are in, so the
        // planner knows every index; an index added to an older cache
        // has no statistics, and the planner may pass it over.
        AnalyseUnknownIndexes(db.get());
    }
    return folder;
}

std::unique_ptr<server::Session> DemoSession(const std::string& folder)
{
    std::string user, password;
    if (!server::ReadDemoCredentials(folder, user, password))
        throw Exception("no demo credentials in " + folder);
    auto s = server::Session::Login(folder, user, password);
    // Run before the session is handed out, so that a ConexaoCrua built from it copies the formats
    // already in force.
    s->Execute("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    return s;
}

ConexaoCrua::ConexaoCrua(server::Session& session)
    : db(nullptr)
{
    // The server's own session set-up (openConnection plus the registration
    // of its functions), without logging in and without the handle registry.
    server::SessionCore& modelo = session.State();
    // A second connection to the same folder under the same user. The settings below are taken
    // over at this moment, so the given session should be fully set up by now.
    core_ = std::make_shared<server::SessionCore>(server::Server::Open(modelo.GetServer().Folder()), modelo.User());
    core_->nls = modelo.nls;
    core_->empresa = modelo.empresa;
    core_->roleEnabled = modelo.roleEnabled;
    // Borrowed from core_, which keeps the connection open; the pointer must not outlive this
    // object.
    db = core_->Db();
}

ConexaoCrua::~ConexaoCrua() = default;

// A tiny negative such as -0.004 prints as "-0.00". It is turned into "0.00" so that two sides
// differing only in the sign of a zero still compare equal.
std::string Cents(double v)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.2f", v);
    return std::string(buf) == "-0.00" ? "0.00" : buf;
}

RowTexts RowsToTheCent(db::Query& q)
{
    RowTexts out;
    for (q.First(); !q.Eof(); q.Next()) {
        std::string row;
        // Fields are separated by tabs, and a NULL leaves its place empty: 1, NULL and "x" become
        // "1.00", nothing and "x" with two tabs between. The columns therefore stay aligned.
        for (int i = 0; i < q.FieldCount(); ++i) {
            const Variant& v = q.CurrentValue(i);
            row += (i ? "\t" : "") + (v.IsEmptyOrNull() ? std::string() : v.IsNumeric() ? Cents(v.AsDouble()) : v.AsString());
        }
        out.push_back(row);
    }
    std::sort(out.begin(), out.end());
    return out;
}

std::vector<double> ParseScales(const std::string& text)
{
    std::vector<double> v;
    std::size_t i = 0;
    // For "1,10" the first pass reads "1" and moves i to 2; the second finds no comma, reads "10"
    // up to the end and moves i to 5, past the size of 4. Because of the <=, an empty text or a
    // trailing comma still makes a pass, and std::stod throws on the empty piece.
    while (i <= text.size()) {
        const std::size_t comma = std::min(text.find(',', i), text.size());
        v.push_back(std::stod(text.substr(i, comma - i)));
        i = comma + 1;
    }
    return v;
}

double Seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double CpuSeconds()
{
    // Seconds and nanoseconds arrive apart: 2 and 500,000,000 make 2.5. Only differences between
    // two readings on the same thread mean anything.
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

} // namespace korva::bench
