#include "platform/db/Driver.h"

#include "platform/core/SysUtils.h"

#include <map>

// The embedded server's entry point. The server library may or may not be
// loaded into the process; when it is not, the address is null and only the
// drivers registered by name are available.
extern "C" korva::db::Driver* korva_embedded_server_driver() __attribute__((weak, visibility("default")));

namespace korva::db {

namespace {

std::map<std::string, Driver*>& Registry()
{
    static std::map<std::string, Driver*> drivers;
    return drivers;
}

} // namespace

Driver* FindDriver(const std::string& name)
{
    const std::string key = UpperCase(name);
    auto& drivers = Registry();
    if (auto it = drivers.find(key); it != drivers.end())
        return it->second;
    if (key == "ORACLE" && korva_embedded_server_driver != nullptr)
        return korva_embedded_server_driver();
    return nullptr;
}

void RegisterDriver(const std::string& name, Driver* driver)
{
    const std::string key = UpperCase(name);
    if (driver == nullptr)
        Registry().erase(key); // lets a test take its fake driver away again
    else
        Registry()[key] = driver;
}

} // namespace korva::db
