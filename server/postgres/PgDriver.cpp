/*
 * Connects the database layer to PgSession without keeping state of its own: the SERVER NAME
 * decides whether a login belongs here, by the same test in Serves and Login, and handles are
 * looked up in the registry of live sessions behind PgSession.
 */
#include "server/postgres/PgDriver.h"

#include "platform/core/Exception.h"
#include "server/postgres/PgConnection.h"
#include "server/postgres/PgSession.h"

namespace korva::server::pg {

std::unique_ptr<db::DriverSession> PgDriver::Login(const db::ParamLines& params)
{
    const std::string location = db::ParamValue(params, "SERVER NAME");
    if (!IsPostgresLocation(location))
        throw EDatabaseError("ORA-12162: TNS:net service name is incorrectly specified");
    return PgSession::Login(location, db::ParamValue(params, "USER NAME"), db::ParamValue(params, "PASSWORD"));
}

std::unique_ptr<db::DriverSession> PgDriver::Attach(std::uintptr_t handle)
{
    return PgSession::Attach(handle);
}

bool PgDriver::Serves(const db::ParamLines& params) const
{
    return IsPostgresLocation(db::ParamValue(params, "SERVER NAME"));
}

bool PgDriver::Owns(std::uintptr_t handle) const
{
    return PgSession::IsLive(handle);
}

PgDriver& PgDriver::Instance()
{
    // Constructed on first use, and only once even when several threads arrive together.
    static PgDriver driver;
    return driver;
}

} // namespace korva::server::pg

extern "C" korva::db::Driver* korva_postgres_driver()
{
    return &korva::server::pg::PgDriver::Instance();
}
