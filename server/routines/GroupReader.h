#pragma once
// A routine's values read group by group at one date: a warehouse's stock,
// a company's average costs. A statement that values stock rows asks for one
// group's keys one after another (the stock rows' key leads with the
// warehouse, and a warehouse belongs to one company) and for all or nearly
// all of them, so reading the group in one ordered range costs about what
// its calls cost in lookups, a fraction of a pass over every group. So a
// group is read after a few of its calls within a statement (RoutinePolicy);
// a run over a few groups (one company, one warehouse) pays for those alone,
// and a run over all of them about one pass and no more. A statement that
// asks a few keys of many groups reads only the groups it calls for more
// than a few times. The reader, with the groups read, is kept in its slot of
// the session's RoutineCache, as a pass is.
//
// Derived provides kIndex (the index of korva_mat its reads go through),
// kRowsPerCall (a call against a row of its reads, as for a pass), and kRows
// and kGroups, statements that estimate the rows its reads cover and the
// groups they fall in; Group provides
//   static Group Read(SessionCore&, double key, double date).
#include "server/SessionCore.h"
#include "server/routines/RoutineCache.h"
#include "server/routines/RowReads.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <utility>
#include <vector>

namespace korva::server::routines {

template <class Derived, class Group>
class GroupReader {
public:
    // Whether this statement's calls go through the group reads: never in a
    // statement that may change rows, and only where the database has the
    // index the reads go through.
    static bool Serves(SessionCore& s) { return !s.Writing() && s.Routines().HasIndex("korva_mat", Derived::kIndex); }

    // The group `key` as read at date d with the reader that holds it; null
    // while this call answers by itself (the group not read yet).
    static std::pair<Derived*, const Group*> Find(SessionCore& s, double key, double d)
    {
        RoutineCache& cache = s.Routines();
        PassSlot<Derived>& slot = cache.Pass<Derived>(d);
        if (!slot.table) {
            if (!cache.Policy().GroupReadsDue(slot.calls++))
                return {};
            slot.table = std::make_shared<Derived>();
        }
        Derived* t = slot.table.get();
        Entry& e = t->entry(key);
        if (!e.group) {
            if (e.statement != slot.statement) {
                e.statement = slot.statement;
                e.calls = 0;
            }
            if (e.calls++ < t->callsBeforeRead(s))
                return {t, nullptr};
            // Kept only once whole: a read that fails halfway (an interrupt,
            // an I/O error) leaves the group unread for the next statements.
            e.group = Group::Read(s, key, d);
            cache.PassMade();
        }
        return {t, &*e.group};
    }

private:
    struct Entry {
        std::uint64_t statement = 0; // whose calls are counted
        std::int64_t calls = 0;
        std::optional<Group> group;
    };

    Entry& entry(double key)
    {
        if (last_ && lastKey_ == key)
            return *last_;
        last_ = &groups_[key]; // references to the map's elements stay put
        lastKey_ = key;
        return *last_;
    }

    std::int64_t callsBeforeRead(SessionCore& s)
    {
        return s.Routines().Policy().CallsBeforeGroupRead(callsBeforeRead_, Derived::kRowsPerCall, [&s] {
            return RowCount(s, Derived::kRows) / std::max<std::int64_t>(1, RowCount(s, Derived::kGroups));
        });
    }

    std::unordered_map<double, Entry> groups_;
    Entry* last_ = nullptr;
    double lastKey_ = 0;
    std::int64_t callsBeforeRead_ = -1;
};

// A key's value in a group read, by key; `none` where the group has no row
// of the key.
template <class V>
V ValueOf(const std::vector<std::pair<double, V>>& rows, double key, V none)
{
    const auto it = std::lower_bound(rows.begin(), rows.end(), key, [](const auto& row, double k) { return row.first < k; });
    return it != rows.end() && it->first == key ? it->second : none;
}

} // namespace korva::server::routines
