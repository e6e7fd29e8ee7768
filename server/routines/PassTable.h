#pragma once
// A stored routine that one statement calls for row after row with the same
// date (the balance sheet values every title and every stock row at one
// date) first answers call by call through its indexed lookups; once the
// calls pass a threshold (RoutinePolicy) it computes its value for every key
// in one ordered pass over its tables and answers the remaining calls from
// memory. Nothing can change those tables while a read statement runs. The
// session keeps the table (RoutineCache::Pass) for its later read statements
// at the same date until a row may have changed; each call site also holds
// it as the auxiliary data of the date argument, so that its calls need not
// ask the session. A statement that may change rows never makes a pass.
//
// A table type T provides
//   static constexpr std::int64_t kRowsPerCall; // what one call costs over an answer
//                                               // from the pass, in rows of the pass
//                                               // (measured: bench_balanco_queries --costs)
//   static std::int64_t Rows(SessionCore&);  // rows a pass reads, roughly
//   static T Load(SessionCore&, double date);
// and its own lookups, which must give exactly what the call-by-call path
// gives. Its slot is one of RoutineCache's.
#include "server/SessionCore.h"
#include "server/routines/RoutineCache.h"

#include <memory>
#include <utility>

struct sqlite3_context;

namespace korva::server::routines {

// What SQLite keeps per call site: the pass this statement answers from,
// once there is one, so that its calls need not ask the session.
struct PassSite {
    virtual ~PassSite() = default;
    double date = 0;
};

template <class T>
struct PassSiteOf final : PassSite {
    std::shared_ptr<const T> table;
};

// The site kept with argument `dateArg` of this call, or null.
PassSite* FindPassSite(sqlite3_context* ctx, int dateArg);
// Hands a new site to SQLite for argument `dateArg`; null when SQLite could
// not keep it (then the call asks the session).
PassSite* KeepPassSite(sqlite3_context* ctx, int dateArg, std::unique_ptr<PassSite> site);

// The table to answer this call from, or null when the call answers by itself.
template <class T>
const T* PassTable(sqlite3_context* ctx, SessionCore& s, int dateArg, double date)
{
    if (s.Writing())
        return nullptr;
    auto* site = dynamic_cast<PassSiteOf<T>*>(FindPassSite(ctx, dateArg));
    if (site && site->date == date && site->table)
        return site->table.get();
    RoutineCache& cache = s.Routines();
    PassSlot<const T>& slot = cache.Pass<const T>(date);
    if (!slot.table) {
        if (!cache.Policy().PassDue(slot.calls++, slot.threshold, T::kRowsPerCall, [&s] { return T::Rows(s); }))
            return nullptr;
        slot.table = std::make_shared<const T>(T::Load(s, date));
        cache.PassMade();
    } else if (!cache.Policy().PassAnswers(slot.calls)) {
        return nullptr; // a test holding the calls back
    }
    auto fresh = std::make_unique<PassSiteOf<T>>();
    fresh->date = date;
    fresh->table = slot.table;
    KeepPassSite(ctx, dateArg, std::move(fresh));
    return slot.table.get();
}

} // namespace korva::server::routines
