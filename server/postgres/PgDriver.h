#pragma once
// The database layer's driver for a PostgreSQL server. A connection reaches
// it whatever its driver name when its SERVER NAME is a postgresql:// URI or
// a libpq connection string (Serves); USER NAME and PASSWORD, when given,
// win over the location's own. An attach takes the handle of a live session
// of this process (Owns).
#include "platform/db/Driver.h"

namespace korva::server::pg {

class PgDriver : public db::Driver {
public:
    std::unique_ptr<db::DriverSession> Login(const db::ParamLines& params) override;
    std::unique_ptr<db::DriverSession> Attach(std::uintptr_t handle) override;
    bool Serves(const db::ParamLines& params) const override;
    bool Owns(std::uintptr_t handle) const override;

    static PgDriver& Instance();
};

} // namespace korva::server::pg

// The one driver object of the process, exported by the driver's shared
// library, so that the host and the module reach the same live sessions.
extern "C" __attribute__((visibility("default"))) korva::db::Driver* korva_postgres_driver();
