/*
 * Keeps the process-wide table of drivers under their upper-cased names and picks one for a log-in
 * or an attach. Both choices ask the registered drivers first, so one that claims the parameter
 * list or handle wins over the name the connection carries.
 */
#include "platform/db/Driver.h"

#include "platform/core/SysUtils.h"

#include <map>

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
    auto it = drivers.find(key);
    return it == drivers.end() ? nullptr : it->second;
}

void RegisterDriver(const std::string& name, Driver* driver)
{
    const std::string key = UpperCase(name);
    if (driver == nullptr)
        Registry().erase(key);
    else
        Registry()[key] = driver;
}

Driver* FindDriverFor(const std::string& name, const ParamLines& params)
{
    // Asked in key order: if two drivers serve the same list, the alphabetically first wins.
    for (const auto& [key, driver] : Registry())
        if (driver->Serves(params))
            return driver;
    return FindDriver(name);
}

Driver* FindDriverOwning(const std::string& name, std::uintptr_t handle)
{
    for (const auto& [key, driver] : Registry())
        if (driver->Owns(handle))
            return driver;
    return FindDriver(name);
}

} // namespace korva::db
