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
    std::int64_t rowsRead = 0;          // successful next() calls over all cursors
    int openLoginSessions = 0;

    // Host sessions that another program opened; a handle is live while open.
    std::uintptr_t OpenHostSession();
    void CloseHostSession(std::uintptr_t handle) { hostOpen_[handle] = false; }
    bool HostSessionOpen(std::uintptr_t handle) const;
    int liveViews = 0;

    std::unique_ptr<DriverSession> login(const ParamLines& params) override;
    std::unique_ptr<DriverSession> attach(std::uintptr_t handle) override;

    std::unique_ptr<DriverCursor> run(const std::string& session, const std::string& sql, const ParamValues& params);

private:
    std::map<std::uintptr_t, bool> hostOpen_;
    std::uintptr_t nextHandle_ = 0x1000;
};

} // namespace korva::db::fake
