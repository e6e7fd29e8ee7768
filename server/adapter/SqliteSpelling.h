#pragma once
// The embedded server's spelling: SQLite text with the conversions and the
// dialect's arithmetic as the runtime functions of RuntimeNames.h, every name
// double-quoted. Dates are day numbers (REAL), so date arithmetic is the same
// decimal arithmetic as for numbers, range-checked when its value is a date.
#include "server/adapter/Spelling.h"

namespace korva::server::adapter {

class SqliteSpelling final : public Spelling {
public:
    void Bind(std::string& out, const std::string& name, std::size_t index) const override;
    void Table(std::string& out, const TableDef& def) const override;
    const char* Sum() const override;
    const char* Nvl() const override { return "ifnull("; }
    const char* NullSafeEquals() const override { return " IS "; }
    const char* NoEscape() const override { return ""; }
    // SQLite's scalar max and min give NULL when any argument is NULL, as the
    // dialect's greatest and least do.
    const char* Greatest() const override { return "max("; }
    const char* Least() const override { return "min("; }
    bool GreatestSkipsNulls() const override { return false; }
    // SQLite keeps a stored routine's answers per call site; the call is not repeated.
    const char* RoutineViewFence() const override { return ""; }
    void OpenRun(std::string& out, const ChainRun& run) const override;
    void BeforeTerm(std::string& out, const ChainRun& run, std::size_t k, char op) const override;
    void AfterTerm(std::string&, const ChainRun&, std::size_t) const override {}
    void CloseRun(std::string& out, const ChainRun& run) const override;
    void OpenSplit(std::string& out, const ChainRun& part) const override;
    void BetweenHalves(std::string& out, const ChainRun& part) const override;
    void CloseSplit(std::string& out, const ChainRun& part) const override;
    const char* DateFunction() const override { return nullptr; }
    const char* DayZero() const override { return nullptr; }
};

} // namespace korva::server::adapter
