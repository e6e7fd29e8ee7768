#include "server/ExactSum.h"

#include <sqlite3.h>

#include <cmath>

namespace korva::server {

namespace {

struct SumState {
    double sum;
    double compensation;
    sqlite3_int64 count; // values that were not NULL
};

void add(SumState& s, double v)
{
    const double t = s.sum + v;
    if (std::fabs(s.sum) >= std::fabs(v))
        s.compensation += (s.sum - t) + v;
    else
        s.compensation += (v - t) + s.sum;
    s.sum = t;
}

SumState* state(sqlite3_context* ctx, bool create)
{
    return static_cast<SumState*>(sqlite3_aggregate_context(ctx, create ? static_cast<int>(sizeof(SumState)) : 0));
}

void step(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    SumState* s = state(ctx, true);
    if (!s) {
        sqlite3_result_error_nomem(ctx);
        return;
    }
    add(*s, sqlite3_value_double(argv[0]));
    ++s->count;
}

void inverse(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        return;
    SumState* s = state(ctx, true);
    if (!s)
        return;
    add(*s, -sqlite3_value_double(argv[0]));
    --s->count;
}

void value(sqlite3_context* ctx)
{
    SumState* s = state(ctx, false);
    if (!s || s->count == 0)
        sqlite3_result_null(ctx); // the sum of no values is NULL, as SUM gives
    else
        sqlite3_result_double(ctx, s->sum + s->compensation);
}

} // namespace

void RegisterExactSum(sqlite3* db)
{
    sqlite3_create_window_function(db, kExactSum, 1, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, step, value, value,
                                   inverse, nullptr);
}

} // namespace korva::server
