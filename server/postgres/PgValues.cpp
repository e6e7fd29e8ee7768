/*
 * Turns variants into text parameters tagged with a PostgreSQL type, and result text back into
 * variants. Outbound, Bind picks the type and spelling from the variant's kind. Inbound, FromText
 * settles on one dialect type, weighing the caller's against the one TypeOfOid gives for the
 * column, and parses accordingly. Numbers and dates are written and read without the process's
 * locale, so a decimal comma never enters either direction. No state is kept between calls.
 */
#include "server/postgres/PgValues.h"

#include "platform/core/DateTime.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korva::server::pg {

namespace {

constexpr Oid kBool = 16, kBytea = 17, kInt8 = 20, kInt2 = 21, kInt4 = 23, kText = 25, kFloat4 = 700, kFloat8 = 701,
              kBpchar = 1042, kVarchar = 1043, kDate = 1082, kTimestamp = 1114, kTimestampTz = 1184, kNumeric = 1700;

// to_chars gives the shortest digits that read back as the same double, so 0.1 goes out as "0.1";
// 64 characters hold any double in this form.
std::string DoubleText(double v)
{
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

std::string DateText(TDateTime d)
{
    const DateParts p = DecodeDateTime(d);
    char buf[48];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d.%03d", p.year, p.month, p.day, p.hour, p.minute, p.second, p.msec);
    return buf;
}

// Checks nothing: the caller must have made sure that n decimal digits stand at s.
int Digits(const char* s, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i)
        v = v * 10 + (s[i] - '0');
    return v;
}

// "YYYY-MM-DD[ HH:MM:SS[.ffffff]]"
Variant DateFromText(const char* t, int len)
{
    if (len < 10)
        return Variant::Null();
    int hour = 0, minute = 0, second = 0;
    double fraction = 0;
    // 19 is the length of "YYYY-MM-DD HH:MM:SS"; a bare date stays at midnight.
    if (len >= 19) {
        hour = Digits(t + 11, 2);
        minute = Digits(t + 14, 2);
        second = Digits(t + 17, 2);
        // Read as the server writes it, whatever the process's locale (strtod
        // would stop at the '.' under pt_BR and drop the milliseconds).
        if (len > 20 && t[19] == '.') {
            long digits = 0, scale = 1;
            // Stops after six digits, so both counters fit even a 32-bit long. ".25" gives 25 over
            // 100, not 25 over 1000000.
            for (int i = 20; i < len && i < 26 && t[i] >= '0' && t[i] <= '9'; ++i) {
                digits = digits * 10 + (t[i] - '0');
                scale *= 10;
            }
            fraction = static_cast<double>(digits) / static_cast<double>(scale);
        }
    }
    const TDateTime day = EncodeDate(Digits(t, 4), Digits(t + 5, 2), Digits(t + 8, 2));
    const double time = (hour * 3600.0 + minute * 60.0 + second + fraction) / 86400.0;
    // Before day zero the time of day counts away from zero: day -2 at 06:00 is -2.25, not -1.75.
    return Variant::FromDate(TDateTime(day.value >= 0 ? day.value + time : day.value - time));
}

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

} // namespace

BoundValue Bind(const Variant& v)
{
    BoundValue b;
    if (v.IsEmptyOrNull())
        return b;
    if (v.Kind() == VarKind::Date) {
        b = {kTimestamp, false, DateText(v.AsDateTime()), ValueType::Date};
    } else if (v.Kind() == VarKind::Currency) {
        // Tested ahead of the general numeric case, so a currency never takes the integer branch.
        b = {kNumeric, false, DoubleText(v.AsDouble()), ValueType::Number};
    } else if (v.IsNumeric() || v.Kind() == VarKind::Boolean) {
        // Whole numbers skip the double, which would round those beyond 2^53.
        b = {kNumeric, false, v.IsIntegral() ? std::to_string(v.AsInt64()) : DoubleText(v.AsDouble()), ValueType::Number};
    } else if (v.Kind() == VarKind::Blob) {
        static const char* hex = "0123456789abcdef";
        std::string bytes = v.AsString();
        std::string t = "\\x";
        // Unsigned, as a negative char would index before the hex table; byte 0xAB becomes "ab".
        for (unsigned char c : bytes) {
            t += hex[c >> 4];
            t += hex[c & 15];
        }
        b = {kBytea, false, std::move(t), ValueType::Blob};
    } else {
        std::string text = v.AsString();
        if (text.empty())
            return b; // the dialect's empty text is NULL
        b = {kText, false, std::move(text), ValueType::Text};
    }
    return b;
}

ValueType TypeOfName(const std::string& t)
{
    if (t == "numeric" || t == "integer" || t == "bigint" || t == "smallint" || t == "double precision" || t == "real")
        return ValueType::Number;
    // The prefix takes in the names with and without time zone; the other names must match
    // exactly.
    if (t.rfind("timestamp", 0) == 0 || t == "date")
        return ValueType::Date;
    if (t == "character varying" || t == "text" || t == "character")
        return ValueType::Text;
    if (t == "bytea")
        return ValueType::Blob;
    return ValueType::Unknown;
}

ValueType TypeOfOid(Oid oid)
{
    switch (oid) {
    case kNumeric: case kInt2: case kInt4: case kInt8: case kFloat4: case kFloat8: case kBool:
        return ValueType::Number;
    case kTimestamp: case kTimestampTz: case kDate:
        return ValueType::Date;
    case kText: case kVarchar: case kBpchar:
        return ValueType::Text;
    case kBytea:
        return ValueType::Blob;
    default:
        return ValueType::Unknown;
    }
}

// The caller must sort out NULL first: empty text in a numeric column comes back as 0 here.
Variant FromText(const char* t, int len, ValueType type, Oid column)
{
    // A text column only fills in an unknown type: a value the dialect calls a date is still
    // parsed as one when it arrives as text.
    const ValueType columnType = TypeOfOid(column);
    // The column's own type wins where the dialect could not tell (a NULL
    // literal, a bind): PostgreSQL knows what it sends.
    if (columnType != ValueType::Unknown && (type == ValueType::Unknown || columnType != ValueType::Text))
        type = columnType;
    switch (type) {
    case ValueType::Number: {
        if (column == kBool)
            return Variant::FromDouble(t[0] == 't' ? 1.0 : 0.0);
        double v = 0;
        std::from_chars(t, t + len, v);
        return Variant::FromDouble(v);
    }
    case ValueType::Date:
        return DateFromText(t, len);
    case ValueType::Blob: {
        std::string bytes;
        if (len >= 2 && t[0] == '\\' && t[1] == 'x') {
            bytes.reserve(static_cast<std::size_t>(len - 2) / 2);
            for (int i = 2; i + 1 < len; i += 2)
                bytes += static_cast<char>(HexValue(t[i]) * 16 + HexValue(t[i + 1]));
        }
        return Variant::FromBlob(std::move(bytes));
    }
    case ValueType::Text:
    case ValueType::Unknown:
        break;
    }
    if (len == 0)
        return Variant::Null();
    return Variant::FromString(std::string(t, static_cast<std::size_t>(len)));
}

} // namespace korva::server::pg
