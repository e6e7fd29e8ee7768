// Compiled into each program (a static library), never into the server's
// shared library: the registry it fills is the one of the database layer
// that the calling program links.
#include "server/DriverRegistration.h"

#include "platform/db/Driver.h"
#include "server/EmbeddedDriver.h"

namespace korva::server {

void RegisterEmbeddedDriver()
{
    db::RegisterDriver(kEmbeddedDriverName, korva_embedded_server_driver());
}

} // namespace korva::server
