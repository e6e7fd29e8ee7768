#include "tests/support/PgTestDatabase.h"

#include "platform/core/Exception.h"
#include "server/DriverRegistration.h"
#include "server/postgres/PgConnection.h"
#include "server/postgres/PgSession.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include <unistd.h>

namespace korva::test {

namespace {

std::string StateFolder()
{
    const char* s = std::getenv("KORVA_PG_STATE");
    return s ? s : "";
}

std::string ReadLine(const std::string& path)
{
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

// The URI with another database name: ".../korva?host=..." -> ".../NAME?host=...".
std::string WithDatabase(const std::string& uri, const std::string& name)
{
    const std::size_t q = uri.find('?');
    const std::size_t slash = uri.rfind('/', q);
    return uri.substr(0, slash + 1) + name + (q == std::string::npos ? "" : uri.substr(q));
}

void Admin(const std::string& location, const std::string& sql)
{
    PGconn* conn = server::pg::Connect(location);
    try {
        server::pg::Exec(conn, sql);
    } catch (...) {
        PQfinish(conn);
        throw;
    }
    PQfinish(conn);
}

} // namespace

bool PgTestDatabase::Available()
{
    return !StateFolder().empty() && !ReadLine(StateFolder() + "/uri").empty();
}

PgTestDatabase::PgTestDatabase(const std::string& tag, const server::DemoOptions& options)
{
    if (!Available())
        throw std::runtime_error("no PostgreSQL cluster: KORVA_PG_STATE names none (the test needs the fixture \"postgres\")");
    server::RegisterServerDrivers();
    setenv("PGPASSFILE", (StateFolder() + "/pgpass").c_str(), 1);
    admin_ = ReadLine(StateFolder() + "/uri");
    // tag is one of the tests' own words; the process id keeps parallel programs apart.
    name_ = "korva_" + tag + "_" + std::to_string(getpid());
    Admin(admin_, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    Admin(admin_, "CREATE DATABASE " + name_);
    location_ = WithDatabase(admin_, name_);
    server::DemoOptions o = options;
    o.force = true;
    created_ = server::pg::InitPostgresDatabase(location_, o);
    // The demo login is one role for every database of the cluster: a
    // database made while another of this program lives keeps the login's
    // password; one made after a program whose databases are gone sets it.
    static std::string demoPassword;
    if (!created_.demoKept) {
        demoPassword = created_.demoPassword;
    } else if (demoPassword.empty()) {
        demoPassword = "Demo" + std::to_string(getpid()) + "x" + std::to_string(std::rand());
        server::pg::SetPostgresUser(location_, created_.demoUser, demoPassword, {1, 2, 4, 5});
    }
    created_.demoPassword = demoPassword;
}

void PgTestDatabase::SetRolePassword(const std::string& password)
{
    server::pg::SetPostgresRolePassword(location_, password);
    created_.rolePassword = password;
}

std::unique_ptr<server::pg::PgSession> PgTestDatabase::Login(const std::string& user, const std::string& password) const
{
    auto s = server::pg::PgSession::Login(location_, user, password);
    // What the module does with the session it is given: without it the
    // login reaches no rows.
    s->Execute("SET ROLE KORVA_USER IDENTIFIED BY " + created_.rolePassword, {});
    return s;
}

std::unique_ptr<server::pg::PgSession> PgTestDatabase::OwnerLogin() const
{
    auto s = server::pg::PgSession::Login(location_, "", "");
    s->Execute("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    return s;
}

PgTestDatabase::~PgTestDatabase()
{
    try {
        Admin(admin_, "DROP DATABASE IF EXISTS " + name_ + " WITH (FORCE)");
    } catch (...) {
        // The cluster goes with the test run; a database left behind goes with it.
    }
}

std::unique_ptr<server::pg::PgSession> PgTestDatabase::Login(bool nls) const
{
    auto s = Login(created_.demoUser, created_.demoPassword);
    if (nls)
        s->Execute("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    return s;
}

} // namespace korva::test
