#include "server/EmbeddedDriver.h"

#include "platform/core/Exception.h"
#include "server/Server.h"
#include "server/Session.h"

namespace korva::server {

std::unique_ptr<db::DriverSession> EmbeddedDriver::Login(const db::ParamLines& params)
{
    const std::string folder = db::ParamValue(params, "SERVER NAME");
    if (folder.empty())
        throw EDatabaseError("ORA-12162: TNS:net service name is incorrectly specified");
    return Session::Login(folder, db::ParamValue(params, "USER NAME"), db::ParamValue(params, "PASSWORD"));
}

std::unique_ptr<db::DriverSession> EmbeddedDriver::Attach(std::uintptr_t handle)
{
    return Session::Attach(handle);
}

EmbeddedDriver& EmbeddedDriver::Instance()
{
    static EmbeddedDriver driver;
    return driver;
}

} // namespace korva::server

extern "C" korva::db::Driver* korva_embedded_server_driver()
{
    return &korva::server::EmbeddedDriver::Instance();
}
