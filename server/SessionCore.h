#pragma once
// One session of the server: its SQLite connection (with every schema
// attached and the session-private tables in temp) and the state the stored
// code keeps per session. Statements of the suite's dialect go through the
// adapter and run here.
#include "platform/db/Driver.h"
#include "server/Adapter.h"
#include "server/NlsFormat.h"
#include "server/SqlStatement.h"
#include "server/StatementRunner.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;
struct sqlite3_context;

namespace korva::server {

class Server;
class SessionCursor;
namespace routines {
class RoutineCache;
}

// One posting inconsistency waiting in the session until grava_inconsistencia
// records it.
struct PendingInconsistency {
    std::optional<double> codigoEmpresa;
    std::optional<double> data; // day count
    std::optional<double> chave;
    std::optional<std::string> especie;
    std::optional<std::string> documento;
    std::optional<std::string> descricaoErro;
};

class SessionCore : public std::enable_shared_from_this<SessionCore>, private StatementTarget {
public:
    SessionCore(std::shared_ptr<Server> server, std::string user);
    ~SessionCore() override;
    SessionCore(const SessionCore&) = delete;
    SessionCore& operator=(const SessionCore&) = delete;

    std::unique_ptr<db::DriverCursor> Execute(const std::string& sql, const db::ParamValues& params);
    // The translation of a statement, from the session's cache (translated
    // once per text); throws EDatabaseError for text the adapter refuses.
    std::shared_ptr<const Translation> GetTranslation(const std::string& sql);
    void Close();
    bool Closed() const { return !db_; }

    // One read transaction held on purpose over every schema file, begun at
    // one moment for all of them (Server::BeginConsistentRead): the
    // statements until EndReadSnapshot see that moment only, and none may
    // write (ORA-01456). Cursors still stepping when it begins are read to
    // their end first; those still stepping when it ends fail at their next row.
    void BeginReadSnapshot();
    void EndReadSnapshot() noexcept;
    bool InReadSnapshot() const { return snapshot_; }
    // Interrupts the statement running on the connection (any thread).
    void Interrupt() noexcept;
    // The cursors whose statements still step on the connection.
    void AddCursor(SessionCursor* c) { cursors_.push_back(c); }
    void RemoveCursor(SessionCursor* c);

    std::uintptr_t Handle() const { return handle_; }
    void SetHandle(std::uintptr_t h) { handle_ = h; }
    Server& GetServer() { return *server_; }
    sqlite3* Db() const { return db_.get(); }

    // Session state, read and changed by the stored code.
    const std::string& User() const { return user_; }
    std::optional<double> empresa = 1.0;
    NlsSettings nls;
    bool roleEnabled = false;
    std::vector<PendingInconsistency> pending;

    // What the stored routines keep for this session (server/routines/):
    // told when each statement starts, forgotten when the session closes.
    routines::RoutineCache& Routines() { return *routines_; }

    // True while a statement that may change rows runs: its routines answer
    // call by call, as the rows they read may be the ones it changes.
    bool Writing() const { return writing_ > 0; }

    // Server settings as of the start of the current statement.
    double ClockOffsetSeconds() const { return clockOffset_; }
    // True when the fault setting names this routine (dotted lower-case path).
    // Every routine call asks both: a view, so that asking builds no string.
    bool FaultOn(std::string_view routine) const { return !faultRoutine_.empty() && faultRoutine_ == routine; }
    const std::string& FaultText() const { return faultText_; }
    // A fault of this session alone, not a server setting: the session's next
    // call of the routine (dotted lower-case path) fails with the text, once.
    // The demo host's stand-in for the online posting failing in a command.
    void FailNextCall(std::string routine, std::string text);
    // The text of that fault when it is for this routine; the fault is spent.
    std::optional<std::string> TakeCallFault(std::string_view routine);

    // A statement of the server's own, prepared once per connection; the
    // object returned resets it on every path.
    SqlStatement Cached(const char* sql);

    // Ends an application-defined function with an error of the server's
    // own; the text reaches the caller unchanged.
    void Raise(sqlite3_context* ctx, const std::string& message);
    // Throws the error of a failed prepare or step of a user's statement as
    // the server's text (the stored code's own text when it raised one).
    [[noreturn]] void ThrowError(int rc);

private:
    // How SQLite runs what the statement runner hands it.
    std::int64_t RunOne(const Translation& t, const db::ParamValues& params, std::unique_ptr<db::DriverCursor>* cursor) override;
    void BeginUnit() override;
    void EndUnit() override;
    void UndoUnit() noexcept override;
    bool EnableRole(const std::string& password) override;

    void refreshSettings();
    std::int64_t runOnce(const std::string& sql, const db::ParamValues& params);
    OwnedStatement prepare(const std::string& sql);
    // prepare() for a query, failing with the fault text when the fault
    // setting names a table the query reads.
    OwnedStatement prepareQuery(const std::string& sql);
    // Binds the values of the named parameters of a prepared statement.
    void bind(sqlite3_stmt* st, const db::ParamValues& params);

    std::shared_ptr<Server> server_;
    std::string user_;
    SqliteConnection db_;
    std::uintptr_t handle_ = 0;
    std::map<std::string, OwnedStatement> cache_;
    // The same statements by the address of their text: the stored routines
    // ask for theirs at every call, and a call must not build a string.
    std::unordered_map<const char*, sqlite3_stmt*> cacheByAddress_;
    int writing_ = 0;
    bool snapshot_ = false;
    std::atomic<bool> interrupted_{false}; // a cancel while the snapshot begins
    std::vector<SessionCursor*> cursors_;
    std::unique_ptr<routines::RoutineCache> routines_;
    double clockOffset_ = 0;
    TranslationCache translations_;
    std::string faultRoutine_;
    std::string faultText_;
    std::string callFaultRoutine_;
    std::string callFaultText_;
    std::string raised_; // error text of stored code in the current step
};

} // namespace korva::server
