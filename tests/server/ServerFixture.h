#pragma once
// A fresh database in a temporary folder: schemas, a role password of our
// own, a user with rights to companies 1 and 2, and an open session; tests
// add the rows they need by hand.
#include "platform/core/Exception.h"
#include "platform/db/TsvWriter.h"
#include "server/DemoCredentials.h"
#include "server/Server.h"
#include "server/Session.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/TestDatabase.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace korva::server::test {

inline const char* kUser = "auditor";
inline const char* kPassword = "senha-do-auditor";
inline const char* kRolePassword = "ROLE29CHARSABCDEFGHIJKLMN0123";

// The statement's result as TSV lines (header first), through the adapter.
inline std::string RunOn(db::DriverSession& s, const std::string& sql, const db::ParamValues& params = {})
{
    auto cursor = s.Execute(sql, params);
    std::ostringstream out;
    db::WriteTsv(*cursor, out);
    return out.str();
}

// The single value of a one-row, one-column result as TSV text.
inline std::string ValueOn(db::DriverSession& s, const std::string& sql, const db::ParamValues& params = {})
{
    auto cursor = s.Execute(sql, params);
    EXPECT_TRUE(cursor->Next()) << sql;
    const std::string v = db::TsvValue(cursor->Value(0));
    EXPECT_FALSE(cursor->Next()) << sql;
    return v;
}

class ServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = std::make_unique<korva::test::TempDatabase>("server");
        folder = database->Folder();
        server = Server::Open(folder);
        server->SetRolePassword(kRolePassword);
        server->SetUser(kUser, kPassword, {1, 2});
        session = Session::Login(folder, kUser, kPassword);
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

    std::unique_ptr<korva::test::TempDatabase> database;
    std::string folder;
    std::shared_ptr<Server> server;
    std::unique_ptr<Session> session;
};

// The same for the tests whose cases hold on both servers: the database on
// the server the program runs on (TestDatabase), our rows through the dialect.
class AnyServerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        database = std::make_unique<korva::test::TestDatabase>("server");
        database->SetRolePassword(kRolePassword);
        database->SetUser(kUser, kPassword, {1, 2});
        session = database->Login(kUser, kPassword);
    }
    void TearDown() override
    {
        session.reset();
        database.reset();
    }

    // The session of the embedded server, for what only it shows (nullptr on PostgreSQL).
    Session* Embedded() { return dynamic_cast<Session*>(session.get()); }

    void Exec(const std::string& sql, const db::ParamValues& params = {})
    {
        auto cursor = session->Execute(sql, params);
        while (cursor->Next()) {
        }
    }
    // One insert per row; a row's values in the order of the columns.
    void Rows(const std::string& table, const std::string& columns, std::initializer_list<std::vector<Variant>> rows)
    {
        for (const auto& row : rows) {
            std::string values;
            db::ParamValues params;
            for (std::size_t i = 0; i < row.size(); ++i) {
                values += (i ? ", :P" : ":P") + std::to_string(i);
                params["P" + std::to_string(i)] = row[i];
            }
            Exec("insert into " + table + " (" + columns + ") values (" + values + ")", params);
        }
    }
    std::string Run(const std::string& sql, const db::ParamValues& params = {}) { return RunOn(*session, sql, params); }
    std::string Value(const std::string& sql, const db::ParamValues& params = {}) { return ValueOn(*session, sql, params); }

    std::unique_ptr<korva::test::TestDatabase> database;
    std::unique_ptr<db::DriverSession> session;
};

} // namespace korva::server::test
