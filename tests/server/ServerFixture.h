#pragma once
// A fresh database in a temporary folder: schemas, a role password, a user
// with rights to companies 1 and 2, and an open session; tests add the rows
// they need by hand.
#include "platform/core/Exception.h"
#include "server/DemoData.h"
#include "server/Server.h"
#include "server/Session.h"
#include "server/cli/TsvWriter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <random>
#include <string>

namespace korva::server::test {

inline std::string TempFolder(const std::string& tag)
{
    std::random_device rd;
    const auto dir = std::filesystem::temp_directory_path() / ("korva-server-" + tag + "-" + std::to_string(rd()) + std::to_string(rd()));
    std::filesystem::create_directories(dir);
    return dir.string();
}

inline const char* kUser = "auditor";
inline const char* kPassword = "senha-do-auditor";
inline const char* kRolePassword = "ROLE29CHARSABCDEFGHIJKLMN0123";

// The statement's result as TSV lines (header first), through the adapter.
inline std::string RunOn(Session& s, const std::string& sql, const db::ParamValues& params = {})
{
    auto cursor = s.execute(sql, params);
    std::ostringstream out;
    cli::WriteTsv(*cursor, out);
    return out.str();
}

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = TempFolder("t");
        Server::Create(folder, false);
        server = Server::Open(folder);
        server->setRolePassword(kRolePassword);
        server->setUser(kUser, kPassword, {1, 2});
        session = Session::Login(folder, kUser, kPassword);
    }
    void TearDown() override
    {
        session.reset();
        server.reset();
        std::error_code ec;
        std::filesystem::remove_all(folder, ec);
    }

    // Rows of our own fixture, straight into the session's connection.
    void Exec(const std::string& sql)
    {
        char* err = nullptr;
        const int rc = sqlite3_exec(session->state().db(), sql.c_str(), nullptr, nullptr, &err);
        const std::string msg = err ? err : "";
        sqlite3_free(err);
        ASSERT_EQ(rc, SQLITE_OK) << msg << "\n" << sql;
    }

    // The statement's result as TSV lines (header first), through the adapter.
    std::string Run(const std::string& sql, const db::ParamValues& params = {}) { return RunOn(*session, sql, params); }


    // The single value of a one-row, one-column result as TSV text.
    std::string Value(const std::string& sql, const db::ParamValues& params = {})
    {
        auto cursor = session->execute(sql, params);
        EXPECT_TRUE(cursor->next()) << sql;
        const std::string v = cli::TsvValue(cursor->value(0));
        EXPECT_FALSE(cursor->next()) << sql;
        return v;
    }

    std::string folder;
    std::shared_ptr<Server> server;
    std::unique_ptr<Session> session;
};

} // namespace korva::server::test
