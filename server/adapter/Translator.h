#pragma once
// A parsed statement to a Translation: the Resolver resolves and types it,
// then an emitter writes each step's text for its target. The kinds of
// statement, the result columns, the bind names and the role of SET ROLE are
// the same whatever the target; only the text differs.
#include "server/Adapter.h"
#include "server/adapter/Ast.h"
#include "server/adapter/Emitter.h"

#include <string_view>

namespace korva::server::adapter {

// Throws AdapterError for what the dialect refuses.
Translation TranslateStatement(Statement& statement, std::string_view source, const Catalog& catalog, Emitter& emitter,
                               const BindTypes* bindTypes = nullptr);

} // namespace korva::server::adapter
