#include "server/adapter/Emitter.h"

#include "server/adapter/Builtins.h"
#include "server/adapter/Identifiers.h"
#include "server/adapter/RuntimeNames.h"

#include <algorithm>

namespace korva::server::adapter {
namespace rt = korva::server::runtime;

namespace {

const char* CompareOp(BinOp op)
{
    switch (op) {
    case BinOp::Eq: return " = ";
    case BinOp::Ne: return " <> ";
    case BinOp::Lt: return " < ";
    case BinOp::Le: return " <= ";
    case BinOp::Gt: return " > ";
    case BinOp::Ge: return " >= ";
    default: return nullptr;
    }
}

// The runtime function that performs a conversion; nullptr for none.
const char* ConversionFunction(Conversion c)
{
    switch (c) {
    case Conversion::ToNumber: return rt::kToNumber;
    case Conversion::ToDate: return rt::kToDate;
    case Conversion::NumberToText: return rt::kNumText;
    case Conversion::DateToText: return rt::kDateText;
    case Conversion::None:
    case Conversion::Null: break;
    }
    return nullptr;
}

// The function of a built-in that maps to one call with its arguments
// converted by the built-in table; nullptr for those written otherwise. The
// runtime functions have these names on every target (RuntimeNames.h); the
// others are functions every target has under this name. SUM is the
// spelling's.
const char* FunctionName(Fn fn)
{
    switch (fn) {
    case Fn::Upper: return rt::kUpper;
    case Fn::Lower: return rt::kLower;
    case Fn::Substr: return rt::kSubstr;
    case Fn::Instr: return rt::kInstr;
    case Fn::Length: return rt::kLength;
    case Fn::Lpad: return rt::kLpad;
    case Fn::Rpad: return rt::kRpad;
    case Fn::Replace: return rt::kReplace;
    case Fn::Abs: return "abs";
    case Fn::Sign: return "sign";
    case Fn::Floor: return "floor";
    case Fn::Ceil: return "ceil";
    case Fn::Round: return rt::kRound;
    case Fn::Trunc: return rt::kTruncNum; // of a number; of a date see emitBuiltin
    case Fn::Avg: return "avg";
    case Fn::Min: return "min";
    case Fn::Max: return "max";
    case Fn::Count: return "count";
    case Fn::RowNumber: return "row_number";
    case Fn::Rank: return "rank";
    case Fn::DenseRank: return "dense_rank";
    default: return nullptr;
    }
}

bool IsAdditive(BinOp op) { return op == BinOp::Add || op == BinOp::Sub; }
bool IsMultiplicative(BinOp op) { return op == BinOp::Mul || op == BinOp::Div; }

// The operations of a chain of one kind of operator (a + b - c, a or b or c),
// innermost first: the parser builds such a chain leaning left, one node per
// operator, so it is walked down its left edge instead of recursively, and a
// chain of any length costs no stack.
template <class Same>
std::vector<const Expr*> LeftEdge(const Expr& top, Same same)
{
    std::vector<const Expr*> spine;
    for (const Expr* x = &top; x->kind == ExprKind::Binary && same(x->op); x = x->args[0])
        spine.push_back(x);
    std::reverse(spine.begin(), spine.end());
    return spine;
}

// The terms of such a chain, left to right.
std::vector<const Expr*> Terms(const std::vector<const Expr*>& spine)
{
    std::vector<const Expr*> terms{spine.front()->args[0]};
    terms.reserve(spine.size() + 1);
    for (const Expr* node : spine)
        terms.push_back(node->args[1]);
    return terms;
}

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

// An inline view of a single SELECT one of whose routine columns the
// enclosing SELECT filters on.
bool FilteredOnRoutine(const FromItem& item, const Select& outer)
{
    return outer.where && item.query && item.query->branches.size() == 1 &&
           ReadsRoutineColumn(*outer.where, item, *item.query->branches.front());
}

// Nesting the statement wrote itself (functions in functions, operators of
// alternating kinds) is refused past this depth, long before the stack is at
// risk and before any target refuses it.
constexpr int kMaxEmitDepth = 200;

} // namespace

// A chain of + and - (or of * and /) that one arithmetic operation heads.
struct Emitter::Chain {
    std::vector<const Expr*> spine; // spine[i - 1]: the operation whose right operand is terms[i]
    std::vector<const Expr*> terms;
    std::string ops;                // per term: '+' '-' (or '*' '/'); the first term's is '+' ('*')
    bool additive = true;
    bool dayNumbers = false;        // its dates are written as days from the spelling's DayZero
};

std::string Emitter::Emit(const Statement& s, std::vector<std::string>& params)
{
    out_.clear();
    params_ = &params;
    switch (s.kind) {
    case StmtKind::Query:
        out_.reserve(256);
        emitQuery(*s.query);
        break;
    case StmtKind::Insert: emitInsert(s); break;
    case StmtKind::Update: emitUpdate(s); break;
    case StmtKind::Delete: emitDelete(s); break;
    case StmtKind::Call: emitProcedureCall(s); break;
    case StmtKind::Block:
    case StmtKind::Null:
    case StmtKind::SetRole:
    case StmtKind::Commit:
    case StmtKind::Rollback:
        break;
    }
    params_ = nullptr;
    return std::move(out_);
}

void Emitter::emitBind(const std::string& name)
{
    std::size_t index = 0;
    if (params_) {
        auto it = std::find(params_->begin(), params_->end(), name);
        index = static_cast<std::size_t>(it - params_->begin());
        if (it == params_->end())
            params_->push_back(name);
    }
    spelling_.Bind(out_, name, index);
}

// ---------------------------------------------------------------- queries

void Emitter::emitQuery(const Query& query)
{
    for (size_t b = 0; b < query.branches.size(); ++b) {
        if (b > 0) {
            switch (query.ops[b - 1]) {
            case SetOp::UnionAll: out_ += " UNION ALL "; break;
            case SetOp::Union: out_ += " UNION "; break;
            case SetOp::Intersect: out_ += " INTERSECT "; break;
            case SetOp::Minus: out_ += " EXCEPT "; break;
            }
        }
        emitSelect(*query.branches[b]);
    }
    if (!query.orderBy.empty()) {
        out_ += " ORDER BY ";
        emitOrderItems(query.orderBy, &query);
    }
}

void Emitter::emitOrderItems(const std::vector<OrderItem>& items, const Query* query)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const OrderItem& item = items[i];
        if (i)
            out_ += ", ";
        if (item.outputIndex >= 0 && item.expr->kind == ExprKind::Number)
            out_ += item.expr->text;
        else if (item.outputIndex >= 0)
            AppendQuoted(out_, query->columns[item.outputIndex].name);
        else
            emit(*item.expr);
        out_ += item.desc ? " DESC" : " ASC";
        // The dialect sorts NULLs as the largest value.
        const int nulls = item.nulls ? item.nulls : (item.desc ? 1 : 2);
        out_ += nulls == 1 ? " NULLS FIRST" : " NULLS LAST";
    }
}

void Emitter::emitColumnOf(const FromItem& item, int column)
{
    AppendQuoted(out_, item.exposed);
    out_ += '.';
    AppendQuoted(out_, item.columns[column].name);
}

void Emitter::emitSelect(const Select& select)
{
    out_ += select.distinct ? "SELECT DISTINCT " : "SELECT ";
    for (size_t i = 0; i < select.output.size(); ++i) {
        const OutputColumn& c = select.output[i];
        if (i)
            out_ += ", ";
        if (c.expr)
            emit(*c.expr);
        else
            emitColumnOf(*c.item, c.column);
        out_ += " AS ";
        AppendQuoted(out_, c.def.name);
    }
    out_ += " FROM ";
    const Select* enclosing = fromListOf_;
    for (size_t i = 0; i < select.from.size(); ++i) {
        const FromItem& item = *select.from[i];
        if (i) {
            switch (item.join) {
            case JoinKind::Comma: out_ += ", "; break;
            case JoinKind::Inner: out_ += " JOIN "; break;
            case JoinKind::Left: out_ += " LEFT JOIN "; break;
            case JoinKind::Right: out_ += " RIGHT JOIN "; break;
            case JoinKind::Full: out_ += " FULL JOIN "; break;
            case JoinKind::Cross: out_ += " CROSS JOIN "; break;
            }
        }
        fromListOf_ = &select;
        emitFromItem(item);
        fromListOf_ = enclosing;
        if (item.on) {
            out_ += " ON ";
            emit(*item.on);
        }
    }
    if (select.where) {
        out_ += " WHERE ";
        emit(*select.where);
    }
    if (!select.groupBy.empty()) {
        out_ += " GROUP BY ";
        for (size_t i = 0; i < select.groupBy.size(); ++i) {
            if (i)
                out_ += ", ";
            // A number groups by that constant in the dialect; bare, SQL reads
            // it as a result column position.
            if (select.groupBy[i]->kind == ExprKind::Number) {
                out_ += "CAST(";
                emit(*select.groupBy[i]);
                out_ += " AS NUMERIC)";
            } else {
                emit(*select.groupBy[i]);
            }
        }
    }
    if (select.having) {
        out_ += " HAVING ";
        emit(*select.having);
    }
}

void Emitter::emitFromItem(const FromItem& item)
{
    if (item.query) {
        out_ += '(';
        const Select* outer = fromListOf_;
        fromListOf_ = nullptr; // the view's own SELECTs set it for their FROM lists
        emitQuery(*item.query);
        fromListOf_ = outer;
        if (outer && *spelling_.RoutineViewFence() && FilteredOnRoutine(item, *outer))
            out_ += spelling_.RoutineViewFence();
        out_ += ')';
    } else {
        spelling_.Table(out_, *item.def);
    }
    out_ += " AS ";
    AppendQuoted(out_, item.exposed);
}

// ---------------------------------------------------------------- expressions

void Emitter::emitConverted(const Expr& e, Conversion conversion)
{
    if (conversion == Conversion::Null) {
        out_ += "NULL";
        return;
    }
    if (const char* function = ConversionFunction(conversion))
        emitCall(function, e);
    else
        emit(e);
}

void Emitter::emitCall(const char* function, const Expr& e)
{
    out_ += function;
    out_ += '(';
    emit(e);
    out_ += ')';
}

void Emitter::emitArgs(const std::vector<Expr*>& args)
{
    for (size_t i = 0; i < args.size(); ++i) {
        if (i)
            out_ += ", ";
        emit(*args[i]);
    }
}

void Emitter::emitConcat(const Expr& e)
{
    // Concatenation is associative: flatten the chain into n-ary calls.
    std::vector<const Expr*> parts;
    std::vector<const Expr*> pending{&e};
    while (!pending.empty()) {
        const Expr* x = pending.back();
        pending.pop_back();
        if (x->kind == ExprKind::Binary && x->op == BinOp::Concat) {
            pending.push_back(x->args[1]);
            pending.push_back(x->args[0]);
        } else {
            parts.push_back(x);
        }
    }
    emitConcatParts(parts, 0, parts.size());
}

void Emitter::emitConcatParts(const std::vector<const Expr*>& parts, size_t from, size_t to)
{
    out_ += rt::kConcat;
    out_ += '(';
    if (to - from <= kChainGroup) {
        for (size_t i = from; i < to; ++i) {
            if (i > from)
                out_ += ", ";
            emitConverted(*parts[i], Cast(*parts[i], ValueType::Text));
        }
    } else {
        const size_t mid = from + (to - from) / 2;
        emitConcatParts(parts, from, mid);
        out_ += ", ";
        emitConcatParts(parts, mid, to);
    }
    out_ += ')';
}

void Emitter::emitLogical(const std::vector<const Expr*>& terms, size_t from, size_t to, const char* op)
{
    out_ += '(';
    if (to - from <= kChainGroup) {
        for (size_t i = from; i < to; ++i) {
            if (i > from)
                out_ += op;
            emit(*terms[i]);
        }
    } else {
        const size_t mid = from + (to - from) / 2;
        emitLogical(terms, from, mid, op);
        out_ += op;
        emitLogical(terms, mid, to, op);
    }
    out_ += ')';
}

// A whole chain of + and - (or of * and /) is written as runs of its terms,
// in balanced halves when it is long, however the target spells a run.
// Dates: where they are day numbers, a chain with dates is one like any
// other. Where they are not, each operation goes through the spelling's date
// function, one after the other from the left, as the dialect counts; a
// chain too long for that is written in runs like the others, each date
// counted in days from the spelling's DayZero and a date result made a date
// again.
void Emitter::emitArithmetic(const Expr& e)
{
    Chain chain;
    chain.additive = IsAdditive(e.op);
    chain.spine = chain.additive ? LeftEdge(e, IsAdditive) : LeftEdge(e, IsMultiplicative);
    chain.terms = Terms(chain.spine);
    chain.ops.reserve(chain.terms.size());
    chain.ops += chain.additive ? '+' : '*';
    for (const Expr* node : chain.spine)
        chain.ops += node->op == BinOp::Sub ? '-' : node->op == BinOp::Div ? '/' : chain.additive ? '+' : '*';
    bool dates = e.type == ValueType::Date;
    for (const Expr* t : chain.terms)
        dates = dates || t->type == ValueType::Date;
    const char* dateFunction = spelling_.DateFunction();
    if (dates && dateFunction && chain.terms.size() <= kChainGroup) {
        emitDateSteps(chain);
        return;
    }
    chain.dayNumbers = dates && dateFunction;
    ChainRun whole;
    whole.additive = chain.additive;
    whole.date = e.type == ValueType::Date;
    const bool backToDate = chain.dayNumbers && whole.date;
    if (backToDate) {
        out_ += dateFunction;
        out_ += '(';
        out_ += spelling_.DayZero();
        out_ += ", '+', ";
    }
    emitChainPart(chain, whole, 0, chain.terms.size());
    if (backToDate)
        out_ += ')';
}

void Emitter::emitChainPart(const Chain& chain, const ChainRun& part, size_t from, size_t to)
{
    ChainRun here = part;
    here.first = from == 0;
    here.ops = std::string_view(chain.ops).substr(from, to - from);
    if (to - from <= kChainGroup) {
        spelling_.OpenRun(out_, here);
        for (size_t i = from; i < to; ++i) {
            spelling_.BeforeTerm(out_, here, i - from, chain.ops[i]);
            emitChainTerm(chain, i);
            spelling_.AfterTerm(out_, here, i - from);
        }
        spelling_.CloseRun(out_, here);
        return;
    }
    ChainRun half = here;
    half.outermost = false;
    const size_t mid = from + (to - from) / 2;
    spelling_.OpenSplit(out_, here);
    emitChainPart(chain, half, from, mid);
    spelling_.BetweenHalves(out_, here);
    emitChainPart(chain, half, mid, to);
    spelling_.CloseSplit(out_, here);
}

void Emitter::emitChainTerm(const Chain& chain, size_t i)
{
    const Expr& t = *chain.terms[i];
    if (chain.dayNumbers && t.type == ValueType::Date) {
        out_ += spelling_.DateFunction();
        out_ += '(';
        emit(t);
        out_ += ", '-', ";
        out_ += spelling_.DayZero();
        out_ += ')';
        return;
    }
    emitConverted(t, Implicit(t, ValueType::Number));
}

void Emitter::emitDateSteps(const Chain& chain)
{
    // date ± days, days + date and date − date (in days), one operation after
    // the other from the left; the nested calls are written out along the
    // chain, not by recursion. The innermost operations may be plain numbers
    // (1 + 2 + date): those are one numeric chain, the left operand of the
    // first date operation.
    auto numeric = [](const Expr& n) {
        return n.type != ValueType::Date && n.args[0]->type != ValueType::Date && n.args[1]->type != ValueType::Date;
    };
    size_t numbers = 0; // operations of the numeric start
    while (numbers < chain.spine.size() && numeric(*chain.spine[numbers]))
        ++numbers;
    const char* function = spelling_.DateFunction();
    for (size_t i = numbers; i < chain.spine.size(); ++i) {
        out_ += function;
        out_ += '(';
    }
    emitDateOperand(numbers ? *chain.spine[numbers - 1] : *chain.terms[0]);
    for (size_t i = numbers + 1; i < chain.terms.size(); ++i) {
        out_ += ", '";
        out_ += chain.ops[i];
        out_ += "', ";
        emitDateOperand(*chain.terms[i]);
        out_ += ')';
    }
}

void Emitter::emitDateOperand(const Expr& e)
{
    emitConverted(e, e.type == ValueType::Date ? Conversion::None : Implicit(e, ValueType::Number));
}

void Emitter::emit(const Expr& e)
{
    // Chains are flat; what still nests here is nesting the statement wrote.
    if (depth_ > kMaxEmitDepth)
        throw AdapterError("statement nested too deeply");
    struct Nest {
        int& d;
        explicit Nest(int& depth) : d(++depth) {}
        ~Nest() { --d; }
    } nest(depth_);
    switch (e.kind) {
    case ExprKind::Number:
        out_ += e.text;
        return;
    case ExprKind::String:
        if (IsEmptyLiteral(e))
            out_ += "NULL";
        else
            out_ += e.text;
        return;
    case ExprKind::Null:
        out_ += "NULL";
        return;
    case ExprKind::Bind:
        emitBind(e.bind);
        return;
    case ExprKind::Sysdate:
        out_ += rt::kSysdate;
        out_ += "()";
        return;
    case ExprKind::User:
        out_ += rt::kUser;
        out_ += "()";
        return;
    case ExprKind::Column:
        if (e.routine) {
            out_ += e.routine->functionName;
            out_ += "()";
        } else {
            emitColumnOf(*e.item, e.column);
        }
        return;
    case ExprKind::Star:
        return;
    case ExprKind::Negate:
        out_ += "(- ";
        emitConverted(*e.args[0], Implicit(*e.args[0], ValueType::Number));
        out_ += ')';
        return;
    case ExprKind::Not:
        out_ += "(NOT ";
        emit(*e.args[0]);
        out_ += ')';
        return;
    case ExprKind::Binary: {
        const Expr& l = *e.args[0];
        const Expr& r = *e.args[1];
        if (e.op == BinOp::Concat) {
            emitConcat(e);
            return;
        }
        if (e.op == BinOp::And || e.op == BinOp::Or) {
            const std::vector<const Expr*> terms = Terms(LeftEdge(e, [&](BinOp op) { return op == e.op; }));
            emitLogical(terms, 0, terms.size(), e.op == BinOp::And ? " AND " : " OR ");
            return;
        }
        if (const char* cmp = CompareOp(e.op)) {
            out_ += '(';
            emitConverted(l, Implicit(l, r.type));
            out_ += cmp;
            emitConverted(r, Implicit(r, l.type));
            out_ += ')';
            return;
        }
        emitArithmetic(e);
        return;
    }
    case ExprKind::IsNull:
        out_ += '(';
        emit(*e.args[0]);
        out_ += e.negated ? " IS NOT NULL)" : " IS NULL)";
        return;
    case ExprKind::Like:
        out_ += '(';
        emitConverted(*e.args[0], Cast(*e.args[0], ValueType::Text));
        out_ += e.negated ? " NOT LIKE " : " LIKE ";
        emitConverted(*e.args[1], Cast(*e.args[1], ValueType::Text));
        if (e.args.size() > 2) {
            out_ += " ESCAPE ";
            emitConverted(*e.args[2], Cast(*e.args[2], ValueType::Text));
        } else {
            out_ += spelling_.NoEscape();
        }
        out_ += ')';
        return;
    case ExprKind::Between: {
        const Expr& x = *e.args[0];
        const ValueType bound = FirstKnown(e.args[1]->type == ValueType::Text ? ValueType::Unknown : e.args[1]->type,
                                           e.args[2]->type == ValueType::Text ? ValueType::Unknown : e.args[2]->type);
        out_ += '(';
        emitConverted(x, Implicit(x, bound));
        out_ += e.negated ? " NOT BETWEEN " : " BETWEEN ";
        emitConverted(*e.args[1], Implicit(*e.args[1], x.type));
        out_ += " AND ";
        emitConverted(*e.args[2], Implicit(*e.args[2], x.type));
        out_ += ')';
        return;
    }
    case ExprKind::InList: {
        const Expr& x = *e.args[0];
        ValueType listType = ValueType::Unknown;
        for (size_t i = 1; i < e.args.size(); ++i)
            if (e.args[i]->type != ValueType::Text)
                listType = FirstKnown(listType, e.args[i]->type);
        out_ += '(';
        emitConverted(x, Implicit(x, listType));
        out_ += e.negated ? " NOT IN (" : " IN (";
        for (size_t i = 1; i < e.args.size(); ++i) {
            if (i > 1)
                out_ += ", ";
            emitConverted(*e.args[i], Implicit(*e.args[i], x.type));
        }
        out_ += "))";
        return;
    }
    case ExprKind::InQuery:
        out_ += '(';
        emitConverted(*e.args[0], Implicit(*e.args[0], e.query->columns[0].type));
        out_ += e.negated ? " NOT IN (" : " IN (";
        emitQuery(*e.query);
        out_ += "))";
        return;
    case ExprKind::Exists:
        out_ += "(EXISTS (";
        emitQuery(*e.query);
        out_ += "))";
        return;
    case ExprKind::Subquery:
        out_ += '(';
        emitQuery(*e.query);
        out_ += ')';
        return;
    case ExprKind::Case: {
        out_ += "CASE";
        size_t i = 0;
        const Expr* operand = nullptr;
        if (e.simpleCase) {
            operand = e.args[0];
            out_ += ' ';
            emit(*operand);
            i = 1;
        }
        const size_t pairsEnd = e.hasElse ? e.args.size() - 1 : e.args.size();
        for (; i + 1 < pairsEnd; i += 2) {
            out_ += " WHEN ";
            if (operand)
                emitConverted(*e.args[i], Implicit(*e.args[i], operand->type));
            else
                emit(*e.args[i]);
            out_ += " THEN ";
            emitConverted(*e.args[i + 1], Cast(*e.args[i + 1], e.type));
        }
        if (e.hasElse) {
            out_ += " ELSE ";
            emitConverted(*e.args.back(), Cast(*e.args.back(), e.type));
        }
        out_ += " END";
        return;
    }
    case ExprKind::Function:
        emitFunction(e);
        return;
    }
}

void Emitter::emitFunction(const Expr& e)
{
    if (e.routine) {
        if (e.routine->readInPlace)
            out_ += "(SELECT f FROM ";
        out_ += e.routine->functionName;
        out_ += '(';
        emitArgs(e.args);
        if (!e.routine->addedArgument.empty()) {
            out_ += e.args.empty() ? "" : ", ";
            out_ += e.routine->addedArgument;
        }
        out_ += ')';
        if (e.routine->readInPlace)
            out_ += " f)";
        return;
    }
    emitBuiltin(e);
}

void Emitter::emitAggregate(const Expr& e, const char* name)
{
    const Builtin& f = *e.builtin;
    out_ += name;
    out_ += '(';
    if (e.countStar) {
        out_ += '*';
    } else if (!e.args.empty()) {
        if (e.distinct)
            out_ += "DISTINCT ";
        emitConverted(*e.args[0], ForArgument(*e.args[0], f.ArgAt(0)));
    }
    out_ += ')';
    if (!e.over)
        return;
    out_ += " OVER (";
    if (!e.over->partition.empty()) {
        out_ += "PARTITION BY ";
        emitArgs(e.over->partition);
    }
    if (!e.over->order.empty()) {
        if (!e.over->partition.empty())
            out_ += ' ';
        out_ += "ORDER BY ";
        emitOrderItems(e.over->order, nullptr);
    }
    out_ += ')';
}

void Emitter::emitBuiltin(const Expr& e)
{
    const Builtin& f = *e.builtin;
    const auto& a = e.args;
    const size_t argc = a.size();
    if (f.family != Family::Scalar)
        return emitAggregate(e, f.fn == Fn::Sum ? spelling_.Sum() : FunctionName(f.fn));
    switch (f.fn) {
    case Fn::Mod:
        // mod(a, 0) is a in the dialect; the targets' mod gives NULL (SQLite)
        // or fails (PostgreSQL) there.
        out_ += "(CASE WHEN ";
        emitConverted(*a[1], ForArgument(*a[1], f.ArgAt(1)));
        out_ += " = 0 THEN ";
        emitConverted(*a[0], ForArgument(*a[0], f.ArgAt(0)));
        out_ += " ELSE mod(";
        emitConverted(*a[0], ForArgument(*a[0], f.ArgAt(0)));
        out_ += ", ";
        emitConverted(*a[1], ForArgument(*a[1], f.ArgAt(1)));
        out_ += ") END)";
        return;
    case Fn::ToChar: {
        const ValueType t = a[0]->type;
        if (t == ValueType::Text && argc == 1) {
            emit(*a[0]);
            return;
        }
        out_ += t == ValueType::Number ? rt::kNumText : t == ValueType::Date ? rt::kDateText : rt::kToChar;
        out_ += '(';
        emitArgs(a);
        out_ += ')';
        return;
    }
    case Fn::ToDate:
        out_ += rt::kToDate;
        out_ += '(';
        emitArgs(a);
        out_ += ')';
        return;
    case Fn::ToNumber:
        if (a[0]->type == ValueType::Number)
            emit(*a[0]);
        else
            emitCall(rt::kToNumber, *a[0]);
        return;
    case Fn::Nvl:
        out_ += spelling_.Nvl();
        emit(*a[0]);
        out_ += ", ";
        emitConverted(*a[1], Cast(*a[1], e.type));
        out_ += ')';
        return;
    case Fn::Nvl2:
        out_ += "(CASE WHEN ";
        emit(*a[0]);
        out_ += " IS NOT NULL THEN ";
        emitConverted(*a[1], Cast(*a[1], e.type));
        out_ += " ELSE ";
        emitConverted(*a[2], Cast(*a[2], e.type));
        out_ += " END)";
        return;
    case Fn::Decode: {
        // decode matches NULL with NULL; searches take the type of the first one.
        const ValueType searchType = a[1]->type;
        const ValueType subjectType = a[0]->type == ValueType::Text ? ValueType::Unknown : FirstKnown(a[0]->type, searchType);
        out_ += "(CASE";
        size_t i = 1;
        for (; i + 1 < argc; i += 2) {
            out_ += " WHEN ";
            emitConverted(*a[0], Implicit(*a[0], searchType));
            out_ += spelling_.NullSafeEquals();
            emitConverted(*a[i], Implicit(*a[i], subjectType));
            out_ += " THEN ";
            emitConverted(*a[i + 1], Cast(*a[i + 1], e.type));
        }
        if (i < argc) {
            out_ += " ELSE ";
            emitConverted(*a[i], Cast(*a[i], e.type));
        }
        out_ += " END)";
        return;
    }
    case Fn::Coalesce:
    case Fn::Greatest:
    case Fn::Least:
    {
        if (argc == 1) {
            emit(*a[0]);
            return;
        }
        const bool guard = f.fn != Fn::Coalesce && spelling_.GreatestSkipsNulls();
        if (guard) {
            out_ += "(CASE WHEN ";
            for (size_t i = 0; i < argc; ++i) {
                if (i)
                    out_ += " OR ";
                emit(*a[i]);
                out_ += " IS NULL";
            }
            out_ += " THEN NULL ELSE ";
        }
        out_ += f.fn == Fn::Coalesce ? "coalesce(" : f.fn == Fn::Greatest ? spelling_.Greatest() : spelling_.Least();
        for (size_t i = 0; i < argc; ++i) {
            if (i)
                out_ += ", ";
            emitConverted(*a[i], Cast(*a[i], e.type));
        }
        out_ += guard ? ") END)" : ")";
        return;
    }
    case Fn::Trunc:
        if (a[0]->type == ValueType::Date) {
            emitCall(rt::kTruncDate, *a[0]);
            return;
        }
        break;
    default:
        break;
    }
    // One runtime function (or one every target has), each argument read as
    // the table says.
    out_ += FunctionName(f.fn);
    out_ += '(';
    for (size_t i = 0; i < argc; ++i) {
        if (i)
            out_ += ", ";
        emitConverted(*a[i], ForArgument(*a[i], f.ArgAt(i)));
    }
    out_ += ')';
}

// ---------------------------------------------------------------- statements

void Emitter::emitInsert(const Statement& s)
{
    const FromItem& target = *s.target;
    const std::vector<int>& columns = s.targetColumns;
    out_ += "INSERT INTO ";
    spelling_.Table(out_, *target.def);
    out_ += " (";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i)
            out_ += ", ";
        AppendQuoted(out_, target.columns[columns[i]].name);
    }
    out_ += ") ";
    if (!s.query) {
        out_ += "VALUES (";
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i)
                out_ += ", ";
            emitConverted(*s.values[i], Store(*s.values[i], target.columns[columns[i]].type));
        }
        out_ += ')';
        return;
    }
    bool convert = false;
    for (size_t i = 0; i < columns.size(); ++i) {
        const ValueType from = s.query->columns[i].type, to = target.columns[columns[i]].type;
        if (from != to && (to == ValueType::Number || to == ValueType::Date || to == ValueType::Text)
            && !(to == ValueType::Text && from == ValueType::Unknown))
            convert = true;
    }
    if (!convert) {
        emitQuery(*s.query);
        return;
    }
    // Convert each value on its way into its column, as the server does.
    out_ += "SELECT ";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i)
            out_ += ", ";
        const char* function = ConversionFunction(StoreType(s.query->columns[i].type, target.columns[columns[i]].type));
        if (function) {
            out_ += function;
            out_ += '(';
        }
        AppendQuoted(out_, "korva$i");
        out_ += '.';
        AppendQuoted(out_, s.query->columns[i].name);
        if (function)
            out_ += ')';
    }
    out_ += " FROM (";
    emitQuery(*s.query);
    out_ += ") AS ";
    AppendQuoted(out_, "korva$i");
}

void Emitter::emitUpdate(const Statement& s)
{
    const FromItem& target = *s.target;
    out_ += "UPDATE ";
    emitFromItem(target);
    out_ += " SET ";
    for (size_t i = 0; i < s.targetColumns.size(); ++i) {
        if (i)
            out_ += ", ";
        const ColumnDef& column = target.columns[s.targetColumns[i]];
        AppendQuoted(out_, column.name);
        out_ += " = ";
        emitConverted(*s.assignments[i].value, Store(*s.assignments[i].value, column.type));
    }
    if (s.where) {
        out_ += " WHERE ";
        emit(*s.where);
    }
}

void Emitter::emitDelete(const Statement& s)
{
    out_ += "DELETE FROM ";
    emitFromItem(*s.target);
    if (s.where) {
        out_ += " WHERE ";
        emit(*s.where);
    }
}

void Emitter::emitProcedureCall(const Statement& s)
{
    out_ += "SELECT ";
    out_ += s.routine->functionName;
    out_ += '(';
    emitArgs(s.callArgs);
    out_ += ')';
}

} // namespace korva::server::adapter
