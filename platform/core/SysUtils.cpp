#include "platform/core/SysUtils.h"

#include "platform/core/Exception.h"
#include "platform/core/NumberText.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <limits>

namespace korva {

FormatSettings& Settings()
{
    static FormatSettings settings;
    return settings;
}

std::string IntToStr(std::int64_t v) { return std::to_string(v); }

std::optional<std::int64_t> TryStrToInt64(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t'))
        ++i;
    bool neg = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        neg = s[i] == '-';
        ++i;
    }
    int base = 10;
    if (i < s.size() && s[i] == '$') {
        base = 16;
        ++i;
    } else if (i + 1 < s.size() && s[i] == '0' && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    if (i >= s.size())
        return std::nullopt;
    unsigned long long acc = 0;
    for (; i < s.size(); ++i) {
        const char c = s[i];
        int digit;
        if (c >= '0' && c <= '9') digit = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f') digit = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F') digit = c - 'A' + 10;
        else return std::nullopt;
        if (acc > (std::numeric_limits<unsigned long long>::max() - static_cast<unsigned>(digit)) / static_cast<unsigned>(base))
            return std::nullopt;
        acc = acc * static_cast<unsigned>(base) + static_cast<unsigned>(digit);
    }
    if (base == 10) {
        if (acc > static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max()) + (neg ? 1ULL : 0ULL))
            return std::nullopt;
        return neg ? static_cast<std::int64_t>(0ULL - acc) : static_cast<std::int64_t>(acc);
    }
    const auto v = static_cast<std::int64_t>(acc);
    return neg ? -v : v;
}

std::optional<std::int32_t> TryStrToInt(const std::string& s)
{
    auto v = TryStrToInt64(s);
    if (!v)
        return std::nullopt;
    // Hexadecimal forms wrap into 32 bits like the system's own conversion.
    const std::string t = TrimLeft(s);
    const bool hex = !t.empty() && (t.find('$') != std::string::npos || t.find("0x") != std::string::npos || t.find("0X") != std::string::npos);
    if (hex) {
        if (*v > 0xFFFFFFFFLL || *v < -0xFFFFFFFFLL)
            return std::nullopt;
        return static_cast<std::int32_t>(static_cast<std::uint32_t>(*v));
    }
    if (*v < std::numeric_limits<std::int32_t>::min() || *v > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return static_cast<std::int32_t>(*v);
}

std::int32_t StrToInt(const std::string& s)
{
    auto v = TryStrToInt(s);
    if (!v)
        throw EConvertError(FormatMessage("'%s' is not a valid integer value", s));
    return *v;
}

namespace {

// The 15-digit value in plain positional form, "ddd.ddd" (no exponent, no sign).
std::string PlainDecimal15(double magnitude)
{
    if (magnitude == 0)
        return "0";
    const Decimal15 d = ToDecimal15(magnitude);
    const std::string& digits = d.digits;
    if (d.exponent < 0)
        return "0." + std::string(static_cast<std::size_t>(-d.exponent - 1), '0') + digits;
    const auto intLen = static_cast<std::size_t>(d.exponent) + 1;
    if (intLen >= digits.size())
        return digits + std::string(intLen - digits.size(), '0');
    return digits.substr(0, intLen) + "." + digits.substr(intLen);
}

} // namespace

std::string FloatToStr(double v, const FormatSettings& fs)
{
    if (std::isnan(v)) return "NAN";
    if (std::isinf(v)) return v > 0 ? "INF" : "-INF";
    if (v == 0) return "0";
    const Decimal15 d = ToDecimal15(v);
    std::string digits = d.digits;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string s = v < 0 ? "-" : "";
    const int exp = d.exponent;
    if (exp >= -5 && exp < 15) {
        if (exp < 0) {
            s += "0";
            s += fs.decimalSeparator;
            s += std::string(static_cast<std::size_t>(-exp - 1), '0') + digits;
        } else {
            const auto intLen = static_cast<std::size_t>(exp) + 1;
            if (digits.size() <= intLen) {
                s += digits + std::string(intLen - digits.size(), '0');
            } else {
                s += digits.substr(0, intLen);
                s += fs.decimalSeparator;
                s += digits.substr(intLen);
            }
        }
        return s;
    }
    // Very large or small magnitudes: mantissa, "E" and a signed exponent
    // without leading zeros (1,5E+20).
    s += digits[0];
    if (digits.size() > 1) {
        s += fs.decimalSeparator;
        s += digits.substr(1);
    }
    s += exp < 0 ? "E-" : "E+";
    s += std::to_string(exp < 0 ? -exp : exp);
    return s;
}

std::optional<double> TryStrToFloat(const std::string& s, const FormatSettings& fs)
{
    const std::string t = Trim(s);
    if (t.empty())
        return std::nullopt;
    std::string c;
    c.reserve(t.size());
    bool seenSep = false, seenDigit = false, seenExp = false;
    for (std::size_t i = 0; i < t.size(); ++i) {
        const char ch = t[i];
        if (ch == fs.decimalSeparator && !seenSep && !seenExp) { c += '.'; seenSep = true; }
        else if (std::isdigit(static_cast<unsigned char>(ch))) { c += ch; seenDigit = true; }
        else if ((ch == '+' || ch == '-') && (i == 0 || (seenExp && (t[i - 1] == 'e' || t[i - 1] == 'E')))) c += ch;
        else if ((ch == 'e' || ch == 'E') && seenDigit && !seenExp) { c += 'e'; seenExp = true; }
        else return std::nullopt;
    }
    if (!seenDigit)
        return std::nullopt;
    return ParsePlainNumber(c);
}

double StrToFloat(const std::string& s, const FormatSettings& fs)
{
    auto d = TryStrToFloat(s, fs);
    if (!d)
        throw EConvertError(FormatMessage("'%s' is not a valid floating point value", s));
    return *d;
}

namespace {

std::string groupDigits(const std::string& digits, char sep)
{
    std::string out;
    const std::size_t n = digits.size();
    for (std::size_t i = 0; i < n; ++i) {
        if (i > 0 && (n - i) % 3 == 0)
            out += sep;
        out += digits[i];
    }
    return out;
}

// Rounds half away from zero at the given decimals, once, on the value's
// 15-digit decimal form, and splits the result into integer digits and
// fraction digits: 2.675 gives 2.68 and 86.244996 gives 86.24.
void splitRounded(double v, int decimals, std::string& intDigits, std::string& fracDigits)
{
    const std::string s = PlainDecimal15(std::fabs(v));
    const std::size_t dot = s.find('.');
    std::string ip = s.substr(0, dot);
    std::string fp = dot == std::string::npos ? std::string() : s.substr(dot + 1);
    std::string all = ip + fp;
    const std::size_t keep = ip.size() + static_cast<std::size_t>(decimals);
    bool roundUp = all.size() > keep && all[keep] >= '5';
    all.resize(keep, '0');
    if (roundUp) {
        int i = static_cast<int>(all.size()) - 1;
        while (i >= 0) {
            if (all[static_cast<std::size_t>(i)] == '9') { all[static_cast<std::size_t>(i)] = '0'; --i; }
            else { ++all[static_cast<std::size_t>(i)]; break; }
        }
        if (i < 0) all.insert(all.begin(), '1');
    }
    intDigits = all.substr(0, all.size() - static_cast<std::size_t>(decimals));
    fracDigits = all.substr(all.size() - static_cast<std::size_t>(decimals));
    std::size_t nz = 0;
    while (nz + 1 < intDigits.size() && intDigits[nz] == '0') ++nz;
    intDigits.erase(0, nz);
}

} // namespace

std::string FormatFixed(double v, int decimals, bool grouping, const FormatSettings& fs)
{
    if (!std::isfinite(v))
        return FloatToStr(v, fs);
    std::string ip, fp;
    splitRounded(v, decimals, ip, fp);
    const bool zero = ip.find_first_not_of('0') == std::string::npos && fp.find_first_not_of('0') == std::string::npos;
    std::string out = (v < 0 && !zero) ? "-" : "";
    out += grouping ? groupDigits(ip, fs.thousandSeparator) : ip;
    if (decimals > 0) {
        out += fs.decimalSeparator;
        out += fp;
    }
    return out;
}

std::string FormatFloat(const std::string& format, double v, const FormatSettings& fs)
{
    if (!std::isfinite(v))
        return FloatToStr(v, fs);
    const std::size_t dot = format.find('.');
    const std::string intPart = format.substr(0, dot);
    const std::string fracPart = dot == std::string::npos ? std::string() : format.substr(dot + 1);
    const bool grouping = intPart.find(',') != std::string::npos;
    std::size_t minInt = 0;
    for (char c : intPart) if (c == '0') ++minInt;
    // Count required zeros from the first '0' onwards ("#000" -> 3, "##,#0" -> 1).
    const std::size_t firstZero = intPart.find('0');
    if (firstZero != std::string::npos) {
        minInt = 0;
        for (std::size_t i = firstZero; i < intPart.size(); ++i) if (intPart[i] == '0' || intPart[i] == '#') ++minInt;
    }
    int minFrac = 0, maxFrac = 0;
    for (char c : fracPart) {
        if (c == '0') { ++minFrac; ++maxFrac; }
        else if (c == '#') ++maxFrac;
    }
    std::string ip, fp;
    splitRounded(v, maxFrac, ip, fp);
    while (static_cast<int>(fp.size()) > minFrac && !fp.empty() && fp.back() == '0') fp.pop_back();
    if (ip == "0" && minInt == 0) ip.clear();
    while (ip.size() < minInt) ip.insert(ip.begin(), '0');
    const bool zero = ip.find_first_not_of('0') == std::string::npos && fp.find_first_not_of('0') == std::string::npos;
    std::string out = (v < 0 && !zero) ? "-" : "";
    out += grouping ? groupDigits(ip, fs.thousandSeparator) : ip;
    if (!fp.empty()) {
        out += fs.decimalSeparator;
        out += fp;
    }
    return out;
}

namespace {
std::string pad(int v, int width)
{
    std::string s = std::to_string(v);
    while (static_cast<int>(s.size()) < width) s.insert(s.begin(), '0');
    return s;
}
} // namespace

std::string FormatDateTime(const std::string& format, TDateTime dt)
{
    const DateParts p = DecodeDateTime(dt);
    std::string out;
    bool lastWasHour = false;
    for (std::size_t i = 0; i < format.size();) {
        auto starts = [&](const char* tok) {
            const std::size_t n = std::char_traits<char>::length(tok);
            if (i + n > format.size()) return false;
            for (std::size_t k = 0; k < n; ++k)
                if (std::tolower(static_cast<unsigned char>(format[i + k])) != tok[k]) return false;
            return true;
        };
        if (format[i] == '"' || format[i] == '\'') {
            const char q = format[i];
            const std::size_t end = format.find(q, i + 1);
            out += format.substr(i + 1, (end == std::string::npos ? format.size() : end) - i - 1);
            i = end == std::string::npos ? format.size() : end + 1;
            continue;
        }
        if (starts("yyyy")) { out += pad(p.year, 4); i += 4; lastWasHour = false; }
        else if (starts("yy")) { out += pad(p.year % 100, 2); i += 2; lastWasHour = false; }
        else if (starts("dd")) { out += pad(p.day, 2); i += 2; lastWasHour = false; }
        else if (starts("d")) { out += std::to_string(p.day); i += 1; lastWasHour = false; }
        else if (starts("mm")) { out += lastWasHour ? pad(p.minute, 2) : pad(p.month, 2); i += 2; lastWasHour = false; }
        else if (starts("m")) { out += lastWasHour ? std::to_string(p.minute) : std::to_string(p.month); i += 1; lastWasHour = false; }
        else if (starts("hh")) { out += pad(p.hour, 2); i += 2; lastWasHour = true; }
        else if (starts("h")) { out += std::to_string(p.hour); i += 1; lastWasHour = true; }
        else if (starts("nn")) { out += pad(p.minute, 2); i += 2; lastWasHour = false; }
        else if (starts("n")) { out += std::to_string(p.minute); i += 1; lastWasHour = false; }
        else if (starts("ss")) { out += pad(p.second, 2); i += 2; }
        else if (starts("s")) { out += std::to_string(p.second); i += 1; }
        else if (starts("zzz")) { out += pad(p.msec, 3); i += 3; }
        else if (format[i] == '/') { out += Settings().dateSeparator; ++i; }
        else { out += format[i]; ++i; }
    }
    return out;
}

std::string DateToStr(TDateTime dt, const FormatSettings& fs) { return FormatDateTime(fs.shortDateFormat, dt); }

std::string DateTimeToStr(TDateTime dt, const FormatSettings& fs)
{
    if (IsMidnight(dt))
        return DateToStr(dt, fs);
    return DateToStr(dt, fs) + " " + FormatDateTime(fs.longTimeFormat, dt);
}

std::optional<TDateTime> TryStrToDateTime(const std::string& s, const FormatSettings& fs)
{
    // Order of day, month and year follows the short date format.
    const std::string t = Trim(s);
    std::vector<int> nums;
    std::size_t i = 0;
    int parts = 0;
    while (i < t.size() && parts < 3) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
        int v = 0, digits = 0;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { v = v * 10 + (t[i] - '0'); ++i; if (++digits > 4) return std::nullopt; }
        nums.push_back(v);
        ++parts;
        if (parts < 3) {
            if (i >= t.size() || (t[i] != fs.dateSeparator && t[i] != '/' )) return std::nullopt;
            ++i;
        }
    }
    if (nums.size() != 3) return std::nullopt;
    const std::string f = LowerCase(fs.shortDateFormat);
    int d, m, y;
    const auto pd = f.find('d'), pm = f.find('m'), py = f.find('y');
    std::vector<std::pair<std::size_t, char>> order = {{pd, 'd'}, {pm, 'm'}, {py, 'y'}};
    std::sort(order.begin(), order.end());
    int vals[3] = {0, 0, 0};
    for (int k = 0; k < 3; ++k) {
        const char which = order[static_cast<std::size_t>(k)].second;
        vals[which == 'd' ? 0 : which == 'm' ? 1 : 2] = nums[static_cast<std::size_t>(k)];
    }
    d = vals[0]; m = vals[1]; y = vals[2];
    if (y < 100) y += y < 50 ? 2000 : 1900;
    TDateTime date;
    if (!TryEncodeDate(y, m, d, date)) return std::nullopt;
    // Optional time: hh:nn[:ss]
    while (i < t.size() && t[i] == ' ') ++i;
    if (i == t.size()) return date;
    int hms[3] = {0, 0, 0};
    int k = 0;
    while (i < t.size() && k < 3) {
        if (!std::isdigit(static_cast<unsigned char>(t[i]))) return std::nullopt;
        int v = 0, digits = 0;
        while (i < t.size() && std::isdigit(static_cast<unsigned char>(t[i]))) { v = v * 10 + (t[i] - '0'); ++i; if (++digits > 2) return std::nullopt; }
        hms[k++] = v;
        if (i < t.size() && t[i] == ':') ++i;
        else break;
    }
    if (i != t.size() || k < 2 || hms[0] > 23 || hms[1] > 59 || hms[2] > 59) return std::nullopt;
    return TDateTime(date.value + (hms[0] * 3600.0 + hms[1] * 60.0 + hms[2]) / 86400.0);
}

std::optional<TDateTime> TryStrToDate(const std::string& s, const FormatSettings& fs)
{
    auto dt = TryStrToDateTime(s, fs);
    if (!dt || !IsMidnight(*dt)) return dt ? std::optional<TDateTime>(DateOf(*dt)) : std::nullopt;
    return dt;
}

std::string UpperCase(const std::string& s)
{
    std::string r = s;
    for (char& c : r) if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return r;
}

std::string LowerCase(const std::string& s)
{
    std::string r = s;
    for (char& c : r) if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}

std::string TrimLeft(const std::string& s)
{
    std::size_t i = 0;
    while (i < s.size() && static_cast<unsigned char>(s[i]) <= ' ') ++i;
    return s.substr(i);
}

std::string TrimRight(const std::string& s)
{
    std::size_t n = s.size();
    while (n > 0 && static_cast<unsigned char>(s[n - 1]) <= ' ') --n;
    return s.substr(0, n);
}

std::string Trim(const std::string& s) { return TrimRight(TrimLeft(s)); }

bool SameText(const std::string& a, const std::string& b) { return UpperCase(a) == UpperCase(b); }

std::string StringReplaceAll(std::string s, const std::string& from, const std::string& to)
{
    if (from.empty()) return s;
    std::size_t pos = 0;
    while ((pos = s.find(from, pos)) != std::string::npos) {
        s.replace(pos, from.size(), to);
        pos += to.size();
    }
    return s;
}

std::vector<std::string> SplitLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::string cur;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(cur);
            cur.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
        } else {
            cur += c;
        }
    }
    if (!cur.empty()) lines.push_back(cur);
    return lines;
}

std::string FormatMessage(const std::string& fmt, const std::string& arg)
{
    const std::size_t p = fmt.find("%s");
    if (p == std::string::npos) return fmt;
    return fmt.substr(0, p) + arg + fmt.substr(p + 2);
}

} // namespace korva
