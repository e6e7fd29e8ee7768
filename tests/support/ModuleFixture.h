#pragma once
// The module's fixture: a small database (a TestDatabase without demo rows,
// on the server the test program runs on), a session of the demo user with
// the suite's national-language settings as the host hands it, and the
// module's connection "Data_Base" attached to it.
#include "platform/db/Database.h"
#include "tests/support/TestSession.h"

#include <memory>
#include <string>

namespace korva::test {

class ModuleFixture : public TestSession {
public:
    ModuleFixture();
    ~ModuleFixture();

    // The database's folder or URI.
    const std::string& Location() const { return database->Location(); }
    // Runs a statement that writes a test's rows of any company
    // (TestDatabase::OwnerLogin); on the embedded server the test's session.
    void ExecAsOwner(const std::string& sql, const db::ParamValues& params = {});

    // The server's clock and faults (see TestDatabase).
    void SetClockOffset(double seconds) { database->SetClockOffset(seconds); }
    void SetFault(const std::string& routine, const std::string& text) { database->SetFault(routine, text); }
    void ClearFault() { database->ClearFault(); }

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
    std::unique_ptr<db::DriverSession> owner_;
};

} // namespace korva::test
