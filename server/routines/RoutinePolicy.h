#pragma once
// When a stored routine stops answering call by call and reads its tables in
// one go instead: the thresholds of the pass over every key (PassTable.h) and
// of the group reads (GroupReader.h), and the one setting through which tests
// choose the path instead of the sizes of the tables.
//
// The costs the thresholds weigh are each routine's own (its kRowsPerCall:
// what one call costs against a row of its pass, measured with
// bench_balanco_queries --costs); this class only decides.
#include <algorithm>
#include <cstdint>
#include <optional>

namespace korva::server::routines {

class RoutinePolicy {
public:
    // A pass pays once the calls would read about as many rows as the pass
    // does. Until then the calls answer by themselves, so statements that
    // value a few keys (one warehouse, one company) never pay for a pass, and
    // those that value them all pay at most about twice the cheaper of the
    // two ways. Below a few thousand calls the lookups stay in cache and are
    // cheaper still: no pass.
    static constexpr std::int64_t kMinCalls = 8192;
    // Group reads: the calls within one group that answer by themselves
    // before it is read are an eighth of what would pay for its read by the
    // measure of the pass over all keys, as the calls of a statement for a
    // group come dense; never fewer than a few.
    static constexpr std::int64_t kFewCalls = 16;
    static constexpr std::int64_t kDensity = 8;

    // How many calls of a routine within one statement (with one date, and
    // for a group read within one group) answer one by one before the
    // routine reads its tables. Tests set 0 (a read at the first call) or a
    // number no statement reaches; nothing (production) lets the sizes of
    // the tables choose.
    void SetCallsBeforeRead(std::optional<std::int64_t> calls) { forced_ = calls; }

    // Whether call number `call` (from 0) of a statement at one date makes
    // the pass over every key. `chosen` keeps the threshold once chosen (-1:
    // not yet); `rows()` estimates the rows the pass reads.
    template <class Rows>
    bool PassDue(std::int64_t call, std::int64_t& chosen, std::int64_t rowsPerCall, Rows rows) const
    {
        return call >= threshold([&] {
            // The size is asked only when the calls come in numbers: a date
            // that changes from row to row never gets this far.
            if (call < kMinCalls)
                return kMinCalls;
            if (chosen < 0)
                chosen = std::max(kMinCalls, rows() / rowsPerCall);
            return chosen;
        });
    }

    // Whether a pass already made answers the next call of the statement:
    // always, unless a test holds the calls back (counted in `calls`).
    bool PassAnswers(std::int64_t& calls) const { return !forced_ || calls++ >= *forced_; }

    // Whether call number `call` of a statement at one date starts the group
    // reads: nothing is made until the calls come in numbers.
    bool GroupReadsDue(std::int64_t call) const
    {
        return call >= threshold([] { return kFewCalls; });
    }

    // The calls for one group that answer by themselves before the group is
    // read. `chosen` keeps it once chosen (-1: not yet); `rowsPerGroup()`
    // estimates the rows of one group.
    template <class RowsPerGroup>
    std::int64_t CallsBeforeGroupRead(std::int64_t& chosen, std::int64_t rowsPerCall, RowsPerGroup rowsPerGroup) const
    {
        return threshold([&] {
            if (chosen < 0)
                chosen = std::max(kFewCalls, rowsPerGroup() / (rowsPerCall * kDensity));
            return chosen;
        });
    }

    // The lookups of single rows that go before reading the whole table
    // instead: until they would have read it, by `rowsPerLookup`.
    template <class Rows>
    std::int64_t LookupsBeforeTable(std::int64_t rowsPerLookup, Rows rows) const
    {
        return threshold([&] { return std::max(kFewCalls, rows() / rowsPerLookup); });
    }

private:
    template <class Chosen>
    std::int64_t threshold(Chosen chosen) const
    {
        return forced_ ? *forced_ : chosen();
    }

    std::optional<std::int64_t> forced_;
};

} // namespace korva::server::routines
