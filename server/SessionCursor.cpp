#include "server/SessionCursor.h"

#include "platform/core/Exception.h"
#include "server/NlsFormat.h"
#include "server/SessionCore.h"

#include <sqlite3.h>

namespace korva::server {

namespace {

db::FieldType FieldTypeOf(ValueType t)
{
    switch (t) {
    case ValueType::Number: return db::FieldType::Float;
    case ValueType::Date: return db::FieldType::DateTime;
    case ValueType::Text: return db::FieldType::String;
    case ValueType::Blob: return db::FieldType::Blob;
    case ValueType::Unknown: break;
    }
    return db::FieldType::String;
}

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

SessionCursor::SessionCursor(std::shared_ptr<SessionCore> session, sqlite3_stmt* stmt, std::vector<ColumnDef> columns, std::int64_t changed)
    : session_(std::move(session)), stmt_(stmt), defs_(std::move(columns)), changed_(changed)
{
    for (const ColumnDef& c : defs_)
        info_.push_back({c.name, FieldTypeOf(c.type)});
    if (stmt_)
        session_->AddCursor(this);
}

SessionCursor::~SessionCursor()
{
    session_->RemoveCursor(this);
    sqlite3_finalize(stmt_);
}

void SessionCursor::ReadRest()
{
    if (!stmt_)
        return;
    std::vector<Variant> current;
    if (onRow_)
        for (int c = 0; c < static_cast<int>(defs_.size()); ++c)
            current.push_back(valueOf(c));
    std::deque<std::vector<Variant>> rest;
    int rc;
    while ((rc = sqlite3_step(stmt_)) == SQLITE_ROW) {
        std::vector<Variant> row;
        for (int c = 0; c < static_cast<int>(defs_.size()); ++c)
            row.push_back(valueOf(c));
        rest.push_back(std::move(row));
    }
    sqlite3_stmt* done = stmt_;
    stmt_ = nullptr;
    if (rc != SQLITE_DONE) {
        try {
            session_->ThrowError(rc);
        } catch (...) {
            sqlite3_finalize(done);
            throw;
        }
    }
    sqlite3_finalize(done);
    row_ = std::move(current);
    rest_ = std::move(rest);
    buffered_ = true;
}

void SessionCursor::CutOff(const std::string& text)
{
    if (!stmt_)
        return;
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    onRow_ = false;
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
    if (!stmt_)
        return false;
    if (session_->Closed())
        throw EDatabaseError("ORA-01012: not logged on");
    const int rc = sqlite3_step(stmt_);
    if (rc == SQLITE_ROW) {
        onRow_ = true;
        return true;
    }
    if (rc == SQLITE_DONE) {
        // Done: release the statement so the connection holds no read open.
        sqlite3_finalize(stmt_);
        stmt_ = nullptr;
        return false;
    }
    sqlite3_stmt* failed = stmt_;
    stmt_ = nullptr;
    try {
        session_->ThrowError(rc);
    } catch (...) {
        sqlite3_finalize(failed);
        throw;
    }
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
    if (column < 0 || column >= static_cast<int>(defs_.size()) || column >= sqlite3_column_count(stmt_))
        throw EInvalidOperation("Column index out of range");
    const int kind = sqlite3_column_type(stmt_, column);
    if (kind == SQLITE_NULL)
        return Variant::Null();
    const bool numeric = kind == SQLITE_INTEGER || kind == SQLITE_FLOAT;
    switch (defs_[column].type) {
    case ValueType::Number:
        if (numeric)
            return Variant::FromDouble(sqlite3_column_double(stmt_, column));
        break;
    case ValueType::Date:
        if (numeric)
            return Variant::FromDate(TDateTime(sqlite3_column_double(stmt_, column)));
        break;
    case ValueType::Text:
        if (numeric)
            return Variant::FromString(NumberToText(sqlite3_column_double(stmt_, column), session_->nls.decimal));
        break;
    case ValueType::Blob:
    case ValueType::Unknown:
        break;
    }
    if (numeric)
        return Variant::FromDouble(sqlite3_column_double(stmt_, column));
    if (kind == SQLITE_BLOB)
        return Variant::FromBlob(ColumnBlob(stmt_, column));
    return Variant::FromString(ColumnText(stmt_, column));
}

} // namespace korva::server
