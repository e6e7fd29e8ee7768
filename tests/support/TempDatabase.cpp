#include "tests/support/TempDatabase.h"

#include "server/DriverRegistration.h"
#include "server/Server.h"
#include "server/Session.h"

#include <fstream>

namespace korva::test {

namespace {

server::DemoOptions WithoutRows()
{
    server::DemoOptions options;
    options.scale = 0;
    return options;
}

} // namespace

TempDatabase::TempDatabase(const std::string& tag) : TempDatabase(tag, WithoutRows()) {}

TempDatabase::TempDatabase(const std::string& tag, const server::DemoOptions& options)
    : scratch_(tag), folder_(scratch_.File("db"))
{
    server::RegisterServerDrivers();
    created_ = server::InitDemoDatabase(folder_, options);
}

std::string TempDatabase::RolePassword() const
{
    return server::ReadModuleRolePassword(folder_);
}

std::shared_ptr<server::Server> TempDatabase::GetServer() const
{
    return server::Server::Open(folder_);
}

std::unique_ptr<server::Session> TempDatabase::Login(bool nls) const
{
    auto session = server::Session::Login(folder_, User(), Password());
    if (nls)
        session->Execute("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    return session;
}

} // namespace korva::test
