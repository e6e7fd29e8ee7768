#include "server/DecimalArithmetic.h"

#include "platform/core/Exception.h"
#include "server/NlsFormat.h"
#include "server/SqlFunction.h"
#include "server/adapter/RuntimeNames.h"

#include <sqlite3.h>

#include <vector>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>

namespace korva::server {

namespace {

using Int = __int128;

// Beyond this an exact mantissa would no longer fit with room for one more step.
constexpr Int kLimit = static_cast<Int>(1000000000000000000LL) * static_cast<Int>(1000000000000000000LL); // 1e36
constexpr double kTwo53 = 9007199254740992.0;

constexpr double kPow10[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                             1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// value = m × 10^e
struct Decimal {
    Int m = 0;
    int e = 0;
};

Int Magnitude(Int v) { return v < 0 ? -v : v; }

// The shortest decimal that reads back as x.
Decimal FromDouble(double x)
{
    if (x == std::trunc(x) && std::fabs(x) < kTwo53)
        return {static_cast<Int>(static_cast<std::int64_t>(x)), 0};
    char buf[40];
    const auto r = std::to_chars(buf, buf + sizeof buf, x, std::chars_format::scientific);
    Decimal d;
    bool negative = false;
    int fraction = 0;
    bool inFraction = false;
    const char* p = buf;
    for (; p < r.ptr && *p != 'e'; ++p) {
        if (*p == '-') {
            negative = true;
        } else if (*p == '.') {
            inFraction = true;
        } else {
            d.m = d.m * 10 + (*p - '0');
            if (inFraction)
                ++fraction;
        }
    }
    int exponent = 0;
    if (p < r.ptr)
        std::from_chars(p + 1 + (p[1] == '+' ? 1 : 0), r.ptr, exponent);
    d.e = exponent - fraction;
    if (negative)
        d.m = -d.m;
    return d;
}

double ToDouble(Decimal d)
{
    if (d.m == 0)
        return 0.0;
    const Int mag = Magnitude(d.m);
    if (mag <= static_cast<Int>(kTwo53) && d.e >= -22 && d.e <= 22) {
        // Both operands exact: one correctly rounded operation.
        const double m = static_cast<double>(static_cast<std::int64_t>(d.m));
        return d.e >= 0 ? m * kPow10[d.e] : m / kPow10[-d.e];
    }
    char digits[64];
    char* end = digits + sizeof digits;
    char* p = end;
    for (Int v = mag; v > 0; v /= 10)
        *--p = static_cast<char>('0' + static_cast<int>(v % 10));
    std::string text(p, end);
    text += 'e';
    text += std::to_string(d.e);
    double out = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), out);
    if (r.ec == std::errc::result_out_of_range)
        out = d.e > 0 ? HUGE_VAL : 0.0;
    return d.m < 0 ? -out : out;
}

// m × 10^k within the limit, or false.
bool Scale(Int& m, int k)
{
    for (; k > 0; --k) {
        if (Magnitude(m) >= kLimit / 10)
            return false;
        m *= 10;
    }
    return true;
}

Int Gcd(Int a, Int b)
{
    a = Magnitude(a);
    b = Magnitude(b);
    while (b != 0) {
        const Int t = a % b;
        a = b;
        b = t;
    }
    return a;
}

// a ÷ b exactly when the quotient terminates and fits.
bool Divide(Decimal& a, Decimal b)
{
    if (a.m == 0)
        return true;
    Int rest = Magnitude(b.m) / Gcd(a.m, b.m);
    int twos = 0, fives = 0;
    while (rest % 2 == 0) { rest /= 2; ++twos; }
    while (rest % 5 == 0) { rest /= 5; ++fives; }
    if (rest != 1)
        return false;
    const int k = twos > fives ? twos : fives;
    Int m = a.m;
    if (!Scale(m, k))
        return false;
    a.m = m / b.m;
    a.e = a.e - k - b.e;
    return true;
}

} // namespace

double CheckedNumber(double v)
{
    if (!std::isfinite(v) || std::fabs(v) >= 1e126)
        throw EDatabaseError("ORA-01426: numeric overflow");
    return v;
}

double DecimalSum(std::string_view signs, const double* terms)
{
    const std::size_t n = signs.size();
    Decimal parts[8];
    Decimal* d = parts;
    std::unique_ptr<Decimal[]> big;
    if (n > 8) {
        big = std::make_unique<Decimal[]>(n);
        d = big.get();
    }
    int low = 0;
    for (std::size_t i = 0; i < n; ++i) {
        CheckedNumber(terms[i]);
        d[i] = FromDouble(terms[i]);
        if (signs[i] == '-')
            d[i].m = -d[i].m;
        if (i == 0 || d[i].e < low)
            low = d[i].e;
    }
    Int total = 0;
    bool exact = true;
    for (std::size_t i = 0; i < n && exact; ++i) {
        Int m = d[i].m;
        exact = d[i].e - low <= 36 && Scale(m, d[i].e - low);
        total += m;
        exact = exact && Magnitude(total) < kLimit;
    }
    if (exact)
        return CheckedNumber(ToDouble({total, low}));
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i)
        sum += signs[i] == '-' ? -terms[i] : terms[i];
    return CheckedNumber(sum);
}

double DecimalProduct(std::string_view ops, const double* terms)
{
    Decimal acc{1, 0};
    double inexact = 0;
    bool exact = true;
    for (std::size_t i = 0; i < ops.size(); ++i) {
        const double x = CheckedNumber(terms[i]);
        const bool divide = ops[i] == '/';
        if (divide && x == 0)
            throw EDatabaseError("ORA-01476: divisor is equal to zero");
        if (exact) {
            const Decimal b = FromDouble(x);
            if (divide) {
                exact = Divide(acc, b);
            } else if (Magnitude(acc.m) < kLimit / 1000000000000000000LL) {
                acc.m *= b.m; // below 1e18 × 1e17: within 128 bits
                acc.e += b.e;
            } else {
                exact = false;
            }
            if (!exact)
                inexact = divide ? ToDouble(acc) / x : ToDouble(acc) * x;
        } else {
            inexact = divide ? inexact / x : inexact * x;
        }
        if (exact && acc.m == 0)
            acc.e = 0;
        // The dialect refuses an overflowing step even when a later one would bring it back.
        CheckedNumber(exact ? ToDouble(acc) : inexact);
    }
    return CheckedNumber(exact ? ToDouble(acc) : inexact);
}

namespace {

// The terms after the operator text; false when one is NULL. Text has already been
// read in the session's formats by the adapter's conversions; what text is
// left (an untyped value) is read as plain digits.
bool Terms(int argc, sqlite3_value** argv, std::vector<double>& terms)
{
    terms.resize(static_cast<std::size_t>(argc - 1));
    for (int i = 1; i < argc; ++i) {
        double& t = terms[static_cast<std::size_t>(i - 1)];
        switch (sqlite3_value_type(argv[i])) {
        case SQLITE_NULL: return false;
        case SQLITE_INTEGER:
        case SQLITE_FLOAT: t = sqlite3_value_double(argv[i]); break;
        default: {
            const char* text = reinterpret_cast<const char*>(sqlite3_value_text(argv[i]));
            const char* end = text + sqlite3_value_bytes(argv[i]);
            while (text < end && *text == ' ')
                ++text;
            const auto r = std::from_chars(text, end, t);
            if (r.ec == std::errc::result_out_of_range)
                throw EDatabaseError("ORA-01426: numeric overflow");
            if (r.ec != std::errc() || r.ptr != end)
                throw EDatabaseError("ORA-01722: invalid number");
        }
        }
    }
    return true;
}

std::string_view OperatorText(sqlite3_value* v)
{
    const unsigned char* t = sqlite3_value_text(v);
    return t ? std::string_view(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_value_bytes(v)))
             : std::string_view();
}

void ResultNumber(sqlite3_context* ctx, double v)
{
    if (v == std::floor(v) && std::fabs(v) < 9.0e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    else
        sqlite3_result_double(ctx, v);
}

void Add(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const std::string_view ops = OperatorText(argv[0]);
    if (ops.size() != static_cast<std::size_t>(argc))
        throw EDatabaseError("ORA-00600: internal error: wrong terms for korva_add");
    thread_local std::vector<double> terms;
    if (!Terms(argc, argv, terms))
        return sqlite3_result_null(ctx);
    const double sum = DecimalSum(ops.substr(1), terms.data());
    if (ops[0] == 'D')
        sqlite3_result_double(ctx, CheckedDate(sum));
    else
        ResultNumber(ctx, sum);
}

void Mul(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const std::string_view ops = OperatorText(argv[0]);
    if (ops.size() != static_cast<std::size_t>(argc - 1))
        throw EDatabaseError("ORA-00600: internal error: wrong terms for korva_mul");
    thread_local std::vector<double> terms;
    if (!Terms(argc, argv, terms))
        return sqlite3_result_null(ctx);
    ResultNumber(ctx, DecimalProduct(ops, terms.data()));
}

} // namespace

void RegisterArithmeticFunctions(sqlite3* db)
{
    RegisterSqlFunction(db, nullptr, {runtime::kAdd, 2, -1, true, Add});
    RegisterSqlFunction(db, nullptr, {runtime::kMul, 2, -1, true, Mul});
}

} // namespace korva::server
