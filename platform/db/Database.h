#pragma once
// A named connection. Every query names its connection ("Data_Base"); the name
// resolves, without regard to case, to the live Database object that carries it.
#include "platform/db/Driver.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace korva::db {

class Query;

// Lines NAME=value; values are read by name without regard to case.
class ParamList {
public:
    const std::vector<std::string>& Lines() const { return lines_; }
    void Clear() { lines_.clear(); }
    void Add(const std::string& line) { lines_.push_back(line); }
    // Replaces every line with the lines of a text (CR LF, LF or CR between them).
    void SetText(const std::string& text);
    // Lines joined, each followed by a line break ("\r\n").
    std::string Text() const;
    int Count() const { return static_cast<int>(lines_.size()); }
    // The value after the first "=" of the first line whose name matches; empty when none.
    std::string Value(const std::string& name) const;
    bool Has(const std::string& name) const;
    void SetValue(const std::string& name, const std::string& value);

private:
    std::vector<std::string> lines_;
};

class Database {
public:
    explicit Database(std::string databaseName = "Data_Base");
    ~Database(); // closes its queries and the connection (detaching, never closing a host's session)
    Database(const Database&) = delete;
    Database& operator=(const Database&) = delete;

    const std::string& DatabaseName() const { return name_; }
    void SetDatabaseName(const std::string& name);

    std::string DriverName = "ORACLE";
    bool LoginPrompt = false;
    bool KeepConnection = true;
    ParamList& Params() { return params_; }
    const ParamList& Params() const { return params_; }

    // Runs on each session that the connection opens by logging in itself,
    // never on an attached one. An error leaves the connection open.
    std::function<void(Database&)> AfterConnect;

    // Logs in with the parameter list (no-op when already connected or attached).
    void Open();
    // Closes every open query of this connection, then the connection itself.
    void Close();
    bool Connected() const { return session_ != nullptr; }
    bool Attached() const { return attached_; }
    void CloseDataSets();

    // Runs on a host's live session. Refused (EDatabaseError) for a handle that
    // is not a live session: the connection then stays closed and unchanged.
    void AttachHandle(std::uintptr_t handle);
    // Lets go of the host's session; the host's session stays open.
    void DetachHandle();

    // The session queries run on; logs in first when the connection is closed.
    DriverSession& Session();
    // The session now open, or nullptr; never logs in.
    DriverSession* CurrentSession() const { return session_.get(); }

    // Cancelling a run: from any thread (a progress window's button, a signal
    // watcher). The statement running now is interrupted on the server, and
    // every later statement, row and page of the run fails with ORA-01013
    // until ClearCancel, so a request between two statements is not lost.
    void RequestCancel() noexcept;
    bool CancelRequested() const noexcept { return cancelRequested_.load(std::memory_order_relaxed); }
    void ClearCancel() noexcept { cancelRequested_.store(false); }
    // Throws EDatabaseError ORA-01013 once a cancel was requested.
    void CheckCancel() const;

    // The live Database named so (case-insensitive), or nullptr.
    static Database* Find(const std::string& name);

    // Bookkeeping of the queries that hold an open cursor on this connection.
    void RegisterOpen(Query* q);
    void UnregisterOpen(Query* q);

private:
    friend class ReadSnapshot; // counts the snapshots open on the connection
    std::string name_;
    ParamList params_;
    std::unique_ptr<DriverSession> session_;
    bool attached_ = false;
    std::set<Query*> openQueries_;
    std::atomic<bool> cancelRequested_{false};
    int snapshots_ = 0;
};

} // namespace korva::db
