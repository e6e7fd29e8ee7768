#pragma once
// The rows of one statement, stepped one at a time as the caller asks for
// them: a cursor over a million rows costs no more to open than one over ten.
#include "platform/db/Driver.h"
#include "server/Adapter.h"
#include "server/SqlStatement.h"

#include <deque>
#include <memory>
#include <string>
#include <vector>

struct sqlite3_stmt;

namespace korva::server {

class SessionCore;

class SessionCursor : public db::DriverCursor {
public:
    SessionCursor(std::shared_ptr<SessionCore> session, OwnedStatement stmt, std::vector<ColumnDef> columns);
    ~SessionCursor() override;
    SessionCursor(const SessionCursor&) = delete;
    SessionCursor& operator=(const SessionCursor&) = delete;

    const std::vector<db::ColumnInfo>& Columns() const override { return info_; }
    bool Next() override;
    Variant Value(int column) const override;
    std::int64_t RowsAffected() const override { return 0; }

    // Whether the statement is still being stepped (it holds a read open).
    bool Stepping() const { return stmt_ != nullptr; }
    // Steps the statement to its end now and keeps the rows, so that it no
    // longer holds the connection's read (a consistent read begins).
    void ReadRest();
    // Lets go of the statement; the next row fails with the text (a
    // consistent read ended under it).
    void CutOff(const std::string& text);

private:
    Variant valueOf(int column) const;
    std::shared_ptr<SessionCore> session_;
    OwnedStatement stmt_;
    std::vector<ColumnDef> defs_;
    std::vector<db::ColumnInfo> info_;
    bool onRow_ = false;
    bool buffered_ = false;           // the rows left are in rest_
    std::deque<std::vector<Variant>> rest_;
    std::vector<Variant> row_;         // the current row once buffered
    std::string cutOff_;
};

} // namespace korva::server
