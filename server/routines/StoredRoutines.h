#pragma once
// The stored code of the suite's schemas, as SQLite functions that reach
// their session: company rights and the current company, the session formats,
// the error messages, the financial and stock figures of the report and the
// posting inconsistencies. The rest of the server registers the routines
// here, reads their definitions in RoutineDefs.h and owns what they keep per
// session through RoutineCache.h; nothing else of server/routines/ is seen outside it. The
// routines that read their tables in one go keep a file each
// (ValorAtualizado, ValorAberto, CustoMedio, EstoqueAtual: formula, call
// path and pass together).
//
// Test hooks (not part of the suite's own code, documented in README.md):
//   korva_fis.pkg_inconsistencia_contabil.adiciona_inconsistencia(empresa, data, chave, especie, documento, descricao)
//       puts one pending inconsistency on the session;
//   korva_fis.pkg_inconsistencia_contabil.simula_erro_ctb([texto])
//       fails with "ORA-20999: CTB_ONLINE: <texto>", as the online posting does.
#include "server/routines/RoutineDefs.h"

#include <vector>

struct sqlite3;

namespace korva::server {

class SessionCore;

void RegisterStoredRoutines(sqlite3* db, SessionCore* session);

} // namespace korva::server
