#pragma once
// How the routines read their rows: sums of amounts, keys, size estimates.
// A routine's call and its pass over all keys both sum through RowSum, row
// by row in the same order, so both give the same figures to the last digit.
#include "server/CompensatedSum.h"
#include "server/NlsFormat.h"
#include "server/SqlStatement.h"

#include <sqlite3.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

namespace korva::server {
class SessionCore;
}

namespace korva::server::routines {

// Amounts summed as the server sums them and held to 15 significant digits
// like the decimal arithmetic of the suite's server. Each row counts as the
// decimal it stands for (what a decimal server stores for it): a stored
// amount that carries the binary noise of the arithmetic that made it would
// otherwise add its noise to the total, row after row.
class RowSum {
public:
    void Add(const SqlStatement& st, int column)
    {
        if (const auto v = st.Number(column))
            total_.Add(Significant15(*v));
    }
    double Value() const { return Significant15(total_.Value()); }

private:
    CompensatedSum total_{};
};

// The first column of every row.
inline double SumRows(SqlStatement& st)
{
    RowSum total;
    while (st.Step())
        total.Add(st, 0);
    return total.Value();
}

// A key column as a call's argument can match it: a number. A text or NULL
// key is never equal to the number a call binds.
inline std::optional<double> NumericKey(const SqlStatement& st, int column)
{
    const int t = sqlite3_column_type(st.Handle(), column);
    if (t != SQLITE_INTEGER && t != SQLITE_FLOAT)
        return std::nullopt;
    return sqlite3_column_double(st.Handle(), column);
}

// The rows a pass would read, from the tables' largest row ids: an estimate
// that costs a lookup, not a count.
std::int64_t RowCount(SessionCore& s, const char* sql);

// A covering index answers a title's row in one descent where the key's
// own unique index needs a second into the table, but SQLite prefers the
// unique one; a database made before the covering index reads the table.
const char* CoveredLookup(SessionCore& s, const char* index, const char* covered, const char* plain);

// Walks a pass ordered by its key columns (the first N columns) and hands
// each key with the sum of column N, rows summed in the order the call's own
// lookup reads them (the same index, the same order).
template <std::size_t N, class Emit>
void SumPerKey(SqlStatement& st, Emit emit)
{
    std::array<double, N> current{};
    bool open = false;
    RowSum sum;
    while (st.Step()) {
        std::array<double, N> key{};
        bool numeric = true;
        for (std::size_t i = 0; i < N && numeric; ++i) {
            const auto k = NumericKey(st, static_cast<int>(i));
            numeric = k.has_value();
            if (k)
                key[i] = *k;
        }
        if (!numeric)
            continue;
        if (open && key != current) {
            emit(current, sum);
            sum = RowSum();
        }
        current = key;
        open = true;
        sum.Add(st, static_cast<int>(N));
    }
    if (open)
        emit(current, sum);
}

} // namespace korva::server::routines
