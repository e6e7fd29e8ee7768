#pragma once
// The one way tests get a database on PostgreSQL: a database of its own in the
// private cluster that CTest starts for the tests marked POSTGRES (the
// fixture "postgres", scripts/pg-cluster.sh), filled like a TempDatabase of
// the embedded server (the same generator, options and demo user), dropped
// with the object. The cluster's state folder comes in KORVA_PG_STATE.
#include "server/admin/DemoData.h"
#include "server/admin/PgDatabase.h"

#include <memory>
#include <string>

namespace korva::server::pg {
class PgSession;
}

namespace korva::test {

class PgTestDatabase {
public:
    explicit PgTestDatabase(const std::string& tag = "db", const server::DemoOptions& options = {0.0});
    ~PgTestDatabase();
    PgTestDatabase(const PgTestDatabase&) = delete;
    PgTestDatabase& operator=(const PgTestDatabase&) = delete;

    // True when the tests run with a cluster (KORVA_PG_STATE names one).
    static bool Available();

    // The database's URI (the cluster's administrator; password from PGPASSFILE).
    const std::string& Location() const { return location_; }
    const std::string& User() const { return created_.demoUser; }
    const std::string& Password() const { return created_.demoPassword; }
    const std::string& RolePassword() const { return created_.rolePassword; }
    // The demo login existed for another database of the cluster (Password()
    // is then the one it had).
    bool DemoKept() const { return created_.demoKept; }

    // A new session of the demo user; with nls, the suite's national-language
    // settings applied as the host does.
    // Sessions have KORVA_USER enabled, as the module enables it.
    std::unique_ptr<server::pg::PgSession> Login(bool nls = true) const;
    std::unique_ptr<server::pg::PgSession> Login(const std::string& user, const std::string& password) const;
    void SetRolePassword(const std::string& password);
    // A session of the database's owner (the location's administrator), past
    // the row policies, with the suite's national-language settings.
    std::unique_ptr<server::pg::PgSession> OwnerLogin() const;

private:
    std::string admin_;    // the cluster's own database, where databases are made
    std::string name_;
    std::string location_;
    server::pg::PgInitResult created_;
};

} // namespace korva::test
