#pragma once
// The one database driver of the tests that stands in for a server: each
// statement text has a scripted answer (rows given or made on demand, a
// failure on execute, at a row or halfway through one), every statement and
// log-in is recorded, and host sessions can be opened and closed for views
// to attach to. Register it with db::RegisterDriver, or through RowsDatabase.
#include "platform/core/Variant.h"
#include "platform/db/Driver.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korva::test {

using CellSource = std::function<Variant(std::int64_t row, int column)>;

struct ScriptedResult {
    std::vector<db::ColumnInfo> columns;        // empty: a statement without rows
    std::vector<std::vector<Variant>> rows;
    // >= 0: that many rows made on demand by cell (row from 0), so a million
    // rows cost nothing to keep; without a cell, column 0 is the row number
    // from 1 and the others are NULL.
    std::int64_t virtualRows = -1;
    CellSource cell;
    std::int64_t rowsAffected = 0;
    std::string error;                          // non-empty: execute fails with this text
    // > 0: the cursor fails once on row N (from 1) with fetchError, then goes
    // on. With failAtColumn >= 0 the row is fetched and reading that column
    // fails (a row read halfway; the cursor then moves past it); otherwise
    // fetching the row fails (and the next fetch tries it again).
    std::int64_t failAtRow = 0;
    int failAtColumn = -1;
    std::string fetchError = "ORA-03113: end-of-file on communication channel";
};

struct SentStatement {
    std::string session; // "login" or "host:<handle>"
    std::string sql;
    db::ParamValues params;
};

class ScriptedDriver : public db::Driver {
public:
    // What a statement returns; statements without a script fail like an unknown table.
    std::map<std::string, ScriptedResult> script;
    std::vector<SentStatement> sent;
    std::vector<db::ParamLines> logins; // parameter lists of every log-in
    std::string loginError;             // non-empty: log-in fails with this text
    std::int64_t rowsRead = 0;          // successful Next() calls over all cursors
    int openLoginSessions = 0;
    int liveCursors = 0;                // cursors not yet destroyed

    // Host sessions that another program opened; a handle is live while open.
    std::uintptr_t OpenHostSession();
    void CloseHostSession(std::uintptr_t handle) { hostOpen_[handle] = false; }
    bool HostSessionOpen(std::uintptr_t handle) const;
    int liveViews = 0;

    std::unique_ptr<db::DriverSession> Login(const db::ParamLines& params) override;
    std::unique_ptr<db::DriverSession> Attach(std::uintptr_t handle) override;

    std::unique_ptr<db::DriverCursor> Run(const std::string& session, const std::string& sql, const db::ParamValues& params);

private:
    std::map<std::uintptr_t, bool> hostOpen_;
    std::uintptr_t nextHandle_ = 0x1000;
};

} // namespace korva::test
