#pragma once
// The PostgreSQL spelling. The runtime functions keep the embedded server's
// names (RuntimeNames.h): on PostgreSQL they live in the schema korva_rt,
// which every session puts first on its search path
// (server/postgres/PgSession.cpp).
//
// Where PostgreSQL and the dialect differ, the difference is bridged here or
// in those functions, never left to change a statement's meaning:
//   - bind parameters are positional ($1, $2 ... in the order of first use);
//   - '' is NULL: the literal is written as NULL (as for SQLite), empty text
//     bound to a parameter is sent as NULL by the session, and every runtime
//     function that could make an empty text gives NULL instead;
//   - arithmetic is PostgreSQL's exact numeric (its integers are widened first,
//     so 1/2 is 0.5, not 0); date arithmetic goes through korva_date_op, one
//     operation after the other, and a chain too long for that counts its
//     dates in days (the Emitter's runs, as for numbers);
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
#include "server/adapter/Spelling.h"

namespace korva::server::adapter {

class PostgresSpelling final : public Spelling {
public:
    void Bind(std::string& out, const std::string& name, std::size_t index) const override;
    void Table(std::string& out, const TableDef& def) const override;
    // numeric sums are exact on PostgreSQL: the compensated sum the embedded
    // server needs for its doubles has nothing to do here.
    const char* Sum() const override { return "sum"; }
    const char* Nvl() const override { return "coalesce("; }
    const char* NullSafeEquals() const override { return " IS NOT DISTINCT FROM "; }
    const char* NoEscape() const override { return " ESCAPE ''"; }
    const char* Greatest() const override { return "greatest("; }
    const char* Least() const override { return "least("; }
    bool GreatestSkipsNulls() const override { return true; }
    const char* RoutineViewFence() const override { return " OFFSET 0"; }
    void OpenRun(std::string& out, const ChainRun& run) const override;
    void BeforeTerm(std::string& out, const ChainRun& run, std::size_t k, char op) const override;
    void AfterTerm(std::string& out, const ChainRun& run, std::size_t k) const override;
    void CloseRun(std::string& out, const ChainRun& run) const override;
    void OpenSplit(std::string& out, const ChainRun& part) const override;
    void BetweenHalves(std::string& out, const ChainRun& part) const override;
    void CloseSplit(std::string& out, const ChainRun& part) const override;
    const char* DateFunction() const override { return "korva_date_op"; }
    const char* DayZero() const override { return "TIMESTAMP '1970-01-01 00:00:00'"; }
};

} // namespace korva::server::adapter
