#pragma once
// A driver that serves scripted results, records every statement it is sent
// and keeps track of the host sessions that views are attached to.
#include "platform/db/Driver.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace korva::db::fake {

struct FakeResult {
    std::vector<ColumnInfo> columns;            // empty: a statement without rows
    std::vector<std::vector<Variant>> rows;
    std::int64_t virtualRows = -1;              // >= 0: that many generated rows (column 0 = row number from 1)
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
    ParamValues params;
};

class FakeDriver : public Driver {
public:
    // What a statement returns; statements without a script fail like an unknown table.
    std::map<std::string, FakeResult> script;
    std::vector<SentStatement> sent;
    std::vector<ParamLines> logins;     // parameter lists of every log-in
    std::string loginError;             // non-empty: log-in fails with this text
    std::int64_t rowsRead = 0;          // successful Next() calls over all cursors
    int openLoginSessions = 0;
    int liveCursors = 0;                // cursors not yet destroyed

    // Host sessions that another program opened; a handle is live while open.
    std::uintptr_t OpenHostSession();
    void CloseHostSession(std::uintptr_t handle) { hostOpen_[handle] = false; }
    bool HostSessionOpen(std::uintptr_t handle) const;
    int liveViews = 0;

    std::unique_ptr<DriverSession> Login(const ParamLines& params) override;
    std::unique_ptr<DriverSession> Attach(std::uintptr_t handle) override;

    std::unique_ptr<DriverCursor> Run(const std::string& session, const std::string& sql, const ParamValues& params);

private:
    std::map<std::uintptr_t, bool> hostOpen_;
    std::uintptr_t nextHandle_ = 0x1000;
};

} // namespace korva::db::fake
