#include "server/CompensatedSum.h"

#include "platform/core/Exception.h"
#include "server/NlsFormat.h"
#include "server/SqlFunction.h"
#include "server/adapter/RuntimeNames.h"

#include <sqlite3.h>

#include <cmath>
#include <string>

namespace korva::server {

void CompensatedSum::Add(double v)
{
    const double t = sum + v;
    if (std::fabs(sum) >= std::fabs(v))
        compensation += (sum - t) + v;
    else
        compensation += (v - t) + sum;
    sum = t;
}

namespace {

struct SumState {
    CompensatedSum total;
    sqlite3_int64 count; // values that were not NULL
};

SumState* State(sqlite3_context* ctx, bool create)
{
    return static_cast<SumState*>(sqlite3_aggregate_context(ctx, create ? static_cast<int>(sizeof(SumState)) : 0));
}

// A value entering (+1) or, for a moving window frame, leaving (-1) the sum.
void Accumulate(sqlite3_context* ctx, sqlite3_value* value, int sign)
{
    Guarded(ctx, nullptr, [&] {
        if (sqlite3_value_type(value) == SQLITE_NULL)
            return;
        SumState* s = State(ctx, true);
        if (!s)
            return sqlite3_result_error_nomem(ctx);
        s->total.Add(sign * sqlite3_value_double(value));
        s->count += sign;
    });
}

void Step(sqlite3_context* ctx, int, sqlite3_value** argv) { Accumulate(ctx, argv[0], +1); }
void Inverse(sqlite3_context* ctx, int, sqlite3_value** argv) { Accumulate(ctx, argv[0], -1); }

void Result(sqlite3_context* ctx)
{
    Guarded(ctx, nullptr, [&] {
        const SumState* s = State(ctx, false);
        if (!s || s->count == 0)
            sqlite3_result_null(ctx); // the sum of no values is NULL, as SUM gives
        else
            sqlite3_result_double(ctx, Significant15(s->total.Value()));
    });
}

} // namespace

void RegisterSumFunction(sqlite3* db)
{
    const int rc = sqlite3_create_window_function(db, runtime::kSum, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, Step,
                                                  Result, Result, Inverse, nullptr);
    if (rc != SQLITE_OK)
        throw EDatabaseError(std::string("ORA-00600: internal error: cannot register ") + runtime::kSum + ": " +
                             sqlite3_errstr(rc));
}

} // namespace korva::server
