#pragma once
// A test's database on the server the test program runs on: the embedded
// server (a TempDatabase), or PostgreSQL (a PgTestDatabase in the private
// cluster) when CTest runs the program's *_pg registration
// (KORVA_TEST_DRIVER=postgres, korva_add_test's BOTH_DRIVERS). The same cases
// then hold on both drivers; the server's administration (users, role
// password, clock, faults) goes to whichever holds the database.
#include "platform/db/Driver.h"
#include "server/admin/DemoData.h"

#include <memory>
#include <string>
#include <vector>

namespace korva::server {
class Session;
}

namespace korva::test {

class TempDatabase;
class PgTestDatabase;

// True in the program's run on PostgreSQL.
bool OnPostgres();

class TestDatabase {
public:
    explicit TestDatabase(const std::string& tag = "db", const server::DemoOptions& options = WithoutRows());
    ~TestDatabase();
    TestDatabase(const TestDatabase&) = delete;
    TestDatabase& operator=(const TestDatabase&) = delete;

    static server::DemoOptions WithoutRows();

    // What a connection's SERVER NAME takes: the folder or the URI.
    const std::string& Location() const;
    const std::string& User() const;
    const std::string& Password() const;
    std::string RolePassword() const;

    // A new session of the demo user; with nls, the suite's national-language
    // settings applied as the host does.
    std::unique_ptr<db::DriverSession> Login(bool nls = true) const;
    std::unique_ptr<db::DriverSession> Login(const std::string& user, const std::string& password) const;
    // A session that writes and removes a test's rows whatever their company:
    // on PostgreSQL the database's owner, whom the row policies let through
    // (a user's session may not write a company outside its rights, and its
    // deletes leave such rows behind); on the embedded server the demo user's.
    std::unique_ptr<db::DriverSession> OwnerLogin() const;

    void SetUser(const std::string& name, const std::string& password, const std::vector<double>& companies);
    void SetRolePassword(const std::string& password);
    void SetClockOffset(double seconds);
    // A fault on a stored routine (dotted lower-case path); on the embedded
    // server also "*" or a table, which only the embedded server offers.
    void SetFault(const std::string& routine, const std::string& text);
    void ClearFault() { SetFault("", ""); }

    // The database of its own server (nullptr on the other).
    TempDatabase* Embedded() const { return embedded_.get(); }
    PgTestDatabase* Postgres() const { return postgres_.get(); }

private:
    std::unique_ptr<TempDatabase> embedded_;
    std::unique_ptr<PgTestDatabase> postgres_;
};

} // namespace korva::test
