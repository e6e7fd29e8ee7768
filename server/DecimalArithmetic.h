#pragma once
// The dialect's numbers are decimal: 5903289.85 - 5833627.67 is 69662.18, not
// the 69662.1799999997 that binary floating point gives. The server keeps
// numbers as doubles, so each arithmetic step reads its operands back as the
// shortest decimals that name them, computes exactly in decimal when the
// digits fit, and returns the double nearest to the exact result. Where the
// digits do not fit (or a quotient does not terminate) the double result is
// the best there is and stands.
#include <string_view>

struct sqlite3;

namespace korva::server {

// Σ sign_i × terms[i]; signs holds '+' or '-' per term.
double DecimalSum(std::string_view signs, const double* terms);

// Left to right: terms[0], then × or ÷ each next term as ops says ('*' or
// '/'; ops[0] applies to terms[0] against 1). Throws EDatabaseError with
// ORA-01476 for a division by zero.
double DecimalProduct(std::string_view ops, const double* terms);

// ORA-01426 when v is beyond the dialect's numbers (|v| ≥ 1e126, or not finite).
double CheckedNumber(double v);

// korva_add and korva_mul (adapter/RuntimeNames.h) on a connection.
void RegisterArithmeticFunctions(sqlite3* db);

} // namespace korva::server
