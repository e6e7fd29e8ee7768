#pragma once
// One run of the balance sheet from options, as the window runs it: the
// chosen warehouses under key 1 of the keyed list, then the three queries.
#include "reports/balanco/BalancoQueries.h"
#include "tools/balanco/BalancoOptions.h"

#include <functional>

namespace korva::tools {

// Without --empresa the session's current company is taken, as the window's
// list starts on it. Returns the values the queries were bound with.
// The keyed list is written first; then the chain, every row of it, and
// whatever alsoRead reads (the header's lookups) are read within one
// consistent read of Data_Base, ended before this returns.
// With --comparar-com and `anterior`, the earlier run is read into it within
// the same consistent read (balanco::ParametrosComparados).
balanco::BalancoParametros AbreBalanco(const BalancoOptions& opt, balanco::TBalancoQueries& queries,
                                       const std::function<void(const balanco::BalancoParametros&)>& alsoRead = {},
                                       balanco::TBalancoQueries* anterior = nullptr);

} // namespace korva::tools
