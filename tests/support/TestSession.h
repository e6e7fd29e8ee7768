#pragma once
// A test's database on the server the program runs on (TestDatabase) and one
// session on it, with the ways tests run statements there: the part the
// fixtures whose cases hold on both servers share (AnyServerFixture,
// ModuleFixture).
#include "platform/core/Variant.h"
#include "platform/db/Driver.h"
#include "tests/support/TestDatabase.h"

#include <initializer_list>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace korva::server {
class Session;
}

namespace korva::test {

// The user, password and role password the server fixtures set up for
// themselves (rights to companies 1 and 2).
inline const char* kUser = "auditor";
inline const char* kPassword = "senha-do-auditor";
inline const char* kRolePassword = "ROLE29CHARSABCDEFGHIJKLMN0123";

// The statement's result as TSV lines (header first), through the adapter;
// the server's error is thrown.
std::string RunOn(db::DriverSession& s, const std::string& sql, const db::ParamValues& params = {});
// The same with an error as "ERROR: <text>", for tables of cases that expect
// either.
std::string Tsv(db::DriverSession& s, const std::string& sql, const db::ParamValues& params = {});
// The single value of a one-row, one-column result as TSV text (anything else
// fails the test).
std::string ValueOn(db::DriverSession& s, const std::string& sql, const db::ParamValues& params = {});

// PostgreSQL's stock routine inside a consistent read: how many calls for
// one warehouse answer by themselves before the routine reads the group (0:
// at the first call; a number no statement reaches: never); nothing
// restores the server's own rule. Nothing happens on the embedded server.
void SetPgCallsBeforeRead(db::DriverSession& s, std::optional<long> calls);
// The groups read so far in the consistent read open on s (PostgreSQL).
int PgGroupsRead(db::DriverSession& s);
inline constexpr long kPgNever = 999999999; // the most the server takes

class TestSession {
public:
    // Runs a statement of the dialect, its rows read to the end.
    void Exec(const std::string& sql, const db::ParamValues& params = {});
    // One insert per row; a row's values in the order of the columns.
    void Rows(const std::string& table, const std::string& columns, std::initializer_list<std::vector<Variant>> rows);
    std::string Run(const std::string& sql, const db::ParamValues& params = {}) { return RunOn(*session, sql, params); }
    std::string Value(const std::string& sql, const db::ParamValues& params = {}) { return ValueOn(*session, sql, params); }
    // First column of the first row as text, numbers with 15 significant
    // digits ("" for no row or NULL): for counts and values read in passing.
    std::string Scalar(const std::string& sql, const db::ParamValues& params = {});

    // The session of the embedded server, for what only it shows: nullptr on
    // PostgreSQL, or thrown at for a test that needs it.
    server::Session* Embedded();
    server::Session& EmbeddedSession();

    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<db::DriverSession> session;
};

} // namespace korva::test
