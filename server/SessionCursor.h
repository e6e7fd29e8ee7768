#pragma once
// The rows of one statement, stepped one at a time as the caller asks for
// them: a cursor over a million rows costs no more to open than one over ten.
#include "platform/db/Driver.h"
#include "server/Adapter.h"

#include <memory>
#include <vector>

struct sqlite3_stmt;

namespace korva::server {

class SessionCore;

class SessionCursor : public db::DriverCursor {
public:
    // stmt null: a statement without rows that changed `changed` rows.
    SessionCursor(std::shared_ptr<SessionCore> session, sqlite3_stmt* stmt, std::vector<ColumnDef> columns, std::int64_t changed = 0);
    ~SessionCursor() override;
    SessionCursor(const SessionCursor&) = delete;
    SessionCursor& operator=(const SessionCursor&) = delete;

    const std::vector<db::ColumnInfo>& Columns() const override { return info_; }
    bool Next() override;
    Variant Value(int column) const override;
    std::int64_t RowsAffected() const override { return changed_; }

private:
    std::shared_ptr<SessionCore> session_;
    sqlite3_stmt* stmt_;
    std::vector<ColumnDef> defs_;
    std::vector<db::ColumnInfo> info_;
    std::int64_t changed_;
    bool onRow_ = false;
};

} // namespace korva::server
