#include "server/SqlStatement.h"

#include "platform/core/Exception.h"
#include "server/SqliteErrorText.h"

#include <sqlite3.h>

namespace korva::server {

void StatementFinalizer::operator()(sqlite3_stmt* st) const noexcept { sqlite3_finalize(st); }

// A statement still open keeps the connection until it is finalized.
void ConnectionCloser::operator()(sqlite3* db) const noexcept { sqlite3_close_v2(db); }

void ThrowSqliteError(sqlite3* db, int rc)
{
    if (db == nullptr)
        throw EDatabaseError(ServerErrorText(rc, "out of memory"));
    const int extended = sqlite3_extended_errcode(db);
    throw EDatabaseError(ServerErrorText(extended ? extended : rc, sqlite3_errmsg(db)));
}

SqlStatement::SqlStatement(sqlite3* db, const std::string& sql) : db_(db)
{
    const int rc = sqlite3_prepare_v2(db, sql.c_str(), static_cast<int>(sql.size()), &st_, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st_);
        ThrowSqliteError(db, rc);
    }
}

SqlStatement SqlStatement::Borrow(sqlite3* db, sqlite3_stmt* cached)
{
    if (cached == nullptr)
        ThrowSqliteError(db, SQLITE_ERROR);
    return SqlStatement(db, cached, false);
}

SqlStatement::SqlStatement(SqlStatement&& other) noexcept : db_(other.db_), st_(other.st_), owned_(other.owned_)
{
    other.st_ = nullptr;
}

SqlStatement::~SqlStatement()
{
    if (st_ == nullptr)
        return;
    if (owned_) {
        sqlite3_finalize(st_);
    } else {
        sqlite3_reset(st_);
        sqlite3_clear_bindings(st_);
    }
}

void SqlStatement::check(int rc)
{
    if (rc != SQLITE_OK)
        ThrowSqliteError(db_, rc);
}

SqlStatement& SqlStatement::Bind(int i, double v)
{
    check(sqlite3_bind_double(st_, i, v));
    return *this;
}

SqlStatement& SqlStatement::Bind(int i, const std::string& v)
{
    check(sqlite3_bind_text(st_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
    return *this;
}

SqlStatement& SqlStatement::BindOptional(int i, const std::optional<double>& v)
{
    return v ? Bind(i, *v) : BindNull(i);
}

SqlStatement& SqlStatement::BindOptional(int i, const std::optional<std::string>& v)
{
    return v ? Bind(i, *v) : BindNull(i);
}

SqlStatement& SqlStatement::BindInteger(int i, std::int64_t v)
{
    check(sqlite3_bind_int64(st_, i, v));
    return *this;
}

SqlStatement& SqlStatement::BindBlob(int i, const void* data, std::size_t size)
{
    check(sqlite3_bind_blob64(st_, i, data, size, SQLITE_TRANSIENT));
    return *this;
}

SqlStatement& SqlStatement::BindNull(int i)
{
    check(sqlite3_bind_null(st_, i));
    return *this;
}

bool SqlStatement::Step()
{
    const int rc = sqlite3_step(st_);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    ThrowSqliteError(db_, rc);
}

void SqlStatement::Run()
{
    while (Step()) {
    }
}

void SqlStatement::Reset()
{
    sqlite3_reset(st_);
    sqlite3_clear_bindings(st_);
}

bool SqlStatement::IsNull(int column) const
{
    return sqlite3_column_type(st_, column) == SQLITE_NULL;
}

std::optional<double> SqlStatement::Number(int column) const
{
    if (IsNull(column))
        return std::nullopt;
    return sqlite3_column_double(st_, column);
}

std::string SqlStatement::Text(int column) const
{
    const unsigned char* t = sqlite3_column_text(st_, column);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(st_, column)))
             : std::string();
}

} // namespace korva::server
