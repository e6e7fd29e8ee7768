#pragma once
// A small database for a test: a TestDatabase without demo rows (on the
// server the test program runs on), a session logged in as the demo user
// with the suite's national-language settings, and the connection
// "Data_Base" on it.
#include "platform/db/Database.h"
#include "tests/support/TestDatabase.h"

#include <memory>
#include <string>

namespace korva::server {
class Session;
}

namespace korva::test {

class ServerFixture {
public:
    ServerFixture();
    ~ServerFixture();

    // The database's folder or URI.
    const std::string& Location() const { return database_.Location(); }
    db::DriverSession& Session() { return *session_; }
    // The session of the embedded server, for its own test aids (throws on PostgreSQL).
    server::Session& EmbeddedSession();
    TestDatabase& Database() { return database_; }
    // Runs a statement of the dialect on the test's session.
    void Exec(const std::string& sql, const db::ParamValues& params = {});
    // Runs a statement that writes a test's rows of any company
    // (TestDatabase::OwnerLogin); on the embedded server the test's session.
    void ExecAsOwner(const std::string& sql, const db::ParamValues& params = {});
    // First column of the first row as text ("" for none or NULL).
    std::string Scalar(const std::string& sql, const db::ParamValues& params = {});

    // The server's clock and faults (see TestDatabase).
    void SetClockOffset(double seconds) { database_.SetClockOffset(seconds); }
    void SetFault(const std::string& routine, const std::string& text) { database_.SetFault(routine, text); }
    void ClearFault() { database_.ClearFault(); }

    // Points the module's installation settings (the environment it reads)
    // at this database, the demo user and the database's role password;
    // ClearModuleSettings takes them away again.
    void PointModuleSettingsHere() const;
    static void ClearModuleSettings();

    // The module's connection, attached to the session (nullptr when the test
    // makes its own).
    std::unique_ptr<db::Database> dataBase;

    std::string user, password;

private:
    TestDatabase database_;
    std::unique_ptr<db::DriverSession> session_;
    std::unique_ptr<db::DriverSession> owner_;
};

} // namespace korva::test
