/*
 * Gives the routines a size estimate and the choice between two query texts.
 */
#include "server/routines/RowReads.h"

#include "server/SessionCore.h"
#include "server/routines/RoutineCache.h"

namespace korva::server::routines {

std::int64_t RowCount(SessionCore& s, const char* sql)
{
    SqlStatement st = s.Cached(sql);
    st.Step();
    return static_cast<std::int64_t>(st.Number(0).value_or(0));
}

const char* CoveredLookup(SessionCore& s, const char* index, const char* covered, const char* plain)
{
    // `index` should be a string literal: HasIndex remembers its answer by the pointer.
    return s.Routines().HasIndex("korva_fin", index) ? covered : plain;
}

} // namespace korva::server::routines
