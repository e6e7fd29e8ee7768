#pragma once
// The PostgreSQL target: the same walk as the embedded server's, spelled for
// PostgreSQL. The runtime functions keep the embedded server's names
// (RuntimeNames.h): on PostgreSQL they live in the schema korva_rt, which
// every session puts first on its search path (server/postgres/PgSession.cpp).
//
// Where PostgreSQL and the dialect differ, the difference is bridged here or
// in those functions, never left to change a statement's meaning:
//   - bind parameters are positional ($1, $2 ... in the order of first use);
//   - '' is NULL: the literal is written as NULL (as for SQLite), empty text
//     bound to a parameter is sent as NULL by the session, and every runtime
//     function that could make an empty text gives NULL instead;
//   - arithmetic is PostgreSQL's exact numeric (its integers are widened first,
//     so 1/2 is 0.5, not 0); date arithmetic goes through korva_date_op;
//   - a chain of + - (or * /) is written flat, in balanced groups of at most
//     64 terms as for SQLite, since PostgreSQL's parser recurses once per
//     operator of a chain and refuses a few thousand;
//   - decode and NULL-safe comparisons use IS NOT DISTINCT FROM;
//   - LIKE has no escape character unless the statement names one (PostgreSQL
//     would take the backslash);
//   - greatest/least give NULL when any argument is NULL (PostgreSQL's skip
//     NULLs);
//   - the session-private tables live in pg_temp;
//   - an inline view whose stored-routine column the enclosing SELECT filters
//     on ends with OFFSET 0: PostgreSQL would otherwise merge the view into
//     its caller and call the routine twice per row, once for the filter and
//     once for the result (same rows, same order, half the calls).
#include "server/adapter/SqliteEmitter.h"

namespace korva::server::adapter {

class PostgresEmitter : public SqliteEmitter {
protected:
    void emitBind(const std::string& name) override;
    void emitTable(const TableDef& def) override;
    const char* aggregateName(Fn fn) const override;
    const char* nvlFunction() const override { return "coalesce("; }
    const char* nullSafeEquals() const override { return " IS NOT DISTINCT FROM "; }
    const char* noEscape() const override { return " ESCAPE ''"; }
    void emitArithmetic(const Expr& e) override;
    void emitBuiltin(const Expr& e) override;
    const char* inlineViewEnd(const FromItem& item, const Select& outer) const override;

private:
    void emitDateChain(const Expr& e);
    void emitNumericGroup(const std::vector<const Expr*>& terms, const std::vector<BinOp>& ops, bool additive,
                          size_t from, size_t to);
};

} // namespace korva::server::adapter
