/*
 * Delivers a query's rows in one of two ways: stepped from SQLite at each Next or, once ReadRest
 * has run, from a buffer in memory. stmt_ is set only while the statement may still step; reaching
 * the end, failing, ReadRest and CutOff take it away, and later ReadRest and CutOff calls then do
 * nothing. Value serves the row the last successful Next made current.
 */
#include "server/SessionCursor.h"

#include "platform/core/Exception.h"
#include "server/DialectErrors.h"
#include "server/NlsFormat.h"
#include "server/SessionCore.h"
#include "server/StatementRunner.h"

#include <sqlite3.h>

namespace korva::server {

namespace {

// The text is fetched before its length, as sqlite3_column_bytes counts what that call produced.
// The bytes are copied because SQLite's pointer does not survive the next step.
std::string ColumnText(sqlite3_stmt* st, int i)
{
    const unsigned char* t = sqlite3_column_text(st, i);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_column_bytes(st, i))) : std::string();
}

std::string ColumnBlob(sqlite3_stmt* st, int i)
{
    const void* b = sqlite3_column_blob(st, i);
    return b ? std::string(static_cast<const char*>(b), static_cast<std::size_t>(sqlite3_column_bytes(st, i))) : std::string();
}

} // namespace

SessionCursor::SessionCursor(std::shared_ptr<SessionCore> session, OwnedStatement stmt, std::vector<ColumnDef> columns)
    : session_(std::move(session)), stmt_(std::move(stmt)), defs_(std::move(columns))
{
    for (const ColumnDef& c : defs_)
        info_.push_back({c.name, FieldTypeOf(c.type)});
    session_->AddCursor(this);
}

// session_ is declared before stmt_ and so destroyed after it: the statement is finalized before
// this share of the session goes.
SessionCursor::~SessionCursor() { session_->RemoveCursor(this); }

void SessionCursor::ReadRest()
{
    if (!stmt_)
        return;
    // Saved first, since stepping replaces the column values. A cursor on row 3 of 5 ends with row
    // 3 in row_ and rows 4 and 5 in rest_.
    std::vector<Variant> current;
    if (onRow_)
        for (int c = 0; c < static_cast<int>(defs_.size()); ++c)
            current.push_back(valueOf(c));
    std::deque<std::vector<Variant>> rest;
    int rc;
    while ((rc = sqlite3_step(stmt_.get())) == SQLITE_ROW) {
        std::vector<Variant> row;
        for (int c = 0; c < static_cast<int>(defs_.size()); ++c)
            row.push_back(valueOf(c));
        rest.push_back(std::move(row));
    }
    // Let go before the error is read: the cursor holds nothing either way.
    const OwnedStatement done = std::move(stmt_);
    if (rc != SQLITE_DONE)
        session_->ThrowError(rc);
    row_ = std::move(current);
    rest_ = std::move(rest);
    buffered_ = true;
}

void SessionCursor::CutOff(const std::string& text)
{
    if (!stmt_)
        return;
    stmt_.reset();
    onRow_ = false;
    // The text must not be empty, or Next would report a plain end of rows.
    cutOff_ = text;
}

bool SessionCursor::Next()
{
    onRow_ = false;
    if (!cutOff_.empty())
        throw EDatabaseError(cutOff_);
    if (buffered_) {
        if (rest_.empty()) {
            row_.clear();
            return false;
        }
        row_ = std::move(rest_.front());
        rest_.pop_front();
        onRow_ = true;
        return true;
    }
    // Stepping a finished statement again would restart the query, so a released one just stays at
    // its end.
    if (!stmt_)
        return false;
    if (session_->Closed())
        throw EDatabaseError(dialect_error::kNotLoggedOn);
    const int rc = sqlite3_step(stmt_.get());
    if (rc == SQLITE_ROW) {
        onRow_ = true;
        return true;
    }
    // Done or failed: release the statement so the connection holds no read open.
    const OwnedStatement done = std::move(stmt_);
    if (rc == SQLITE_DONE)
        return false;
    // done still owns the statement, so the error is read before finalizing.
    session_->ThrowError(rc);
}

Variant SessionCursor::Value(int column) const
{
    if (!onRow_ || (!stmt_ && !buffered_))
        throw EInvalidOperation("No current row");
    if (buffered_) {
        if (column < 0 || column >= static_cast<int>(row_.size()))
            throw EInvalidOperation("Column index out of range");
        return row_[static_cast<std::size_t>(column)];
    }
    return valueOf(column);
}

Variant SessionCursor::valueOf(int column) const
{
    if (column < 0 || column >= static_cast<int>(defs_.size()) || column >= sqlite3_column_count(stmt_.get()))
        throw EInvalidOperation("Column index out of range");
    // Asked before a value is read, because a conversion leaves the type undefined. The stored
    // kind can differ from the declared type: a number in a Text column becomes text with the
    // session's decimal sign, and text in a Number column comes back as a string.
    const int kind = sqlite3_column_type(stmt_.get(), column);
    if (kind == SQLITE_NULL)
        return Variant::Null();
    const bool numeric = kind == SQLITE_INTEGER || kind == SQLITE_FLOAT;
    switch (defs_[column].type) {
    case ValueType::Number:
        if (numeric)
            return Variant::FromDouble(sqlite3_column_double(stmt_.get(), column));
        break;
    case ValueType::Date:
        if (numeric)
            return Variant::FromDate(TDateTime(sqlite3_column_double(stmt_.get(), column)));
        break;
    case ValueType::Text:
        if (numeric)
            return Variant::FromString(NumberToText(sqlite3_column_double(stmt_.get(), column), session_->nls.decimal));
        break;
    case ValueType::Blob:
    case ValueType::Unknown:
        break;
    }
    if (numeric)
        return Variant::FromDouble(sqlite3_column_double(stmt_.get(), column));
    if (kind == SQLITE_BLOB)
        return Variant::FromBlob(ColumnBlob(stmt_.get(), column));
    return Variant::FromString(ColumnText(stmt_.get(), column));
}

} // namespace korva::server
