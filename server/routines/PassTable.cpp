#include "server/routines/PassTable.h"

#include <sqlite3.h>

namespace korva::server::routines {

PassSite* FindPassSite(sqlite3_context* ctx, int dateArg)
{
    return static_cast<PassSite*>(sqlite3_get_auxdata(ctx, dateArg));
}

PassSite* KeepPassSite(sqlite3_context* ctx, int dateArg, std::unique_ptr<PassSite> site)
{
    // SQLite owns it from here on, also when it fails to keep it (it then
    // deletes it at once and has nothing to give back).
    sqlite3_set_auxdata(ctx, dateArg, site.release(), [](void* p) { delete static_cast<PassSite*>(p); });
    return FindPassSite(ctx, dateArg);
}

} // namespace korva::server::routines
