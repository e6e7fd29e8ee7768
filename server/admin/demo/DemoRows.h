#pragma once
// What the demo data generators share: the seeded random source, the writer
// of one table's rows, and the figures one generator hands the next (how many
// accounts and commitments there are, the generation day).
//
// The generators run in a fixed order on one random sequence: the same seed
// on the same day gives the same rows only while that order and every draw
// stay as they are.
#include "server/SqlStatement.h"

#include <cstdint>
#include <initializer_list>
#include <string>
#include <variant>
#include <vector>

struct sqlite3;

namespace korva::server::demo {

// splitmix64: small, fast and the same on every machine.
class DemoRandom {
public:
    explicit DemoRandom(std::uint64_t seed) : state_(seed) {}
    std::uint64_t Next();
    // Uniform in [lo, hi].
    long Range(long lo, long hi) { return lo + static_cast<long>(Next() % static_cast<std::uint64_t>(hi - lo + 1)); }
    double Unit() { return static_cast<double>(Next() >> 11) / 9007199254740992.0; }
    bool Chance(double p) { return Unit() < p; }
    // Money with cents.
    double Money(double lo, double hi);

private:
    std::uint64_t state_;
};

using Blob = std::vector<unsigned char>;

// NULL, a number (integral values are stored as integers), a text or a blob.
using DemoValue = std::variant<std::monostate, double, std::string, Blob>;

inline DemoValue Opt(bool present, double v) { return present ? DemoValue(v) : DemoValue(); }

// One prepared INSERT reused for every row of a table.
class RowWriter {
public:
    RowWriter(sqlite3* db, const std::string& insert) : st_(db, insert) {}
    void Row(std::initializer_list<DemoValue> values);

private:
    SqlStatement st_;
};

// base × scale rounded, never below 1.
long Scaled(double base, double scale);

// What receivables and payables draw alike, in this order: the company, the
// origin (a letter of `origins`, ten of them), the issue day in the twelve
// months, the due day up to `maxDueDays` later, the amount.
struct TitleDraw {
    long company;
    std::string origem;
    double emissao;
    double vencimento;
    double valor;
};
TitleDraw DrawTitle(DemoRandom& rnd, double first, const char* origins, long maxDueDays, double minValue, double maxValue);

struct DemoContext {
    sqlite3* db;
    DemoRandom& rnd;
    double scale;
    std::uint64_t seed;
    double today;      // the generation day
    double first;      // the first day of the twelve months before it
    long contas = 0;   // accounting accounts, 1..contas
    long empenhos = 0; // commitments, 1..empenhos

    // Titles of a company belong to it or to its branch (company + 3).
    double LocalOf(long company) { return double(rnd.Chance(0.5) ? company : company + 3); }
};

// Each fills its tables; called in this order by GenerateDemoRows.
void GenerateCompanies(DemoContext& c);   // companies and branches, logos
void GenerateAccounts(DemoContext& c);    // accounting accounts, commitment groups, commitments
void GenerateReceivables(DemoContext& c); // title species, receivables, receipts
void GeneratePayables(DemoContext& c);    // payables, payments, cost rows
void GenerateBanks(DemoContext& c);       // banks, agencies, accounts, daily movements
void GenerateStock(DemoContext& c);       // warehouses, families, groups, materials, products, stock

// Every generator above on one random sequence, inside the caller's transaction.
void GenerateDemoRows(sqlite3* db, double scale, std::uint64_t seed, double today);

} // namespace korva::server::demo
