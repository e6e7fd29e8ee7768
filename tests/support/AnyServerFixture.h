#pragma once
// The fixture of the tests whose cases hold on both servers: a database on
// the server the program runs on (TestDatabase), a role password and a user
// of our own (kUser, rights to companies 1 and 2) with a session, our rows
// through the dialect.
#include "platform/core/Exception.h"
#include "server/Server.h"
#include "server/Session.h"
#include "tests/support/TestSession.h"

#include <gtest/gtest.h>
// What only the embedded server shows is read on its session's connection
// (Embedded()).
#include <sqlite3.h>

namespace korva::test {

class AnyServerFixture : public ::testing::Test, public TestSession {
protected:
    using TestSession::Run; // not the framework's own Run

    void SetUp() override
    {
        database = std::make_unique<TestDatabase>("server");
        database->SetRolePassword(kRolePassword);
        database->SetUser(kUser, kPassword, {1, 2});
        session = database->Login(kUser, kPassword);
    }
    void TearDown() override
    {
        session.reset();
        database.reset();
    }
};

} // namespace korva::test
