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
    const Expr& l = *e.args[0];
    const Expr& r = *e.args[1];
    const char* op = e.op == BinOp::Add ? "+" : e.op == BinOp::Sub ? "-" : e.op == BinOp::Mul ? "*" : "/";
    if (e.type == ValueType::Date || l.type == ValueType::Date || r.type == ValueType::Date) {
        // date ± days, days + date and date − date (in days), as the dialect counts them.
        out_ += "korva_date_op(";
        emitConverted(l, l.type == ValueType::Date ? Conversion::None : Implicit(l, ValueType::Number));
        out_ += ", '";
        out_ += op;
        out_ += "', ";
        emitConverted(r, r.type == ValueType::Date ? Conversion::None : Implicit(r, ValueType::Number));
        out_ += ')';
        return;
    }
    // Integer literals would make PostgreSQL divide (and overflow) as integers.
    out_ += "(CAST(";
    emitConverted(l, Implicit(l, ValueType::Number));
    out_ += " AS numeric) ";
    out_ += op;
    out_ += ' ';
    emitConverted(r, Implicit(r, ValueType::Number));
    out_ += ')';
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

} // namespace korva::server::adapter
