#include "BenchDatabase.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/db/Query.h"
#include "server/DemoData.h"
#include "server/Schema.h"
#include "server/SessionCore.h"
#include "server/Server.h"
#include "server/Session.h"

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace korva::bench {

long OpenAndReadAll(db::Query& q)
{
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

std::string DemoFolder(double scale, const std::string& cache)
{
    std::string base = cache;
    if (base.empty())
        if (const char* env = std::getenv("KORVA_BENCH_CACHE"))
            base = env;
    if (base.empty())
        base = "/tmp";
    char nome[64];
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
        sqlite3* db = server::OpenSchemaConnection(folder);
        try {
            server::ExecScript(db, "BEGIN");
            server::CreateSchemaObjects(db);
            server::ExecScript(db, "COMMIT");
        } catch (...) {
            server::CloseConnection(db);
            throw;
        }
        server::CloseConnection(db);
    }
    return folder;
}

std::unique_ptr<server::Session> DemoSession(const std::string& folder)
{
    std::string user, password;
    if (!server::ReadDemoCredentials(folder, user, password))
        throw Exception("no demo credentials in " + folder);
    auto s = server::Session::Login(folder, user, password);
    s->Execute("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    return s;
}

ConexaoCrua::ConexaoCrua(server::Session& session)
    : db(nullptr)
{
    // The server's own session set-up (openConnection plus the registration
    // of its functions), without logging in and without the handle registry.
    server::SessionCore& modelo = session.State();
    core_ = std::make_shared<server::SessionCore>(server::Server::Open(modelo.GetServer().Folder()), modelo.User());
    core_->nls = modelo.nls;
    core_->empresa = modelo.empresa;
    core_->roleEnabled = modelo.roleEnabled;
    db = core_->Db();
}

ConexaoCrua::~ConexaoCrua() = default;

double Seconds()
{
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) * 1e-9;
}

} // namespace korva::bench
