#include "server/adapter/PostgresEmitter.h"

#include "server/adapter/Builtins.h"
#include "server/adapter/Identifiers.h"

namespace korva::server::adapter {

void PostgresEmitter::emitBind(const std::string& name)
{
    out_ += '$';
    out_ += std::to_string(noteParam(name) + 1);
}

void PostgresEmitter::emitTable(const TableDef& def)
{
    // The session-private tables are each connection's temporary tables.
    AppendQuoted(out_, def.schema == "temp" ? std::string("pg_temp") : def.schema);
    out_ += '.';
    AppendQuoted(out_, def.name);
}

const char* PostgresEmitter::aggregateName(Fn fn) const
{
    // numeric sums are exact on PostgreSQL: the compensated sum the embedded
    // server needs for its doubles has nothing to do here.
    if (fn == Fn::Sum)
        return "sum";
    return SqliteEmitter::aggregateName(fn);
}

void PostgresEmitter::emitArithmetic(const Expr& e)
{
    std::vector<const Expr*> terms;
    std::vector<BinOp> ops;
    ChainTerms(e, terms, ops);
    bool dates = e.type == ValueType::Date;
    for (const Expr* t : terms)
        dates = dates || t->type == ValueType::Date;
    if (dates) {
        emitDateChain(e);
        return;
    }
    // Integer literals would make PostgreSQL divide (and overflow) as integers.
    emitNumericGroup(terms, ops, e.op == BinOp::Add || e.op == BinOp::Sub, 0, terms.size());
}

void PostgresEmitter::emitNumericGroup(const std::vector<const Expr*>& terms, const std::vector<BinOp>& ops, bool additive,
                                       size_t from, size_t to)
{
    auto symbol = [](BinOp op) { return op == BinOp::Add ? " + " : op == BinOp::Sub ? " - " : op == BinOp::Mul ? " * " : " / "; };
    out_ += '(';
    if (to - from <= kChainGroup) {
        // A group after the first starts from the operation's identity, so
        // each term keeps its own operator: (0 - b + c), (1 / b * c).
        out_ += "CAST(";
        size_t first = from;
        if (from == 0) {
            emitConverted(*terms[0], Implicit(*terms[0], ValueType::Number));
            first = 1;
        } else {
            out_ += additive ? '0' : '1';
        }
        out_ += " AS numeric)";
        for (size_t i = first; i < to; ++i) {
            out_ += symbol(ops[i]);
            emitConverted(*terms[i], Implicit(*terms[i], ValueType::Number));
        }
    } else {
        const size_t mid = from + (to - from) / 2;
        emitNumericGroup(terms, ops, additive, from, mid);
        out_ += additive ? " + " : " * ";
        emitNumericGroup(terms, ops, additive, mid, to);
    }
    out_ += ')';
}

void PostgresEmitter::emitDateChain(const Expr& e)
{
    // date ± days, days + date and date − date (in days), as the dialect
    // counts them, one operation after the other from the left; the nested
    // calls are written out along the chain, not by recursion.
    std::vector<const Expr*> spine;
    const Expr* x = &e;
    const bool additive = e.op == BinOp::Add || e.op == BinOp::Sub;
    while (x->kind == ExprKind::Binary &&
           (additive ? (x->op == BinOp::Add || x->op == BinOp::Sub) : (x->op == BinOp::Mul || x->op == BinOp::Div))) {
        spine.push_back(x);
        x = x->args[0];
    }
    // The innermost operations may be plain numbers (1 + 2 + date): those
    // are one numeric chain, the left operand of the first date operation.
    auto numeric = [](const Expr& n) {
        return n.type != ValueType::Date && n.args[0]->type != ValueType::Date && n.args[1]->type != ValueType::Date;
    };
    while (!spine.empty() && numeric(*spine.back())) {
        x = spine.back();
        spine.pop_back();
    }
    auto operand = [this](const Expr& t) {
        emitConverted(t, t.type == ValueType::Date ? Conversion::None : Implicit(t, ValueType::Number));
    };
    for (size_t i = 0; i < spine.size(); ++i)
        out_ += "korva_date_op(";
    operand(*x);
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        const BinOp op = (*it)->op;
        out_ += ", '";
        out_ += op == BinOp::Add ? "+" : op == BinOp::Sub ? "-" : op == BinOp::Mul ? "*" : "/";
        out_ += "', ";
        operand(*(*it)->args[1]);
        out_ += ')';
    }
}

void PostgresEmitter::emitBuiltin(const Expr& e)
{
    const Builtin& f = *e.builtin;
    if (f.family == Family::Scalar && (f.fn == Fn::Greatest || f.fn == Fn::Least) && e.args.size() > 1) {
        // PostgreSQL's greatest and least skip NULLs; the dialect's give NULL.
        out_ += "(CASE WHEN ";
        for (size_t i = 0; i < e.args.size(); ++i) {
            if (i)
                out_ += " OR ";
            emit(*e.args[i]);
            out_ += " IS NULL";
        }
        out_ += f.fn == Fn::Greatest ? " THEN NULL ELSE greatest(" : " THEN NULL ELSE least(";
        for (size_t i = 0; i < e.args.size(); ++i) {
            if (i)
                out_ += ", ";
            emitConverted(*e.args[i], Cast(*e.args[i], e.type));
        }
        out_ += ") END)";
        return;
    }
    SqliteEmitter::emitBuiltin(e);
}

namespace {

bool CallsRoutine(const Expr& e)
{
    if (e.routine)
        return true;
    for (const Expr* a : e.args)
        if (a && CallsRoutine(*a))
            return true;
    return false;
}

// Whether the condition reads a column of the view that a routine computes
// (subqueries of the condition are statements of their own: not looked into).
bool ReadsRoutineColumn(const Expr& e, const FromItem& item, const Select& view)
{
    if (e.kind == ExprKind::Column && e.item == &item && e.column >= 0 &&
        static_cast<size_t>(e.column) < view.output.size()) {
        const OutputColumn& c = view.output[static_cast<size_t>(e.column)];
        if (c.expr && CallsRoutine(*c.expr))
            return true;
    }
    for (const Expr* a : e.args)
        if (a && ReadsRoutineColumn(*a, item, view))
            return true;
    return false;
}

} // namespace

const char* PostgresEmitter::inlineViewEnd(const FromItem& item, const Select& outer) const
{
    if (!outer.where || !item.query || item.query->branches.size() != 1)
        return "";
    return ReadsRoutineColumn(*outer.where, item, *item.query->branches.front()) ? " OFFSET 0" : "";
}

} // namespace korva::server::adapter
