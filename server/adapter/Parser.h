#pragma once
// Recursive-descent parser of the dialect: tokens in, syntax tree out.
// Syntax errors carry the server's error code and the line and column.
#include "server/adapter/Ast.h"
#include "server/adapter/Lexer.h"

#include <string_view>
#include <vector>

namespace korva::server::adapter {

class Parser {
public:
    Parser(std::string_view source, const std::vector<Token>& tokens, Ast& ast);

    // One whole statement; throws AdapterError.
    Statement* ParseStatement();

private:
    const Token& peek(size_t ahead = 0) const;
    const Token& next();
    bool acceptSymbol(std::string_view symbol);
    bool acceptWord(std::string_view word);
    void expectSymbol(std::string_view symbol);
    void expectWord(std::string_view word);
    [[noreturn]] void fail(const std::string& what, const Token& at) const;
    [[noreturn]] void failMissingExpression() const;

    bool atReserved() const;
    bool startsQuery() const;
    bool atName() const;
    Name takeName();
    std::vector<Name> takeDottedName();
    bool takeAlias(Name& alias, bool allowAs);
    void expectStatementEnd();

    Statement* parseDml(bool inBlock);
    Statement* parseInsert();
    Statement* parseUpdate();
    Statement* parseDelete();
    Statement* parseBlock();
    Statement* parseSetRole();
    FromItem* parseTarget(bool allowAlias);

    Query* parseQuery();
    Select* parseQueryTerm();
    Select* parseSelect();
    void parseFrom(Select& select);
    FromItem* parseFromItem();
    void parseOrderBy(std::vector<OrderItem>& items);

    Expr* parseExpr();
    Expr* parseAnd();
    Expr* parseNot();
    Expr* parseComparison();
    Expr* parseAdditive();
    Expr* parseMultiplicative();
    Expr* parseUnary();
    Expr* parsePrimary();
    Expr* parseCase(const Token& start);
    Expr* parseNameOrCall();
    Window* parseWindow();
    Expr* make(ExprKind kind, uint32_t begin);
    Expr* binary(BinOp op, Expr* left, Expr* right);

    std::string_view source_;
    const std::vector<Token>& tokens_;
    Ast& ast_;
    size_t at_ = 0;
    int depth_ = 0; // nesting of expressions and queries, bounded to keep the stack safe
};

} // namespace korva::server::adapter
