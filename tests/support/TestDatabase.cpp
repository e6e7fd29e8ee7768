#include "tests/support/TestDatabase.h"

#include "platform/core/NumberText.h"
#include "server/Server.h"
#include "server/Session.h"
#include "server/admin/PgDatabase.h"
#include "server/postgres/PgSession.h"
#include "tests/support/PgTestDatabase.h"
#include "tests/support/TempDatabase.h"

#include <cstdlib>
#include <string_view>

namespace korva::test {

bool OnPostgres()
{
    const char* driver = std::getenv("KORVA_TEST_DRIVER");
    return driver && std::string_view(driver) == "postgres";
}

server::DemoOptions TestDatabase::WithoutRows()
{
    server::DemoOptions options;
    options.scale = 0;
    return options;
}

TestDatabase::TestDatabase(const std::string& tag, const server::DemoOptions& options)
{
    if (OnPostgres())
        postgres_ = std::make_unique<PgTestDatabase>(tag, options);
    else
        embedded_ = std::make_unique<TempDatabase>(tag, options);
}

TestDatabase::~TestDatabase() = default;

const std::string& TestDatabase::Location() const { return postgres_ ? postgres_->Location() : embedded_->Folder(); }
const std::string& TestDatabase::User() const { return postgres_ ? postgres_->User() : embedded_->User(); }
const std::string& TestDatabase::Password() const { return postgres_ ? postgres_->Password() : embedded_->Password(); }
std::string TestDatabase::RolePassword() const { return postgres_ ? postgres_->RolePassword() : embedded_->RolePassword(); }

std::unique_ptr<db::DriverSession> TestDatabase::Login(bool nls) const
{
    if (postgres_)
        return postgres_->Login(nls);
    return embedded_->Login(nls);
}

std::unique_ptr<db::DriverSession> TestDatabase::Login(const std::string& user, const std::string& password) const
{
    if (postgres_)
        return postgres_->Login(user, password);
    return server::Session::Login(Location(), user, password);
}

std::unique_ptr<db::DriverSession> TestDatabase::OwnerLogin() const
{
    if (postgres_)
        return postgres_->OwnerLogin();
    return embedded_->Login(true);
}

void TestDatabase::SetUser(const std::string& name, const std::string& password, const std::vector<double>& companies)
{
    if (postgres_)
        server::pg::SetPostgresUser(Location(), name, password, companies);
    else
        embedded_->GetServer()->SetUser(name, password, companies);
}

void TestDatabase::SetRolePassword(const std::string& password)
{
    if (postgres_)
        postgres_->SetRolePassword(password);
    else
        embedded_->GetServer()->SetRolePassword(password);
}

void TestDatabase::SetClockOffset(double seconds)
{
    if (postgres_)
        server::pg::SetPostgresSetting(Location(), server::setting::kClockOffset, NumberToText(seconds, '.'));
    else
        embedded_->GetServer()->SetClockOffset(seconds);
}

void TestDatabase::SetFault(const std::string& routine, const std::string& text)
{
    if (postgres_) {
        server::pg::SetPostgresSetting(Location(), server::setting::kFaultRoutine, routine);
        server::pg::SetPostgresSetting(Location(), server::setting::kFaultText, text);
    } else {
        embedded_->GetServer()->SetFault(routine, text);
    }
}

} // namespace korva::test
