#pragma once
// A small database for a test: a TempDatabase without demo rows, a session
// logged in as the demo user with the suite's national-language settings, and
// the connection "Data_Base" on it.
#include "platform/db/Database.h"
#include "server/Server.h"
#include "server/Session.h"
#include "tests/support/TempDatabase.h"

#include <memory>
#include <string>

namespace korva::test {

class ServerFixture {
public:
    ServerFixture();
    ~ServerFixture();

    const std::string& Folder() const { return database_.Folder(); }
    server::Session& Session() { return *session_; }
    server::Server& GetServer();
    // Runs a statement of the dialect on the test's session.
    void Exec(const std::string& sql, const db::ParamValues& params = {});
    // First column of the first row as text ("" for none or NULL).
    std::string Scalar(const std::string& sql, const db::ParamValues& params = {});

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
    TempDatabase database_;
    std::unique_ptr<server::Session> session_;
};

} // namespace korva::test
