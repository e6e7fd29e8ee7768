#pragma once
// The embedded server's target: SQLite text with the dialect's meaning, the
// conversions spelled as the runtime functions of RuntimeNames.h, every name
// double-quoted.
#include "server/adapter/Conversions.h"
#include "server/adapter/Emitter.h"

#include <string>
#include <vector>

namespace korva::server::adapter {

class SqliteEmitter : public Emitter {
public:
    std::string Emit(const Statement& statement, std::vector<std::string>& params) override;

private:
    void emitQuery(const Query& query);
    void emitSelect(const Select& select);
    void emitFromItem(const FromItem& item);
    void emitOrderItems(const std::vector<OrderItem>& items, const Query* query);
    void emitColumnOf(const FromItem& item, int column);
    void emit(const Expr& e);
    void emitConverted(const Expr& e, Conversion conversion);
    void emitConcat(const Expr& e);
    void emitConcatParts(const std::vector<const Expr*>& parts, size_t from, size_t to);
    void emitLogical(const std::vector<const Expr*>& terms, size_t from, size_t to, const char* op);
    void emitArithmetic(const Expr& e);
    void emitArithmeticTerms(const char* function, char kind, const std::vector<const Expr*>& terms,
                             const std::string& ops, size_t from, size_t to);
    void emitFunction(const Expr& e);
    void emitBuiltin(const Expr& e);
    void emitAggregate(const Expr& e, const char* name);
    void emitCall(const char* function, const Expr& e);
    void emitArgs(const std::vector<Expr*>& args);
    void emitInsert(const Statement& s);
    void emitUpdate(const Statement& s);
    void emitDelete(const Statement& s);
    void emitProcedureCall(const Statement& s);

    std::string out_;
    std::vector<std::string>* params_ = nullptr;
    int depth_ = 0;
};

} // namespace korva::server::adapter
