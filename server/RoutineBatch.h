#pragma once
// A stored routine that one statement calls for row after row with the same
// date (the balance sheet values every title and every stock row at one
// date) first answers call by call through its indexed lookups; once the
// calls pass a threshold it computes its value for every key in one ordered
// pass over its tables and answers the remaining calls from memory. Nothing
// can change those tables while a read statement runs. The session keeps the
// table (SessionCore::Pass) for its later read statements at the same date
// until a row may have changed; each call site also holds it as the
// auxiliary data of the date argument, so that its calls need not ask the
// session. A statement that may change rows never batches.
//
// A table type T provides
//   static constexpr std::int64_t kRowsPerCall; // what one call costs over an answer
//                                               // from the pass, in rows of the pass
//                                               // (measured: bench_balanco_queries)
//   static std::int64_t Rows(SessionCore&);  // rows a pass reads, roughly
//   static T Load(SessionCore&, double date);
// and its own lookups, which must give exactly what the call-by-call path gives.
#include "server/SessionCore.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

struct sqlite3_context;

namespace korva::server {

// What SQLite keeps per call site: the pass this statement answers from,
// once there is one, so that its calls need not ask the session.
struct RoutineBatchState {
    virtual ~RoutineBatchState() = default;
    double date = 0;
};

// The state kept with argument `dateArg` of this call, or null.
RoutineBatchState* FindBatchState(sqlite3_context* ctx, int dateArg);
// Hands a new state to SQLite for argument `dateArg`; null when SQLite could
// not keep it (then the call asks the session).
RoutineBatchState* KeepBatchState(sqlite3_context* ctx, int dateArg, std::unique_ptr<RoutineBatchState> state);

// A pass pays once the calls would read about as many rows as the pass
// does: each call costs what reading kRowsPerCall rows in order costs (T's
// own figure: its descents and the rows under its key). Until then the calls
// answer by themselves, so statements that value a few keys (one warehouse,
// one company) never pay for a pass, and those that value them all pay at
// most about twice the cheaper of the two ways. Below a few thousand calls
// the lookups stay in cache and are cheaper still: no pass.
inline constexpr std::int64_t kMinCalls = 8192;

template <class T>
struct RoutineBatch final : RoutineBatchState {
    std::shared_ptr<const T> table;
};

// The table to answer this call from, or null when the call answers by itself.
template <class T>
const T* BatchTable(sqlite3_context* ctx, SessionCore& s, int dateArg, double date)
{
    if (s.Writing())
        return nullptr;
    auto* site = dynamic_cast<RoutineBatch<T>*>(FindBatchState(ctx, dateArg));
    if (site && site->date == date && site->table)
        return site->table.get();
    SessionCore::PassSlot& slot = s.Pass(T::kRoutine, date);
    if (!slot.table) {
        const std::int64_t call = slot.calls++;
        if (s.batchAfterCalls) {
            if (call < *s.batchAfterCalls)
                return nullptr;
        } else {
            // The size is asked only when the calls come in numbers: a date
            // that changes from row to row never gets this far.
            if (call < kMinCalls)
                return nullptr;
            if (slot.threshold < 0)
                slot.threshold = std::max(kMinCalls, T::Rows(s) / T::kRowsPerCall);
            if (call < slot.threshold)
                return nullptr;
        }
        slot.table = std::make_shared<T>(T::Load(s, date));
        ++s.batchesBuilt;
    } else if (s.batchAfterCalls && slot.calls++ < *s.batchAfterCalls) {
        return nullptr; // a test forcing the call-by-call path
    }
    auto table = std::static_pointer_cast<const T>(slot.table);
    auto fresh = std::make_unique<RoutineBatch<T>>();
    fresh->date = date;
    fresh->table = table;
    KeepBatchState(ctx, dateArg, std::move(fresh));
    return table.get();
}

// Keys as the routines receive them (numbers), sorted for lookup.
template <class Key, class Value>
class SortedTable {
public:
    void Add(Key k, Value v) { rows_.emplace_back(k, std::move(v)); }
    // Room for about `rows` keys, from an estimate (the largest row id), so
    // that a pass does not copy its table as it grows; a wild estimate is
    // held to a few million.
    void Reserve(std::int64_t rows) { rows_.reserve(static_cast<std::size_t>(std::clamp<std::int64_t>(rows, 0, 1 << 22))); }
    void Sort()
    {
        if (!std::is_sorted(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) { return a.first < b.first; }))
            std::sort(rows_.begin(), rows_.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    const Value* Find(const Key& k) const
    {
        auto it = std::lower_bound(rows_.begin(), rows_.end(), k, [](const auto& row, const Key& key) { return row.first < key; });
        return it != rows_.end() && it->first == k ? &it->second : nullptr;
    }
    Value* Find(const Key& k) { return const_cast<Value*>(std::as_const(*this).Find(k)); }
    template <class F>
    void ForEach(F f) const
    {
        for (const auto& [k, v] : rows_)
            f(k, v);
    }

private:
    std::vector<std::pair<Key, Value>> rows_;
};

} // namespace korva::server
