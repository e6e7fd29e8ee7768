#include "server/adapter/Builtins.h"

namespace korva::server::adapter {

namespace {

constexpr Arg W = Arg::AsWritten, T = Arg::Text, N = Arg::Number;

constexpr Builtin kBuiltins[] = {
    {"UPPER", Fn::Upper, 1, 1, {T}, Result::Text},
    {"LOWER", Fn::Lower, 1, 1, {T}, Result::Text},
    {"SUBSTR", Fn::Substr, 2, 3, {T, N, N}, Result::Text},
    {"INSTR", Fn::Instr, 2, 4, {T, T, N, N}, Result::Number},
    {"LENGTH", Fn::Length, 1, 1, {T}, Result::Number},
    {"LPAD", Fn::Lpad, 2, 3, {T, N, T}, Result::Text},
    {"RPAD", Fn::Rpad, 2, 3, {T, N, T}, Result::Text},
    {"REPLACE", Fn::Replace, 2, 3, {T, T, T}, Result::Text},
    {"ABS", Fn::Abs, 1, 1, {N}, Result::Number},
    {"SIGN", Fn::Sign, 1, 1, {N}, Result::Number},
    {"FLOOR", Fn::Floor, 1, 1, {N}, Result::Number},
    {"CEIL", Fn::Ceil, 1, 1, {N}, Result::Number},
    {"MOD", Fn::Mod, 2, 2, {N, N}, Result::Number},
    {"ROUND", Fn::Round, 1, 2, {N, N}, Result::Number},
    // The argument kinds are those of trunc of a number; trunc of a date takes the date as written.
    {"TRUNC", Fn::Trunc, 1, 2, {N, N}, Result::DateOrNumber},
    {"TO_CHAR", Fn::ToChar, 1, 2, {W, W}, Result::Text},
    {"TO_DATE", Fn::ToDate, 1, 2, {W, W}, Result::Date},
    {"TO_NUMBER", Fn::ToNumber, 1, 1, {W}, Result::Number},
    {"NVL", Fn::Nvl, 2, 2, {W, W}, Result::FirstKnown},
    {"NVL2", Fn::Nvl2, 3, 3, {W, W, W}, Result::FirstKnownResult},
    {"DECODE", Fn::Decode, 3, -1, {W, W, W}, Result::DecodeResult},
    {"COALESCE", Fn::Coalesce, 2, -1, {W, W}, Result::FirstKnown},
    {"GREATEST", Fn::Greatest, 1, -1, {W}, Result::FirstKnown},
    {"LEAST", Fn::Least, 1, -1, {W}, Result::FirstKnown},
    {"SUM", Fn::Sum, 1, 1, {N}, Result::Number, Family::Aggregate},
    {"AVG", Fn::Avg, 1, 1, {N}, Result::Number, Family::Aggregate},
    {"MIN", Fn::Min, 1, 1, {W}, Result::FirstKnown, Family::Aggregate},
    {"MAX", Fn::Max, 1, 1, {W}, Result::FirstKnown, Family::Aggregate},
    {"COUNT", Fn::Count, 1, 1, {W}, Result::Number, Family::Aggregate},
    {"ROW_NUMBER", Fn::RowNumber, 0, 0, {}, Result::Number, Family::Ranking},
    {"RANK", Fn::Rank, 0, 0, {}, Result::Number, Family::Ranking},
    {"DENSE_RANK", Fn::DenseRank, 0, 0, {}, Result::Number, Family::Ranking},
};

} // namespace

const Builtin* FindBuiltin(std::string_view upperName)
{
    for (const Builtin& b : kBuiltins)
        if (b.name == upperName)
            return &b;
    return nullptr;
}

} // namespace korva::server::adapter
