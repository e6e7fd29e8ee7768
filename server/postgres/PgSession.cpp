#include "server/postgres/PgSession.h"

#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "server/DialectErrors.h"
#include "server/PasswordHash.h"
#include "server/StatementRunner.h"
#include "server/postgres/PgCatalog.h"
#include "server/postgres/PgConnection.h"
#include "server/postgres/PgCursor.h"
#include "server/postgres/PgValues.h"

#include <cstdlib>
#include <map>
#include <mutex>
#include <optional>

namespace korva::server::pg {

namespace {

// Every live session of this process by handle.
struct Registry {
    std::mutex mutex;
    std::map<std::uintptr_t, std::weak_ptr<PgSessionState>> sessions;
};

Registry& Sessions()
{
    static Registry registry;
    return registry;
}

} // namespace

namespace {

// What every connection of the dialect sets up before its first statement.
void PrepareSession(PGconn* conn)
{
    Exec(conn, R"SQL(
SELECT set_config('search_path', 'korva_rt, public', false),
       set_config('datestyle', 'ISO, YMD', false),
       set_config('bytea_output', 'hex', false),
       set_config('extra_float_digits', '3', false),
       set_config('client_min_messages', 'warning', false))SQL");
    // One round trip for the session's own tables. First the room for what
    // the stock routine reads at once (a balance sheet of every company at
    // scale 100 keeps about 32 MB; with the default 8 MB its lookups would go
    // to the files): only a session that has not touched a temporary table
    // yet may change it, and an adopted one that has keeps what it has. Last
    // the tables of the stock routine's group reads, which the definer makes;
    // a database set up before them has no such function and its routine
    // answers call by call.
    Exec(conn, R"SQL(
DO $$
BEGIN
  PERFORM set_config('temp_buffers', '64MB', false);
EXCEPTION WHEN OTHERS THEN
  NULL;
END $$;
CREATE TEMP TABLE IF NOT EXISTS korva_session ("NAME" varchar(200), "C_VALUE" varchar(4000), "N_VALUE" numeric);
CREATE TEMP TABLE IF NOT EXISTS clausula_in ("CHAVE" numeric, "NUMERO" numeric, "CARACTER" varchar(4000), "DATA" timestamp);
CREATE INDEX IF NOT EXISTS clausula_in_chave ON pg_temp.clausula_in ("CHAVE", "NUMERO");
CREATE TEMP TABLE IF NOT EXISTS korva_pending (ordem serial, codigo_empresa numeric, data timestamp, chave numeric,
  especie text, documento text, descricao_erro text);
DO $$
BEGIN
  IF to_regprocedure('korva_rt.korva_prepare_passes()') IS NOT NULL THEN
    PERFORM korva_rt.korva_prepare_passes();
  END IF;
END $$)SQL");
}

std::shared_ptr<PgSessionState> Register(PGconn* conn, bool owns)
{
    auto state = std::make_shared<PgSessionState>();
    state->conn = conn;
    state->ownsConnection = owns;
    state->cancelKey = std::make_shared<PgCancelKey>();
    state->cancelKey->cancel = PQgetCancel(conn);
    try {
        PrepareSession(conn);
        state->catalog = std::make_unique<PgCatalog>(conn);
    } catch (...) {
        if (!owns)
            state->conn = nullptr;
        throw;
    }
    Registry& r = Sessions();
    std::lock_guard lock(r.mutex);
    r.sessions[reinterpret_cast<std::uintptr_t>(conn)] = state;
    return state;
}

} // namespace

PgCancelKey::~PgCancelKey()
{
    if (cancel != nullptr)
        PQfreeCancel(cancel);
}

void PgSessionState::Settle()
{
    if (reading != nullptr)
        reading->ReadRest();
}

PgSessionState::~PgSessionState()
{
    if (conn != nullptr) {
        Registry& r = Sessions();
        {
            std::lock_guard lock(r.mutex);
            r.sessions.erase(reinterpret_cast<std::uintptr_t>(conn));
        }
        if (ownsConnection)
            PQfinish(conn);
    }
}

PgSession::PgSession(std::shared_ptr<PgSessionState> state, bool owner)
    : state_(state), owned_(owner ? state : nullptr), handle_(reinterpret_cast<std::uintptr_t>(state->conn))
{
}

PgSession::~PgSession() = default;

std::unique_ptr<PgSession> PgSession::Login(const std::string& location, const std::string& user, const std::string& password)
{
    // The dialect's user names are matched without regard to case; their
    // login roles are kept in lower case.
    PGconn* conn = Connect(location, LowerCase(user), password);
    std::shared_ptr<PgSessionState> state;
    try {
        state = Register(conn, true);
    } catch (...) {
        PQfinish(conn);
        throw;
    }
    return std::unique_ptr<PgSession>(new PgSession(state, true));
}

std::unique_ptr<PgSession> PgSession::Adopt(PGconn* conn)
{
    if (conn == nullptr || PQstatus(conn) != CONNECTION_OK)
        throw EDatabaseError(dialect_error::kInvalidHandle);
    return std::unique_ptr<PgSession>(new PgSession(Register(conn, false), true));
}

std::unique_ptr<PgSession> PgSession::Attach(std::uintptr_t handle)
{
    Registry& r = Sessions();
    std::shared_ptr<PgSessionState> state;
    {
        std::lock_guard lock(r.mutex);
        auto it = r.sessions.find(handle);
        if (it != r.sessions.end())
            state = it->second.lock();
    }
    if (!state || state->conn == nullptr)
        throw EDatabaseError(dialect_error::kInvalidHandle);
    return std::unique_ptr<PgSession>(new PgSession(state, false));
}

bool PgSession::IsLive(std::uintptr_t handle)
{
    Registry& r = Sessions();
    std::lock_guard lock(r.mutex);
    auto it = r.sessions.find(handle);
    return it != r.sessions.end() && !it->second.expired();
}

std::shared_ptr<PgSessionState> PgSession::live() const
{
    auto s = state_.lock();
    if (!s || s->conn == nullptr)
        throw EDatabaseError(dialect_error::kNotLoggedOn);
    return s;
}

PGconn* PgSession::Connection() const { return live()->conn; }

void PgSession::Close() { owned_.reset(); }

std::int64_t PgSession::RowsReceived() const { return live()->rowsReceived; }

void PgSession::BeginReadSnapshot()
{
    auto s = live();
    if (s->snapshot)
        return;
    // A cursor still reading belongs to the moment before: its rows first.
    s->Settle();
    // The moment is the first statement's; every later one sees the same.
    Exec(s->conn, "BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
    s->snapshot = true;
}

void PgSession::EndReadSnapshot() noexcept
{
    auto s = state_.lock();
    if (!s || s->conn == nullptr || !s->snapshot)
        return;
    s->snapshot = false;
    try {
        if (s->reading != nullptr)
            s->reading->CutOff(dialect_error::kSnapshotEnded);
        Result end(PQexec(s->conn, "ROLLBACK"));
        if (s->clearFaultAfterSnapshot) {
            s->clearFaultAfterSnapshot = false;
            Exec(s->conn, "SELECT korva_rt.korva_session_set('call_fault_routine', ''), korva_rt.korva_session_set('call_fault_text', '')");
        }
    } catch (...) {
        // A connection gone meanwhile ended the transaction with it.
    }
}

void PgSession::Cancel() noexcept
{
    auto s = state_.lock();
    if (!s)
        return;
    // The key is the connection's, not the connection: another thread may
    // be inside libpq on it right now.
    const std::shared_ptr<PgCancelKey> key = s->cancelKey;
    if (key && key->cancel) {
        char error[256];
        PQcancel(key->cancel, error, sizeof error);
    }
}

void PgSession::FailNextCall(const std::string& routine, const std::string& text)
{
    auto s = live();
    s->Settle();
    s->callFaultText = text;
    PGconn* conn = s->conn;
    Exec(conn, "SELECT korva_rt.korva_session_set('call_fault_routine', $1), korva_rt.korva_session_set('call_fault_text', $2)",
         {routine.c_str(), text.c_str()});
}

bool PgSession::ReadRoutinesInPlace(bool inPlace)
{
    auto s = live();
    s->Settle();
    s->catalog = std::make_unique<PgCatalog>(s->conn, inPlace);
    s->translations.Clear();
    return s->catalog->RoutinesInPlace();
}

namespace {

// How libpq runs what the statement runner hands it.
class PgTarget final : public StatementTarget {
public:
    explicit PgTarget(std::shared_ptr<PgSessionState> state) : s_(std::move(state)) {}

    std::int64_t RunOne(const Translation& t, const db::ParamValues& params, std::unique_ptr<db::DriverCursor>* cursor) override
    {
        std::vector<BoundValue> bound;
        bound.reserve(t.params.size());
        for (const std::string& name : t.params) {
            auto it = params.find(name);
            if (it == params.end())
                throw EDatabaseError(dialect_error::kNotAllBound);
            bound.push_back(Bind(it->second));
        }
        std::vector<Oid> oids;
        std::vector<const char*> values;
        for (const BoundValue& b : bound) {
            oids.push_back(b.type);
            values.push_back(b.null ? nullptr : b.text.c_str());
        }
        PGconn* conn = s_->conn;
        if (cursor) {
            if (!PQsendQueryParams(conn, t.sql.c_str(), static_cast<int>(values.size()), oids.data(), values.data(), nullptr,
                                   nullptr, 0))
                throw EDatabaseError(ErrorText(conn, nullptr));
            // Without single-row mode the rows come as one result: still read right.
            PQsetSingleRowMode(conn);
            *cursor = std::make_unique<PgCursor>(s_, t.columns);
            return 0;
        }
        Result r(PQexecParams(conn, t.sql.c_str(), static_cast<int>(values.size()), oids.data(), values.data(), nullptr,
                              nullptr, 0));
        const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            throw EDatabaseError(ErrorText(conn, r.get()));
        if (t.kind == Translation::Kind::Query)
            return 0;
        const char* n = PQcmdTuples(r.get());
        return n && *n ? std::atoll(n) : 0;
    }

    void BeginUnit() override { Exec(s_->conn, "BEGIN"); }
    void EndUnit() override { Exec(s_->conn, "COMMIT"); }
    void UndoUnit() noexcept override { Result rollback(PQexec(s_->conn, "ROLLBACK")); }

    // The server keeps the role's hash to itself and hands out its salt and
    // work: the key derived here is what it compares.
    bool EnableRole(const std::string& password) override
    {
        const Result salt = Exec(s_->conn, "SELECT korva_rt.korva_role_salt()");
        if (PQgetisnull(salt.get(), 0, 0))
            return false;
        const std::optional<std::string> derived = DeriveWithSaltForm(password, PQgetvalue(salt.get(), 0, 0));
        if (!derived)
            return false;
        const Result ok = Exec(s_->conn, "SELECT korva_rt.korva_enable_role($1)", {derived->c_str()});
        return std::string(PQgetvalue(ok.get(), 0, 0)) == "t";
    }

private:
    std::shared_ptr<PgSessionState> s_;
};

// Whether a statement reads the server's settings: the stored routines
// (korva_r_*, and korva_i_* read in place) check the fault setting, and the
// clock (korva_sysdate) takes its offset. Every other function of the
// runtime reads neither.
bool ReadsServerSettings(const Translation& t)
{
    for (const char* reader : {"korva_r_", "korva_i_", "korva_sysdate"})
        if (t.sql.find(reader) != std::string::npos)
            return true;
    for (const Translation& step : t.steps)
        if (ReadsServerSettings(step))
            return true;
    return false;
}

} // namespace

std::unique_ptr<db::DriverCursor> PgSession::Execute(const std::string& sql, const db::ParamValues& params)
{
    auto s = live();
    // One translation per text and per kinds of the values bound to it:
    // PostgreSQL types a statement's parameters when it reads it.
    BindTypes types;
    std::string key;
    for (const auto& [name, value] : params) {
        const BoundValue b = Bind(value);
        types[name] = b.kind; // Unknown: bound to NULL
        key += name;
        key += '=';
        key += static_cast<char>('0' + static_cast<int>(b.kind));
        key += ';';
    }
    key += '\x1f';
    key += sql;
    const auto t = s->translations.Get(key, [&] { return Translate(sql, *s->catalog, Target::Postgres, &types); });
    s->Settle();
    try {
        // The server's settings as of the start of the statement (fault, clock),
        // for a statement that reads them: one round trip fewer for the rest
        // (the keyed list's inserts, one per value).
        if (ReadsServerSettings(*t))
            Exec(s->conn, "SELECT korva_rt.korva_load_settings()");
        PgTarget target(s);
        return RunStatement(target, *t, params, s->snapshot);
    } catch (const EDatabaseError& e) {
        // The routine that fails takes the one-time fault off the session,
        // but its failure undoes that with the rest of the statement: the
        // fault is spent here, once its text came back.
        if (!s->callFaultText.empty() && e.Message() == s->callFaultText) {
            s->callFaultText.clear();
            // Inside a consistent read the transaction has failed: the
            // clearing waits for its end, which would undo it anyway.
            if (s->snapshot) {
                s->clearFaultAfterSnapshot = true;
            } else {
                try {
                    Exec(s->conn, "SELECT korva_rt.korva_session_set('call_fault_routine', ''), korva_rt.korva_session_set('call_fault_text', '')");
                } catch (const EDatabaseError&) {
                    // The statement's own error is the one to tell.
                }
            }
        }
        throw;
    }
}

} // namespace korva::server::pg
