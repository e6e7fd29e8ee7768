#pragma once
// Second half of the adapter: resolves names against the catalog, infers the
// dialect's types, and writes the SQLite text with the dialect's meaning.
#include "server/Adapter.h"
#include "server/adapter/Ast.h"

#include <string>
#include <string_view>
#include <vector>

namespace korva::server::adapter {

class Translator {
public:
    Translator(std::string_view source, const Catalog& catalog);

    Translation translate(Statement& statement);

private:
    // analysis: names, types, result columns
    void analyzeQuery(Query& query, Select* outer);
    void analyzeSelect(Select& select, Select* outer);
    void analyzeFromItem(FromItem& item, Select* outer);
    ValueType infer(Expr& e, Select* scope);
    void inferColumn(Expr& e, Select* scope);
    void inferFunction(Expr& e, Select* scope);
    void inferWindow(Window& w, Select* scope);
    const RoutineDef* findRoutine(const std::vector<Name>& names) const;
    const TableDef* findTable(const FromItem& item) const;
    std::string unaliasedName(const Expr& e) const;

    // emission
    void emitQuery(const Query& query, std::string& out);
    void emitSelect(const Select& select, std::string& out);
    void emitFromItem(const FromItem& item, std::string& out);
    void emitOrderItems(const std::vector<OrderItem>& items, const Query* query, std::string& out);
    void emit(const Expr& e, std::string& out);
    void emitFunction(const Expr& e, std::string& out);
    void emitConcat(const Expr& e, std::string& out);
    void emitColumnOf(const FromItem& item, int column, std::string& out);
    // Oracle's implicit conversion of a text operand towards a number or date partner.
    void emitAgainst(const Expr& e, ValueType partner, std::string& out);
    // Full conversion to a type (results of decode/nvl, values stored in a column).
    void emitCast(const Expr& e, ValueType target, std::string& out);
    void emitStore(const Expr& e, ValueType column, std::string& out);
    void emitText(const Expr& e, std::string& out);
    void emitNumber(const Expr& e, std::string& out);
    void emitCall(const char* function, const Expr& e, std::string& out);
    void emitArgs(const std::vector<Expr*>& args, size_t from, std::string& out);

    Translation translateStep(Statement& statement);
    void translateInsert(Statement& statement, Translation& t);
    void translateUpdate(Statement& statement, Translation& t);
    void translateDelete(Statement& statement, Translation& t);
    void translateCall(Statement& statement, Translation& t);
    void analyzeTarget(FromItem& target, Select& scope);

    [[noreturn]] void fail(const std::string& what, uint32_t pos) const;
    static std::string displayName(const std::vector<Name>& names);

    std::string_view source_;
    const Catalog& catalog_;
    int generatedAliases_ = 0;
    std::vector<std::string>* params_ = nullptr;
};

} // namespace korva::server::adapter
