#include "tests/support/ServerFixture.h"

#include "server/DemoData.h"

#include <charconv>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace korva::test {

ServerFixture::ServerFixture()
{
    char pattern[] = "/tmp/korva-test-XXXXXX";
    if (!mkdtemp(pattern))
        throw std::runtime_error("mkdtemp failed");
    folder_ = std::string(pattern) + "/db";
    server::DemoOptions options;
    options.scale = 0;
    const auto created = server::InitDemoDatabase(folder_, options);
    user = created.demoUser;
    password = created.demoPassword;
    session_ = server::Session::Login(folder_, user, password);
    exec("BEGIN KORVA.SET_NLS_PARAMETERS; END;");
    dataBase = std::make_unique<db::Database>("Data_Base");
    dataBase->AttachHandle(session_->handle());
}

ServerFixture::~ServerFixture()
{
    dataBase.reset();
    session_.reset();
    std::error_code ec;
    std::filesystem::remove_all(std::filesystem::path(folder_).parent_path(), ec);
}

void ServerFixture::PointModuleSettingsHere() const
{
    std::string rolePassword;
    std::ifstream in(folder_ + "/module.conf");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("KORVA_ROLE_PASSWORD=", 0) == 0)
            rolePassword = line.substr(20);
    setenv("KORVA_SETTINGS", "/nonexistent", 1);
    setenv("KORVA_SERVER_NAME", folder_.c_str(), 1);
    setenv("KORVA_USER_NAME", user.c_str(), 1);
    setenv("KORVA_PASSWORD", password.c_str(), 1);
    setenv("KORVA_ROLE_PASSWORD", rolePassword.c_str(), 1);
}

void ServerFixture::ClearModuleSettings()
{
    for (const char* v : {"KORVA_SETTINGS", "KORVA_SERVER_NAME", "KORVA_USER_NAME", "KORVA_PASSWORD", "KORVA_ROLE_PASSWORD"})
        unsetenv(v);
}

server::Server& ServerFixture::server() { return session_->state().server(); }

void ServerFixture::exec(const std::string& sql, const db::ParamValues& params)
{
    auto cursor = session_->execute(sql, params);
    while (cursor->next()) {
    }
}

std::string ServerFixture::scalar(const std::string& sql, const db::ParamValues& params)
{
    auto cursor = session_->execute(sql, params);
    if (!cursor->next())
        return {};
    const Variant v = cursor->value(0);
    if (v.IsNull())
        return {};
    if (v.Kind() == VarKind::Double) {
        char buf[64];
        return std::string(buf, std::to_chars(buf, buf + sizeof buf, v.AsDouble(), std::chars_format::general, 15).ptr);
    }
    return v.AsString();
}

} // namespace korva::test
