/*
 * Checks a parsed statement against the catalog and annotates its tree in place: names are tied to
 * tables, columns and routines, and expressions get a type. Resolve dispatches on the statement
 * kind; queries go through resolveQuery and resolveSelect, expressions through infer, and the two
 * call each other for subqueries and inline views. A select is both a node and a scope, linked to
 * the enclosing one by its outer pointer, and column lookup climbs that chain. FROM items have to
 * be resolved before the expressions that use them, since lookup reads their column lists. The
 * analyzed flags stop a shared node from being worked on twice. The first problem found ends the
 * work with an AdapterError that gives the position in the source.
 */
#include "server/adapter/Resolver.h"

#include "server/adapter/Builtins.h"
#include "server/adapter/Conversions.h"
#include "server/adapter/Identifiers.h"
#include "server/adapter/Lexer.h"

#include <charconv>
#include <cmath>

namespace korva::server::adapter {

namespace {

constexpr const char* kExpectedNumber = "ORA-00932: inconsistent datatypes: expected NUMBER got DATE";

// A literal too small for a double reads as zero, as the dialect's does below its range.
bool IsTiny(std::string_view text)
{
    // The sign after the exponent mark tells the two ends of the range apart: 1e-400 is tiny,
    // 1e400 is not, and from_chars reports both as out of range.
    const size_t e = text.find_first_of("eE");
    return e != std::string_view::npos && e + 1 < text.size() && text[e + 1] == '-';
}

bool SameName(const Name& a, const Name& b) { return a.value == b.value; }

// A written name against a name of the catalog or of a result column.
bool NameMatches(const Name& written, const std::string& name, bool lenient)
{
    // Callers pass lenient for columns of a catalog table, where case does not matter unless the
    // name is quoted. Result columns of an inline view or a select list are compared exactly.
    if (written.quoted || !lenient)
        return written.value == name;
    return EqualsIgnoringCase(written.value, name);
}

// Whether the first `count` names of a qualified reference (t.c, s.t.c, t.*,
// s.t.*) name this FROM item: its alias, else its table with or without the
// schema.
bool MatchesQualifier(const FromItem& item, const std::vector<Name>& names, size_t count)
{
    // An alias hides the table name: FROM s.t answers to t.c and s.t.c, but FROM s.t x only to
    // x.c. An inline view without an alias cannot be named by a qualifier at all.
    if (count == 1)
        return item.hasAlias ? SameName(item.alias, names[0]) : (!item.query && SameName(item.table.back(), names[0]));
    return !item.hasAlias && !item.query && item.table.size() == 2 && SameName(item.table[0], names[0])
           && SameName(item.table[1], names[1]);
}

// The catalog keeps its names in lower case; a quoted name is taken as written.
std::string CatalogName(const Name& n)
{
    std::string s = n.value;
    // Only the ASCII letters are folded, so the bytes of accented letters reach the catalog
    // unchanged.
    if (!n.quoted)
        for (char& c : s)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
    return s;
}

// The type the arguments of a built-in call give its result.
ValueType ResultType(const Builtin& f, const std::vector<Expr*>& args)
{
    const int argc = static_cast<int>(args.size());
    ValueType t = ValueType::Unknown;
    switch (f.result) {
    case Result::Number: return ValueType::Number;
    case Result::Text: return ValueType::Text;
    case Result::Date: return ValueType::Date;
    // The first argument decides, as for trunc: a date gives a date, and anything else, an untyped
    // argument included, gives a number.
    case Result::DateOrNumber:
        return argc > 0 && args[0]->type == ValueType::Date ? ValueType::Date : ValueType::Number;
    case Result::FirstKnown:
        for (const Expr* a : args)
            t = FirstKnown(t, a->type);
        return t;
    case Result::FirstKnownResult:
        // Reads the second and third argument without a check, so a built-in with this rule needs
        // a minimum of three arguments in its table entry. inferBuiltin compares the count with
        // that minimum before it asks for the type.
        return FirstKnown(args[1]->type, args[2]->type);
    case Result::DecodeResult:
        // The results sit at 2, 4 and so on, after the value and each search value. An even count
        // means that a default stands last: decode(x, 1, 'a', 'b') has four arguments, the loop
        // reads 'a' at index 2 and the default 'b' is at index 3. With five arguments the loop
        // reads 2 and 4 and there is no default.
        for (int i = 2; i < argc; i += 2)
            t = FirstKnown(t, args[i]->type);
        if (argc % 2 == 0)
            t = FirstKnown(t, args.back()->type);
        return t;
    }
    return t;
}

} // namespace

std::string DisplayName(const std::vector<Name>& names)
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

// Positions in the tree are offsets into the source, so it must be the very text the tree was
// parsed from. bindTypes may be null; bind parameters then stay Unknown.
Resolver::Resolver(std::string_view source, const Catalog& catalog, const BindTypes* bindTypes)
    : source_(source), catalog_(catalog), bindTypes_(bindTypes)
{
}

// Does not return, and callers build on that: findTable never hands back null, and the Star case
// in infer needs no break. The tree is left half annotated with its analyzed flags set, so a
// failed statement cannot be resolved again from the same tree.
void Resolver::fail(const std::string& what, uint32_t pos) const
{
    throw AdapterError(what + " (" + Where(source_, pos) + ")");
}

// Gives null when nothing is found, because the error depends on the place: PLS-00201 for a call
// statement, ORA-00904 inside an expression.
const RoutineDef* Resolver::findRoutine(const std::vector<Name>& names) const
{
    std::vector<std::string> path;
    path.reserve(names.size());
    for (const Name& n : names)
        path.push_back(CatalogName(n));
    return catalog_.FindRoutine(path);
}

const TableDef* Resolver::findTable(const FromItem& item) const
{
    const std::string schema = item.table.size() == 2 ? CatalogName(item.table[0]) : std::string();
    const TableDef* def = catalog_.FindTable(schema, CatalogName(item.table.back()));
    if (!def)
        fail("ORA-00942: table or view does not exist", item.pos);
    return def;
}

// Returns the index in the table's column list. Matching is lenient because a target is a catalog
// table, never an inline view.
int Resolver::targetColumn(const FromItem& target, const Name& name) const
{
    int found = -1;
    for (size_t c = 0; c < target.columns.size(); ++c)
        if (NameMatches(name, target.columns[c].name, true))
            found = static_cast<int>(c);
    if (found < 0)
        fail("ORA-00904: \"" + name.value + "\": invalid identifier", name.pos);
    return found;
}

// Only the number of arguments is compared, against the range minArgs to maxArgs; their types are
// not looked at. inExpression separates the two uses: a function cannot stand as a call statement,
// nor a procedure in an expression.
void Resolver::checkRoutineCall(const RoutineDef& r, const std::vector<Name>& names, int argc, bool inExpression,
                                uint32_t pos) const
{
    if (inExpression && r.procedure)
        fail(DisplayName(names) + " is a procedure and cannot be used in an expression", pos);
    if (!inExpression && !r.procedure)
        fail("PLS-00221: '" + names.back().value + "' is not a procedure or is undefined", pos);
    if (argc < r.minArgs || argc > r.maxArgs)
        fail("PLS-00306: wrong number or types of arguments in call to '" + names.back().value + "'", pos);
}

// ---------------------------------------------------------------- queries

void Resolver::resolveFromItem(FromItem& item, Select* outer)
{
    if (item.query) {
        // An inline view sees only the scopes around its select, not its siblings.
        resolveQuery(*item.query, outer);
        item.columns = item.query->columns;
        // The counter runs on for the life of the resolver, so two inline views without an alias
        // get different names, korva$v1 and korva$v2, also when they are nested or in different
        // steps of a block.
        if (item.hasAlias)
            item.exposed = item.alias.value;
        else
            item.exposed = "korva$v" + std::to_string(++generatedAliases_);
    } else {
        // def is set for catalog tables alone. Column lookup later tests it to choose between
        // lenient and exact name matching.
        item.def = findTable(item);
        item.columns = item.def->columns;
        item.exposed = item.hasAlias ? item.alias.value : item.table.back().value;
    }
}

void Resolver::resolveTarget(FromItem& target, Select& scope)
{
    resolveFromItem(target, nullptr);
    // Reads def without a check, so the target must be a table and not an inline view.
    if (target.def->readOnly)
        fail("ORA-01031: insufficient privileges", target.pos);
    // The caller's select serves only as a scope holding this one table. Marking it analyzed keeps
    // resolveSelect from treating it as a select to be worked on.
    scope.from.push_back(&target);
    scope.analyzed = true;
}

void Resolver::resolveQuery(Query& query, Select* outer)
{
    if (query.analyzed)
        return;
    query.analyzed = true;
    for (Select* branch : query.branches)
        resolveSelect(*branch, outer);
    // The first branch gives the column names of the whole query. The other branches must have the
    // same number of columns and add only their types, so that a NULL in the first branch can take
    // its type from a later one.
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
    // An ORDER BY item is tried as a position, then as the name of a result column, then as an
    // expression. The first two set outputIndex; the third leaves it alone and resolves the
    // expression.
    for (OrderItem& item : query.orderBy) {
        Expr& e = *item.expr;
        if (e.kind == ExprKind::Number) {
            const std::string digits(e.text);
            // Fewer than six digits keeps stol within range. ORDER BY 2 gives outputIndex 1; 1.5,
            // 0 and 100000 all end in ORA-01785, the first and last because they are turned into
            // position 0.
            const bool integral = digits.find_first_not_of("0123456789") == std::string::npos;
            const long position = integral && digits.size() < 6 ? std::stol(digits) : 0;
            if (position < 1 || position > static_cast<long>(query.columns.size()))
                fail("ORA-01785: ORDER BY item must be the number of a SELECT-list expression", e.begin);
            item.outputIndex = static_cast<int>(position - 1);
            continue;
        }
        // A result column wins over a FROM column of the same name, and the first match is taken.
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
        // A compound query has no single FROM list that an expression could refer to, so only
        // positions and result names are allowed.
        if (compound)
            fail("ORA-01785: ORDER BY item must be the number of a SELECT-list expression", e.begin);
        // The first branch has been resolved above, so its FROM items already have their columns.
        infer(e, query.branches.front());
    }
}

void Resolver::resolveSelect(Select& select, Select* outer)
{
    if (select.analyzed)
        return;
    select.analyzed = true;
    select.outer = outer;
    for (FromItem* item : select.from)
        resolveFromItem(*item, outer);
    // Conditions wait until all FROM items have their columns, so an ON may name any item of the
    // list, whatever its place.
    for (FromItem* item : select.from)
        if (item->on)
            infer(*item->on, &select);

    for (SelectItem& si : select.items) {
        Expr& e = *si.expr;
        if (e.kind == ExprKind::Star) {
            bool found = false;
            // A star becomes one output column for each column of the matching items, in FROM
            // order. These have a null expr and carry the item and column index instead. Without a
            // qualifier all items match; a qualifier that matches none is an error.
            for (const FromItem* item : select.from) {
                if (!e.names.empty() && !MatchesQualifier(*item, e.names, e.names.size()))
                    continue;
                found = true;
                for (size_t c = 0; c < item->columns.size(); ++c)
                    select.output.push_back(OutputColumn{nullptr, item, static_cast<int>(c), item->columns[c]});
            }
            if (!found)
                fail("ORA-00904: " + DisplayName(e.names) + ": invalid identifier", e.begin);
            continue;
        }
        OutputColumn out;
        out.expr = &e;
        // Must come before the name is chosen: infer sets e.item, which tells a real column from a
        // stored function written without parentheses. The column gets its catalog or view name,
        // the function is named after its text.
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
std::string Resolver::unaliasedName(const Expr& e) const
{
    // Works on the source text between begin and end, so nvl(a, 0) + 1 becomes NVL(A,0)+1.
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
            // Without a closing quote, the rest of the text is taken as the quoted piece.
            if (close == std::string_view::npos)
                close = text.size() - 1;
            name.append(text.substr(i, close - i + 1));
            i = close;
            continue;
        }
        AppendUpperName(name, text.substr(i, 1));
        // 0xC3 leads the two-byte UTF-8 letters from U+00C0 to U+00FF. The lone byte just added is
        // taken back and the pair is converted as one character; the extra step of i skips its
        // second byte.
        if ((static_cast<unsigned char>(c) == 0xC3) && i + 1 < text.size()) {
            name.pop_back();
            AppendUpperName(name, text.substr(i, 2));
            ++i;
        }
    }
    return name;
}

// ---------------------------------------------------------------- expressions

ValueType Resolver::infer(Expr& e, Select* scope)
{
    // The second visit returns the stored type and ignores the scope, so an expression stays bound
    // to the scope it was first resolved in.
    if (e.analyzed)
        return e.type;
    e.analyzed = true;
    switch (e.kind) {
    case ExprKind::Number: {
        double value = 0;
        const auto r = std::from_chars(e.text.data(), e.text.data() + e.text.size(), value);
        // from_chars leaves value at 0 when the literal is out of range, so the error code has to
        // be tested first: 1e-400 passes as zero, 1e400 fails. Literals in range fail from 1e126
        // up.
        if (r.ec == std::errc::result_out_of_range ? !IsTiny(e.text) : std::fabs(value) >= 1e126)
            fail("ORA-01426: numeric overflow", e.begin);
        e.type = ValueType::Number;
        break;
    }
    case ExprKind::String: e.type = ValueType::Text; break;
    case ExprKind::Null: e.type = ValueType::Unknown; break;
    case ExprKind::Bind: {
        e.type = ValueType::Unknown;
        // A parameter missing from the map stays Unknown. The date checks then let it through,
        // since they react only to operands known to be dates or numbers.
        if (bindTypes_) {
            const auto it = bindTypes_->find(e.bind);
            if (it != bindTypes_->end() && it->second == ValueType::Unknown) {
                // Bound to NULL, on a target that types each parameter once
                // for all its places: the NULL literal instead, so that each
                // place takes the type it needs, as a NULL value does in the
                // dialect (":z || 'x'" beside "nvl(:z, 0) + 1"). Same value,
                // same meaning.
                e.kind = ExprKind::Null;
                e.bind.clear();
            } else if (it != bindTypes_->end()) {
                e.type = it->second;
            }
        }
        break;
    }
    case ExprKind::Sysdate: e.type = ValueType::Date; break;
    case ExprKind::User: e.type = ValueType::Text; break;
    // Legal stars do not get here: resolveSelect expands those of the select list, and count(*) is
    // marked by countStar.
    case ExprKind::Star: fail("ORA-00936: missing expression", e.begin);
    case ExprKind::Column: inferColumn(e, scope); break;
    case ExprKind::Negate:
        if (infer(*e.args[0], scope) == ValueType::Date)
            fail(kExpectedNumber, e.begin);
        e.type = ValueType::Number;
        break;
    case ExprKind::Binary: inferBinary(e, scope); break;
    case ExprKind::Function: inferFunction(e, scope); break;
    case ExprKind::Case: {
        // A simple CASE keeps its operand at index 0, followed by WHEN and THEN in turn and a
        // possible ELSE at the end. Only THEN and ELSE give the type: for CASE x WHEN 1 THEN 'a'
        // ELSE 'b' the loop reads index 2 and the ELSE is index 3.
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
        // The current scope becomes the outer one, which is what lets a correlated subquery see
        // the columns around it.
        resolveQuery(*e.query, scope);
        if (e.kind != ExprKind::Exists && e.query->columns.size() != 1)
            fail(e.query->columns.size() > 1 ? "ORA-00913: too many values" : "ORA-00947: not enough values",
                 e.begin);
        // Conditions have no type of their own here and count as Number; a scalar subquery takes
        // the type of its single column.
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

// A chain of operators leans left (a + b + c is (a + b) + c): its left edge
// is walked in a loop, so a chain of any length costs no stack.
void Resolver::inferBinary(Expr& top, Select* scope)
{
    // The nodes collected here bypass infer, so the loop sets their analyzed flag itself. It stops
    // at a node already analyzed, whose type is known.
    std::vector<Expr*> spine{&top};
    Expr* x = top.args[0];
    while (x->kind == ExprKind::Binary && !x->analyzed) {
        x->analyzed = true;
        spine.push_back(x);
        x = x->args[0];
    }
    infer(*x, scope);
    // Goes from the innermost operator outwards, so the left operand's type is ready at each step.
    // For sysdate - 1 + 2, the subtraction becomes Date first and the addition then sees a date on
    // its left.
    for (auto it = spine.rbegin(); it != spine.rend(); ++it) {
        Expr& e = **it;
        const ValueType l = e.args[0]->type;
        const ValueType r = infer(*e.args[1], scope);
        const bool ld = l == ValueType::Date, rd = r == ValueType::Date;
        switch (e.op) {
        case BinOp::Add:
            if (ld && rd)
                fail("ORA-00975: date + date not allowed", e.begin);
            e.type = ld || rd ? ValueType::Date : ValueType::Number;
            break;
        case BinOp::Sub:
            // Only a left side known to be a number is refused. An untyped bind parameter minus a
            // date is accepted and taken as the difference of two dates, a number.
            if (rd && l == ValueType::Number)
                fail(kExpectedNumber, e.args[1]->begin);
            // sysdate - 1 is a date, sysdate - sysdate a number of days.
            e.type = ld && !rd ? ValueType::Date : ValueType::Number;
            break;
        case BinOp::Mul:
        case BinOp::Div:
            if (ld || rd)
                fail(kExpectedNumber, (ld ? e.args[0] : e.args[1])->begin);
            e.type = ValueType::Number;
            break;
        case BinOp::Concat: e.type = ValueType::Text; break;
        default: e.type = ValueType::Number; break;
        }
    }
}

void Resolver::inferColumn(Expr& e, Select* scope)
{
    const std::vector<Name>& n = e.names;
    // The innermost scope with a match wins, so an inner column hides an outer one without being
    // ambiguous. With a null scope, as for VALUES and call arguments, no column can match and only
    // a stored function is left.
    for (Select* s = scope; s; s = s->outer) {
        if (n.size() == 1) {
            for (const FromItem* item : s->from) {
                for (size_t c = 0; c < item->columns.size(); ++c) {
                    if (NameMatches(n[0], item->columns[c].name, item->def != nullptr)) {
                        // Two items of the same FROM list with this column are an error. The
                        // search therefore goes on through the other items after a match.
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
                if (!MatchesQualifier(*item, n, n.size() - 1))
                    continue;
                for (size_t c = 0; c < item->columns.size(); ++c) {
                    if (NameMatches(n.back(), item->columns[c].name, item->def != nullptr)) {
                        e.item = item;
                        e.column = static_cast<int>(c);
                        break;
                    }
                }
                // The first item the qualifier names is decisive. If t lacks the column, an outer
                // t is not tried.
                if (!e.item)
                    fail("ORA-00904: " + DisplayName(n) + ": invalid identifier", e.begin);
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
        // Called with a count of 0, so a function that needs arguments is refused here.
        checkRoutineCall(*r, n, 0, true, e.begin);
        e.routine = r;
        e.type = r->result;
        return;
    }
    fail("ORA-00904: " + DisplayName(n) + ": invalid identifier", e.begin);
}

void Resolver::inferWindow(Window& w, Select* scope)
{
    for (Expr* p : w.partition)
        infer(*p, scope);
    for (OrderItem& o : w.order)
        infer(*o.expr, scope);
}

void Resolver::inferBuiltin(Expr& e, Select* scope)
{
    // Expects e.builtin to be set and the arguments to be inferred, both done by inferFunction.
    const Builtin& f = *e.builtin;
    const int argc = static_cast<int>(e.args.size());
    const bool aggregate = f.family == Family::Aggregate;
    const bool ranking = f.family == Family::Ranking;
    if (e.countStar && f.fn != Fn::Count)
        fail("ORA-00936: missing expression", e.begin);
    // A negative maxArgs means no upper limit. count(*) has no argument to count and skips the
    // test.
    if (!e.countStar && (argc < f.minArgs || (f.maxArgs >= 0 && argc > f.maxArgs)))
        fail(argc < f.minArgs ? "ORA-00938: not enough arguments for function" : "ORA-00939: too many arguments for function",
             e.begin);
    // Aggregates may take DISTINCT or OVER, but not both; ranking functions require OVER; other
    // built-ins accept neither.
    if (e.distinct && !aggregate)
        fail("ORA-30482: DISTINCT option not allowed for this function", e.begin);
    if (e.over && !aggregate && !ranking)
        fail("ORA-30484: missing window specification for this function", e.begin);
    if (ranking && !e.over)
        fail("ORA-30484: missing window specification for this function", e.begin);
    if (e.over && e.distinct)
        fail("DISTINCT in an analytic function is not supported by the embedded server", e.begin);
    if (e.over)
        inferWindow(*e.over, scope);
    const ValueType first = argc > 0 ? e.args[0]->type : ValueType::Unknown;
    if (f.fn == Fn::Round && first == ValueType::Date)
        fail("round of a date is not supported by the embedded server", e.begin);
    // A date where the function reads a number (trunc takes either).
    for (int i = f.fn == Fn::Trunc ? 1 : 0; i < argc; ++i)
        if (f.ArgAt(static_cast<size_t>(i)) == Arg::Number && e.args[i]->type == ValueType::Date)
            fail(kExpectedNumber, e.args[i]->begin);
    if (f.fn == Fn::Trunc && first == ValueType::Date && argc > 1)
        fail("trunc of a date with a format is not supported by the embedded server", e.begin);
    e.type = ResultType(f, e.args);
}

void Resolver::inferFunction(Expr& e, Select* scope)
{
    const std::vector<Name>& n = e.names;
    for (Expr* a : e.args)
        infer(*a, scope);
    // A built-in hides a stored function of the same name. Quoting the name or adding its schema
    // goes straight to the catalog.
    if (n.size() == 1 && !n[0].quoted) {
        if (const Builtin* b = FindBuiltin(n[0].value)) {
            e.builtin = b;
            inferBuiltin(e, scope);
            return;
        }
    }
    const RoutineDef* r = findRoutine(n);
    if (!r)
        fail("ORA-00904: " + DisplayName(n) + ": invalid identifier", e.begin);
    checkRoutineCall(*r, n, static_cast<int>(e.args.size()), true, e.begin);
    if (e.countStar || e.distinct || e.over)
        fail("ORA-00936: missing expression", e.begin);
    e.routine = r;
    e.type = r->result;
}

// ---------------------------------------------------------------- statements

void Resolver::resolveInsert(Statement& s)
{
    Select scope;
    resolveTarget(*s.target, scope);
    const FromItem& target = *s.target;
    // Entry i is the table column that receives the i-th value: for a table (a, b), INSERT INTO t
    // (b, a) gives 1, 0. Entries are appended and a statement has no analyzed flag, so it must be
    // resolved only once.
    std::vector<int>& columns = s.targetColumns;
    if (s.hasColumns) {
        for (const Name& n : s.columns)
            columns.push_back(targetColumn(target, n));
    } else {
        for (size_t c = 0; c < target.columns.size(); ++c)
            columns.push_back(static_cast<int>(c));
    }
    size_t given;
    if (s.query) {
        resolveQuery(*s.query, nullptr);
        given = s.query->columns.size();
    } else {
        // The null scope keeps VALUES from naming the target's own columns.
        for (Expr* v : s.values)
            infer(*v, nullptr);
        given = s.values.size();
    }
    if (given != columns.size())
        fail(given > columns.size() ? "ORA-00913: too many values" : "ORA-00947: not enough values", s.pos);
}

void Resolver::resolveUpdate(Statement& s)
{
    Select scope;
    resolveTarget(*s.target, scope);
    for (Assignment& a : s.assignments) {
        // One entry per assignment, in the same order. The value is resolved with the target as
        // its scope, so SET a = a + 1 finds the column.
        s.targetColumns.push_back(targetColumn(*s.target, a.column));
        infer(*a.value, &scope);
    }
    if (s.where)
        infer(*s.where, &scope);
}

void Resolver::resolveDelete(Statement& s)
{
    Select scope;
    resolveTarget(*s.target, scope);
    if (s.where)
        infer(*s.where, &scope);
}

void Resolver::resolveCall(Statement& s)
{
    const RoutineDef* r = findRoutine(s.callName);
    if (!r) {
        std::string display;
        for (size_t i = 0; i < s.callName.size(); ++i)
            display += (i ? "." : "") + s.callName[i].value;
        fail("PLS-00201: identifier '" + display + "' must be declared", s.pos);
    }
    // Checked before the arguments are resolved, so a wrong count is reported ahead of an error
    // inside an argument.
    checkRoutineCall(*r, s.callName, static_cast<int>(s.callArgs.size()), false, s.pos);
    for (Expr* a : s.callArgs)
        infer(*a, nullptr);
    s.routine = r;
}

void Resolver::Resolve(Statement& s)
{
    switch (s.kind) {
    case StmtKind::Query: resolveQuery(*s.query, nullptr); break;
    case StmtKind::Insert: resolveInsert(s); break;
    case StmtKind::Update: resolveUpdate(s); break;
    case StmtKind::Delete: resolveDelete(s); break;
    case StmtKind::Call: resolveCall(s); break;
    // Steps are resolved in order, and the first that fails ends the whole block.
    case StmtKind::Block:
        for (Statement* step : s.steps)
            Resolve(*step);
        break;
    case StmtKind::SetRole:
    case StmtKind::Commit:
    case StmtKind::Rollback:
    case StmtKind::Null:
        break;
    }
}

} // namespace korva::server::adapter
