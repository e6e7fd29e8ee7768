#include "tests/support/ModuleFixture.h"

#include <cstdlib>

namespace korva::test {

ModuleFixture::ModuleFixture()
{
    database = std::make_unique<TestDatabase>("test");
    user = database->User();
    password = database->Password();
    session = database->Login();
    dataBase = std::make_unique<db::Database>("Data_Base");
    dataBase->AttachHandle(session->Handle());
}

ModuleFixture::~ModuleFixture()
{
    dataBase.reset();
    owner_.reset();
    session.reset();
}

void ModuleFixture::PointModuleSettingsHere() const
{
    setenv("KORVA_SETTINGS", "/nonexistent", 1);
    setenv("KORVA_SERVER_NAME", Location().c_str(), 1);
    setenv("KORVA_USER_NAME", user.c_str(), 1);
    setenv("KORVA_PASSWORD", password.c_str(), 1);
    setenv("KORVA_ROLE_PASSWORD", database->RolePassword().c_str(), 1);
}

void ModuleFixture::ClearModuleSettings()
{
    for (const char* v : {"KORVA_SETTINGS", "KORVA_SERVER_NAME", "KORVA_USER_NAME", "KORVA_PASSWORD", "KORVA_ROLE_PASSWORD"})
        unsetenv(v);
}

void ModuleFixture::ExecAsOwner(const std::string& sql, const db::ParamValues& params)
{
    if (!OnPostgres()) {
        Exec(sql, params);
        return;
    }
    if (!owner_)
        owner_ = database->OwnerLogin();
    auto cursor = owner_->Execute(sql, params);
    while (cursor->Next()) {
    }
}

} // namespace korva::test
