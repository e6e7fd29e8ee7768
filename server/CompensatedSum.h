#pragma once
// The server's one sum of decimal amounts. A plain binary sum of many cents
// drifts (0.1 + 0.2 != 0.3); compensated (Neumaier) summation keeps the total
// at the double nearest the exact decimal sum for the volumes of a balance
// sheet. The dialect's SUM (also as an analytic SUM(...) OVER (...)) and the
// stored routines' totals both use it.
struct sqlite3;

namespace korva::server {

// Zero-filled memory is an empty sum, so SQLite's aggregate context can hold one.
struct CompensatedSum {
    double sum;
    double compensation;

    void Add(double v);
    double Value() const { return sum + compensation; }
};

// Registers korva_sum (runtime::kSum): NULLs are skipped, the sum of no
// values is NULL. Its result is held to 15 significant digits, as the
// decimal server's sum of amounts comes out: the compensation alone can still
// leave a total one unit of the last place off. Throws EDatabaseError when SQLite refuses it.
void RegisterSumFunction(sqlite3* db);

} // namespace korva::server
