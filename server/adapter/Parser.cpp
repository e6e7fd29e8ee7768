#include "server/adapter/Parser.h"

#include "server/adapter/Identifiers.h"

#include <algorithm>
#include <array>

namespace korva::server::adapter {
namespace {

bool IsDdl(const Token& t)
{
    static constexpr std::string_view kDdl[] = {"CREATE", "ALTER", "DROP", "TRUNCATE", "GRANT",
                                                "REVOKE", "RENAME", "COMMENT", "ANALYZE", "AUDIT",
                                                "NOAUDIT", "PURGE", "FLASHBACK"};
    if (t.kind != TokenKind::Ident)
        return false;
    for (auto word : kDdl)
        if (t.value == word)
            return true;
    return false;
}

constexpr int kMaxDepth = 200;

class DepthGuard {
public:
    DepthGuard(int& depth, bool& tooDeep) : depth_(depth) { tooDeep = ++depth_ > kMaxDepth; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

} // namespace

Parser::Parser(std::string_view source, const std::vector<Token>& tokens, Ast& ast)
    : source_(source), tokens_(tokens), ast_(ast)
{
}

const Token& Parser::peek(size_t ahead) const
{
    const size_t i = std::min(at_ + ahead, tokens_.size() - 1);
    return tokens_[i];
}

const Token& Parser::next()
{
    const Token& t = tokens_[at_];
    if (at_ + 1 < tokens_.size())
        ++at_;
    return t;
}

bool Parser::acceptSymbol(std::string_view symbol)
{
    if (peek().Is(symbol)) {
        next();
        return true;
    }
    return false;
}

bool Parser::acceptWord(std::string_view word)
{
    if (peek().IsWord(word)) {
        next();
        return true;
    }
    return false;
}

void Parser::fail(const std::string& what, const Token& at) const
{
    std::string message = what;
    message += " (";
    message += Where(source_, at.pos);
    if (at.kind == TokenKind::End) {
        message += ", at the end of the statement)";
    } else {
        message += ", near \"";
        message += at.text.substr(0, 40);
        message += "\")";
    }
    throw AdapterError(message);
}

void Parser::failMissingExpression() const { fail("ORA-00936: missing expression", peek()); }

void Parser::expectSymbol(std::string_view symbol)
{
    if (acceptSymbol(symbol))
        return;
    if (symbol == ")")
        fail("ORA-00907: missing right parenthesis", peek());
    if (symbol == "(")
        fail("ORA-00906: missing left parenthesis", peek());
    if (symbol == ",")
        fail("ORA-00917: missing comma", peek());
    fail("expected \"" + std::string(symbol) + "\"", peek());
}

void Parser::expectWord(std::string_view word)
{
    if (acceptWord(word))
        return;
    if (word == "FROM")
        fail("ORA-00923: FROM keyword not found where expected", peek());
    if (word == "BY")
        fail("ORA-00924: missing BY keyword", peek());
    if (word == "INTO")
        fail("ORA-00925: missing INTO keyword", peek());
    if (word == "SET")
        fail("ORA-00971: missing SET keyword", peek());
    if (word == "THEN")
        fail("ORA-00905: missing keyword", peek());
    if (word == "END")
        fail("ORA-00905: missing keyword", peek());
    fail("ORA-00905: missing keyword " + std::string(word), peek());
}

bool Parser::atReserved() const
{
    const Token& t = peek();
    return t.kind == TokenKind::Ident && t.reserved;
}

bool Parser::atName() const
{
    const Token& t = peek();
    return t.kind == TokenKind::QuotedIdent || (t.kind == TokenKind::Ident && !t.reserved);
}

Name Parser::takeName()
{
    if (!atName())
        fail("ORA-00904: invalid identifier", peek());
    const Token& t = next();
    return Name{t.value, t.kind == TokenKind::QuotedIdent, t.pos};
}

std::vector<Name> Parser::takeDottedName()
{
    std::vector<Name> names;
    names.push_back(takeName());
    while (peek().Is(".") && (peek(1).kind == TokenKind::Ident || peek(1).kind == TokenKind::QuotedIdent)) {
        next();
        names.push_back(takeName());
    }
    return names;
}

bool Parser::takeAlias(Name& alias, bool allowAs)
{
    if (allowAs && acceptWord("AS")) {
        alias = takeName();
        return true;
    }
    if (atName()) {
        alias = takeName();
        return true;
    }
    return false;
}

bool Parser::startsQuery() const
{
    size_t i = 0;
    while (peek(i).Is("("))
        ++i;
    return peek(i).IsWord("SELECT") || peek(i).IsWord("WITH");
}

void Parser::expectStatementEnd()
{
    const Token& t = peek();
    if (t.kind == TokenKind::End)
        return;
    if (t.Is(";"))
        fail("ORA-00911: invalid character", t);
    fail("ORA-00933: SQL command not properly ended", t);
}

Statement* Parser::ParseStatement()
{
    const Token& first = peek();
    Statement* statement = nullptr;
    if (first.kind == TokenKind::End)
        fail("ORA-00900: invalid SQL statement", first);
    if (startsQuery()) {
        statement = ast_.Make<Statement>();
        statement->kind = StmtKind::Query;
        statement->pos = first.pos;
        statement->query = parseQuery();
    } else if (first.IsWord("INSERT") || first.IsWord("UPDATE") || first.IsWord("DELETE")) {
        statement = parseDml(false);
    } else if (first.IsWord("BEGIN")) {
        return parseBlock();
    } else if (first.IsWord("SET") && peek(1).IsWord("ROLE")) {
        statement = parseSetRole();
        // Whatever follows may be part of a mistyped password: never echo it.
        if (peek().kind != TokenKind::End)
            throw AdapterError("ORA-00933: SQL command not properly ended (after SET ROLE " + statement->role + ")");
    } else if (first.IsWord("COMMIT") || first.IsWord("ROLLBACK")) {
        next();
        statement = ast_.Make<Statement>();
        statement->kind = first.IsWord("COMMIT") ? StmtKind::Commit : StmtKind::Rollback;
        statement->pos = first.pos;
        acceptWord("WORK");
    } else if (IsDdl(first)) {
        fail("data definition statements (" + first.value + ") are not supported by the embedded server",
             first);
    } else if (first.IsWord("DECLARE")) {
        fail("anonymous blocks with DECLARE are not supported by the embedded server", first);
    } else {
        fail("ORA-00900: invalid SQL statement", first);
    }
    expectStatementEnd();
    return statement;
}

Statement* Parser::parseDml(bool inBlock)
{
    (void)inBlock;
    if (peek().IsWord("INSERT"))
        return parseInsert();
    if (peek().IsWord("UPDATE"))
        return parseUpdate();
    return parseDelete();
}

FromItem* Parser::parseTarget(bool allowAlias)
{
    auto* item = ast_.Make<FromItem>();
    item->pos = peek().pos;
    if (peek().Is("("))
        fail("changing an inline view is not supported by the embedded server", peek());
    item->table = takeDottedName();
    if (item->table.size() > 2)
        fail("ORA-00933: SQL command not properly ended", peek());
    if (allowAlias)
        item->hasAlias = takeAlias(item->alias, false);
    return item;
}

Statement* Parser::parseInsert()
{
    auto* s = ast_.Make<Statement>();
    s->kind = StmtKind::Insert;
    s->pos = next().pos;
    expectWord("INTO");
    s->target = parseTarget(false);
    if (peek().Is("(") && !startsQuery()) {
        next();
        s->hasColumns = true;
        do {
            std::vector<Name> column = takeDottedName();
            s->columns.push_back(column.back());
        } while (acceptSymbol(","));
        expectSymbol(")");
    }
    if (acceptWord("VALUES")) {
        expectSymbol("(");
        do {
            s->values.push_back(parseExpr());
        } while (acceptSymbol(","));
        expectSymbol(")");
    } else if (startsQuery()) {
        s->query = parseQuery();
    } else {
        fail("ORA-00926: missing VALUES keyword", peek());
    }
    if (peek().IsWord("RETURNING"))
        fail("RETURNING clauses are not supported by the embedded server", peek());
    return s;
}

Statement* Parser::parseUpdate()
{
    auto* s = ast_.Make<Statement>();
    s->kind = StmtKind::Update;
    s->pos = next().pos;
    s->target = parseTarget(true);
    expectWord("SET");
    do {
        if (peek().Is("("))
            fail("assigning a list of columns from a subquery is not supported by the embedded server",
                 peek());
        Assignment a;
        std::vector<Name> column = takeDottedName();
        a.column = column.back();
        expectSymbol("=");
        a.value = parseExpr();
        s->assignments.push_back(std::move(a));
    } while (acceptSymbol(","));
    if (acceptWord("WHERE"))
        s->where = parseExpr();
    if (peek().IsWord("RETURNING"))
        fail("RETURNING clauses are not supported by the embedded server", peek());
    return s;
}

Statement* Parser::parseDelete()
{
    auto* s = ast_.Make<Statement>();
    s->kind = StmtKind::Delete;
    s->pos = next().pos;
    acceptWord("FROM");
    s->target = parseTarget(true);
    if (acceptWord("WHERE"))
        s->where = parseExpr();
    if (peek().IsWord("RETURNING"))
        fail("RETURNING clauses are not supported by the embedded server", peek());
    return s;
}

Statement* Parser::parseBlock()
{
    auto* block = ast_.Make<Statement>();
    block->kind = StmtKind::Block;
    block->pos = next().pos;
    while (!peek().IsWord("END")) {
        const Token& t = peek();
        if (t.kind == TokenKind::End)
            fail("PLS-00103: Encountered the symbol \"end-of-file\"", t);
        Statement* step = nullptr;
        if (t.IsWord("NULL")) {
            next();
            step = ast_.Make<Statement>();
            step->kind = StmtKind::Null;
            step->pos = t.pos;
        } else if (t.IsWord("INSERT") || t.IsWord("UPDATE") || t.IsWord("DELETE")) {
            step = parseDml(true);
        } else if (t.IsWord("COMMIT") || t.IsWord("ROLLBACK")) {
            next();
            step = ast_.Make<Statement>();
            step->kind = t.IsWord("COMMIT") ? StmtKind::Commit : StmtKind::Rollback;
            step->pos = t.pos;
            acceptWord("WORK");
        } else if (t.IsWord("SELECT")) {
            fail("PLS-00428: an INTO clause is expected in this SELECT statement", t);
        } else if (t.IsWord("BEGIN") || t.IsWord("DECLARE") || t.IsWord("IF") || t.IsWord("FOR")
                   || t.IsWord("LOOP") || t.IsWord("WHILE")) {
            fail("PL/SQL control statements are not supported by the embedded server", t);
        } else if (atName()) {
            step = ast_.Make<Statement>();
            step->kind = StmtKind::Call;
            step->pos = t.pos;
            step->callName = takeDottedName();
            if (acceptSymbol("(")) {
                step->callHasParens = true;
                if (!peek().Is(")")) {
                    do {
                        step->callArgs.push_back(parseExpr());
                    } while (acceptSymbol(","));
                }
                expectSymbol(")");
            }
            if (peek().Is(":="))
                fail("assignments are not supported by the embedded server", peek());
        } else {
            fail("PLS-00103: Encountered the symbol \"" + std::string(t.text) + "\"", t);
        }
        if (!acceptSymbol(";"))
            fail("PLS-00103: Encountered the symbol \"" + std::string(peek().text)
                     + "\" when expecting \";\"",
                 peek());
        block->steps.push_back(step);
    }
    next(); // END
    if (block->steps.empty())
        fail("PLS-00103: Encountered the symbol \"END\"", peek());
    if (!acceptSymbol(";"))
        fail("PLS-00103: Encountered the symbol \"end-of-file\" when expecting \";\"", peek());
    if (peek().kind != TokenKind::End)
        fail("PLS-00103: Encountered the symbol \"" + std::string(peek().text) + "\"", peek());
    return block;
}

Statement* Parser::parseSetRole()
{
    auto* s = ast_.Make<Statement>();
    s->kind = StmtKind::SetRole;
    s->pos = next().pos;
    next(); // ROLE
    const Token& role = peek();
    if (role.kind != TokenKind::Ident && role.kind != TokenKind::QuotedIdent)
        fail("ORA-01919: role does not exist", role);
    next();
    s->role = role.kind == TokenKind::Ident ? role.value : UpperName(role.value);
    if (!acceptWord("IDENTIFIED"))
        fail("SET ROLE without IDENTIFIED BY is not supported by the embedded server", peek());
    expectWord("BY");
    const Token& password = peek();
    if (password.kind != TokenKind::Ident && password.kind != TokenKind::QuotedIdent
        && password.kind != TokenKind::Number)
        // The password itself is never echoed.
        throw AdapterError("ORA-01979: missing or invalid password for role '" + s->role + "'");
    next();
    s->password = password.kind == TokenKind::QuotedIdent ? password.value : std::string(password.text);
    return s;
}

// ---------------------------------------------------------------- queries

Query* Parser::parseQuery()
{
    bool tooDeep = false;
    DepthGuard guard(depth_, tooDeep);
    if (tooDeep)
        fail("statement nested too deeply", peek());
    if (peek().IsWord("WITH"))
        fail("WITH clauses are not supported by the embedded server", peek());
    auto* query = ast_.Make<Query>();
    query->branches.push_back(parseQueryTerm());
    for (;;) {
        SetOp op;
        if (acceptWord("UNION"))
            op = acceptWord("ALL") ? SetOp::UnionAll : SetOp::Union;
        else if (acceptWord("INTERSECT"))
            op = SetOp::Intersect;
        else if (acceptWord("MINUS"))
            op = SetOp::Minus;
        else
            break;
        query->ops.push_back(op);
        query->branches.push_back(parseQueryTerm());
    }
    if (peek().IsWord("ORDER"))
        parseOrderBy(query->orderBy);
    if (peek().IsWord("FOR"))
        fail("SELECT ... FOR UPDATE is not supported by the embedded server", peek());
    return query;
}

Select* Parser::parseQueryTerm()
{
    if (!peek().Is("("))
        return parseSelect();
    // A parenthesised member of a compound query is the same rows as a
    // select of everything from it, which SQLite accepts as a member.
    const Token& open = next();
    auto* select = ast_.Make<Select>();
    select->pos = open.pos;
    auto* star = make(ExprKind::Star, open.pos);
    star->end = open.pos;
    select->items.push_back(SelectItem{star, false, {}});
    auto* item = ast_.Make<FromItem>();
    item->pos = open.pos;
    item->query = parseQuery();
    expectSymbol(")");
    select->from.push_back(item);
    return select;
}

Select* Parser::parseSelect()
{
    if (!peek().IsWord("SELECT"))
        fail("ORA-00928: missing SELECT keyword", peek());
    auto* select = ast_.Make<Select>();
    select->pos = next().pos;
    if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
        select->distinct = true;
    else
        acceptWord("ALL");
    do {
        SelectItem item;
        const Token& t = peek();
        if (t.Is("*")) {
            next();
            item.expr = make(ExprKind::Star, t.pos);
            item.expr->end = t.end;
        } else if (atName() && peek(1).Is(".")
                   && ((peek(2).Is("*"))
                       || (peek(2).kind != TokenKind::Symbol && peek(3).Is(".") && peek(4).Is("*")))) {
            auto* star = make(ExprKind::Star, t.pos);
            star->names.push_back(takeName());
            next();
            if (!peek().Is("*")) {
                star->names.push_back(takeName());
                next();
            }
            star->end = next().end;
            item.expr = star;
        } else {
            item.expr = parseExpr();
            item.hasAlias = takeAlias(item.alias, true);
        }
        select->items.push_back(std::move(item));
    } while (acceptSymbol(","));
    if (peek().IsWord("INTO"))
        fail("SELECT ... INTO is not supported by the embedded server", peek());
    expectWord("FROM");
    parseFrom(*select);
    for (;;) {
        if (acceptWord("WHERE")) {
            if (select->where)
                fail("ORA-00933: SQL command not properly ended", peek());
            select->where = parseExpr();
        } else if (peek().IsWord("GROUP")) {
            next();
            expectWord("BY");
            do {
                select->groupBy.push_back(parseExpr());
            } while (acceptSymbol(","));
        } else if (acceptWord("HAVING")) {
            select->having = parseExpr();
        } else if (peek().IsWord("CONNECT") || peek().IsWord("START")) {
            fail("hierarchical queries (CONNECT BY) are not supported by the embedded server", peek());
        } else {
            break;
        }
    }
    return select;
}

void Parser::parseFrom(Select& select)
{
    select.from.push_back(parseFromItem());
    for (;;) {
        JoinKind join;
        if (acceptSymbol(",")) {
            join = JoinKind::Comma;
        } else if (peek().IsWord("JOIN") || peek().IsWord("INNER")) {
            acceptWord("INNER");
            expectWord("JOIN");
            join = JoinKind::Inner;
        } else if (peek().IsWord("LEFT") || peek().IsWord("RIGHT") || peek().IsWord("FULL")) {
            const Token& t = next();
            join = t.IsWord("LEFT") ? JoinKind::Left : t.IsWord("RIGHT") ? JoinKind::Right : JoinKind::Full;
            acceptWord("OUTER");
            expectWord("JOIN");
        } else if (peek().IsWord("CROSS")) {
            next();
            expectWord("JOIN");
            join = JoinKind::Cross;
        } else if (peek().IsWord("NATURAL")) {
            fail("NATURAL joins are not supported by the embedded server", peek());
        } else {
            break;
        }
        FromItem* item = parseFromItem();
        item->join = join;
        if (join != JoinKind::Comma && join != JoinKind::Cross) {
            if (peek().IsWord("USING"))
                fail("JOIN ... USING is not supported by the embedded server; use ON", peek());
            if (!acceptWord("ON"))
                fail("ORA-00905: missing keyword", peek());
            item->on = parseExpr();
        }
        select.from.push_back(item);
    }
}

FromItem* Parser::parseFromItem()
{
    auto* item = ast_.Make<FromItem>();
    item->pos = peek().pos;
    if (peek().Is("(")) {
        if (!startsQuery())
            fail("parenthesised joins are not supported by the embedded server", peek());
        next();
        item->query = parseQuery();
        expectSymbol(")");
    } else {
        if (!atName())
            fail("ORA-00903: invalid table name", peek());
        item->table = takeDottedName();
        if (item->table.size() > 2)
            fail("ORA-00933: SQL command not properly ended", peek());
        if (peek().Is("@"))
            fail("database links are not supported by the embedded server", peek());
    }
    item->hasAlias = takeAlias(item->alias, true);
    return item;
}

void Parser::parseOrderBy(std::vector<OrderItem>& items)
{
    next(); // ORDER
    if (peek().IsWord("SIBLINGS"))
        fail("ORDER SIBLINGS BY is not supported by the embedded server", peek());
    expectWord("BY");
    do {
        OrderItem item;
        item.expr = parseExpr();
        if (acceptWord("DESC"))
            item.desc = true;
        else
            acceptWord("ASC");
        if (acceptWord("NULLS")) {
            if (acceptWord("FIRST"))
                item.nulls = 1;
            else if (acceptWord("LAST"))
                item.nulls = 2;
            else
                fail("ORA-00905: missing keyword", peek());
        }
        items.push_back(item);
    } while (acceptSymbol(","));
}

// ---------------------------------------------------------------- expressions

Expr* Parser::make(ExprKind kind, uint32_t begin)
{
    Expr* e = ast_.Make<Expr>();
    e->kind = kind;
    e->begin = begin;
    return e;
}

Expr* Parser::binary(BinOp op, Expr* left, Expr* right)
{
    Expr* e = make(ExprKind::Binary, left->begin);
    e->op = op;
    e->args = {left, right};
    e->end = right->end;
    return e;
}


Expr* Parser::parseExpr()
{
    bool tooDeep = false;
    DepthGuard guard(depth_, tooDeep);
    if (tooDeep)
        fail("statement nested too deeply", peek());
    Expr* left = parseAnd();
    while (acceptWord("OR"))
        left = binary(BinOp::Or, left, parseAnd());
    return left;
}

Expr* Parser::parseAnd()
{
    Expr* left = parseNot();
    while (acceptWord("AND"))
        left = binary(BinOp::And, left, parseNot());
    return left;
}

Expr* Parser::parseNot()
{
    bool tooDeep = false;
    DepthGuard guard(depth_, tooDeep);
    if (tooDeep)
        fail("statement nested too deeply", peek());
    if (peek().IsWord("NOT")) {
        const Token& t = next();
        Expr* e = make(ExprKind::Not, t.pos);
        e->args.push_back(parseNot());
        e->end = e->args[0]->end;
        return e;
    }
    return parseComparison();
}

Expr* Parser::parseComparison()
{
    if (peek().IsWord("EXISTS")) {
        const Token& t = next();
        Expr* e = make(ExprKind::Exists, t.pos);
        expectSymbol("(");
        e->query = parseQuery();
        expectSymbol(")");
        e->end = tokens_[at_ - 1].end;
        return e;
    }
    Expr* left = parseAdditive();
    const Token& t = peek();
    auto finish = [&](Expr* e) {
        e->end = tokens_[at_ - 1].end;
        return e;
    };
    if (t.kind == TokenKind::Symbol) {
        BinOp op;
        if (t.text == "=") op = BinOp::Eq;
        else if (t.text == "<>" || t.text == "!=" || t.text == "^=") op = BinOp::Ne;
        else if (t.text == "<") op = BinOp::Lt;
        else if (t.text == "<=") op = BinOp::Le;
        else if (t.text == ">") op = BinOp::Gt;
        else if (t.text == ">=") op = BinOp::Ge;
        else return left;
        next();
        if (peek().IsWord("ANY") || peek().IsWord("SOME") || peek().IsWord("ALL"))
            fail("comparisons with ANY, SOME or ALL are not supported by the embedded server", peek());
        return binary(op, left, parseAdditive());
    }
    if (t.kind != TokenKind::Ident)
        return left;
    bool negated = false;
    if (t.IsWord("NOT") && (peek(1).IsWord("IN") || peek(1).IsWord("LIKE") || peek(1).IsWord("BETWEEN"))) {
        next();
        negated = true;
    }
    if (acceptWord("IS")) {
        Expr* e = make(ExprKind::IsNull, left->begin);
        e->negated = acceptWord("NOT");
        if (!acceptWord("NULL"))
            fail("ORA-00908: missing NULL keyword", peek());
        e->args.push_back(left);
        return finish(e);
    }
    if (acceptWord("LIKE")) {
        Expr* e = make(ExprKind::Like, left->begin);
        e->negated = negated;
        e->args.push_back(left);
        e->args.push_back(parseAdditive());
        if (acceptWord("ESCAPE"))
            e->args.push_back(parseAdditive());
        return finish(e);
    }
    if (acceptWord("BETWEEN")) {
        Expr* e = make(ExprKind::Between, left->begin);
        e->negated = negated;
        e->args.push_back(left);
        e->args.push_back(parseAdditive());
        expectWord("AND");
        e->args.push_back(parseAdditive());
        return finish(e);
    }
    if (acceptWord("IN")) {
        expectSymbol("(");
        Expr* e;
        if (startsQuery()) {
            e = make(ExprKind::InQuery, left->begin);
            e->args.push_back(left);
            e->query = parseQuery();
        } else {
            e = make(ExprKind::InList, left->begin);
            e->args.push_back(left);
            do {
                e->args.push_back(parseExpr());
            } while (acceptSymbol(","));
        }
        expectSymbol(")");
        e->negated = negated;
        return finish(e);
    }
    if (negated)
        fail("ORA-00920: invalid relational operator", peek());
    return left;
}

Expr* Parser::parseAdditive()
{
    Expr* left = parseMultiplicative();
    for (;;) {
        BinOp op;
        if (peek().Is("+")) op = BinOp::Add;
        else if (peek().Is("-")) op = BinOp::Sub;
        else if (peek().Is("||")) op = BinOp::Concat;
        else return left;
        next();
        left = binary(op, left, parseMultiplicative());
    }
}

Expr* Parser::parseMultiplicative()
{
    Expr* left = parseUnary();
    for (;;) {
        BinOp op;
        if (peek().Is("*")) op = BinOp::Mul;
        else if (peek().Is("/")) op = BinOp::Div;
        else return left;
        next();
        left = binary(op, left, parseUnary());
    }
}

Expr* Parser::parseUnary()
{
    bool tooDeep = false;
    DepthGuard guard(depth_, tooDeep);
    if (tooDeep)
        fail("statement nested too deeply", peek());
    if (peek().Is("-")) {
        const Token& t = next();
        Expr* e = make(ExprKind::Negate, t.pos);
        e->args.push_back(parseUnary());
        e->end = e->args[0]->end;
        return e;
    }
    if (acceptSymbol("+"))
        return parseUnary();
    return parsePrimary();
}

Expr* Parser::parsePrimary()
{
    const Token& t = peek();
    switch (t.kind) {
    case TokenKind::Number: {
        next();
        Expr* e = make(ExprKind::Number, t.pos);
        e->text = t.text;
        e->end = t.end;
        return e;
    }
    case TokenKind::String: {
        next();
        Expr* e = make(ExprKind::String, t.pos);
        e->text = t.text;
        e->end = t.end;
        return e;
    }
    case TokenKind::Bind: {
        next();
        Expr* e = make(ExprKind::Bind, t.pos);
        e->bind = t.value;
        e->end = t.end;
        return e;
    }
    case TokenKind::Symbol:
        if (t.Is("(")) {
            if (startsQuery()) {
                next();
                Expr* e = make(ExprKind::Subquery, t.pos);
                e->query = parseQuery();
                expectSymbol(")");
                e->end = tokens_[at_ - 1].end;
                return e;
            }
            next();
            Expr* inner = parseExpr();
            if (peek().Is(","))
                fail("lists of values in parentheses are not supported by the embedded server", peek());
            expectSymbol(")");
            // Keep the parentheses in the span: they are part of an unaliased column's name.
            inner->begin = t.pos;
            inner->end = tokens_[at_ - 1].end;
            return inner;
        }
        if (t.Is(":="))
            fail("ORA-00911: invalid character", t);
        failMissingExpression();
    case TokenKind::QuotedIdent:
        return parseNameOrCall();
    case TokenKind::Ident:
        if (t.value == "NULL") {
            next();
            Expr* e = make(ExprKind::Null, t.pos);
            e->end = t.end;
            return e;
        }
        if (t.value == "CASE")
            return parseCase(next());
        if (t.value == "SYSDATE" || t.value == "USER") {
            next();
            Expr* e = make(t.value == "SYSDATE" ? ExprKind::Sysdate : ExprKind::User, t.pos);
            e->end = t.end;
            return e;
        }
        if (t.value == "DATE" && peek(1).kind == TokenKind::String)
            fail("DATE literals are not supported by the embedded server; use to_date", t);
        if (t.value == "PRIOR" || t.value == "ROWNUM" || t.value == "LEVEL")
            fail(t.value + " is not supported by the embedded server", t);
        if (t.reserved)
            failMissingExpression();
        return parseNameOrCall();
    case TokenKind::End:
        failMissingExpression();
    }
    failMissingExpression();
}

Expr* Parser::parseCase(const Token& start)
{
    Expr* e = make(ExprKind::Case, start.pos);
    if (!peek().IsWord("WHEN")) {
        e->simpleCase = true;
        e->args.push_back(parseExpr());
    }
    if (!peek().IsWord("WHEN"))
        fail("ORA-00905: missing keyword", peek());
    while (acceptWord("WHEN")) {
        e->args.push_back(parseExpr());
        expectWord("THEN");
        e->args.push_back(parseExpr());
    }
    if (acceptWord("ELSE")) {
        e->hasElse = true;
        e->args.push_back(parseExpr());
    }
    expectWord("END");
    e->end = tokens_[at_ - 1].end;
    return e;
}

Expr* Parser::parseNameOrCall()
{
    const Token& first = peek();
    std::vector<Name> names = takeDottedName();
    if (peek().Is("(")) {
        if (peek(1).Is("+") && peek(2).Is(")"))
            fail("outer join operator (+) is not supported; use LEFT JOIN", peek());
        next();
        Expr* e = make(ExprKind::Function, first.pos);
        e->names = std::move(names);
        e->hasParens = true;
        if (peek().Is("*")) {
            next();
            e->countStar = true;
        } else if (!peek().Is(")")) {
            if (acceptWord("DISTINCT") || acceptWord("UNIQUE"))
                e->distinct = true;
            else
                acceptWord("ALL");
            do {
                e->args.push_back(parseExpr());
            } while (acceptSymbol(","));
        }
        expectSymbol(")");
        if (peek().IsWord("OVER")) {
            next();
            e->over = parseWindow();
        } else if (peek().IsWord("WITHIN") || peek().IsWord("KEEP")) {
            fail("ordered-set aggregates are not supported by the embedded server", peek());
        }
        e->end = tokens_[at_ - 1].end;
        return e;
    }
    Expr* e = make(ExprKind::Column, first.pos);
    e->names = std::move(names);
    e->end = tokens_[at_ - 1].end;
    if (peek().Is("(") && peek(1).Is("+"))
        fail("outer join operator (+) is not supported; use LEFT JOIN", peek());
    return e;
}

Window* Parser::parseWindow()
{
    expectSymbol("(");
    auto* w = ast_.Make<Window>();
    if (acceptWord("PARTITION")) {
        expectWord("BY");
        do {
            w->partition.push_back(parseExpr());
        } while (acceptSymbol(","));
    }
    if (peek().IsWord("ORDER"))
        parseOrderBy(w->order);
    if (peek().IsWord("ROWS") || peek().IsWord("RANGE"))
        fail("window frames (ROWS/RANGE) are not supported by the embedded server", peek());
    expectSymbol(")");
    return w;
}

} // namespace korva::server::adapter
