#pragma once
// The second half of translation: the text of one resolved statement in a
// target's own SQL. The Emitter is the one writer for every target: it walks
// the resolved tree, applies the conversions (Conversions.h) and the built-in
// table (Builtins.h), writes chains of operators flat in balanced groups, and
// asks the target's Spelling (SqliteSpelling, PostgresSpelling) only how that
// target spells a name, a function or an operator. A new target adds a
// spelling; the rules of the text stay here, once.
#include "server/adapter/Ast.h"
#include "server/adapter/Conversions.h"
#include "server/adapter/Spelling.h"

#include <cstddef>
#include <string>
#include <vector>

namespace korva::server::adapter {

class Emitter {
public:
    explicit Emitter(const Spelling& spelling) : spelling_(spelling) {}

    // The target's text of a resolved statement that is not a block (a query,
    // INSERT, UPDATE, DELETE, or a procedure call); the names of the bind
    // parameters it uses are added to params in the order of their first use.
    std::string Emit(const Statement& statement, std::vector<std::string>& params);

    // Longest run of terms written flat; longer chains go in balanced groups
    // (SQLite refuses calls of more arguments and deeper nesting, PostgreSQL's
    // parser recurses once per operator and refuses a few thousand).
    static constexpr std::size_t kChainGroup = 64;

private:
    struct Chain;

    void emitQuery(const Query& query);
    void emitSelect(const Select& select);
    void emitFromItem(const FromItem& item);
    void emitOrderItems(const std::vector<OrderItem>& items, const Query* query);
    void emitColumnOf(const FromItem& item, int column);
    void emitBind(const std::string& name);
    void emit(const Expr& e);
    void emitConverted(const Expr& e, Conversion conversion);
    void emitCall(const char* function, const Expr& e);
    void emitArgs(const std::vector<Expr*>& args);
    void emitConcat(const Expr& e);
    void emitConcatParts(const std::vector<const Expr*>& parts, size_t from, size_t to);
    void emitLogical(const std::vector<const Expr*>& terms, size_t from, size_t to, const char* op);
    void emitArithmetic(const Expr& e);
    void emitChainPart(const Chain& chain, const ChainRun& part, size_t from, size_t to);
    void emitChainTerm(const Chain& chain, size_t i);
    void emitDateSteps(const Chain& chain);
    void emitDateOperand(const Expr& e);
    void emitFunction(const Expr& e);
    void emitBuiltin(const Expr& e);
    void emitAggregate(const Expr& e, const char* name);
    void emitInsert(const Statement& s);
    void emitUpdate(const Statement& s);
    void emitDelete(const Statement& s);
    void emitProcedureCall(const Statement& s);

    const Spelling& spelling_;
    std::string out_;
    std::vector<std::string>* params_ = nullptr;
    int depth_ = 0;
    const Select* fromListOf_ = nullptr; // the SELECT whose FROM list is being written
};

} // namespace korva::server::adapter
