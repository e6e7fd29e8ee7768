#pragma once
// The second half of translation: the text of one resolved statement in a
// target's own SQL. One emitter per target database (SqliteEmitter for the
// embedded server); all of them read the same resolved tree and apply the
// same conversions (Conversions.h) and built-in table (Builtins.h), so a new
// target only spells what the dialect means in its own terms.
#include "server/adapter/Ast.h"

#include <string>
#include <vector>

namespace korva::server::adapter {

class Emitter {
public:
    virtual ~Emitter() = default;
    // The target's text of a resolved statement that is not a block (a query,
    // INSERT, UPDATE, DELETE, or a procedure call); the names of the bind
    // parameters it uses are added to params in the order of their first use.
    virtual std::string Emit(const Statement& statement, std::vector<std::string>& params) = 0;
};

} // namespace korva::server::adapter
