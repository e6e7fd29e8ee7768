#pragma once
// One run of the balance sheet from options, as the window runs it: the
// chosen warehouses under key 1 of the keyed list, then the three queries.
#include "reports/balanco/BalancoQueries.h"
#include "tools/balanco/BalancoOptions.h"

#include <functional>
#include <string>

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

// The statement that enables KORVA_USER on a session of a program of the
// suite, as the module enables it on a session it opens: with the
// installation's role password (data::ModuleSettings: KORVA_ROLE_PASSWORD,
// korva.conf), else with demoRolePassword (server::DemoRolePassword). ""
// when neither names one and the server reads without the role (the embedded
// server); on PostgreSQL, where a login reaches no row without it, a missing
// password throws instead of letting the run print empty figures.
std::string ComandoHabilitaPapel(const std::string& demoRolePassword, bool postgres);

} // namespace korva::tools
