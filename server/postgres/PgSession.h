#pragma once
// A session of the suite's dialect on a PostgreSQL server: one libpq
// connection with its own session state (the session tables in pg_temp, the
// session settings korva.*), statements translated by the statement adapter
// for PostgreSQL. Handles are the addresses of the libpq connections this
// process opened through here or handed over (Adopt); an attach checks the
// handle against that list and never reads through an unknown one.
#include "platform/db/Driver.h"
#include "server/Adapter.h"
#include "server/StatementRunner.h"

#include <libpq-fe.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace korva::server::pg {

class PgCatalog;
class PgCursor;

// The cancel key of a connection, usable from any thread (PQcancel).
struct PgCancelKey {
    PGcancel* cancel = nullptr;
    ~PgCancelKey();
};

// The state one connection keeps, shared by its owner and its attached views.
struct PgSessionState {
    PGconn* conn = nullptr;
    bool ownsConnection = true; // false for a host's own connection (Adopt)
    std::unique_ptr<PgCatalog> catalog;
    TranslationCache translations;
    std::string callFaultText; // the one-time fault waiting on the session, if any
    std::shared_ptr<PgCancelKey> cancelKey;
    // The cursor whose rows are still coming in on the connection: a
    // statement reads its rows as they are asked for, so the next statement
    // first takes the rest of them (PgCursor::ReadRest).
    PgCursor* reading = nullptr;
    bool snapshot = false;
    // The one-time fault was spent inside a consistent read: its clearing
    // waits for the transaction's end, which would undo it.
    bool clearFaultAfterSnapshot = false;
    std::int64_t rowsReceived = 0; // rows taken from the server, for tests
    // Takes the rest of a cursor still reading, so the connection is free.
    void Settle();
    ~PgSessionState();
};

class PgSession : public db::DriverSession {
public:
    // location: a postgresql:// URI or a libpq connection string. user and
    // password, when given, win over the location's own; without them libpq
    // takes them from the location, the environment or the password file
    // (PGPASSFILE). Throws EDatabaseError (ORA-01017 for a refused log-in).
    static std::unique_ptr<PgSession> Login(const std::string& location, const std::string& user, const std::string& password);
    // A host's own open libpq connection made a session of the dialect; the
    // host keeps it (closing the session leaves it open) and may hand its
    // address to an attach.
    static std::unique_ptr<PgSession> Adopt(PGconn* conn);
    // A view of a live session of this process; ORA-01012 for anything else.
    static std::unique_ptr<PgSession> Attach(std::uintptr_t handle);
    static bool IsLive(std::uintptr_t handle);

    ~PgSession() override;
    PgSession(const PgSession&) = delete;
    PgSession& operator=(const PgSession&) = delete;

    std::unique_ptr<db::DriverCursor> Execute(const std::string& sql, const db::ParamValues& params) override;
    std::unique_ptr<db::DriverCursor> Execute(const std::string& sql) { return Execute(sql, {}); }
    std::uintptr_t Handle() const override { return handle_; }
    void BeginReadSnapshot() override;
    void EndReadSnapshot() noexcept override;
    void Cancel() noexcept override;
    PGconn* Connection() const;
    // Rows taken from the server so far by this session's statements: a
    // cursor takes them as they are asked for.
    std::int64_t RowsReceived() const;
    void Close();

    // The session's next call of the routine (dotted lower-case path) fails
    // with the text, once: no server setting, no other session.
    void FailNextCall(const std::string& routine, const std::string& text);

    // Whether the session's statements read the formulas of the routines
    // they call per row in place (the default where the database allows) or
    // call the owner's routines; answers whether they now read in place.
    bool ReadRoutinesInPlace(bool inPlace);

private:
    PgSession(std::shared_ptr<PgSessionState> state, bool owner);
    std::shared_ptr<PgSessionState> live() const;

    std::weak_ptr<PgSessionState> state_;
    std::shared_ptr<PgSessionState> owned_;
    std::uintptr_t handle_ = 0;
};

} // namespace korva::server::pg
