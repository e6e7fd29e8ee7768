/*
 * Runs a client's statements on one SQLite connection. Execute refreshes the settings, lets a
 * matching fault fail the statement, takes the translation and hands it to the statement runner,
 * which calls back through RunOne and the unit methods. A write is stepped to its end in runOnce,
 * while a query leaves as a cursor that keeps the session alive. Stored code runs inside those
 * steps as SQLite functions and leaves its error text in raised_, which ThrowError prefers to
 * SQLite's message. Cursors are listed here because a read snapshot settles them as it begins and
 * ends.
 */
#include "server/SessionCore.h"

#include "platform/core/Exception.h"
#include "platform/core/NumberText.h"
#include "server/CompensatedSum.h"
#include "server/DialectErrors.h"
#include "server/DecimalArithmetic.h"
#include "server/SqliteErrorText.h"
#include "server/PasswordHash.h"
#include "server/RuntimeFunctions.h"
#include "server/Server.h"
#include "server/SessionCursor.h"
#include "server/adapter/Identifiers.h"
#include "server/routines/RoutineCache.h"
#include "server/routines/StoredRoutines.h"

#include <sqlite3.h>

#include <cstdlib>
#include <cstring>
#include <utility>

namespace korva::server {

namespace {

// Semicolons count as blank, and so does a null pointer; a trailing comment does not.
bool OnlyBlanks(const char* p)
{
    for (; p && *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';')
            return false;
    return true;
}

} // namespace

// The cache receives *this while Db() is still null, so its constructor must not use the
// connection. The registrations below pass the raw this pointer on, so the session must stay at
// its address.
SessionCore::SessionCore(std::shared_ptr<Server> server, std::string user)
    : server_(std::move(server)), user_(std::move(user)), routines_(std::make_unique<routines::RoutineCache>(*this))
{
    db_ = server_->OpenConnection();
    RegisterRuntimeFunctions(Db(), this);
    RegisterSumFunction(Db());
    RegisterArithmeticFunctions(Db());
    RegisterStoredRoutines(Db(), this);
}

SessionCore::~SessionCore() { Close(); }

void SessionCore::RemoveCursor(SessionCursor* c)
{
    for (auto it = cursors_.begin(); it != cursors_.end(); ++it)
        if (*it == c) {
            cursors_.erase(it);
            return;
        }
}

void SessionCore::BeginReadSnapshot()
{
    if (Closed())
        throw EDatabaseError(dialect_error::kNotLoggedOn);
    if (snapshot_)
        return;
    // A cursor still stepping holds the read it began with, an older moment
    // than the one about to begin: its rows are taken now.
    for (SessionCursor* c : std::vector<SessionCursor*>(cursors_))
        c->ReadRest();
    // Cleared only now, so that a cancel of earlier work is not taken for one of this begin; the
    // flag tells a cancel from other failures.
    interrupted_.store(false);
    try {
        server_->BeginConsistentRead(Db(), &interrupted_);
    } catch (const EDatabaseError&) {
        if (interrupted_.load())
            throw EDatabaseError(dialect_error::kCancelled);
        throw;
    }
    sqlite3_exec(Db(), "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
    snapshot_ = true;
}

void SessionCore::EndReadSnapshot() noexcept
{
    if (!snapshot_ || Closed())
        return;
    snapshot_ = false;
    // The cursors are cut off before the ROLLBACK because a statement still stepping would keep
    // its read open past it. Those that ReadRest has buffered hold no statement and go on
    // delivering rows.
    for (SessionCursor* c : std::vector<SessionCursor*>(cursors_))
        c->CutOff(dialect_error::kSnapshotEnded);
    sqlite3_exec(Db(), "PRAGMA query_only = OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(Db(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SessionCore::Interrupt() noexcept
{
    // sqlite3_interrupt stops only statements already running, so the flag records the cancel as
    // well; BeginReadSnapshot reads it when its begin fails.
    interrupted_.store(true);
    if (sqlite3* db = Db())
        sqlite3_interrupt(db);
}

void SessionCore::Close()
{
    // The address map only borrows what cache_ owns, so it goes first. Both go before the
    // connection, which SQLite does not fully close while it has unfinalized statements.
    cacheByAddress_.clear();
    cache_.clear();
    routines_->ForgetPasses();
    db_.reset();
}

// cache_ owns the statements by text, and cacheByAddress_ is a shortcut into it. Callers with the
// same text share one prepared statement, so one must be done stepping before the next starts.
SqlStatement SessionCore::Cached(const char* sql)
{
    // The address finds it without a copy; the text check keeps a reused
    // buffer from answering with another statement.
    if (auto hit = cacheByAddress_.find(sql); hit != cacheByAddress_.end() && std::strcmp(sqlite3_sql(hit->second), sql) == 0)
        return SqlStatement::Borrow(Db(), hit->second);
    auto it = cache_.find(sql);
    if (it != cache_.end()) {
        cacheByAddress_[sql] = it->second.get();
        return SqlStatement::Borrow(Db(), it->second.get());
    }
    sqlite3_stmt* prepared = nullptr;
    const int rc = sqlite3_prepare_v3(Db(), sql, -1, SQLITE_PREPARE_PERSISTENT, &prepared, nullptr);
    OwnedStatement st(prepared);
    if (rc != SQLITE_OK)
        ThrowSqliteError(Db(), rc);
    cacheByAddress_[sql] = prepared;
    cache_.emplace(sql, std::move(st));
    return SqlStatement::Borrow(Db(), prepared);
}

void SessionCore::Raise(sqlite3_context* ctx, const std::string& message)
{
    raised_ = message;
    sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
}

// The swap empties raised_, so a text serves one failure only. Without one, the connection's
// extended code is used, and rc stands in when that is 0.
void SessionCore::ThrowError(int rc)
{
    std::string text;
    if (!raised_.empty()) {
        text.swap(raised_);
    } else {
        const int extended = sqlite3_extended_errcode(Db());
        text = ServerErrorText(extended ? extended : rc, sqlite3_errmsg(Db()));
    }
    throw EDatabaseError(text);
}

void SessionCore::refreshSettings()
{
    // Read at every statement so a test can change them between two statements.
    SqlStatement st = Cached("SELECT name, value FROM korva.server_setting WHERE name IN ('clock_offset_seconds', 'fault_routine', 'fault_text')");
    // Back to the defaults first, or a setting whose row was deleted would keep its old value. An
    // offset that does not parse counts as 0.
    clockOffset_ = 0;
    faultRoutine_.clear();
    faultText_.clear();
    while (st.Step()) {
        const std::string name = st.Text(0);
        const std::string value = st.Text(1);
        if (name == setting::kClockOffset)
            clockOffset_ = ParsePlainNumber(value).value_or(0.0);
        else if (name == setting::kFaultRoutine)
            faultRoutine_ = value;
        else if (name == setting::kFaultText)
            faultText_ = value;
    }
}

namespace {

// Watches what a statement reads while SQLite prepares it.
struct TableWatch {
    std::string schema, table;
    bool read = false;

    // Called from SQLite's C frames: nothing may unwind out of it, so a
    // failure to compare (out of memory) refuses the statement instead.
    static int Check(void* self, int action, const char* table, const char*, const char* schema, const char*) noexcept
    {
        try {
            auto* w = static_cast<TableWatch*>(self);
            if (action == SQLITE_READ && table && schema && LowerAscii(table) == w->table &&
                LowerAscii(schema) == w->schema)
                w->read = true;
            return SQLITE_OK;
        } catch (...) {
            return SQLITE_DENY;
        }
    }
};

} // namespace

// A fault setting with exactly one dot may name a table: "a.b" gives schema a and table b, while
// "a" and "a.b.c" go straight to prepare. For a table in the catalog, the authorizer notes during
// compilation whether the query reads it.
OwnedStatement SessionCore::prepareQuery(const std::string& sql)
{
    const std::size_t dot = faultRoutine_.find('.');
    if (dot == std::string::npos || faultRoutine_.find('.', dot + 1) != std::string::npos)
        return prepare(sql);
    TableWatch watch{faultRoutine_.substr(0, dot), faultRoutine_.substr(dot + 1)};
    if (!server_->GetCatalog().FindTable(watch.schema, watch.table))
        return prepare(sql);
    // SQLite keeps a pointer to the local watch, so the authorizer must be removed on every way
    // out.
    sqlite3_set_authorizer(Db(), &TableWatch::Check, &watch);
    OwnedStatement st;
    try {
        st = prepare(sql);
    } catch (...) {
        sqlite3_set_authorizer(Db(), nullptr, nullptr);
        throw;
    }
    sqlite3_set_authorizer(Db(), nullptr, nullptr);
    if (watch.read)
        throw EDatabaseError(faultText_);
    return st;
}

void SessionCore::FailNextCall(std::string routine, std::string text)
{
    callFaultRoutine_ = LowerAscii(std::move(routine));
    callFaultText_ = std::move(text);
}

std::optional<std::string> SessionCore::TakeCallFault(std::string_view routine)
{
    if (callFaultRoutine_.empty() || callFaultRoutine_ != routine)
        return std::nullopt;
    callFaultRoutine_.clear();
    return std::exchange(callFaultText_, std::string());
}

OwnedStatement SessionCore::prepare(const std::string& sql)
{
    sqlite3_stmt* prepared = nullptr;
    const char* tail = nullptr;
    raised_.clear();
    const int rc = sqlite3_prepare_v2(Db(), sql.c_str(), static_cast<int>(sql.size()), &prepared, &tail);
    OwnedStatement st(prepared);
    if (rc != SQLITE_OK)
        ThrowError(rc);
    // SQLite compiles only the first statement of the text, so the rest is checked here: "SELECT
    // 1;" passes, "SELECT 1; SELECT 2" is refused.
    if (!OnlyBlanks(tail))
        throw EDatabaseError("ORA-00933: SQL command not properly ended");
    if (!st) // nothing but blanks
        throw EDatabaseError("ORA-00900: invalid SQL statement");
    return st;
}

// Walks the statement's parameters, not the map, so a missing value fails and a surplus one is
// ignored. SQLite counts parameters from 1 and has no name for a plain ?, which is refused.
void SessionCore::bind(sqlite3_stmt* st, const db::ParamValues& params)
{
    const int count = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= count; ++i) {
        const char* rawName = sqlite3_bind_parameter_name(st, i);
        if (!rawName)
            throw EDatabaseError(dialect_error::kNotAllBound);
        const std::string name = adapter::DialectBindName(UpperAscii(rawName + 1)); // without the ':'
        auto it = params.find(name);
        if (it == params.end())
            throw EDatabaseError(std::string(dialect_error::kNotAllBound) + " (" + name + ")");
        const Variant& v = it->second;
        int rc = SQLITE_OK;
        switch (v.Kind()) {
        case VarKind::Empty:
        case VarKind::Null:
            rc = sqlite3_bind_null(st, i);
            break;
        case VarKind::SmallInt: case VarKind::Integer: case VarKind::Int64: case VarKind::ShortInt:
        case VarKind::Byte: case VarKind::Word: case VarKind::LongWord: case VarKind::UInt64:
        case VarKind::Boolean:
            rc = sqlite3_bind_int64(st, i, v.AsInt64());
            break;
        case VarKind::Single: case VarKind::Double: case VarKind::Currency:
            rc = sqlite3_bind_double(st, i, v.AsDouble());
            break;
        case VarKind::Date:
            rc = sqlite3_bind_double(st, i, v.AsDateTime().value);
            break;
        case VarKind::String: case VarKind::UString: case VarKind::OleStr: {
            const std::string& s = v.RawBytes();
            // An empty string becomes NULL, whereas an empty blob stays a blob of length zero.
            // SQLITE_TRANSIENT makes SQLite copy the bytes, since a cursor may step after params
            // is gone.
            rc = s.empty() ? sqlite3_bind_null(st, i)
                           : sqlite3_bind_text(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            break;
        }
        case VarKind::Blob: {
            const std::string& s = v.RawBytes();
            rc = sqlite3_bind_blob(st, i, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
            break;
        }
        case VarKind::Array:
            throw EDatabaseError("ORA-01484: arrays can only be bound to PL/SQL statements");
        }
        if (rc != SQLITE_OK)
            ThrowError(rc);
    }
}

std::int64_t SessionCore::runOnce(const std::string& sql, const db::ParamValues& params)
{
    const OwnedStatement st = prepare(sql);
    // A counter, not a flag: a write run from within another's step must not end Writing() for the
    // outer one.
    ++writing_;
    try {
        bind(st.get(), params);
        raised_.clear();
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            ThrowError(rc);
    } catch (...) {
        --writing_;
        throw;
    }
    --writing_;
    return sqlite3_changes64(Db());
}

// Without a cursor the statement runs to its end now. With one, nothing is stepped here: the first
// Next does that. shared_from_this requires the session to be owned by a shared_ptr.
std::int64_t SessionCore::RunOne(const Translation& t, const db::ParamValues& params, std::unique_ptr<db::DriverCursor>* cursor)
{
    if (!cursor)
        return runOnce(t.sql, params);
    OwnedStatement st = prepareQuery(t.sql);
    bind(st.get(), params);
    *cursor = std::make_unique<SessionCursor>(shared_from_this(), std::move(st), t.columns);
    return 0;
}

void SessionCore::BeginUnit() { runOnce("SAVEPOINT korva_block", {}); }

void SessionCore::EndUnit() { runOnce("RELEASE korva_block", {}); }

void SessionCore::UndoUnit() noexcept
{
    // ROLLBACK TO undoes the changes but leaves the savepoint on the stack; RELEASE takes it off,
    // so the next unit does not nest inside it.
    sqlite3_exec(Db(), "ROLLBACK TO korva_block; RELEASE korva_block", nullptr, nullptr, nullptr);
}

bool SessionCore::EnableRole(const std::string& password)
{
    const std::string stored = server_->Setting(setting::kRolePasswordHash);
    if (stored.empty() || !VerifyPassword(password, stored))
        return false;
    roleEnabled = true;
    return true;
}

std::shared_ptr<const Translation> SessionCore::GetTranslation(const std::string& sql)
{
    return translations_.Get(sql, [&] { return Translate(sql, server_->GetCatalog()); });
}

std::unique_ptr<db::DriverCursor> SessionCore::Execute(const std::string& sql, const db::ParamValues& params)
{
    if (Closed())
        throw EDatabaseError(dialect_error::kNotLoggedOn);
    refreshSettings();
    routines_->StatementStarts();
    // Checked before translation, so under "*" even text the adapter would refuse fails with the
    // fault text.
    if (faultRoutine_ == "*")
        throw EDatabaseError(faultText_);
    // Held here: running the statement may translate others.
    const std::shared_ptr<const Translation> held = GetTranslation(sql);
    return RunStatement(*this, *held, params, snapshot_);
}

} // namespace korva::server
