/*
 * Holds the random source, the row writer and the draws the generators share, and runs the
 * generators in order. They all work on one DemoContext, which carries the random state and the
 * counts from one to the next.
 */
#include "server/admin/demo/DemoRows.h"

#include <cmath>

namespace korva::server::demo {

std::uint64_t DemoRandom::Next()
{
    std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

double DemoRandom::Money(double lo, double hi)
{
    return std::round((lo + Unit() * (hi - lo)) * 100.0) / 100.0;
}

void RowWriter::Row(std::initializer_list<DemoValue> values)
{
    int i = 1;
    for (const DemoValue& v : values) {
        if (const double* d = std::get_if<double>(&v)) {
            // Below 1e15 a whole double is exact and fits the 64-bit integer; larger values,
            // fractions and NaN are bound as doubles.
            if (*d == std::floor(*d) && std::fabs(*d) < 1e15)
                st_.BindInteger(i, static_cast<std::int64_t>(*d));
            else
                st_.Bind(i, *d);
        } else if (const std::string* s = std::get_if<std::string>(&v)) {
            st_.Bind(i, *s);
        } else if (const Blob* b = std::get_if<Blob>(&v)) {
            st_.BindBlob(i, b->data(), b->size());
        } else {
            st_.BindNull(i);
        }
        ++i;
    }
    st_.Run();
    st_.Reset();
}

TitleDraw DrawTitle(DemoRandom& rnd, double first, const char* origins, long maxDueDays, double minValue, double maxValue)
{
    // Separate statements fix the order of the draws. Origins must hold ten letters, since the
    // index runs from 0 to 9.
    TitleDraw t;
    t.company = rnd.Range(1, 3);
    t.origem = std::string(1, origins[rnd.Range(0, 9)]);
    t.emissao = first + double(rnd.Range(0, 364));
    t.vencimento = t.emissao + double(rnd.Range(10, maxDueDays));
    t.valor = rnd.Money(minValue, maxValue);
    return t;
}

long Scaled(double base, double scale)
{
    const long n = std::lround(base * scale);
    return n < 1 ? 1 : n;
}

void GenerateDemoRows(sqlite3* db, double scale, std::uint64_t seed, double today)
{
    DemoRandom rnd(seed * 0x100000001B3ULL ^ static_cast<std::uint64_t>(today));
    DemoContext c{db, rnd, scale, seed, today, today - 365};
    // GenerateAccounts must precede receivables and payables: it sets c.empenhos, and with 0 there
    // Range(1, 0) would divide by zero.
    GenerateCompanies(c);
    GenerateAccounts(c);
    GenerateReceivables(c);
    GeneratePayables(c);
    GenerateBanks(c);
    GenerateStock(c);
}

} // namespace korva::server::demo
