#include "server/adapter/Translator.h"

#include "server/adapter/Identifiers.h"
#include "server/adapter/Lexer.h"
#include "server/adapter/RuntimeNames.h"

#include <algorithm>

namespace korva::server::adapter {
namespace rt = korva::server::runtime;

namespace {

enum class Fn {
    Upper, Lower, Substr, Instr, Length, Lpad, Rpad, Replace, Abs, Sign, Floor, Ceil, Mod,
    Round, Trunc, ToChar, ToDate, ToNumber, Nvl, Nvl2, Decode, Coalesce, Greatest, Least,
    Sum, Avg, Min, Max, Count, RowNumber, Rank, DenseRank
};

struct Builtin {
    std::string_view name;
    Fn fn;
    int minArgs;
    int maxArgs; // -1: no limit
};

constexpr Builtin kBuiltins[] = {
    {"UPPER", Fn::Upper, 1, 1},       {"LOWER", Fn::Lower, 1, 1},
    {"SUBSTR", Fn::Substr, 2, 3},     {"INSTR", Fn::Instr, 2, 4},
    {"LENGTH", Fn::Length, 1, 1},     {"LPAD", Fn::Lpad, 2, 3},
    {"RPAD", Fn::Rpad, 2, 3},         {"REPLACE", Fn::Replace, 2, 3},
    {"ABS", Fn::Abs, 1, 1},           {"SIGN", Fn::Sign, 1, 1},
    {"FLOOR", Fn::Floor, 1, 1},       {"CEIL", Fn::Ceil, 1, 1},
    {"MOD", Fn::Mod, 2, 2},           {"ROUND", Fn::Round, 1, 2},
    {"TRUNC", Fn::Trunc, 1, 2},       {"TO_CHAR", Fn::ToChar, 1, 2},
    {"TO_DATE", Fn::ToDate, 1, 2},    {"TO_NUMBER", Fn::ToNumber, 1, 1},
    {"NVL", Fn::Nvl, 2, 2},           {"NVL2", Fn::Nvl2, 3, 3},
    {"DECODE", Fn::Decode, 3, -1},    {"COALESCE", Fn::Coalesce, 2, -1},
    {"GREATEST", Fn::Greatest, 1, -1},{"LEAST", Fn::Least, 1, -1},
    {"SUM", Fn::Sum, 1, 1},           {"AVG", Fn::Avg, 1, 1},
    {"MIN", Fn::Min, 1, 1},           {"MAX", Fn::Max, 1, 1},
    {"COUNT", Fn::Count, 1, 1},       {"ROW_NUMBER", Fn::RowNumber, 0, 0},
    {"RANK", Fn::Rank, 0, 0},         {"DENSE_RANK", Fn::DenseRank, 0, 0},
};

int FindBuiltin(const std::string& upperName)
{
    for (size_t i = 0; i < std::size(kBuiltins); ++i)
        if (kBuiltins[i].name == upperName)
            return static_cast<int>(i);
    return -1;
}

bool IsAggregate(Fn fn) { return fn == Fn::Sum || fn == Fn::Avg || fn == Fn::Min || fn == Fn::Max || fn == Fn::Count; }
bool IsRanking(Fn fn) { return fn == Fn::RowNumber || fn == Fn::Rank || fn == Fn::DenseRank; }

bool SameName(const Name& a, const Name& b) { return a.value == b.value; }

// A written name against a name of the catalog or of a result column.
bool NameMatches(const Name& written, const std::string& name, bool lenient)
{
    if (written.quoted || !lenient)
        return written.value == name;
    return EqualsIgnoringCase(written.value, name);
}

bool IsEmptyLiteral(const Expr& e) { return e.kind == ExprKind::String && e.text.size() == 2; }

ValueType FirstKnown(ValueType a, ValueType b) { return a != ValueType::Unknown ? a : b; }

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

} // namespace

Translator::Translator(std::string_view source, const Catalog& catalog) : source_(source), catalog_(catalog) {}

void Translator::fail(const std::string& what, uint32_t pos) const
{
    throw AdapterError(what + " (" + Where(source_, pos) + ")");
}

std::string Translator::displayName(const std::vector<Name>& names)
{
    std::string text;
    for (size_t i = 0; i < names.size(); ++i) {
        if (i)
            text += '.';
        text += '"';
        text += names[i].value;
        text += '"';
    }
    return text;
}

const RoutineDef* Translator::findRoutine(const std::vector<Name>& names) const
{
    std::vector<std::string> path;
    path.reserve(names.size());
    for (const Name& n : names) {
        std::string part = n.value;
        if (!n.quoted)
            for (char& c : part)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c + 32);
        path.push_back(std::move(part));
    }
    return catalog_.findRoutine(path);
}

const TableDef* Translator::findTable(const FromItem& item) const
{
    auto lower = [](const Name& n) {
        std::string s = n.value;
        if (!n.quoted)
            for (char& c : s)
                if (c >= 'A' && c <= 'Z')
                    c = static_cast<char>(c + 32);
        return s;
    };
    const std::string schema = item.table.size() == 2 ? lower(item.table[0]) : std::string();
    const TableDef* def = catalog_.findTable(schema, lower(item.table.back()));
    if (!def)
        fail("ORA-00942: table or view does not exist", item.pos);
    return def;
}

// ---------------------------------------------------------------- analysis

void Translator::analyzeFromItem(FromItem& item, Select* outer)
{
    if (item.query) {
        // An inline view sees only the scopes around its select, not its siblings.
        analyzeQuery(*item.query, outer);
        item.columns = item.query->columns;
        if (item.hasAlias)
            item.exposed = item.alias.value;
        else
            item.exposed = "korva$v" + std::to_string(++generatedAliases_);
    } else {
        item.def = findTable(item);
        item.columns = item.def->columns;
        item.exposed = item.hasAlias ? item.alias.value : item.table.back().value;
    }
}

void Translator::analyzeTarget(FromItem& target, Select& scope)
{
    analyzeFromItem(target, nullptr);
    scope.from.push_back(&target);
    scope.analyzed = true;
}

void Translator::analyzeQuery(Query& query, Select* outer)
{
    if (query.analyzed)
        return;
    query.analyzed = true;
    for (Select* branch : query.branches)
        analyzeSelect(*branch, outer);
    const Select& first = *query.branches.front();
    query.columns.reserve(first.output.size());
    for (const OutputColumn& c : first.output)
        query.columns.push_back(c.def);
    for (size_t b = 1; b < query.branches.size(); ++b) {
        const Select& other = *query.branches[b];
        if (other.output.size() != first.output.size())
            fail("ORA-01789: query block has incorrect number of result columns", other.pos);
        for (size_t i = 0; i < query.columns.size(); ++i)
            query.columns[i].type = FirstKnown(query.columns[i].type, other.output[i].def.type);
    }
    const bool compound = query.branches.size() > 1;
    for (OrderItem& item : query.orderBy) {
        Expr& e = *item.expr;
        if (e.kind == ExprKind::Number) {
            const std::string digits(e.text);
            const bool integral = digits.find_first_not_of("0123456789") == std::string::npos;
            const long position = integral && digits.size() < 6 ? std::stol(digits) : 0;
            if (position < 1 || position > static_cast<long>(query.columns.size()))
                fail("ORA-01785: ORDER BY item must be the number of a SELECT-list expression", e.begin);
            item.outputIndex = static_cast<int>(position - 1);
            continue;
        }
        if (e.kind == ExprKind::Column && e.names.size() == 1) {
            for (size_t i = 0; i < query.columns.size(); ++i) {
                if (NameMatches(e.names[0], query.columns[i].name, false)) {
                    item.outputIndex = static_cast<int>(i);
                    break;
                }
            }
            if (item.outputIndex >= 0)
                continue;
        }
        if (compound)
            fail("ORA-01785: ORDER BY item must be the number of a SELECT-list expression", e.begin);
        infer(e, query.branches.front());
    }
}

void Translator::analyzeSelect(Select& select, Select* outer)
{
    if (select.analyzed)
        return;
    select.analyzed = true;
    select.outer = outer;
    for (FromItem* item : select.from)
        analyzeFromItem(*item, outer);
    for (FromItem* item : select.from)
        if (item->on)
            infer(*item->on, &select);

    for (SelectItem& si : select.items) {
        Expr& e = *si.expr;
        if (e.kind == ExprKind::Star) {
            bool found = false;
            for (const FromItem* item : select.from) {
                if (!e.names.empty()) {
                    bool match;
                    if (e.names.size() == 1)
                        match = item->hasAlias ? SameName(item->alias, e.names[0])
                                               : (!item->query && SameName(item->table.back(), e.names[0]));
                    else
                        match = !item->hasAlias && !item->query && item->table.size() == 2
                                && SameName(item->table[0], e.names[0]) && SameName(item->table[1], e.names[1]);
                    if (!match)
                        continue;
                }
                found = true;
                for (size_t c = 0; c < item->columns.size(); ++c)
                    select.output.push_back(OutputColumn{nullptr, item, static_cast<int>(c), item->columns[c]});
            }
            if (!found)
                fail("ORA-00904: " + displayName(e.names) + ": invalid identifier", e.begin);
            continue;
        }
        OutputColumn out;
        out.expr = &e;
        out.def.type = infer(e, &select);
        if (si.hasAlias)
            out.def.name = si.alias.value;
        else if (e.kind == ExprKind::Column && e.item)
            out.def.name = e.item->columns[e.column].name;
        else
            out.def.name = unaliasedName(e);
        select.output.push_back(std::move(out));
    }
    if (select.where)
        infer(*select.where, &select);
    for (Expr* g : select.groupBy)
        infer(*g, &select);
    if (select.having)
        infer(*select.having, &select);
}

// The server names an unaliased expression column after its text: upper case,
// without blanks.
std::string Translator::unaliasedName(const Expr& e) const
{
    std::string name;
    const std::string_view text = source_.substr(e.begin, e.end - e.begin);
    name.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        if (c == '"') {
            // Quoted pieces keep their case.
            size_t close = text.find('"', i + 1);
            if (close == std::string_view::npos)
                close = text.size() - 1;
            name.append(text.substr(i, close - i + 1));
            i = close;
            continue;
        }
        AppendUpperName(name, text.substr(i, 1));
        if ((static_cast<unsigned char>(c) == 0xC3) && i + 1 < text.size()) {
            name.pop_back();
            AppendUpperName(name, text.substr(i, 2));
            ++i;
        }
    }
    return name;
}

ValueType Translator::infer(Expr& e, Select* scope)
{
    if (e.analyzed)
        return e.type;
    e.analyzed = true;
    switch (e.kind) {
    case ExprKind::Number: e.type = ValueType::Number; break;
    case ExprKind::String: e.type = ValueType::Text; break;
    case ExprKind::Null:
    case ExprKind::Bind: e.type = ValueType::Unknown; break;
    case ExprKind::Sysdate: e.type = ValueType::Date; break;
    case ExprKind::User: e.type = ValueType::Text; break;
    case ExprKind::Star: fail("ORA-00936: missing expression", e.begin);
    case ExprKind::Column: inferColumn(e, scope); break;
    case ExprKind::Negate:
        infer(*e.args[0], scope);
        e.type = ValueType::Number;
        break;
    case ExprKind::Binary: {
        const ValueType l = infer(*e.args[0], scope);
        const ValueType r = infer(*e.args[1], scope);
        switch (e.op) {
        case BinOp::Add:
            e.type = (l == ValueType::Date) != (r == ValueType::Date) ? ValueType::Date : ValueType::Number;
            break;
        case BinOp::Sub:
            e.type = (l == ValueType::Date && r != ValueType::Date) ? ValueType::Date : ValueType::Number;
            break;
        case BinOp::Concat: e.type = ValueType::Text; break;
        default: e.type = ValueType::Number; break;
        }
        break;
    }
    case ExprKind::Function: inferFunction(e, scope); break;
    case ExprKind::Case: {
        const size_t first = e.simpleCase ? 1 : 0;
        for (Expr* a : e.args)
            infer(*a, scope);
        for (size_t i = first + 1; i < e.args.size(); i += 2)
            e.type = FirstKnown(e.type, e.args[i]->type);
        if (e.hasElse)
            e.type = FirstKnown(e.type, e.args.back()->type);
        break;
    }
    case ExprKind::InQuery:
    case ExprKind::Exists:
    case ExprKind::Subquery:
        for (Expr* a : e.args)
            infer(*a, scope);
        analyzeQuery(*e.query, scope);
        if (e.kind != ExprKind::Exists && e.query->columns.size() != 1)
            fail(e.query->columns.size() > 1 ? "ORA-00913: too many values" : "ORA-00947: not enough values",
                 e.begin);
        e.type = e.kind == ExprKind::Subquery ? e.query->columns[0].type : ValueType::Number;
        break;
    case ExprKind::Not:
    case ExprKind::Between:
    case ExprKind::InList:
    case ExprKind::IsNull:
    case ExprKind::Like:
        for (Expr* a : e.args)
            infer(*a, scope);
        e.type = ValueType::Number;
        break;
    }
    return e.type;
}

void Translator::inferColumn(Expr& e, Select* scope)
{
    const std::vector<Name>& n = e.names;
    for (Select* s = scope; s; s = s->outer) {
        if (n.size() == 1) {
            for (const FromItem* item : s->from) {
                for (size_t c = 0; c < item->columns.size(); ++c) {
                    if (NameMatches(n[0], item->columns[c].name, item->def != nullptr)) {
                        if (e.item && e.item != item)
                            fail("ORA-00918: column ambiguously defined", e.begin);
                        e.item = item;
                        e.column = static_cast<int>(c);
                        break;
                    }
                }
            }
        } else if (n.size() <= 3) {
            for (const FromItem* item : s->from) {
                bool match;
                if (n.size() == 2)
                    match = item->hasAlias ? SameName(item->alias, n[0])
                                           : (!item->query && SameName(item->table.back(), n[0]));
                else
                    match = !item->hasAlias && !item->query && item->table.size() == 2
                            && SameName(item->table[0], n[0]) && SameName(item->table[1], n[1]);
                if (!match)
                    continue;
                for (size_t c = 0; c < item->columns.size(); ++c) {
                    if (NameMatches(n.back(), item->columns[c].name, item->def != nullptr)) {
                        e.item = item;
                        e.column = static_cast<int>(c);
                        break;
                    }
                }
                if (!e.item)
                    fail("ORA-00904: " + displayName(n) + ": invalid identifier", e.begin);
                break;
            }
        }
        if (e.item) {
            e.type = e.item->columns[e.column].type;
            return;
        }
    }
    // Not a column: a stored function called without an argument list.
    if (const RoutineDef* r = findRoutine(n)) {
        if (r->procedure)
            fail(displayName(n) + " is a procedure and cannot be used in an expression", e.begin);
        if (r->minArgs > 0)
            fail("PLS-00306: wrong number or types of arguments in call to '" + n.back().value + "'", e.begin);
        e.routine = r;
        e.type = r->result;
        return;
    }
    fail("ORA-00904: " + displayName(n) + ": invalid identifier", e.begin);
}

void Translator::inferWindow(Window& w, Select* scope)
{
    for (Expr* p : w.partition)
        infer(*p, scope);
    for (OrderItem& o : w.order)
        infer(*o.expr, scope);
}

void Translator::inferFunction(Expr& e, Select* scope)
{
    const std::vector<Name>& n = e.names;
    const int argc = static_cast<int>(e.args.size());
    for (Expr* a : e.args)
        infer(*a, scope);
    if (n.size() == 1 && !n[0].quoted) {
        const int b = FindBuiltin(n[0].value);
        if (b >= 0) {
            const Builtin& f = kBuiltins[b];
            e.builtin = b;
            if (e.countStar && f.fn != Fn::Count)
                fail("ORA-00936: missing expression", e.begin);
            if (!e.countStar && (argc < f.minArgs || (f.maxArgs >= 0 && argc > f.maxArgs)))
                fail(argc < f.minArgs ? "ORA-00938: not enough arguments for function"
                                      : "ORA-00939: too many arguments for function",
                     e.begin);
            if (e.distinct && !IsAggregate(f.fn))
                fail("ORA-30482: DISTINCT option not allowed for this function", e.begin);
            if (e.over && !IsAggregate(f.fn) && !IsRanking(f.fn))
                fail("ORA-30484: missing window specification for this function", e.begin);
            if (IsRanking(f.fn) && !e.over)
                fail("ORA-30484: missing window specification for this function", e.begin);
            if (e.over && e.distinct)
                fail("DISTINCT in an analytic function is not supported by the embedded server", e.begin);
            if (e.over)
                inferWindow(*e.over, scope);
            const ValueType a0 = argc > 0 ? e.args[0]->type : ValueType::Unknown;
            switch (f.fn) {
            case Fn::Upper: case Fn::Lower: case Fn::Substr: case Fn::Lpad: case Fn::Rpad:
            case Fn::Replace: case Fn::ToChar:
                e.type = ValueType::Text;
                break;
            case Fn::ToDate:
                e.type = ValueType::Date;
                break;
            case Fn::Round:
                if (a0 == ValueType::Date)
                    fail("round of a date is not supported by the embedded server", e.begin);
                e.type = ValueType::Number;
                break;
            case Fn::Trunc:
                if (a0 == ValueType::Date && argc > 1)
                    fail("trunc of a date with a format is not supported by the embedded server", e.begin);
                e.type = a0 == ValueType::Date ? ValueType::Date : ValueType::Number;
                break;
            case Fn::Nvl:
            case Fn::Coalesce:
            case Fn::Greatest:
            case Fn::Least:
            case Fn::Min:
            case Fn::Max:
                e.type = a0;
                for (Expr* a : e.args)
                    e.type = FirstKnown(e.type, a->type);
                break;
            case Fn::Nvl2:
                e.type = FirstKnown(e.args[1]->type, e.args[2]->type);
                break;
            case Fn::Decode:
                for (int i = 2; i < argc; i += 2)
                    e.type = FirstKnown(e.type, e.args[i]->type);
                if (argc % 2 == 0)
                    e.type = FirstKnown(e.type, e.args.back()->type);
                break;
            default:
                e.type = ValueType::Number;
                break;
            }
            return;
        }
    }
    const RoutineDef* r = findRoutine(n);
    if (!r)
        fail("ORA-00904: " + displayName(n) + ": invalid identifier", e.begin);
    if (r->procedure)
        fail(displayName(n) + " is a procedure and cannot be used in an expression", e.begin);
    if (argc < r->minArgs || argc > r->maxArgs)
        fail("PLS-00306: wrong number or types of arguments in call to '" + n.back().value + "'", e.begin);
    if (e.countStar || e.distinct || e.over)
        fail("ORA-00936: missing expression", e.begin);
    e.routine = r;
    e.type = r->result;
}

// ---------------------------------------------------------------- emission

void Translator::emitQuery(const Query& query, std::string& out)
{
    for (size_t b = 0; b < query.branches.size(); ++b) {
        if (b > 0) {
            switch (query.ops[b - 1]) {
            case SetOp::UnionAll: out += " UNION ALL "; break;
            case SetOp::Union: out += " UNION "; break;
            case SetOp::Intersect: out += " INTERSECT "; break;
            case SetOp::Minus: out += " EXCEPT "; break;
            }
        }
        emitSelect(*query.branches[b], out);
    }
    if (!query.orderBy.empty()) {
        out += " ORDER BY ";
        emitOrderItems(query.orderBy, &query, out);
    }
}

void Translator::emitOrderItems(const std::vector<OrderItem>& items, const Query* query, std::string& out)
{
    for (size_t i = 0; i < items.size(); ++i) {
        const OrderItem& item = items[i];
        if (i)
            out += ", ";
        if (item.outputIndex >= 0 && item.expr->kind == ExprKind::Number)
            out += item.expr->text;
        else if (item.outputIndex >= 0)
            AppendQuoted(out, query->columns[item.outputIndex].name);
        else
            emit(*item.expr, out);
        out += item.desc ? " DESC" : " ASC";
        // The dialect sorts NULLs as the largest value.
        const int nulls = item.nulls ? item.nulls : (item.desc ? 1 : 2);
        out += nulls == 1 ? " NULLS FIRST" : " NULLS LAST";
    }
}

void Translator::emitColumnOf(const FromItem& item, int column, std::string& out)
{
    AppendQuoted(out, item.exposed);
    out += '.';
    AppendQuoted(out, item.columns[column].name);
}

void Translator::emitSelect(const Select& select, std::string& out)
{
    out += select.distinct ? "SELECT DISTINCT " : "SELECT ";
    for (size_t i = 0; i < select.output.size(); ++i) {
        const OutputColumn& c = select.output[i];
        if (i)
            out += ", ";
        if (c.expr)
            emit(*c.expr, out);
        else
            emitColumnOf(*c.item, c.column, out);
        out += " AS ";
        AppendQuoted(out, c.def.name);
    }
    out += " FROM ";
    for (size_t i = 0; i < select.from.size(); ++i) {
        const FromItem& item = *select.from[i];
        if (i) {
            switch (item.join) {
            case JoinKind::Comma: out += ", "; break;
            case JoinKind::Inner: out += " JOIN "; break;
            case JoinKind::Left: out += " LEFT JOIN "; break;
            case JoinKind::Right: out += " RIGHT JOIN "; break;
            case JoinKind::Full: out += " FULL JOIN "; break;
            case JoinKind::Cross: out += " CROSS JOIN "; break;
            }
        }
        emitFromItem(item, out);
        if (item.on) {
            out += " ON ";
            emit(*item.on, out);
        }
    }
    if (select.where) {
        out += " WHERE ";
        emit(*select.where, out);
    }
    if (!select.groupBy.empty()) {
        out += " GROUP BY ";
        for (size_t i = 0; i < select.groupBy.size(); ++i) {
            if (i)
                out += ", ";
            // A number groups by that constant in the dialect; bare, SQLite would
            // read it as a result column position.
            if (select.groupBy[i]->kind == ExprKind::Number) {
                out += "CAST(";
                emit(*select.groupBy[i], out);
                out += " AS NUMERIC)";
            } else {
                emit(*select.groupBy[i], out);
            }
        }
    }
    if (select.having) {
        out += " HAVING ";
        emit(*select.having, out);
    }
}

void Translator::emitFromItem(const FromItem& item, std::string& out)
{
    if (item.query) {
        out += '(';
        emitQuery(*item.query, out);
        out += ')';
    } else {
        AppendQuoted(out, item.def->schema);
        out += '.';
        AppendQuoted(out, item.def->name);
    }
    out += " AS ";
    AppendQuoted(out, item.exposed);
}

void Translator::emitText(const Expr& e, std::string& out) { emitCast(e, ValueType::Text, out); }

void Translator::emitNumber(const Expr& e, std::string& out) { emitAgainst(e, ValueType::Number, out); }

void Translator::emitAgainst(const Expr& e, ValueType partner, std::string& out)
{
    if (partner != ValueType::Number && partner != ValueType::Date) {
        emit(e, out);
        return;
    }
    if (e.type == ValueType::Text && !IsEmptyLiteral(e)) {
        emitCast(e, partner, out);
    } else if (e.kind == ExprKind::Bind) {
        // A bind may arrive as text ('12', '1,5', '15/01/2024'); the server reads it
        // by its national settings. Numbers and dates pass through the conversion.
        emitCall(partner == ValueType::Number ? rt::kToNumber : rt::kToDate, e, out);
    } else {
        emit(e, out);
    }
}

void Translator::emitCall(const char* function, const Expr& e, std::string& out)
{
    out += function;
    out += '(';
    emit(e, out);
    out += ')';
}

void Translator::emitCast(const Expr& e, ValueType target, std::string& out)
{
    if (e.kind == ExprKind::Null || IsEmptyLiteral(e)) {
        out += "NULL";
        return;
    }
    if (target == ValueType::Number && e.type == ValueType::Text)
        emitCall(rt::kToNumber, e, out);
    else if (target == ValueType::Date && e.type == ValueType::Text)
        emitCall(rt::kToDate, e, out);
    else if (target == ValueType::Text && e.type == ValueType::Number)
        emitCall(rt::kNumText, e, out);
    else if (target == ValueType::Text && e.type == ValueType::Date)
        emitCall(rt::kDateText, e, out);
    else
        emit(e, out);
}

void Translator::emitStore(const Expr& e, ValueType column, std::string& out)
{
    // A bind of unknown type may arrive as text ('12', '1,5'); the column's
    // type decides, under the session's national settings, as the server does.
    if (e.type == ValueType::Unknown && e.kind != ExprKind::Null) {
        if (column == ValueType::Number) {
            emitCall(rt::kToNumber, e, out);
            return;
        }
        if (column == ValueType::Date) {
            emitCall(rt::kToDate, e, out);
            return;
        }
    }
    emitCast(e, column, out);
}

void Translator::emitArgs(const std::vector<Expr*>& args, size_t from, std::string& out)
{
    for (size_t i = from; i < args.size(); ++i) {
        if (i > from)
            out += ", ";
        emit(*args[i], out);
    }
}

void Translator::emitConcat(const Expr& e, std::string& out)
{
    // Concatenation is associative: flatten the chain into one n-ary call.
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
    out += rt::kConcat;
    out += '(';
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            out += ", ";
        emitText(*parts[i], out);
    }
    out += ')';
}

void Translator::emit(const Expr& e, std::string& out)
{
    switch (e.kind) {
    case ExprKind::Number:
        out += e.text;
        return;
    case ExprKind::String:
        if (IsEmptyLiteral(e))
            out += "NULL";
        else
            out += e.text;
        return;
    case ExprKind::Null:
        out += "NULL";
        return;
    case ExprKind::Bind:
        out += ':';
        out += e.bind;
        if (params_ && std::find(params_->begin(), params_->end(), e.bind) == params_->end())
            params_->push_back(e.bind);
        return;
    case ExprKind::Sysdate:
        out += rt::kSysdate;
        out += "()";
        return;
    case ExprKind::User:
        out += rt::kUser;
        out += "()";
        return;
    case ExprKind::Column:
        if (e.routine) {
            out += e.routine->sqliteName;
            out += "()";
        } else {
            emitColumnOf(*e.item, e.column, out);
        }
        return;
    case ExprKind::Star:
        return;
    case ExprKind::Negate:
        out += "(- ";
        emitNumber(*e.args[0], out);
        out += ')';
        return;
    case ExprKind::Not:
        out += "(NOT ";
        emit(*e.args[0], out);
        out += ')';
        return;
    case ExprKind::Binary: {
        const Expr& l = *e.args[0];
        const Expr& r = *e.args[1];
        if (e.op == BinOp::Concat) {
            emitConcat(e, out);
            return;
        }
        out += '(';
        if (const char* cmp = CompareOp(e.op)) {
            emitAgainst(l, r.type, out);
            out += cmp;
            emitAgainst(r, l.type, out);
        } else if (e.op == BinOp::And || e.op == BinOp::Or) {
            emit(l, out);
            out += e.op == BinOp::And ? " AND " : " OR ";
            emit(r, out);
        } else {
            emitNumber(l, out);
            switch (e.op) {
            case BinOp::Add: out += " + "; break;
            case BinOp::Sub: out += " - "; break;
            case BinOp::Mul: out += " * "; break;
            // The dialect's division never truncates integers.
            default: out += " * 1.0 / "; break;
            }
            emitNumber(r, out);
        }
        out += ')';
        return;
    }
    case ExprKind::IsNull:
        out += '(';
        emit(*e.args[0], out);
        out += e.negated ? " IS NOT NULL)" : " IS NULL)";
        return;
    case ExprKind::Like:
        out += '(';
        emitText(*e.args[0], out);
        out += e.negated ? " NOT LIKE " : " LIKE ";
        emitText(*e.args[1], out);
        if (e.args.size() > 2) {
            out += " ESCAPE ";
            emitText(*e.args[2], out);
        }
        out += ')';
        return;
    case ExprKind::Between: {
        const Expr& x = *e.args[0];
        const ValueType bound = FirstKnown(e.args[1]->type == ValueType::Text ? ValueType::Unknown : e.args[1]->type,
                                           e.args[2]->type == ValueType::Text ? ValueType::Unknown : e.args[2]->type);
        out += '(';
        emitAgainst(x, bound, out);
        out += e.negated ? " NOT BETWEEN " : " BETWEEN ";
        emitAgainst(*e.args[1], x.type, out);
        out += " AND ";
        emitAgainst(*e.args[2], x.type, out);
        out += ')';
        return;
    }
    case ExprKind::InList: {
        const Expr& x = *e.args[0];
        ValueType listType = ValueType::Unknown;
        for (size_t i = 1; i < e.args.size(); ++i)
            if (e.args[i]->type != ValueType::Text)
                listType = FirstKnown(listType, e.args[i]->type);
        out += '(';
        emitAgainst(x, listType, out);
        out += e.negated ? " NOT IN (" : " IN (";
        for (size_t i = 1; i < e.args.size(); ++i) {
            if (i > 1)
                out += ", ";
            emitAgainst(*e.args[i], x.type, out);
        }
        out += "))";
        return;
    }
    case ExprKind::InQuery:
        out += '(';
        emitAgainst(*e.args[0], e.query->columns[0].type, out);
        out += e.negated ? " NOT IN (" : " IN (";
        emitQuery(*e.query, out);
        out += "))";
        return;
    case ExprKind::Exists:
        out += "(EXISTS (";
        emitQuery(*e.query, out);
        out += "))";
        return;
    case ExprKind::Subquery:
        out += '(';
        emitQuery(*e.query, out);
        out += ')';
        return;
    case ExprKind::Case: {
        out += "CASE";
        size_t i = 0;
        const Expr* operand = nullptr;
        if (e.simpleCase) {
            operand = e.args[0];
            out += ' ';
            emit(*operand, out);
            i = 1;
        }
        const size_t pairsEnd = e.hasElse ? e.args.size() - 1 : e.args.size();
        for (; i + 1 < pairsEnd; i += 2) {
            out += " WHEN ";
            if (operand)
                emitAgainst(*e.args[i], operand->type, out);
            else
                emit(*e.args[i], out);
            out += " THEN ";
            emitCast(*e.args[i + 1], e.type, out);
        }
        if (e.hasElse) {
            out += " ELSE ";
            emitCast(*e.args.back(), e.type, out);
        }
        out += " END";
        return;
    }
    case ExprKind::Function:
        emitFunction(e, out);
        return;
    }
}

void Translator::emitFunction(const Expr& e, std::string& out)
{
    if (e.routine) {
        out += e.routine->sqliteName;
        out += '(';
        emitArgs(e.args, 0, out);
        out += ')';
        return;
    }
    const Builtin& f = kBuiltins[e.builtin];
    const auto& a = e.args;
    const size_t argc = a.size();
    auto textCall = [&](const char* name, std::initializer_list<char> kinds) {
        // kinds: 't' text argument, 'n' number argument
        out += name;
        out += '(';
        size_t i = 0;
        for (char k : kinds) {
            if (i >= argc)
                break;
            if (i)
                out += ", ";
            if (k == 't')
                emitText(*a[i], out);
            else
                emitNumber(*a[i], out);
            ++i;
        }
        out += ')';
    };
    switch (f.fn) {
    case Fn::Upper: textCall(rt::kUpper, {'t'}); return;
    case Fn::Lower: textCall(rt::kLower, {'t'}); return;
    case Fn::Substr: textCall(rt::kSubstr, {'t', 'n', 'n'}); return;
    case Fn::Instr: textCall(rt::kInstr, {'t', 't', 'n', 'n'}); return;
    case Fn::Length: textCall(rt::kLength, {'t'}); return;
    case Fn::Lpad: textCall(rt::kLpad, {'t', 'n', 't'}); return;
    case Fn::Rpad: textCall(rt::kRpad, {'t', 'n', 't'}); return;
    case Fn::Replace: textCall(rt::kReplace, {'t', 't', 't'}); return;
    case Fn::Abs: textCall("abs", {'n'}); return;
    case Fn::Sign: textCall("sign", {'n'}); return;
    case Fn::Floor: textCall("floor", {'n'}); return;
    case Fn::Ceil: textCall("ceil", {'n'}); return;
    case Fn::Round: textCall(rt::kRound, {'n', 'n'}); return;
    case Fn::Mod:
        // mod(a, 0) is a in the dialect; SQLite's mod gives NULL there.
        out += "(CASE WHEN ";
        emitNumber(*a[1], out);
        out += " = 0 THEN ";
        emitNumber(*a[0], out);
        out += " ELSE mod(";
        emitNumber(*a[0], out);
        out += ", ";
        emitNumber(*a[1], out);
        out += ") END)";
        return;
    case Fn::Trunc:
        if (a[0]->type == ValueType::Date)
            emitCall(rt::kTruncDate, *a[0], out);
        else
            textCall(rt::kTruncNum, {'n', 'n'});
        return;
    case Fn::ToChar: {
        const ValueType t = a[0]->type;
        if (t == ValueType::Text && argc == 1) {
            emit(*a[0], out);
            return;
        }
        out += t == ValueType::Number ? rt::kNumText : t == ValueType::Date ? rt::kDateText : rt::kToChar;
        out += '(';
        emitArgs(a, 0, out);
        out += ')';
        return;
    }
    case Fn::ToDate:
        out += rt::kToDate;
        out += '(';
        emitArgs(a, 0, out);
        out += ')';
        return;
    case Fn::ToNumber:
        if (a[0]->type == ValueType::Number)
            emit(*a[0], out);
        else
            emitCall(rt::kToNumber, *a[0], out);
        return;
    case Fn::Nvl:
        out += "ifnull(";
        emit(*a[0], out);
        out += ", ";
        emitCast(*a[1], e.type, out);
        out += ')';
        return;
    case Fn::Nvl2:
        out += "(CASE WHEN ";
        emit(*a[0], out);
        out += " IS NOT NULL THEN ";
        emitCast(*a[1], e.type, out);
        out += " ELSE ";
        emitCast(*a[2], e.type, out);
        out += " END)";
        return;
    case Fn::Decode: {
        // decode matches NULL with NULL; searches take the type of the first one.
        const ValueType searchType = a[1]->type;
        out += "(CASE";
        size_t i = 1;
        for (; i + 1 < argc; i += 2) {
            out += " WHEN ";
            emitAgainst(*a[0], searchType, out);
            out += " IS ";
            emitAgainst(*a[i], a[0]->type == ValueType::Text ? ValueType::Unknown : FirstKnown(a[0]->type, searchType), out);
            out += " THEN ";
            emitCast(*a[i + 1], e.type, out);
        }
        if (i < argc) {
            out += " ELSE ";
            emitCast(*a[i], e.type, out);
        }
        out += " END)";
        return;
    }
    case Fn::Coalesce:
    case Fn::Greatest:
    case Fn::Least:
        if (argc == 1) {
            emit(*a[0], out);
            return;
        }
        // SQLite's scalar max/min give NULL when any argument is NULL, as the dialect's
        // greatest/least do.
        out += f.fn == Fn::Coalesce ? "coalesce(" : f.fn == Fn::Greatest ? "max(" : "min(";
        for (size_t i = 0; i < argc; ++i) {
            if (i)
                out += ", ";
            emitCast(*a[i], e.type, out);
        }
        out += ')';
        return;
    case Fn::Sum:
    case Fn::Avg:
    case Fn::Min:
    case Fn::Max:
    case Fn::Count:
    case Fn::RowNumber:
    case Fn::Rank:
    case Fn::DenseRank: {
        static constexpr const char* kNames[] = {"sum", "avg", "min", "max", "count", "row_number", "rank",
                                                 "dense_rank"};
        out += kNames[static_cast<int>(f.fn) - static_cast<int>(Fn::Sum)];
        out += '(';
        if (e.countStar) {
            out += '*';
        } else if (argc) {
            if (e.distinct)
                out += "DISTINCT ";
            if (f.fn == Fn::Sum || f.fn == Fn::Avg)
                emitNumber(*a[0], out);
            else
                emit(*a[0], out);
        }
        out += ')';
        if (e.over) {
            out += " OVER (";
            if (!e.over->partition.empty()) {
                out += "PARTITION BY ";
                for (size_t i = 0; i < e.over->partition.size(); ++i) {
                    if (i)
                        out += ", ";
                    emit(*e.over->partition[i], out);
                }
            }
            if (!e.over->order.empty()) {
                if (!e.over->partition.empty())
                    out += ' ';
                out += "ORDER BY ";
                emitOrderItems(e.over->order, nullptr, out);
            }
            out += ')';
        }
        return;
    }
    }
}

// ---------------------------------------------------------------- statements

void Translator::translateInsert(Statement& s, Translation& t)
{
    Select scope;
    analyzeTarget(*s.target, scope);
    const FromItem& target = *s.target;
    std::vector<int> columns;
    if (s.hasColumns) {
        for (const Name& n : s.columns) {
            int found = -1;
            for (size_t c = 0; c < target.columns.size(); ++c)
                if (NameMatches(n, target.columns[c].name, true))
                    found = static_cast<int>(c);
            if (found < 0)
                fail("ORA-00904: \"" + n.value + "\": invalid identifier", n.pos);
            columns.push_back(found);
        }
    } else {
        for (size_t c = 0; c < target.columns.size(); ++c)
            columns.push_back(static_cast<int>(c));
    }
    size_t given;
    if (s.query) {
        analyzeQuery(*s.query, nullptr);
        given = s.query->columns.size();
    } else {
        for (Expr* v : s.values)
            infer(*v, nullptr);
        given = s.values.size();
    }
    if (given != columns.size())
        fail(given > columns.size() ? "ORA-00913: too many values" : "ORA-00947: not enough values", s.pos);

    std::string& out = t.sql;
    out += "INSERT INTO ";
    AppendQuoted(out, target.def->schema);
    out += '.';
    AppendQuoted(out, target.def->name);
    out += " (";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i)
            out += ", ";
        AppendQuoted(out, target.columns[columns[i]].name);
    }
    out += ") ";
    if (!s.query) {
        out += "VALUES (";
        for (size_t i = 0; i < columns.size(); ++i) {
            if (i)
                out += ", ";
            emitStore(*s.values[i], target.columns[columns[i]].type, out);
        }
        out += ')';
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
        emitQuery(*s.query, out);
        return;
    }
    // Convert each value on its way into its column, as the server does.
    out += "SELECT ";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i)
            out += ", ";
        std::string ref;
        AppendQuoted(ref, "korva$i");
        ref += '.';
        AppendQuoted(ref, s.query->columns[i].name);
        const ValueType from = s.query->columns[i].type, to = target.columns[columns[i]].type;
        const char* fn = nullptr;
        if (to == ValueType::Number && (from == ValueType::Text || from == ValueType::Unknown))
            fn = rt::kToNumber;
        else if (to == ValueType::Date && (from == ValueType::Text || from == ValueType::Unknown))
            fn = rt::kToDate;
        else if (to == ValueType::Text && from == ValueType::Number)
            fn = rt::kNumText;
        else if (to == ValueType::Text && from == ValueType::Date)
            fn = rt::kDateText;
        if (fn) {
            out += fn;
            out += '(';
            out += ref;
            out += ')';
        } else {
            out += ref;
        }
    }
    out += " FROM (";
    emitQuery(*s.query, out);
    out += ") AS ";
    AppendQuoted(out, "korva$i");
}

void Translator::translateUpdate(Statement& s, Translation& t)
{
    Select scope;
    analyzeTarget(*s.target, scope);
    const FromItem& target = *s.target;
    std::vector<int> columns;
    for (Assignment& a : s.assignments) {
        int found = -1;
        for (size_t c = 0; c < target.columns.size(); ++c)
            if (NameMatches(a.column, target.columns[c].name, true))
                found = static_cast<int>(c);
        if (found < 0)
            fail("ORA-00904: \"" + a.column.value + "\": invalid identifier", a.column.pos);
        columns.push_back(found);
        infer(*a.value, &scope);
    }
    if (s.where)
        infer(*s.where, &scope);
    std::string& out = t.sql;
    out += "UPDATE ";
    emitFromItem(target, out);
    out += " SET ";
    for (size_t i = 0; i < columns.size(); ++i) {
        if (i)
            out += ", ";
        AppendQuoted(out, target.columns[columns[i]].name);
        out += " = ";
        emitStore(*s.assignments[i].value, target.columns[columns[i]].type, out);
    }
    if (s.where) {
        out += " WHERE ";
        emit(*s.where, out);
    }
}

void Translator::translateDelete(Statement& s, Translation& t)
{
    Select scope;
    analyzeTarget(*s.target, scope);
    if (s.where)
        infer(*s.where, &scope);
    std::string& out = t.sql;
    out += "DELETE FROM ";
    emitFromItem(*s.target, out);
    if (s.where) {
        out += " WHERE ";
        emit(*s.where, out);
    }
}

void Translator::translateCall(Statement& s, Translation& t)
{
    std::string display;
    for (size_t i = 0; i < s.callName.size(); ++i) {
        if (i)
            display += '.';
        display += s.callName[i].value;
    }
    const RoutineDef* r = findRoutine(s.callName);
    if (!r)
        fail("PLS-00201: identifier '" + display + "' must be declared", s.pos);
    if (!r->procedure)
        fail("PLS-00221: '" + s.callName.back().value + "' is not a procedure or is undefined", s.pos);
    const int argc = static_cast<int>(s.callArgs.size());
    if (argc < r->minArgs || argc > r->maxArgs)
        fail("PLS-00306: wrong number or types of arguments in call to '" + s.callName.back().value + "'", s.pos);
    for (Expr* a : s.callArgs)
        infer(*a, nullptr);
    t.sql = "SELECT ";
    t.sql += r->sqliteName;
    t.sql += '(';
    emitArgs(s.callArgs, 0, t.sql);
    t.sql += ')';
}

Translation Translator::translateStep(Statement& s)
{
    Translation t;
    params_ = &t.params;
    switch (s.kind) {
    case StmtKind::Query:
        t.kind = Translation::Kind::Query;
        analyzeQuery(*s.query, nullptr);
        t.sql.reserve(source_.size() * 2);
        emitQuery(*s.query, t.sql);
        t.columns = s.query->columns;
        break;
    case StmtKind::Insert:
        t.kind = Translation::Kind::Dml;
        translateInsert(s, t);
        break;
    case StmtKind::Update:
        t.kind = Translation::Kind::Dml;
        translateUpdate(s, t);
        break;
    case StmtKind::Delete:
        t.kind = Translation::Kind::Dml;
        translateDelete(s, t);
        break;
    case StmtKind::Call:
        t.kind = Translation::Kind::Call;
        translateCall(s, t);
        break;
    case StmtKind::SetRole:
        t.kind = Translation::Kind::SetRole;
        t.role = s.role;
        t.rolePassword = s.password;
        break;
    case StmtKind::Commit:
        t.kind = Translation::Kind::Commit;
        t.sql = "COMMIT";
        break;
    case StmtKind::Rollback:
        t.kind = Translation::Kind::Rollback;
        t.sql = "ROLLBACK";
        break;
    case StmtKind::Block:
    case StmtKind::Null:
        break;
    }
    params_ = nullptr;
    return t;
}

Translation Translator::translate(Statement& statement)
{
    if (statement.kind != StmtKind::Block)
        return translateStep(statement);
    Translation block;
    block.kind = Translation::Kind::Block;
    for (Statement* step : statement.steps) {
        if (step->kind == StmtKind::Null)
            continue;
        Translation t = translateStep(*step);
        for (const std::string& p : t.params)
            if (std::find(block.params.begin(), block.params.end(), p) == block.params.end())
                block.params.push_back(p);
        block.steps.push_back(std::move(t));
    }
    return block;
}

} // namespace korva::server::adapter
