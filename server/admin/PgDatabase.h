#pragma once
// The suite's database on a PostgreSQL server: the schemas, tables, keys and
// indexes of the embedded server, the runtime and stored code (PgRuntime.sql),
// the demo rows, the demo user as a login role, and the administration's
// changes (users, role password, clock offset, fault).
#include "server/admin/DemoData.h"

#include <string>
#include <vector>

namespace korva::server::pg {

struct PgInitResult {
    std::string demoUser;
    std::string demoPassword; // shown once by the command-line tool
    std::string rolePassword; // for the module's installation (KORVA_ROLE_PASSWORD)
    // The demo login already existed for another database of the cluster and
    // kept its password (demoPassword is then empty).
    bool demoKept = false;
};

// Creates the suite's database on the server that location names (as a user
// who may create schemas and roles). The rows are those the embedded server's
// generator makes for the same options, so both servers hold the same data.
// Refuses a database that already holds the schemas unless options.force;
// with it, the old schemas are replaced in the same transaction.
PgInitResult InitPostgresDatabase(const std::string& location, const DemoOptions& options);

// The administration on PostgreSQL (korva-server set / user).
void SetPostgresUser(const std::string& location, const std::string& name, const std::string& password,
                     const std::vector<double>& companies);
void SetPostgresSetting(const std::string& location, const std::string& name, const std::string& value);
void SetPostgresRolePassword(const std::string& location, const std::string& password);

} // namespace korva::server::pg
