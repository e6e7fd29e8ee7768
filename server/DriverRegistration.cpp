// Compiled into each program (a static library), never into the server's
// shared library: the registry it fills is the one of the database layer
// that the calling program links.
#include "server/DriverRegistration.h"

#include "platform/db/Driver.h"
#include "server/DemoCredentials.h"
#include "server/EmbeddedDriver.h"
#include "server/postgres/PgConnection.h"
#include "server/postgres/PgCredentials.h"
#include "server/postgres/PgDriver.h"

namespace korva::server {

void RegisterServerDrivers()
{
    db::RegisterDriver(kEmbeddedDriverName, korva_embedded_server_driver());
    // Connections whose server location is a PostgreSQL URI or connection
    // string reach this one whatever their driver name (Driver::Serves).
    db::RegisterDriver(kPostgresDriverName, korva_postgres_driver());
}

bool IsPostgresLocation(const std::string& location)
{
    return pg::IsPostgresLocation(location);
}

bool DemoCredentials(const std::string& location, std::string& user, std::string& password)
{
    return IsPostgresLocation(location) ? pg::ReadDemoCredentials(location, user, password)
                                        : ReadDemoCredentials(location, user, password);
}

std::string DemoRolePassword(const std::string& location)
{
    return IsPostgresLocation(location) ? pg::ReadDemoRolePassword(location) : ReadModuleRolePassword(location);
}

} // namespace korva::server
