#include "server/SessionCore.h"

#include "platform/core/Exception.h"
#include "platform/core/NumberText.h"
#include "server/CompensatedSum.h"
#include "server/DecimalArithmetic.h"
#include "server/ErrorMessages.h"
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

const char* const kNotLoggedOn = "ORA-01012: not logged on";
const char* const kReadOnly = "ORA-01456: may not perform insert/delete/update operation inside a READ ONLY transaction";
const char* const kSnapshotEnded = "ORA-01555: snapshot too old: the consistent read ended before the rows were read";

bool OnlyBlanks(const char* p)
{
    for (; p && *p; ++p)
        if (*p != ' ' && *p != '\t' && *p != '\r' && *p != '\n' && *p != ';')
            return false;
    return true;
}

} // namespace

SessionCore::SessionCore(std::shared_ptr<Server> server, std::string user)
    : server_(std::move(server)), user_(std::move(user)), routines_(std::make_unique<routines::RoutineCache>(*this))
{
    db_ = server_->OpenConnection();
    try {
        RegisterRuntimeFunctions(db_, this);
        RegisterSumFunction(db_);
        RegisterArithmeticFunctions(db_);
        RegisterStoredRoutines(db_, this);
    } catch (...) {
        Close();
        throw;
    }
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
        throw EDatabaseError(kNotLoggedOn);
    if (snapshot_)
        return;
    // A cursor still stepping holds the read it began with, an older moment
    // than the one about to begin: its rows are taken now.
    for (SessionCursor* c : std::vector<SessionCursor*>(cursors_))
        c->ReadRest();
    interrupted_.store(false);
    try {
        server_->BeginConsistentRead(db_, &interrupted_);
    } catch (const EDatabaseError&) {
        if (interrupted_.load())
            throw EDatabaseError("ORA-01013: user requested cancel of current operation");
        throw;
    }
    sqlite3_exec(db_, "PRAGMA query_only = ON", nullptr, nullptr, nullptr);
    snapshot_ = true;
}

void SessionCore::EndReadSnapshot() noexcept
{
    if (!snapshot_ || Closed())
        return;
    snapshot_ = false;
    for (SessionCursor* c : std::vector<SessionCursor*>(cursors_))
        c->CutOff(kSnapshotEnded);
    sqlite3_exec(db_, "PRAGMA query_only = OFF", nullptr, nullptr, nullptr);
    sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

void SessionCore::Interrupt() noexcept
{
    interrupted_.store(true);
    if (sqlite3* db = db_)
        sqlite3_interrupt(db);
}

void SessionCore::Close()
{
    for (auto& [sql, st] : cache_)
        sqlite3_finalize(st);
    cache_.clear();
    cacheByAddress_.clear();
    routines_->ForgetPasses();
    if (db_) {
        // A cursor still open keeps the connection until it is finalized.
        CloseConnection(db_);
        db_ = nullptr;
    }
}

SqlStatement SessionCore::Cached(const char* sql)
{
    // The address finds it without a copy; the text check keeps a reused
    // buffer from answering with another statement.
    if (auto hit = cacheByAddress_.find(sql); hit != cacheByAddress_.end() && std::strcmp(sqlite3_sql(hit->second), sql) == 0)
        return SqlStatement::Borrow(db_, hit->second);
    auto it = cache_.find(sql);
    if (it != cache_.end()) {
        cacheByAddress_[sql] = it->second;
        return SqlStatement::Borrow(db_, it->second);
    }
    sqlite3_stmt* st = nullptr;
    const int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        ThrowSqliteError(db_, rc);
    }
    cache_[sql] = st;
    cacheByAddress_[sql] = st;
    return SqlStatement::Borrow(db_, st);
}

void SessionCore::Raise(sqlite3_context* ctx, const std::string& message)
{
    raised_ = message;
    sqlite3_result_error(ctx, message.c_str(), static_cast<int>(message.size()));
}

void SessionCore::ThrowError(int rc)
{
    std::string text;
    if (!raised_.empty()) {
        text.swap(raised_);
    } else {
        const int extended = sqlite3_extended_errcode(db_);
        text = ServerErrorText(extended ? extended : rc, sqlite3_errmsg(db_));
    }
    throw EDatabaseError(text);
}

void SessionCore::refreshSettings()
{
    // Read at every statement so a test can change them between two statements.
    SqlStatement st = Cached("SELECT name, value FROM korva.server_setting WHERE name IN ('clock_offset_seconds', 'fault_routine', 'fault_text')");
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

sqlite3_stmt* SessionCore::prepareQuery(const std::string& sql)
{
    const std::size_t dot = faultRoutine_.find('.');
    if (dot == std::string::npos || faultRoutine_.find('.', dot + 1) != std::string::npos)
        return prepare(sql);
    TableWatch watch{faultRoutine_.substr(0, dot), faultRoutine_.substr(dot + 1)};
    if (!server_->GetCatalog().FindTable(watch.schema, watch.table))
        return prepare(sql);
    sqlite3_set_authorizer(db_, &TableWatch::Check, &watch);
    sqlite3_stmt* st = nullptr;
    try {
        st = prepare(sql);
    } catch (...) {
        sqlite3_set_authorizer(db_, nullptr, nullptr);
        throw;
    }
    sqlite3_set_authorizer(db_, nullptr, nullptr);
    if (watch.read) {
        sqlite3_finalize(st);
        throw EDatabaseError(faultText_);
    }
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

sqlite3_stmt* SessionCore::prepare(const std::string& sql)
{
    sqlite3_stmt* st = nullptr;
    const char* tail = nullptr;
    raised_.clear();
    const int rc = sqlite3_prepare_v2(db_, sql.c_str(), static_cast<int>(sql.size()), &st, &tail);
    if (rc != SQLITE_OK) {
        sqlite3_finalize(st);
        ThrowError(rc);
    }
    if (!OnlyBlanks(tail)) {
        sqlite3_finalize(st);
        throw EDatabaseError("ORA-00933: SQL command not properly ended");
    }
    if (!st) // nothing but blanks
        throw EDatabaseError("ORA-00900: invalid SQL statement");
    return st;
}

void SessionCore::Bind(sqlite3_stmt* st, const db::ParamValues& params)
{
    const int count = sqlite3_bind_parameter_count(st);
    for (int i = 1; i <= count; ++i) {
        const char* rawName = sqlite3_bind_parameter_name(st, i);
        if (!rawName)
            throw EDatabaseError("ORA-01008: not all variables bound");
        const std::string name = adapter::DialectBindName(UpperAscii(rawName + 1)); // without the ':'
        auto it = params.find(name);
        if (it == params.end())
            throw EDatabaseError("ORA-01008: not all variables bound (" + name + ")");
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
    sqlite3_stmt* st = prepare(sql);
    ++writing_;
    try {
        Bind(st, params);
        raised_.clear();
        int rc;
        while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
        }
        if (rc != SQLITE_DONE)
            ThrowError(rc);
    } catch (...) {
        --writing_;
        sqlite3_finalize(st);
        throw;
    }
    --writing_;
    sqlite3_finalize(st);
    return sqlite3_changes64(db_);
}

void SessionCore::setRole(const Translation& t)
{
    if (t.role != "KORVA_USER")
        throw EDatabaseError("ORA-01919: role '" + t.role + "' does not exist");
    const std::string stored = server_->Setting(setting::kRolePasswordHash);
    if (stored.empty() || !VerifyPassword(t.rolePassword, stored))
        throw EDatabaseError("ORA-01979: missing or invalid password for role 'KORVA_USER'");
    roleEnabled = true;
}

std::int64_t SessionCore::runSteps(const Translation& t, const db::ParamValues& params)
{
    switch (t.kind) {
    case Translation::Kind::Query:
    case Translation::Kind::Dml:
    case Translation::Kind::Call:
        return runOnce(t.sql, params);
    case Translation::Kind::Block: {
        // A block is one unit: a step that fails undoes the steps before it.
        runOnce("SAVEPOINT korva_block", {});
        std::int64_t changed = 0;
        try {
            for (const Translation& step : t.steps)
                changed = runSteps(step, params);
        } catch (...) {
            sqlite3_exec(db_, "ROLLBACK TO korva_block; RELEASE korva_block", nullptr, nullptr, nullptr);
            throw;
        }
        runOnce("RELEASE korva_block", {});
        return changed;
    }
    case Translation::Kind::SetRole:
        setRole(t);
        return 0;
    case Translation::Kind::Commit:
    case Translation::Kind::Rollback:
        // Every statement commits on its own (the session runs in autocommit),
        // so there is nothing left to commit or to undo.
        return 0;
    }
    return 0;
}

std::shared_ptr<const Translation> SessionCore::GetTranslation(const std::string& sql)
{
    // The windows run the same few statements again and again (each routine
    // call builds its query anew): translate each text once per session.
    if (auto it = translations_.find(sql); it != translations_.end())
        return it->second;
    auto t = std::make_shared<Translation>();
    try {
        *t = Translate(sql, server_->GetCatalog());
    } catch (const AdapterError& e) {
        throw EDatabaseError(e.what());
    }
    if (translations_.size() >= kTranslationCacheSize)
        translations_.clear();
    translations_.emplace(sql, t);
    return t;
}

std::unique_ptr<db::DriverCursor> SessionCore::Execute(const std::string& sql, const db::ParamValues& params)
{
    if (Closed())
        throw EDatabaseError(kNotLoggedOn);
    refreshSettings();
    routines_->StatementStarts();
    if (faultRoutine_ == "*")
        throw EDatabaseError(faultText_);
    // Held here: running the statement may translate others.
    const std::shared_ptr<const Translation> held = GetTranslation(sql);
    const Translation& t = *held;
    if (snapshot_ && (t.kind == Translation::Kind::Dml || t.kind == Translation::Kind::Block || t.kind == Translation::Kind::Call))
        throw EDatabaseError(kReadOnly);
    if (t.kind == Translation::Kind::Query) {
        sqlite3_stmt* st = prepareQuery(t.sql);
        try {
            Bind(st, params);
        } catch (...) {
            sqlite3_finalize(st);
            throw;
        }
        return std::make_unique<SessionCursor>(shared_from_this(), st, t.columns);
    }
    const std::int64_t changed = runSteps(t, params);
    return std::make_unique<SessionCursor>(shared_from_this(), nullptr, std::vector<ColumnDef>{}, changed);
}

} // namespace korva::server
