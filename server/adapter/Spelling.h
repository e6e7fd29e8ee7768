#pragma once
// How one target database spells what the Emitter writes. A spelling writes
// text only: the walk of the resolved tree, the conversions, and every rule
// that shapes the text (chains written flat in balanced groups, the order of
// the parts, when an inline view is fenced) are the Emitter's, one for all
// targets. Each target has its own spelling and none derives from another,
// so what one target changes cannot quietly change another's rules.
#include "server/adapter/Ast.h"

#include <cstddef>
#include <string>
#include <string_view>

namespace korva::server::adapter {

// A run of a chain of + and - (or of * and /) written flat. The Emitter
// splits a chain longer than kChainGroup terms into two balanced halves,
// each split again until every run is short enough; the same description
// serves the part that is split.
struct ChainRun {
    bool additive = true;  // + and -; otherwise * and /
    bool outermost = true; // the chain's own outer part, not a half of a split
    bool date = false;     // the chain's value is a date
    bool first = true;     // the run starts with the chain's first term
    std::string_view ops;  // the run's operators, one per term ('+' '-', or '*' '/');
                           // the chain's first term has '+' (or '*')
};

class Spelling {
public:
    virtual ~Spelling() = default;

    // A bind parameter; index is its place among the statement's distinct
    // parameters in the order of first use, from 0.
    virtual void Bind(std::string& out, const std::string& name, std::size_t index) const = 0;
    virtual void Table(std::string& out, const TableDef& def) const = 0;

    // The dialect's SUM, aggregate and window.
    virtual const char* Sum() const = 0;
    // nvl's function, with its "(".
    virtual const char* Nvl() const = 0;
    // An equality under which NULL equals NULL (decode's), with its spaces.
    virtual const char* NullSafeEquals() const = 0;
    // What follows a LIKE that names no escape character.
    virtual const char* NoEscape() const = 0;
    // greatest and least of two values or more, with their "(". The dialect's
    // give NULL when any value is NULL; when the target's skip NULLs instead,
    // the Emitter guards the call.
    virtual const char* Greatest() const = 0;
    virtual const char* Least() const = 0;
    virtual bool GreatestSkipsNulls() const = 0;

    // Ends an inline view whose stored-routine column the enclosing SELECT
    // filters on, inside its parentheses: a target that would merge such a
    // view into its caller and call the routine twice per row (once for the
    // filter, once for the result) is told not to. Empty when it would not.
    virtual const char* RoutineViewFence() const = 0;

    // Arithmetic. A run of a chain: its opening, what comes before and after
    // each of its terms (k: the term's place in the run, op: its operator),
    // its closing.
    virtual void OpenRun(std::string& out, const ChainRun& run) const = 0;
    virtual void BeforeTerm(std::string& out, const ChainRun& run, std::size_t k, char op) const = 0;
    virtual void AfterTerm(std::string& out, const ChainRun& run, std::size_t k) const = 0;
    virtual void CloseRun(std::string& out, const ChainRun& run) const = 0;
    // A part of a chain split in two halves: the opening, between the halves,
    // the closing.
    virtual void OpenSplit(std::string& out, const ChainRun& part) const = 0;
    virtual void BetweenHalves(std::string& out, const ChainRun& part) const = 0;
    virtual void CloseSplit(std::string& out, const ChainRun& part) const = 0;

    // Dates. nullptr where a date is a day number, so that date arithmetic is
    // a chain like any other. Otherwise the function that applies one
    // operation of the dialect's date arithmetic, f(a, '+', b), and the moment
    // from which a date is counted in days when a chain is too long to be
    // written one operation after the other.
    virtual const char* DateFunction() const = 0;
    virtual const char* DayZero() const = 0;
};

} // namespace korva::server::adapter
