#pragma once
// A statement of the server's own on SQLite (never a user's statement: those
// go through SessionCore, which reports the stored code's own error texts).
// Stepping is checked in one place: a step that fails throws EDatabaseError
// with the server's text for SQLite's error, so no caller looks at a result
// code.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

struct sqlite3;
struct sqlite3_stmt;

namespace korva::server {

// Owners of SQLite's handles: nothing is finalized or closed by hand.
struct StatementFinalizer {
    void operator()(sqlite3_stmt* st) const noexcept;
};
using OwnedStatement = std::unique_ptr<sqlite3_stmt, StatementFinalizer>;
struct ConnectionCloser {
    void operator()(sqlite3* db) const noexcept;
};
using SqliteConnection = std::unique_ptr<sqlite3, ConnectionCloser>;

// Throws the server's text (ORA-nnnnn) for the last error of a connection.
[[noreturn]] void ThrowSqliteError(sqlite3* db, int rc);

class SqlStatement {
public:
    // Prepares sql on db and finalizes it when destroyed. Throws EDatabaseError.
    SqlStatement(sqlite3* db, const std::string& sql);
    // Uses a statement prepared once per connection (SessionCore::Cached):
    // it is reset and its bindings cleared when this object goes, on every
    // path. A null statement (its preparation failed) throws the connection's error.
    static SqlStatement Borrow(sqlite3* db, sqlite3_stmt* cached);

    ~SqlStatement();
    SqlStatement(SqlStatement&& other) noexcept;
    SqlStatement(const SqlStatement&) = delete;
    SqlStatement& operator=(const SqlStatement&) = delete;
    SqlStatement& operator=(SqlStatement&&) = delete;

    // Parameters are numbered from 1.
    SqlStatement& Bind(int i, double v);
    SqlStatement& Bind(int i, const std::string& v);
    // NULL when the value is absent.
    SqlStatement& BindOptional(int i, const std::optional<double>& v);
    SqlStatement& BindOptional(int i, const std::optional<std::string>& v);
    SqlStatement& BindInteger(int i, std::int64_t v);
    SqlStatement& BindBlob(int i, const void* data, std::size_t size);
    SqlStatement& BindNull(int i);

    // True on a row, false when done; throws EDatabaseError on any error.
    bool Step();
    // Steps to the end (a statement that changes rows).
    void Run();
    // Ready to run again with new bindings.
    void Reset();

    // Columns of the current row, numbered from 0.
    bool IsNull(int column) const;
    std::optional<double> Number(int column) const;
    std::string Text(int column) const; // empty for NULL

    sqlite3_stmt* Handle() const { return st_; }

private:
    SqlStatement(sqlite3* db, sqlite3_stmt* st, bool owned) : db_(db), st_(st), owned_(owned) {}
    void check(int rc);

    sqlite3* db_;
    sqlite3_stmt* st_ = nullptr;
    bool owned_ = true;
};

} // namespace korva::server
