#pragma once
// The dialect's SUM: the suite's amounts are decimal, and a plain binary sum
// of many cents drifts (0.1 + 0.2 != 0.3). Compensated (Neumaier) summation
// keeps the total at the double nearest the exact decimal sum for the
// volumes of a balance sheet, also as an analytic SUM(...) OVER (...).
struct sqlite3;

namespace korva::server {

inline constexpr const char* kExactSum = "korva_sum";

void RegisterExactSum(sqlite3* db);

} // namespace korva::server
