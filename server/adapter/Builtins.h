#pragma once
// The dialect's built-in functions as data: their argument counts, how each
// argument is read and what type the result has. The resolver checks calls
// and infers their types from this table; an emitter converts the arguments
// by it and only spells the call in its own target's terms.
#include "server/Adapter.h"

#include <array>
#include <string_view>

namespace korva::server::adapter {

enum class Fn {
    Upper, Lower, Substr, Instr, Length, Lpad, Rpad, Replace, Abs, Sign, Floor, Ceil, Mod,
    Round, Trunc, ToChar, ToDate, ToNumber, Nvl, Nvl2, Decode, Coalesce, Greatest, Least,
    Sum, Avg, Min, Max, Count, RowNumber, Rank, DenseRank
};

// How an argument is read: as written, as text (numbers and dates written in
// the session's formats), or as a number (text read in the session's formats).
enum class Arg { AsWritten, Text, Number };

// The type of the result.
enum class Result {
    Number,
    Text,
    Date,
    FirstKnown,            // the first argument of a known type gives it (nvl, coalesce, min ...)
    FirstKnownResult,      // of the second and third arguments (nvl2)
    DecodeResult,          // of the results of decode: every second argument after the first pair, and the default
    DateOrNumber           // a date for a date argument, else a number (trunc)
};

enum class Family { Scalar, Aggregate, Ranking };

struct Builtin {
    std::string_view name; // upper case, as the dialect folds an unquoted name
    Fn fn;
    int minArgs;
    int maxArgs;           // -1: no limit
    std::array<Arg, 4> args; // the first arguments; any further one is read as written
    Result result;
    Family family = Family::Scalar;

    Arg ArgAt(std::size_t i) const { return i < args.size() ? args[i] : Arg::AsWritten; }
};

// nullptr when the name is no built-in function.
const Builtin* FindBuiltin(std::string_view upperName);

} // namespace korva::server::adapter
