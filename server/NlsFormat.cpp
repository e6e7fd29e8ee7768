#include "server/NlsFormat.h"

#include "platform/core/DateTime.h"
#include "platform/core/NumberText.h"

#include <array>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace korva::server {

namespace {

const char* const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

enum class Elem { Literal, Year4, Year2, Month, MonthName, Day, Hour24, Hour12, Minute, Second, Meridian };

struct Token {
    Elem elem;
    std::string text;     // literal text, or the element as written (for the case of names)
};

bool StartsWithCI(const std::string& s, std::size_t pos, const char* word)
{
    for (std::size_t i = 0; word[i]; ++i) {
        if (pos + i >= s.size() || std::toupper(static_cast<unsigned char>(s[pos + i])) != word[i])
            return false;
    }
    return true;
}

std::vector<Token> Tokenize(const std::string& f)
{
    static const struct {
        const char* word;
        Elem elem;
    } words[] = {{"YYYY", Elem::Year4}, {"RRRR", Elem::Year4}, {"HH24", Elem::Hour24}, {"HH12", Elem::Hour12},
                 {"MON", Elem::MonthName}, {"YY", Elem::Year2}, {"RR", Elem::Year2}, {"MM", Elem::Month},
                 {"DD", Elem::Day}, {"HH", Elem::Hour12}, {"MI", Elem::Minute}, {"SS", Elem::Second},
                 {"AM", Elem::Meridian}, {"PM", Elem::Meridian}};
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < f.size()) {
        if (f[i] == '"') {
            const std::size_t end = f.find('"', i + 1);
            const std::size_t stop = end == std::string::npos ? f.size() : end;
            out.push_back({Elem::Literal, f.substr(i + 1, stop - i - 1)});
            i = stop == f.size() ? stop : stop + 1;
            continue;
        }
        bool matched = false;
        for (const auto& w : words) {
            if (StartsWithCI(f, i, w.word)) {
                const std::size_t len = std::char_traits<char>::length(w.word);
                out.push_back({w.elem, f.substr(i, len)});
                i += len;
                matched = true;
                break;
            }
        }
        if (matched)
            continue;
        const unsigned char c = static_cast<unsigned char>(f[i]);
        if (std::isalnum(c))
            throw NlsError{"ORA-01821: date format not recognized"};
        out.push_back({Elem::Literal, std::string(1, f[i])});
        ++i;
    }
    return out;
}

std::string Pad(int v, int width)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "%0*d", width, v);
    return buf;
}

// Month names follow the case of the element as written: MON, Mon or mon.
std::string CaseLike(const std::string& name, const std::string& pattern)
{
    std::string out = name;
    const bool upper1 = std::isupper(static_cast<unsigned char>(pattern[0]));
    const bool upper2 = pattern.size() > 1 && std::isupper(static_cast<unsigned char>(pattern[1]));
    for (std::size_t i = 0; i < out.size(); ++i) {
        const bool up = i == 0 ? upper1 : upper2;
        out[i] = static_cast<char>(up ? std::toupper(static_cast<unsigned char>(out[i]))
                                      : std::tolower(static_cast<unsigned char>(out[i])));
    }
    return out;
}

void CurrentYearMonth(int& year, int& month)
{
    const std::time_t t = std::time(nullptr);
    std::tm tmv{};
    localtime_r(&t, &tmv);
    year = tmv.tm_year + 1900;
    month = tmv.tm_mon + 1;
}

// 10^n for n up to 27, every one exact in a long double (5^27 fits its 64
// bits), so these are the values std::pow gives, without its cost on every
// rounded value of a statement.
long double PowerOfTen(int n)
{
    static const auto powers = [] {
        std::array<long double, 28> p{};
        p[0] = 1;
        for (std::size_t i = 1; i < p.size(); ++i)
            p[i] = p[i - 1] * 10;
        return p;
    }();
    return n < static_cast<int>(powers.size()) ? powers[static_cast<std::size_t>(n)] : std::pow(10.0L, n);
}

double ScaleDecimal(long double integral, int places)
{
    // Dividing by an exact power of ten gives the double nearest the decimal.
    if (places >= 0)
        return static_cast<double>(integral / PowerOfTen(places));
    return static_cast<double>(integral * PowerOfTen(-places));
}

// Most values a statement rounds or sums are decimals of few places, each
// stored as the double nearest it. When v is the double nearest k / 10^places
// for an integer k of at most 15 digits, v's 15-digit decimal form is that
// decimal exactly: v lies within half a unit of its own last bit of it, far
// inside half a unit of the 15th digit. Then k is what the digits would give,
// found without writing them; otherwise false, and the digits decide.
bool NearestDecimal(double v, int places, long long& k)
{
    static constexpr double kExact[] = {1, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15};
    if (places < 0 || places > 15)
        return false;
    const double scale = kExact[places];
    const double scaled = std::nearbyint(v * scale);
    // Below 10^15, k and 10^places are exact, so the quotient is the double
    // nearest k / 10^places, rounded once.
    if (!(std::fabs(scaled) < 1e15) || scaled / scale != v)
        return false;
    k = static_cast<long long>(scaled);
    return true;
}

double CutByDigits(double v, int places, bool round)
{
    if (!std::isfinite(v) || v == 0.0)
        return v;
    const Decimal15 d = ToDecimal15(v);
    const int keep = d.exponent + 1 + places; // digits to the left of the cut
    if (keep >= 15)
        return v;
    if (keep < 0)
        return 0.0;
    long double integral = 0;
    for (int i = 0; i < keep; ++i)
        integral = integral * 10 + (d.digits[i] - '0');
    if (round && d.digits[keep] >= '5')
        integral += 1;
    const double r = ScaleDecimal(integral, places);
    return d.negative ? -r : r;
}

double CutDecimal(double v, int places, bool round)
{
    long long k = 0;
    if (v == 0.0 || !NearestDecimal(v, places, k))
        return CutByDigits(v, places, round);
    // The digits beyond the cut are all zeros: nothing to round or cut, and
    // a value of 15 digits comes back as it is, as the digits give it.
    const unsigned long long m = k < 0 ? 0ULL - static_cast<unsigned long long>(k) : static_cast<unsigned long long>(k);
    if (m >= 100000000000000ULL)
        return v;
    const double r = ScaleDecimal(static_cast<long double>(m), places);
    return k < 0 ? -r : r;
}

} // namespace

double RoundHalfAway(double v, int places) { return CutDecimal(v, places, true); }
double RoundHalfAwayByDigits(double v, int places) { return CutByDigits(v, places, true); }

double Significant15(double v)
{
    // A sum of amounts (2 places) or of quantities (up to 6) that is already
    // the double nearest its decimal is its own 15-digit value.
    long long k = 0;
    if (v != 0.0 && (NearestDecimal(v, 2, k) || NearestDecimal(v, 6, k)))
        return v;
    return Round15(v);
}

double TruncateDecimal(double v, int places) { return CutDecimal(v, places, false); }
double TruncateDecimalByDigits(double v, int places) { return CutByDigits(v, places, false); }

double CheckedDate(double d)
{
    // 0001-01-01 and the day after 9999-12-31, as day counts from 1899-12-30.
    if (!(d >= -693593.0 && d < 2958466.0))
        throw NlsError{"ORA-01841: (full) year must be between -4713 and +9999, and not be 0"};
    return d;
}

std::string FormatDate(double day, const std::string& format)
{
    CheckedDate(day);
    // Whole seconds: the server's dates carry no fractions of a second.
    const double rounded = std::floor(day * 86400.0 + 0.5) / 86400.0;
    const DateParts p = DecodeDateTime(TDateTime(rounded));
    std::string out;
    for (const Token& t : Tokenize(format)) {
        switch (t.elem) {
        case Elem::Literal: out += t.text; break;
        case Elem::Year4: out += Pad(p.year, 4); break;
        case Elem::Year2: out += Pad(p.year % 100, 2); break;
        case Elem::Month: out += Pad(p.month, 2); break;
        case Elem::MonthName: out += CaseLike(kMonths[p.month - 1], t.text); break;
        case Elem::Day: out += Pad(p.day, 2); break;
        case Elem::Hour24: out += Pad(p.hour, 2); break;
        case Elem::Hour12: out += Pad(p.hour % 12 == 0 ? 12 : p.hour % 12, 2); break;
        case Elem::Minute: out += Pad(p.minute, 2); break;
        case Elem::Second: out += Pad(p.second, 2); break;
        case Elem::Meridian: out += p.hour < 12 ? "AM" : "PM"; break;
        }
    }
    return out;
}

double ParseDate(const std::string& text, const std::string& format)
{
    const std::vector<Token> tokens = Tokenize(format);
    int year = 0, month = 0, day = 1, hour = 0, minute = 0, second = 0;
    bool haveYear = false, haveMonth = false, pm = false, meridian = false;
    CurrentYearMonth(year, month);
    std::size_t pos = 0;
    auto skipBlanks = [&] {
        while (pos < text.size() && std::isspace(static_cast<unsigned char>(text[pos])))
            ++pos;
    };
    auto readNumber = [&](int maxDigits) -> int {
        skipBlanks();
        std::size_t start = pos;
        int v = 0;
        while (pos < text.size() && pos - start < static_cast<std::size_t>(maxDigits) &&
               std::isdigit(static_cast<unsigned char>(text[pos])))
            v = v * 10 + (text[pos++] - '0');
        if (pos == start)
            throw NlsError{"ORA-01858: a non-numeric character was found where a numeric was expected"};
        return v;
    };
    for (const Token& t : tokens) {
        if (t.elem != Elem::Literal)
            skipBlanks();
        if (pos >= text.size())
            break; // the rest of the format takes its defaults
        switch (t.elem) {
        case Elem::Literal: {
            // Any punctuation stands for any other, as the server reads dates.
            for (char fc : t.text) {
                if (pos >= text.size())
                    break;
                const unsigned char tc = static_cast<unsigned char>(text[pos]);
                if (std::isspace(static_cast<unsigned char>(fc))) {
                    skipBlanks();
                } else if (tc == static_cast<unsigned char>(fc) || (std::ispunct(tc) && std::ispunct(static_cast<unsigned char>(fc)))) {
                    ++pos;
                } else if (!std::isalnum(tc)) {
                    ++pos;
                } else {
                    throw NlsError{"ORA-01861: literal does not match format string"};
                }
            }
            break;
        }
        case Elem::Year4: {
            const std::size_t start = pos;
            year = readNumber(4);
            if (pos - start <= 2)
                year += year < 50 ? 2000 : 1900;
            haveYear = true;
            break;
        }
        case Elem::Year2:
            year = readNumber(2);
            year += year < 50 ? 2000 : 1900;
            haveYear = true;
            break;
        case Elem::Month:
            month = readNumber(2);
            haveMonth = true;
            break;
        case Elem::MonthName: {
            int found = 0;
            for (int m = 0; m < 12; ++m) {
                if (StartsWithCI(text, pos, kMonths[m])) {
                    found = m + 1;
                    break;
                }
            }
            if (!found)
                throw NlsError{"ORA-01843: not a valid month"};
            pos += 3;
            month = found;
            haveMonth = true;
            break;
        }
        case Elem::Day: day = readNumber(2); break;
        case Elem::Hour24: hour = readNumber(2); if (hour > 23) throw NlsError{"ORA-01850: hour must be between 0 and 23"}; break;
        case Elem::Hour12: hour = readNumber(2); if (hour < 1 || hour > 12) throw NlsError{"ORA-01849: hour must be between 1 and 12"}; break;
        case Elem::Minute: minute = readNumber(2); if (minute > 59) throw NlsError{"ORA-01851: minutes must be between 0 and 59"}; break;
        case Elem::Second: second = readNumber(2); if (second > 59) throw NlsError{"ORA-01852: seconds must be between 0 and 59"}; break;
        case Elem::Meridian:
            meridian = true;
            pm = StartsWithCI(text, pos, "PM");
            if (!pm && !StartsWithCI(text, pos, "AM"))
                throw NlsError{"ORA-01855: AM/A.M. or PM/P.M. required"};
            pos += 2;
            break;
        }
    }
    skipBlanks();
    if (pos < text.size())
        throw NlsError{"ORA-01830: date format picture ends before converting entire input string"};
    (void)haveYear;
    (void)haveMonth;
    if (meridian)
        hour = (hour % 12) + (pm ? 12 : 0);
    if (month < 1 || month > 12)
        throw NlsError{"ORA-01843: not a valid month"};
    if (year < 1 || year > 9999)
        throw NlsError{"ORA-01841: (full) year must be between -4713 and +9999, and not be 0"};
    TDateTime dt;
    if (day < 1 || !TryEncodeDate(year, month, day, dt))
        throw NlsError{"ORA-01847: day of month must be between 1 and last day of month"};
    return dt.value + (hour * 3600 + minute * 60 + second) / 86400.0;
}


std::string FormatNumber(double v, const std::string& format, const NlsSettings& nls)
{
    std::string f = format;
    bool fm = false;
    if (f.size() >= 2 && std::toupper(static_cast<unsigned char>(f[0])) == 'F' && std::toupper(static_cast<unsigned char>(f[1])) == 'M') {
        fm = true;
        f = f.substr(2);
    }
    // Tokens: '9', '0', 'D' (decimal), 'G' (group), with the characters to print.
    std::vector<char> kinds;
    std::vector<char> marks;
    int intDigits = 0, fracDigits = 0, firstZero = -1;
    bool inFraction = false;
    for (char c : f) {
        const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        if (u == '9' || u == '0') {
            if (inFraction) {
                ++fracDigits;
            } else {
                if (u == '0' && firstZero < 0)
                    firstZero = intDigits;
                ++intDigits;
            }
            kinds.push_back(u);
            marks.push_back(u);
        } else if (u == '.' || u == 'D') {
            if (inFraction)
                throw NlsError{"ORA-01481: invalid number format model"};
            inFraction = true;
            kinds.push_back('D');
            marks.push_back(u == 'D' ? nls.decimal : '.');
        } else if (u == ',' || u == 'G') {
            if (inFraction)
                throw NlsError{"ORA-01481: invalid number format model"};
            kinds.push_back('G');
            marks.push_back(u == 'G' ? nls.group : ',');
        } else {
            throw NlsError{"ORA-01481: invalid number format model"};
        }
    }
    const double r = RoundHalfAway(v, fracDigits);
    const bool negative = r < 0;
    const double a = std::fabs(r);
    // Integer and fraction digits of the rounded value.
    char buf[400];
    const auto written = std::to_chars(buf, buf + sizeof buf, a, std::chars_format::fixed, fracDigits);
    if (written.ec != std::errc())
        return std::string(f.size() + 1, '#');
    const std::string s(buf, written.ptr);
    std::string ip = s.substr(0, s.find('.'));
    std::string fp = fracDigits > 0 ? s.substr(s.find('.') + 1) : "";
    if (ip == "0")
        ip.clear();
    if (static_cast<int>(ip.size()) > intDigits)
        return std::string(f.size() + 1, '#');
    if (ip.empty() && fracDigits == 0 && firstZero < 0)
        ip = "0";
    if (static_cast<int>(ip.size()) > intDigits)
        return std::string(f.size() + 1, '#');
    std::string body;
    int digitIndex = 0, fracIndex = 0;
    bool printed = false;
    inFraction = false;
    for (std::size_t i = 0; i < kinds.size(); ++i) {
        const char k = kinds[i];
        if (k == 'D') {
            inFraction = true;
            body += marks[i];
            printed = true;
        } else if (k == 'G') {
            body += printed ? marks[i] : ' ';
        } else if (!inFraction) {
            const int pad = intDigits - static_cast<int>(ip.size());
            if (digitIndex >= pad) {
                body += ip[digitIndex - pad];
                printed = true;
            } else if (firstZero >= 0 && digitIndex >= firstZero) {
                body += '0';
                printed = true;
            } else {
                body += ' ';
            }
            ++digitIndex;
        } else {
            body += fp[fracIndex++];
        }
    }
    const std::size_t first = body.find_first_not_of(' ');
    std::string out;
    if (first == std::string::npos)
        out = body + (negative ? "-" : " ");
    else
        out = body.substr(0, first) + (negative ? "-" : " ") + body.substr(first);
    if (fm) {
        const std::size_t lead = out.find_first_not_of(' ');
        out = lead == std::string::npos ? "" : out.substr(lead);
        // Trailing zeros of '9' positions go too.
        std::size_t end = out.size();
        std::size_t ki = kinds.size();
        while (end > 0 && ki > 0 && kinds[ki - 1] == '9' && inFraction && out[end - 1] == '0') {
            --end;
            --ki;
        }
        out.resize(end);
    }
    return out;
}

double ParseNumber(const std::string& text, const NlsSettings& nls, const std::string& format)
{
    char decimal = nls.decimal;
    char group = 0;
    if (!format.empty()) {
        decimal = 0;
        for (char c : format) {
            const char u = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
            if (u == '.') decimal = '.';
            if (u == 'D') decimal = nls.decimal;
            if (u == ',') group = ',';
            if (u == 'G') group = nls.group;
        }
    }
    const NlsError invalid{"ORA-01722: invalid number"};
    std::size_t i = 0, n = text.size();
    while (i < n && std::isspace(static_cast<unsigned char>(text[i])))
        ++i;
    while (n > i && std::isspace(static_cast<unsigned char>(text[n - 1])))
        --n;
    std::string plain;
    if (i < n && (text[i] == '+' || text[i] == '-'))
        plain.push_back(text[i++]);
    bool digits = false, point = false, exponent = false;
    for (; i < n; ++i) {
        const char c = text[i];
        if (std::isdigit(static_cast<unsigned char>(c))) {
            plain.push_back(c);
            digits = true;
        } else if (c == decimal && decimal != 0 && !point && !exponent) {
            plain.push_back('.');
            point = true;
        } else if (group != 0 && c == group && !point && digits) {
            continue;
        } else if ((c == 'e' || c == 'E') && digits && !exponent) {
            exponent = true;
            plain.push_back('e');
            if (i + 1 < n && (text[i + 1] == '+' || text[i + 1] == '-'))
                plain.push_back(text[++i]);
        } else {
            throw invalid;
        }
    }
    if (!digits)
        throw invalid;
    const auto v = ParsePlainNumber(plain);
    if (!v)
        throw invalid;
    return *v;
}

} // namespace korva::server
