#pragma once
// The stored routines as the dialect sees them: their names, argument
// counts, results and the function that implements each on every server
// (an SQLite function of the embedded server, korva_rt's on PostgreSQL).
// Both drivers' catalogs read them; the SQLite bodies are StoredRoutines.h's.
#include "server/Adapter.h"

#include <vector>

namespace korva::server {

const std::vector<RoutineDef>& StoredRoutineDefs();

} // namespace korva::server
