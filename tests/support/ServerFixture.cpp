#include "tests/support/ServerFixture.h"

#include "platform/core/Exception.h"
#include "server/Session.h"

#include <charconv>
#include <cstdlib>

namespace korva::test {

ServerFixture::ServerFixture() : user(), password(), database_("test")
{
    user = database_.User();
    password = database_.Password();
    session_ = database_.Login();
    dataBase = std::make_unique<db::Database>("Data_Base");
    dataBase->AttachHandle(session_->Handle());
}

ServerFixture::~ServerFixture()
{
    dataBase.reset();
    session_.reset();
}

void ServerFixture::PointModuleSettingsHere() const
{
    setenv("KORVA_SETTINGS", "/nonexistent", 1);
    setenv("KORVA_SERVER_NAME", Location().c_str(), 1);
    setenv("KORVA_USER_NAME", user.c_str(), 1);
    setenv("KORVA_PASSWORD", password.c_str(), 1);
    setenv("KORVA_ROLE_PASSWORD", database_.RolePassword().c_str(), 1);
}

void ServerFixture::ClearModuleSettings()
{
    for (const char* v : {"KORVA_SETTINGS", "KORVA_SERVER_NAME", "KORVA_USER_NAME", "KORVA_PASSWORD", "KORVA_ROLE_PASSWORD"})
        unsetenv(v);
}

server::Session& ServerFixture::EmbeddedSession()
{
    auto* s = dynamic_cast<server::Session*>(session_.get());
    if (!s)
        throw Exception("the test needs the embedded server");
    return *s;
}

void ServerFixture::Exec(const std::string& sql, const db::ParamValues& params)
{
    auto cursor = session_->Execute(sql, params);
    while (cursor->Next()) {
    }
}

void ServerFixture::ExecAsOwner(const std::string& sql, const db::ParamValues& params)
{
    if (!OnPostgres()) {
        Exec(sql, params);
        return;
    }
    if (!owner_)
        owner_ = database_.OwnerLogin();
    auto cursor = owner_->Execute(sql, params);
    while (cursor->Next()) {
    }
}

std::string ServerFixture::Scalar(const std::string& sql, const db::ParamValues& params)
{
    auto cursor = session_->Execute(sql, params);
    if (!cursor->Next())
        return {};
    const Variant v = cursor->Value(0);
    if (v.IsNull())
        return {};
    if (v.Kind() == VarKind::Double) {
        char buf[64];
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, v.AsDouble(), std::chars_format::general, 15).ptr);
    }
    return v.AsString();
}

} // namespace korva::test
