#pragma once
// The database layer's driver for the embedded server (registered as
// "ORACLE" by RegisterServerDrivers, DriverRegistration.h). A log-in
// reads the connection's parameter lines: SERVER NAME (the database folder),
// USER NAME and PASSWORD; every other line is ignored.
#include "platform/db/Driver.h"

namespace korva::server {

class EmbeddedDriver : public db::Driver {
public:
    std::unique_ptr<db::DriverSession> Login(const db::ParamLines& params) override;
    std::unique_ptr<db::DriverSession> Attach(std::uintptr_t handle) override;

    static EmbeddedDriver& Instance();
};

} // namespace korva::server

// The one driver object of the process, exported by the server's shared
// library: the host and the module reach the same server, and so the same
// live sessions, whichever of them registered it.
extern "C" __attribute__((visibility("default"))) korva::db::Driver* korva_embedded_server_driver();
