#pragma once
// What a pass read, by key: keys as the routines receive them (numbers),
// sorted for lookup.
#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

namespace korva::server::routines {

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

private:
    std::vector<std::pair<Key, Value>> rows_;
};

} // namespace korva::server::routines
