#pragma once
// The one way tests get a database of the embedded server: a demo database
// (schemas, settings, a role password and the demo user; the demo rows when
// a scale is given) in a temporary folder removed with the object. Creating
// one also registers the server's driver, as the programs' start-up does, so
// that connections of the test program reach it.
#include "server/admin/DemoData.h"
#include "tests/support/TempFolder.h"

#include <memory>
#include <string>

namespace korva::server {
class Server;
class Session;
} // namespace korva::server

namespace korva::test {

class TempDatabase {
public:
    // No demo rows: the test adds the rows it needs.
    explicit TempDatabase(const std::string& tag = "db");
    // The demo rows of options.scale, options.seed and options.today.
    TempDatabase(const std::string& tag, const server::DemoOptions& options);

    // The database folder.
    const std::string& Folder() const { return folder_; }
    // The temporary folder holding it, for the test's other files.
    const TempFolder& Scratch() const { return scratch_; }
    const std::string& User() const { return created_.demoUser; }
    const std::string& Password() const { return created_.demoPassword; }
    // The role password written to the folder's module.conf.
    std::string RolePassword() const;

    std::shared_ptr<server::Server> GetServer() const;
    // A new session of the demo user; with nls, the suite's national-language
    // settings applied as the host does.
    std::unique_ptr<server::Session> Login(bool nls = true) const;

private:
    TempFolder scratch_;
    std::string folder_;
    server::DemoResult created_;
};

} // namespace korva::test
