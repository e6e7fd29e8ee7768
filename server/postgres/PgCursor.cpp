/*
 * Hands out, row by row, the results of a statement already sent on the session's connection.
 * Until the last result is read, the connection is busy and the session's reading pointer names
 * this cursor; finish() ends both. ReadRest moves what is left into ahead_, so the connection is
 * free while Next goes on from memory. The session is held weakly and locked for each use, so it
 * may end before the cursor.
 */
#include "server/postgres/PgCursor.h"

#include "platform/core/Exception.h"
#include "server/DialectErrors.h"
#include "server/StatementRunner.h"
#include "server/postgres/PgSession.h"
#include "server/postgres/PgValues.h"

namespace korva::server::pg {

namespace {

// Rows a cursor left unread are read and dropped up to this many before the
// server is asked to stop sending them instead.
constexpr int kDrainRows = 10000;

} // namespace

PgCursor::PgCursor(const std::shared_ptr<PgSessionState>& state, const std::vector<ColumnDef>& columns) : state_(state)
{
    Result first = take();
    if (!first)
        throw EDatabaseError(ErrorText(state->conn, nullptr));
    // The first result describes the columns even when it has no rows.
    describe(first.get(), columns);
    if (PQntuples(first.get()) > 0)
        ahead_.push_back(std::move(first));
    // take() may already have finished a short result; registering then would leave the session
    // pointing at a cursor with nothing to read.
    if (!done_)
        state->reading = this;
}

PgCursor::~PgCursor()
{
    try {
        abandon(false);
    } catch (...) {
    }
}

bool PgCursor::Next()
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
            // An error met by ReadRest surfaces only after the rows received before it. It is
            // tested before done_, which is set by then too; otherwise a broken result would pass
            // for a complete one.
            throw EDatabaseError(failure_);
        } else if (done_) {
            return false;
        } else {
            r = take();
            if (!r)
                return false;
        }
        // In single-row mode the closing result carries no rows and is skipped here.
        if (PQntuples(r.get()) > 0) {
            current_ = std::move(r);
            return true;
        }
    }
}

Variant PgCursor::Value(int column) const
{
    if (!current_ || column < 0 || column >= static_cast<int>(columns_.size()))
        return Variant::Null();
    if (PQgetisnull(current_.get(), row_, column))
        return Variant::Null();
    return FromText(PQgetvalue(current_.get(), row_, column), PQgetlength(current_.get(), row_, column), types_[column],
                    oids_[column]);
}

void PgCursor::ReadRest()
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

// Rows already buffered are dropped as well: from here on Next throws the text and Value gives
// NULL.
void PgCursor::CutOff(const std::string& text)
{
    abandon(true);
    ahead_.clear();
    current_.reset();
    cutOff_ = text;
}

void PgCursor::describe(const PGresult* r, const std::vector<ColumnDef>& columns)
{
    const int n = PQnfields(r);
    for (int c = 0; c < n; ++c) {
        ValueType t = c < static_cast<int>(columns.size()) ? columns[c].type : ValueType::Unknown;
        // The caller's column type wins; the server's type decides only where that is missing or
        // Unknown.
        if (t == ValueType::Unknown)
            t = TypeOfOid(PQftype(r, c));
        types_.push_back(t);
        oids_.push_back(PQftype(r, c));
        const std::string name = c < static_cast<int>(columns.size()) ? columns[c].name : PQfname(r, c);
        columns_.push_back(db::ColumnInfo{name, FieldTypeOf(t)});
    }
}

Result PgCursor::take()
{
    auto s = state_.lock();
    if (!s || s->conn == nullptr)
        throw EDatabaseError(dialect_error::kNotLoggedOn);
    Result r(PQgetResult(s->conn));
    if (!r) {
        finish(*s);
        return r;
    }
    const ExecStatusType st = PQresultStatus(r.get());
    if (st == PGRES_SINGLE_TUPLE || st == PGRES_TUPLES_OK) {
        s->rowsReceived += PQntuples(r.get());
        // Single-row results announce more to come, while PGRES_TUPLES_OK is the last. Three rows
        // arrive as three results of one row plus an empty one, and rowsReceived grows by 3.
        if (st == PGRES_TUPLES_OK)
            finish(*s);
        return r;
    }
    const std::string text = ErrorText(s->conn, r.get());
    finish(*s);
    throw EDatabaseError(text);
}

void PgCursor::finish(PgSessionState& s)
{
    // libpq accepts no new statement until PQgetResult has returned null.
    while (PGresult* x = PQgetResult(s.conn))
        PQclear(x);
    done_ = true;
    if (s.reading == this)
        s.reading = nullptr;
}

void PgCursor::abandon(bool endingSnapshot)
{
    if (done_)
        return;
    auto s = state_.lock();
    if (!s || s->conn == nullptr) {
        done_ = true;
        return;
    }
    // A cancelled statement fails, and a failure aborts the open transaction. Under a snapshot
    // that must go on, the rest is therefore read to its end, however long.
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
        // Rows sent before the cancel took effect, and its error, are still read and discarded
        // here.
        finish(*s);
    }
}

} // namespace korva::server::pg
