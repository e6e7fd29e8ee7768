#include "platform/db/Driver.h"

#include "platform/core/SysUtils.h"

#include <map>

// The embedded server's entry point, exported by its shared library, which
// every program that uses this layer links: the host and the module must reach
// the same server (and so the same live sessions) in one process.
extern "C" korva::db::Driver* korva_embedded_server_driver();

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
    if (key == "ORACLE")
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
