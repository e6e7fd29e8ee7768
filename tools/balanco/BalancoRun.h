#pragma once
// One run of the balance sheet from options, as the window runs it: the
// chosen warehouses under key 1 of the keyed list, then the three queries.
#include "reports/balanco/BalancoQueries.h"
#include "tools/balanco/BalancoOptions.h"

namespace korva::tools {

// Without --empresa the session's current company is taken, as the window's
// list starts on it. Returns the values the queries were bound with.
balanco::BalancoParametros AbreBalanco(const BalancoOptions& opt, balanco::TBalancoQueries& queries);

} // namespace korva::tools
