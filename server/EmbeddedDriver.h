#pragma once
// The database layer's driver "ORACLE" for the embedded server. A log-in
// reads the connection's parameter lines: SERVER NAME (the database folder),
// USER NAME and PASSWORD; every other line is ignored.
#include "platform/db/Driver.h"

namespace korva::server {

class EmbeddedDriver : public db::Driver {
public:
    std::unique_ptr<db::DriverSession> login(const db::ParamLines& params) override;
    std::unique_ptr<db::DriverSession> attach(std::uintptr_t handle) override;

    static EmbeddedDriver& Instance();
};

} // namespace korva::server

// The entry the database layer looks up in the server's shared library.
extern "C" __attribute__((visibility("default"))) korva::db::Driver* korva_embedded_server_driver();
