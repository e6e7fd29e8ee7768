#pragma once
// A fresh database of the embedded server in a temporary folder: schemas, a
// role password of our own, a user with rights to companies 1 and 2, and an
// open session; tests add the rows they need by hand, straight into the
// session's connection. For what only the embedded server has (its files,
// its connection, its session's state); what holds on both servers goes on
// AnyServerFixture.
#include "platform/core/Exception.h"
#include "platform/db/TsvWriter.h"
#include "server/DemoCredentials.h"
#include "server/Server.h"
#include "server/Session.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace korva::test {

class EmbeddedServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = std::make_unique<TempDatabase>("server");
        folder = database->Folder();
        server = server::Server::Open(folder);
        server->SetRolePassword(kRolePassword);
        server->SetUser(kUser, kPassword, {1, 2});
        session = server::Session::Login(folder, kUser, kPassword);
    }
    void TearDown() override
    {
        session.reset();
        server.reset();
        database.reset();
    }

    // Rows of our own fixture, straight into the session's connection.
    void Exec(const std::string& sql)
    {
        char* err = nullptr;
        const int rc = sqlite3_exec(session->State().Db(), sql.c_str(), nullptr, nullptr, &err);
        const std::string msg = err ? err : "";
        sqlite3_free(err);
        ASSERT_EQ(rc, SQLITE_OK) << msg << "\n" << sql;
    }

    // The statement's result as TSV lines (header first), through the adapter.
    std::string Run(const std::string& sql, const db::ParamValues& params = {}) { return RunOn(*session, sql, params); }
    // The single value of a one-row, one-column result as TSV text.
    std::string Value(const std::string& sql, const db::ParamValues& params = {}) { return ValueOn(*session, sql, params); }

    std::unique_ptr<TempDatabase> database;
    std::string folder;
    std::shared_ptr<server::Server> server;
    std::unique_ptr<server::Session> session;
};

} // namespace korva::test
