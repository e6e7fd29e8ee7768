#pragma once
// The one server header the module's load, the host and the tools include:
// it puts the server's drivers, the embedded server's and PostgreSQL's
// (server/postgres), into the database layer of the calling program (or
// library), so every program and the module reach both servers. Everything
// else of the server stays behind platform/db's driver interface.

#include <string>

namespace korva::server {

// The name connections give the embedded server (Database::DriverName).
inline constexpr const char* kEmbeddedDriverName = "ORACLE";

// The name of the PostgreSQL driver; a connection seldom needs it, as a
// postgresql:// location selects the driver by itself.
inline constexpr const char* kPostgresDriverName = "POSTGRESQL";

// Registers the embedded server's driver under kEmbeddedDriverName and the
// PostgreSQL driver under kPostgresDriverName. Calling it again changes nothing.
void RegisterServerDrivers();

// True for a server location that names a PostgreSQL database (a
// postgresql:// URI or a libpq connection string) rather than a folder of
// the embedded server: the programs then skip what only a folder has (its
// demo credentials file).
bool IsPostgresLocation(const std::string& location);

// The demo user the set-up of a demo database wrote down for the location: a
// folder's demo-credentials.conf, a PostgreSQL database's demo credentials
// file; false when there is none.
bool DemoCredentials(const std::string& location, std::string& user, std::string& password);

// The role password the set-up of a demo database left on this desktop for
// the location: a folder's module.conf, a PostgreSQL database's demo
// credentials file; "" when there is none.
std::string DemoRolePassword(const std::string& location);

} // namespace korva::server
