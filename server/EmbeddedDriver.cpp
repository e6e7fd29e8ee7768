#include "server/EmbeddedDriver.h"

#include "platform/core/Exception.h"
#include "server/Server.h"
#include "server/Session.h"

namespace korva::server {

namespace {

std::string Param(const db::ParamLines& params, const std::string& name)
{
    for (const std::string& line : params) {
        const std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        while (!key.empty() && key.back() == ' ')
            key.pop_back();
        while (!key.empty() && key.front() == ' ')
            key.erase(key.begin());
        if (UpperAscii(key) == name)
            return line.substr(eq + 1);
    }
    return {};
}

} // namespace

std::unique_ptr<db::DriverSession> EmbeddedDriver::Login(const db::ParamLines& params)
{
    const std::string folder = Param(params, "SERVER NAME");
    if (folder.empty())
        throw EDatabaseError("ORA-12162: TNS:net service name is incorrectly specified");
    return Session::Login(folder, Param(params, "USER NAME"), Param(params, "PASSWORD"));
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
