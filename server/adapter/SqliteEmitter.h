#pragma once
// The embedded server's target: SQLite text with the dialect's meaning, the
// conversions spelled as the runtime functions of RuntimeNames.h, every name
// double-quoted. Another target whose SQL differs only in a few spellings
// derives from it and overrides those (the protected members below): the
// walk of the tree and the conversions stay one.
#include "server/adapter/Conversions.h"
#include "server/adapter/Emitter.h"

#include <string>
#include <vector>

namespace korva::server::adapter {

class SqliteEmitter : public Emitter {
public:
    std::string Emit(const Statement& statement, std::vector<std::string>& params) override;

    // Longest run of terms written flat; longer chains go in balanced groups
    // (SQLite refuses calls of more arguments and deeper nesting).
    static constexpr std::size_t kChainGroup = 64;

protected:
    // A bind parameter; noteParam records its name and gives its index.
    virtual void emitBind(const std::string& name);
    std::size_t noteParam(const std::string& name);
    virtual void emitTable(const TableDef& def);
    virtual const char* aggregateName(Fn fn) const;
    virtual const char* nvlFunction() const;     // with its "("
    virtual const char* nullSafeEquals() const;  // NULL equals NULL
    virtual const char* noEscape() const;        // after a LIKE without ESCAPE
    virtual void emitArithmetic(const Expr& e);
    virtual void emitBuiltin(const Expr& e);
    // Written at the end of an inline view of a SELECT's FROM list, inside its
    // parentheses; `outer` is the SELECT whose FROM list it is in.
    virtual const char* inlineViewEnd(const FromItem& item, const Select& outer) const;
    void emit(const Expr& e);
    void emitConverted(const Expr& e, Conversion conversion);
    void emitArgs(const std::vector<Expr*>& args);
    // The terms of the chain of + and - (or of * and /) that e heads, left
    // to right, with the operator before each (ops[0]: the chain's first);
    // walked along the left edge, so a chain of any length costs no stack.
    static void ChainTerms(const Expr& e, std::vector<const Expr*>& terms, std::vector<BinOp>& ops);

    std::string out_;

private:
    void emitQuery(const Query& query);
    void emitSelect(const Select& select);
    void emitFromItem(const FromItem& item);
    void emitOrderItems(const std::vector<OrderItem>& items, const Query* query);
    void emitColumnOf(const FromItem& item, int column);
    void emitConcat(const Expr& e);
    void emitConcatParts(const std::vector<const Expr*>& parts, size_t from, size_t to);
    void emitLogical(const std::vector<const Expr*>& terms, size_t from, size_t to, const char* op);
    void emitArithmeticTerms(const char* function, char kind, const std::vector<const Expr*>& terms,
                             const std::string& ops, size_t from, size_t to);
    void emitFunction(const Expr& e);
    void emitAggregate(const Expr& e, const char* name);
    void emitCall(const char* function, const Expr& e);
    void emitInsert(const Statement& s);
    void emitUpdate(const Statement& s);
    void emitDelete(const Statement& s);
    void emitProcedureCall(const Statement& s);

    std::vector<std::string>* params_ = nullptr;
    int depth_ = 0;
    const Select* fromListOf_ = nullptr; // the SELECT whose FROM list is being written
};

} // namespace korva::server::adapter
