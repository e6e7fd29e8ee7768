#include "server/postgres/PgSession.h"

#include "platform/core/Exception.h"
#include "platform/core/SysUtils.h"
#include "server/PasswordHash.h"
#include "server/postgres/PgCatalog.h"
#include "server/postgres/PgConnection.h"
#include "server/postgres/PgValues.h"

#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>

namespace korva::server::pg {

namespace {

constexpr std::size_t kTranslationCacheSize = 512;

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

const char* const kReadOnly = "ORA-01456: may not perform insert/delete/update operation inside a READ ONLY transaction";
const char* const kSnapshotEnded = "ORA-01555: snapshot too old: the consistent read ended before the rows were read";

// Rows a cursor left unread are read and dropped up to this many before the
// server is asked to stop sending them instead.
constexpr int kDrainRows = 10000;

} // namespace

// The rows of a statement as they come in: the statement is sent in libpq's
// single-row mode and each row is taken from the connection when asked for,
// so a million-row result costs the memory of a row and shows its first row
// at once. The connection stays busy until the last row is taken; a
// statement that comes first takes the rest of the rows into memory
// (PgSessionState::Settle), so the windows may still open a query while
// another is being read. A failure midway leaves the rows before it whole.
class PgCursor : public db::DriverCursor {
public:
    PgCursor(const std::shared_ptr<PgSessionState>& state, const std::vector<ColumnDef>& columns) : state_(state)
    {
        Result first = take();
        if (!first)
            throw EDatabaseError(ErrorText(state->conn, nullptr));
        describe(first.get(), columns);
        if (PQntuples(first.get()) > 0)
            ahead_.push_back(std::move(first));
        if (!done_)
            state->reading = this;
    }

    ~PgCursor() override
    {
        try {
            abandon(false);
        } catch (...) {
        }
    }

    const std::vector<db::ColumnInfo>& Columns() const override { return columns_; }

    bool Next() override
    {
        if (!cutOff_.empty())
            throw EDatabaseError(cutOff_);
        if (current_ && row_ + 1 < PQntuples(current_.get())) {
            ++row_;
            return true;
        }
        current_.reset();
        row_ = 0;
        while (true) {
            Result r;
            if (!ahead_.empty()) {
                r = std::move(ahead_.front());
                ahead_.pop_front();
            } else if (!failure_.empty()) {
                throw EDatabaseError(failure_);
            } else if (done_) {
                return false;
            } else {
                r = take();
                if (!r)
                    return false;
            }
            if (PQntuples(r.get()) > 0) {
                current_ = std::move(r);
                return true;
            }
        }
    }

    Variant Value(int column) const override
    {
        if (!current_ || column < 0 || column >= static_cast<int>(columns_.size()))
            return Variant::Null();
        if (PQgetisnull(current_.get(), row_, column))
            return Variant::Null();
        return FromText(PQgetvalue(current_.get(), row_, column), PQgetlength(current_.get(), row_, column), types_[column],
                        oids_[column]);
    }
    std::int64_t RowsAffected() const override { return 0; }

    // Takes every row left into memory; a failure is kept for the row it
    // stands at, so the rows before it are still read.
    void ReadRest()
    {
        try {
            while (!done_) {
                Result r = take();
                if (r && PQntuples(r.get()) > 0)
                    ahead_.push_back(std::move(r));
            }
        } catch (const EDatabaseError& e) {
            failure_ = e.Message();
        }
    }

    // The consistent read ends under the cursor: its next row fails.
    void CutOff(const std::string& text)
    {
        abandon(true);
        ahead_.clear();
        current_.reset();
        cutOff_ = text;
    }

private:
    void describe(const PGresult* r, const std::vector<ColumnDef>& columns)
    {
        const int n = PQnfields(r);
        for (int c = 0; c < n; ++c) {
            ValueType t = c < static_cast<int>(columns.size()) ? columns[c].type : ValueType::Unknown;
            if (t == ValueType::Unknown)
                t = TypeOfOid(PQftype(r, c));
            types_.push_back(t);
            oids_.push_back(PQftype(r, c));
            db::FieldType ft = db::FieldType::Unknown;
            switch (t) {
            case ValueType::Number: ft = db::FieldType::Float; break;
            case ValueType::Date: ft = db::FieldType::DateTime; break;
            case ValueType::Text: ft = db::FieldType::String; break;
            case ValueType::Blob: ft = db::FieldType::Blob; break;
            case ValueType::Unknown: ft = db::FieldType::String; break;
            }
            const std::string name = c < static_cast<int>(columns.size()) ? columns[c].name : PQfname(r, c);
            columns_.push_back(db::ColumnInfo{name, ft});
        }
    }

    // The next result of the statement: rows, or the end (then the cursor
    // is done and the connection free). Throws the statement's error.
    Result take()
    {
        auto s = state_.lock();
        if (!s || s->conn == nullptr)
            throw EDatabaseError("ORA-01012: not logged on");
        Result r(PQgetResult(s->conn));
        if (!r) {
            finish(*s);
            return r;
        }
        const ExecStatusType st = PQresultStatus(r.get());
        if (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK) {
            s->rowsReceived += PQntuples(r.get());
            if (st == PGRES_TUPLES_OK)
                finish(*s);
            return r;
        }
        const std::string text = ErrorText(s->conn, r.get());
        finish(*s);
        throw EDatabaseError(text);
    }

    // Reads the connection to the statement's end.
    void finish(PgSessionState& s)
    {
        while (PGresult* x = PQgetResult(s.conn))
            PQclear(x);
        done_ = true;
        if (s.reading == this)
            s.reading = nullptr;
    }

    // Lets go of the rows not read. Inside a consistent read the server is
    // never interrupted (that would end the transaction) unless the read
    // itself ends.
    void abandon(bool endingSnapshot)
    {
        if (done_)
            return;
        auto s = state_.lock();
        if (!s || s->conn == nullptr) {
            done_ = true;
            return;
        }
        const bool mayStop = endingSnapshot || !s->snapshot;
        for (int i = 0; !done_ && (!mayStop || i < kDrainRows); ++i) {
            PGresult* x = PQgetResult(s->conn);
            if (x == nullptr) {
                finish(*s);
                break;
            }
            PQclear(x);
        }
        if (!done_) {
            if (s->cancelKey && s->cancelKey->cancel) {
                char error[256];
                PQcancel(s->cancelKey->cancel, error, sizeof error);
            }
            finish(*s);
        }
    }

    std::weak_ptr<PgSessionState> state_;
    std::vector<db::ColumnInfo> columns_;
    std::vector<ValueType> types_;
    std::vector<Oid> oids_;
    std::deque<Result> ahead_; // rows taken from the connection, not yet read
    Result current_;
    int row_ = 0;
    bool done_ = false;
    std::string failure_; // the statement's error, after the rows in ahead_
    std::string cutOff_;
};

namespace {

class DmlCursor : public db::DriverCursor {
public:
    explicit DmlCursor(std::int64_t rows) : rows_(rows) {}
    const std::vector<db::ColumnInfo>& Columns() const override { return none_; }
    bool Next() override { return false; }
    Variant Value(int) const override { return Variant::Null(); }
    std::int64_t RowsAffected() const override { return rows_; }

private:
    std::vector<db::ColumnInfo> none_;
    std::int64_t rows_;
};

// What every connection of the dialect sets up before its first statement.
void PrepareSession(PGconn* conn)
{
    Exec(conn, R"SQL(
SELECT set_config('search_path', 'korva_rt, public', false),
       set_config('datestyle', 'ISO, YMD', false),
       set_config('bytea_output', 'hex', false),
       set_config('extra_float_digits', '3', false),
       set_config('client_min_messages', 'warning', false))SQL");
    Exec(conn, R"SQL(
CREATE TEMP TABLE IF NOT EXISTS korva_session ("NAME" varchar(200), "C_VALUE" varchar(4000), "N_VALUE" numeric);
CREATE TEMP TABLE IF NOT EXISTS clausula_in ("CHAVE" numeric, "NUMERO" numeric, "CARACTER" varchar(4000), "DATA" timestamp);
CREATE INDEX IF NOT EXISTS clausula_in_chave ON pg_temp.clausula_in ("CHAVE", "NUMERO");
CREATE TEMP TABLE IF NOT EXISTS korva_pending (ordem serial, codigo_empresa numeric, data timestamp, chave numeric,
  especie text, documento text, descricao_erro text))SQL");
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

std::string Hex(const std::string& bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

std::string FromHex(const std::string& hex)
{
    std::string out;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        out += static_cast<char>(std::strtol(hex.substr(i, 2).c_str(), nullptr, 16));
    return out;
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
        throw EDatabaseError("ORA-01012: not logged on (invalid session handle)");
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
        throw EDatabaseError("ORA-01012: not logged on (invalid session handle)");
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
        throw EDatabaseError("ORA-01012: not logged on");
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
            s->reading->CutOff(kSnapshotEnded);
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

std::shared_ptr<const Translation> PgSession::translation(PgSessionState& s, const std::string& sql, const BindTypes& types,
                                                          const std::string& signature)
{
    // One translation per text and per kinds of the values bound to it:
    // PostgreSQL types a statement's parameters when it reads it.
    const std::string key = signature + '\x1f' + sql;
    if (auto it = s.translations.find(key); it != s.translations.end())
        return it->second;
    auto t = std::make_shared<Translation>();
    try {
        *t = Translate(sql, *s.catalog, Target::Postgres, &types);
    } catch (const AdapterError& e) {
        throw EDatabaseError(e.what());
    }
    if (s.translations.size() >= kTranslationCacheSize)
        s.translations.clear();
    s.translations.emplace(key, t);
    return t;
}

std::unique_ptr<db::DriverCursor> PgSession::Execute(const std::string& sql, const db::ParamValues& params)
{
    auto s = live();
    BindTypes types;
    std::string signature;
    for (const auto& [name, value] : params) {
        const BoundValue b = Bind(value);
        types[name] = b.kind; // Unknown: bound to NULL
        signature += name;
        signature += '=';
        signature += static_cast<char>('0' + static_cast<int>(b.kind));
        signature += ';';
    }
    const auto t = translation(*s, sql, types, signature);
    if (s->snapshot && (t->kind == Translation::Kind::Dml || t->kind == Translation::Kind::Block || t->kind == Translation::Kind::Call))
        throw EDatabaseError(kReadOnly);
    s->Settle();
    std::unique_ptr<db::DriverCursor> cursor;
    std::int64_t rows = 0;
    try {
        // The server's settings as of the start of the statement (fault, clock).
        Exec(s->conn, "SELECT korva_rt.korva_load_settings()");
        rows = run(*s, *t, params, &cursor);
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
    if (cursor)
        return cursor;
    return std::make_unique<DmlCursor>(rows);
}

std::int64_t PgSession::run(PgSessionState& s, const Translation& t, const db::ParamValues& params,
                            std::unique_ptr<db::DriverCursor>* cursor)
{
    switch (t.kind) {
    case Translation::Kind::Query:
    case Translation::Kind::Dml:
    case Translation::Kind::Call: {
        std::vector<BoundValue> bound;
        bound.reserve(t.params.size());
        for (const std::string& name : t.params) {
            auto it = params.find(name);
            if (it == params.end())
                throw EDatabaseError("ORA-01008: not all variables bound");
            bound.push_back(Bind(it->second));
        }
        std::vector<Oid> oids;
        std::vector<const char*> values;
        for (const BoundValue& b : bound) {
            oids.push_back(b.type);
            values.push_back(b.null ? nullptr : b.text.c_str());
        }
        if (t.kind == Translation::Kind::Query && cursor) {
            if (!PQsendQueryParams(s.conn, t.sql.c_str(), static_cast<int>(values.size()), oids.data(), values.data(),
                                   nullptr, nullptr, 0))
                throw EDatabaseError(ErrorText(s.conn, nullptr));
            // Without single-row mode the rows come as one result: still read right.
            PQsetSingleRowMode(s.conn);
            *cursor = std::make_unique<PgCursor>(live(), t.columns);
            return 0;
        }
        Result r(PQexecParams(s.conn, t.sql.c_str(), static_cast<int>(values.size()), oids.data(), values.data(), nullptr,
                              nullptr, 0));
        const ExecStatusType st = r ? PQresultStatus(r.get()) : PGRES_FATAL_ERROR;
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            throw EDatabaseError(ErrorText(s.conn, r.get()));
        if (t.kind == Translation::Kind::Query)
            return 0;
        const char* n = PQcmdTuples(r.get());
        return n && *n ? std::atoll(n) : 0;
    }
    case Translation::Kind::Block: {
        // A block is one unit: a step that fails undoes the steps before it.
        Exec(s.conn, "BEGIN");
        std::int64_t changed = 0;
        try {
            for (const Translation& step : t.steps)
                changed = run(s, step, params, nullptr);
        } catch (...) {
            Result rollback(PQexec(s.conn, "ROLLBACK"));
            throw;
        }
        Exec(s.conn, "COMMIT");
        return changed;
    }
    case Translation::Kind::SetRole:
        setRole(s, t);
        return 0;
    case Translation::Kind::Commit:
    case Translation::Kind::Rollback:
        // Every statement commits on its own, as on the embedded server.
        return 0;
    }
    return 0;
}

void PgSession::setRole(PgSessionState& s, const Translation& t)
{
    if (t.role != "KORVA_USER")
        throw EDatabaseError("ORA-01919: role '" + t.role + "' does not exist");
    static const std::string kRefused = "ORA-01979: missing or invalid password for role 'KORVA_USER'";
    const Result salt = Exec(s.conn, "SELECT korva_rt.korva_role_salt()");
    if (PQgetisnull(salt.get(), 0, 0))
        throw EDatabaseError(kRefused);
    // scheme$iterations$salt$bytes
    std::vector<std::string> parts;
    std::string part;
    for (const char c : std::string(PQgetvalue(salt.get(), 0, 0))) {
        if (c == '$') {
            parts.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    parts.push_back(part);
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256")
        throw EDatabaseError(kRefused);
    const unsigned long iterations = std::strtoul(parts[1].c_str(), nullptr, 10);
    const unsigned long bytes = std::strtoul(parts[3].c_str(), nullptr, 10);
    if (iterations == 0 || iterations > 10'000'000 || bytes == 0 || bytes > 128)
        throw EDatabaseError(kRefused);
    const std::string derived = Hex(Pbkdf2Sha256(t.rolePassword, FromHex(parts[2]), static_cast<unsigned>(iterations), bytes));
    const Result ok = Exec(s.conn, "SELECT korva_rt.korva_enable_role($1)", {derived.c_str()});
    if (std::string(PQgetvalue(ok.get(), 0, 0)) != "t")
        throw EDatabaseError(kRefused);
}

} // namespace korva::server::pg
