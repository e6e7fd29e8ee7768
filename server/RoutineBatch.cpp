#include "server/RoutineBatch.h"

#include <sqlite3.h>

namespace korva::server {

RoutineBatchState* FindBatchState(sqlite3_context* ctx, int dateArg)
{
    return static_cast<RoutineBatchState*>(sqlite3_get_auxdata(ctx, dateArg));
}

RoutineBatchState* KeepBatchState(sqlite3_context* ctx, int dateArg, std::unique_ptr<RoutineBatchState> state)
{
    // SQLite owns it from here on, also when it fails to keep it (it then
    // deletes it at once and has nothing to give back).
    sqlite3_set_auxdata(ctx, dateArg, state.release(), [](void* p) { delete static_cast<RoutineBatchState*>(p); });
    return FindBatchState(ctx, dateArg);
}

} // namespace korva::server
