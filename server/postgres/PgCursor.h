#pragma once
// The rows of a statement as they come in: the statement is sent in libpq's
// single-row mode and each row is taken from the connection when asked for,
// so a million-row result costs the memory of a row and shows its first row
// at once. The connection stays busy until the last row is taken; a
// statement that comes first takes the rest of the rows into memory
// (PgSessionState::Settle), so the windows may still open a query while
// another is being read. A failure midway leaves the rows before it whole.
#include "platform/db/Driver.h"
#include "server/Adapter.h"
#include "server/postgres/PgConnection.h"

#include <libpq-fe.h>

#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace korva::server::pg {

struct PgSessionState;

class PgCursor : public db::DriverCursor {
public:
    // The statement was just sent on the state's connection.
    PgCursor(const std::shared_ptr<PgSessionState>& state, const std::vector<ColumnDef>& columns);
    ~PgCursor() override;

    const std::vector<db::ColumnInfo>& Columns() const override { return columns_; }
    bool Next() override;
    Variant Value(int column) const override;
    std::int64_t RowsAffected() const override { return 0; }

    // Takes every row left into memory; a failure is kept for the row it
    // stands at, so the rows before it are still read.
    void ReadRest();
    // The consistent read ends under the cursor: its next row fails.
    void CutOff(const std::string& text);

private:
    void describe(const PGresult* r, const std::vector<ColumnDef>& columns);
    // The next result of the statement: rows, or the end (then the cursor
    // is done and the connection free). Throws the statement's error.
    Result take();
    // Reads the connection to the statement's end.
    void finish(PgSessionState& s);
    // Lets go of the rows not read. Inside a consistent read the server is
    // never interrupted (that would end the transaction) unless the read
    // itself ends.
    void abandon(bool endingSnapshot);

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

} // namespace korva::server::pg
