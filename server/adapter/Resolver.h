#pragma once
// The first half of translation after parsing: resolves every name of a
// statement against the catalog (tables, columns, stored routines, result
// columns), infers the dialect's types and checks what the dialect refuses,
// writing what it learns into the syntax tree. It knows nothing of any
// target database: an emitter reads the resolved tree and writes the target's
// text, so each target is an emitter over the same resolution.
#include "server/Adapter.h"
#include "server/adapter/Ast.h"

#include <string>
#include <string_view>
#include <vector>

namespace korva::server::adapter {

class Resolver {
public:
    // bindTypes: the types of the values bound, where the target knows them
    // before it runs the statement; a parameter not in it is of unknown type,
    // one in it as Unknown is bound to NULL.
    Resolver(std::string_view source, const Catalog& catalog, const BindTypes* bindTypes = nullptr);

    // One statement (a block: each of its steps). Throws AdapterError.
    void Resolve(Statement& statement);

private:
    void resolveQuery(Query& query, Select* outer);
    void resolveSelect(Select& select, Select* outer);
    void resolveFromItem(FromItem& item, Select* outer);
    void resolveTarget(FromItem& target, Select& scope);
    void resolveInsert(Statement& statement);
    void resolveUpdate(Statement& statement);
    void resolveDelete(Statement& statement);
    void resolveCall(Statement& statement);

    ValueType infer(Expr& e, Select* scope);
    void inferBinary(Expr& top, Select* scope);
    void inferColumn(Expr& e, Select* scope);
    void inferFunction(Expr& e, Select* scope);
    void inferBuiltin(Expr& e, Select* scope);
    void inferWindow(Window& w, Select* scope);

    const RoutineDef* findRoutine(const std::vector<Name>& names) const;
    const TableDef* findTable(const FromItem& item) const;
    // The index of the target's column written as `name`; fails with ORA-00904.
    int targetColumn(const FromItem& target, const Name& name) const;
    // The checks every use of a stored routine shares: a function (not a
    // procedure) where an expression is, called with an argument count it takes.
    void checkRoutineCall(const RoutineDef& r, const std::vector<Name>& names, int argc, bool inExpression,
                          uint32_t pos) const;
    std::string unaliasedName(const Expr& e) const;

    [[noreturn]] void fail(const std::string& what, uint32_t pos) const;

    std::string_view source_;
    const Catalog& catalog_;
    const BindTypes* bindTypes_ = nullptr;
    int generatedAliases_ = 0;
};

// "a"."b" for error texts.
std::string DisplayName(const std::vector<Name>& names);

} // namespace korva::server::adapter
