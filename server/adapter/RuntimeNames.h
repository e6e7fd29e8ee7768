#pragma once
// Names of the SQLite functions that the statement adapter emits and the
// server runtime registers on every session. One table, shared by both sides,
// so a rename can never leave one of them behind.
//
// Contracts (dates are REAL day counts from 1899-12-30, the time as fraction;
// "text" arguments have already been turned into text by the adapter):
//   korva_sysdate()                 -> REAL date: the server clock
//   korva_user()                    -> TEXT: session user, upper case
//   korva_to_date(x [, fmt])        -> REAL date: text parsed with fmt or the
//                                      session date format; a REAL/INTEGER passes
//                                      through; NULL -> NULL
//   korva_date_text(d [, fmt])      -> TEXT: to_char of a date (fmt or session format)
//   korva_num_text(n [, fmt])       -> TEXT: to_char of a number (session decimal
//                                      character; with fmt like '00': " 01", "-01")
//   korva_to_char(x [, fmt])        -> TEXT: to_char when the type is only known at
//                                      run time (a bind): dispatch on the value's type
//   korva_to_number(x)              -> REAL/INTEGER: text parsed with the session
//                                      decimal character; numbers pass through;
//                                      invalid text raises ORA-01722
//   korva_trunc_date(d)             -> REAL date at midnight
//   korva_round(n [, places])       -> number rounded half away from zero (decimal)
//   korva_trunc_num(n [, places])   -> number truncated towards zero
//   korva_concat(t1, t2, ...)       -> TEXT: NULL counts as ''; '' result -> NULL
//   korva_substr(s, start [, len])  -> TEXT: 1-based, 0 acts as 1, negative from
//                                      the end; '' result -> NULL
//   korva_upper(s), korva_lower(s)  -> TEXT: Unicode-aware for Latin letters
//   korva_instr(s, sub [, pos [, occurrence]]) -> number (0 when absent)
//   korva_length(s)                 -> number of characters; NULL for NULL
//   korva_lpad(s, n [, pad]), korva_rpad(s, n [, pad]) -> TEXT ('' -> NULL)
//   korva_replace(s, search [, repl]) -> TEXT ('' -> NULL)
//   korva_add(ops, t1, t2, ...)    -> Σ ±t_i, decimal-exact where the digits fit;
//                                      ops: 'N' (number) or 'D' (date, range
//                                      checked) then '+' or '-' per term;
//                                      NULL when a term is NULL; ORA-01426 on overflow
//   korva_mul(ops, t1, t2, ...)    -> t1 then × or ÷ each next term as ops says
//                                      ('*' or '/' per term); ORA-01476 on ÷ 0
//   korva_sum(n)                    -> aggregate and window SUM with compensated
//                                      summation; NULL for no values
// Stored routines are not listed here: they are reached through
// RoutineDef::functionName of the catalog.

namespace korva::server::runtime {

inline constexpr const char* kSysdate = "korva_sysdate";
inline constexpr const char* kUser = "korva_user";
inline constexpr const char* kToDate = "korva_to_date";
inline constexpr const char* kDateText = "korva_date_text";
inline constexpr const char* kNumText = "korva_num_text";
inline constexpr const char* kToChar = "korva_to_char";
inline constexpr const char* kToNumber = "korva_to_number";
inline constexpr const char* kTruncDate = "korva_trunc_date";
inline constexpr const char* kRound = "korva_round";
inline constexpr const char* kTruncNum = "korva_trunc_num";
inline constexpr const char* kConcat = "korva_concat";
inline constexpr const char* kSubstr = "korva_substr";
inline constexpr const char* kUpper = "korva_upper";
inline constexpr const char* kLower = "korva_lower";
inline constexpr const char* kInstr = "korva_instr";
inline constexpr const char* kLength = "korva_length";
inline constexpr const char* kLpad = "korva_lpad";
inline constexpr const char* kRpad = "korva_rpad";
inline constexpr const char* kReplace = "korva_replace";
inline constexpr const char* kSum = "korva_sum";
inline constexpr const char* kAdd = "korva_add";
inline constexpr const char* kMul = "korva_mul";

struct RuntimeFunction {
    const char* name;
    int minArgs;
    int maxArgs; // -1: any number
};

// Every scalar function above with the argument counts the adapter may emit
// (korva_sum, an aggregate, and korva_add and korva_mul, which need no
// session, are registered on their own).
inline constexpr RuntimeFunction kRuntimeFunctions[] = {
    {kSysdate, 0, 0},   {kUser, 0, 0},       {kToDate, 1, 2},    {kDateText, 1, 2},
    {kNumText, 1, 2},   {kToChar, 1, 2},     {kToNumber, 1, 1},  {kTruncDate, 1, 1},
    {kRound, 1, 2},     {kTruncNum, 1, 2},   {kConcat, 1, -1},   {kSubstr, 2, 3},
    {kUpper, 1, 1},     {kLower, 1, 1},      {kInstr, 2, 4},     {kLength, 1, 1},
    {kLpad, 2, 3},      {kRpad, 2, 3},       {kReplace, 2, 3},
};

} // namespace korva::server::runtime
