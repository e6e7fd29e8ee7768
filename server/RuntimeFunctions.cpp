#include "server/RuntimeFunctions.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "server/NlsFormat.h"
#include "server/SessionCore.h"
#include "server/SqlFunction.h"
#include "server/adapter/RuntimeNames.h"

#include <QString>

#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string_view>
#include <cmath>
#include <string>
#include <vector>

namespace korva::server {

namespace {

bool IsNull(sqlite3_value* v) { return sqlite3_value_type(v) == SQLITE_NULL; }
bool IsNumber(sqlite3_value* v)
{
    const int t = sqlite3_value_type(v);
    return t == SQLITE_INTEGER || t == SQLITE_FLOAT;
}

std::string Text(sqlite3_value* v)
{
    const unsigned char* t = sqlite3_value_text(v);
    return t ? std::string(reinterpret_cast<const char*>(t), static_cast<std::size_t>(sqlite3_value_bytes(v))) : std::string();
}

// Text of any value as the server writes it in this session.
std::string AsText(const SessionCore& s, sqlite3_value* v)
{
    if (IsNumber(v))
        return NumberToText(sqlite3_value_double(v), s.nls.decimal);
    return Text(v);
}

void ResultText(sqlite3_context* ctx, const std::string& s)
{
    // The dialect has no empty text: it is NULL.
    if (s.empty())
        sqlite3_result_null(ctx);
    else
        sqlite3_result_text(ctx, s.data(), static_cast<int>(s.size()), SQLITE_TRANSIENT);
}

void ResultNumber(sqlite3_context* ctx, double v)
{
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 9.0e15)
        sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(v));
    else
        sqlite3_result_double(ctx, v);
}

// Reads a number from a value: numbers pass, text goes through the session's
// decimal character. Throws NlsError.
double ToNumber(const SessionCore& s, sqlite3_value* v)
{
    if (IsNumber(v))
        return sqlite3_value_double(v);
    return ParseNumber(Text(v), s.nls);
}

// --- UTF-8 characters ------------------------------------------------------

// The characters of a UTF-8 text as the byte offsets where each starts, plus
// the end: one number per character, the text itself stays one string.
class Chars {
public:
    explicit Chars(std::string text) : text_(std::move(text))
    {
        starts_.reserve(text_.size() + 1);
        for (std::size_t i = 0; i < text_.size();) {
            starts_.push_back(static_cast<std::uint32_t>(i));
            const unsigned char c = static_cast<unsigned char>(text_[i]);
            std::size_t len = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 1;
            i += std::min(len, text_.size() - i);
        }
        starts_.push_back(static_cast<std::uint32_t>(text_.size()));
    }
    std::size_t size() const { return starts_.size() - 1; }
    bool empty() const { return size() == 0; }
    std::string_view At(std::size_t i) const { return Span(i, 1); }
    // count characters from `from`, as many as there are.
    std::string_view Span(std::size_t from, std::size_t count) const
    {
        from = std::min(from, size());
        const std::size_t to = std::min(size(), from + std::min(count, size() - from));
        return std::string_view(text_).substr(starts_[from], starts_[to] - starts_[from]);
    }

private:
    std::string text_;
    std::vector<std::uint32_t> starts_;
};

// The longest text the dialect holds in a statement's value, in bytes.
constexpr std::size_t kMaxText = 4000;

// Cut to kMaxText bytes at a character boundary.
std::string_view Capped(std::string_view s)
{
    if (s.size() <= kMaxText)
        return s;
    std::size_t end = kMaxText;
    while (end > 0 && (static_cast<unsigned char>(s[end]) & 0xC0) == 0x80)
        --end;
    return s.substr(0, end);
}

// Case mapping of every script, as Unicode defines it.
std::string ChangeCase(const std::string& s, bool upper)
{
    bool ascii = true;
    for (const char c : s)
        ascii = ascii && static_cast<unsigned char>(c) < 0x80;
    if (ascii) {
        std::string out = s;
        for (char& c : out) {
            if (upper && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 32);
            else if (!upper && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c + 32);
        }
        return out;
    }
    const QString text = QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
    return (upper ? text.toUpper() : text.toLower()).toStdString();
}

// --- functions -------------------------------------------------------------

void Sysdate(sqlite3_context* ctx, int, sqlite3_value**)
{
    sqlite3_result_double(ctx, CheckedDate(ServerNow(SessionOf(ctx).ClockOffsetSeconds())));
}

void User(sqlite3_context* ctx, int, sqlite3_value**) { ResultText(ctx, SessionOf(ctx).User()); }

void ToDate(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const SessionCore& s = SessionOf(ctx);
    if (IsNull(argv[0]))
        return sqlite3_result_null(ctx);
    if (IsNumber(argv[0]))
        return sqlite3_result_double(ctx, sqlite3_value_double(argv[0]));
    const std::string format = argc > 1 && !IsNull(argv[1]) ? Text(argv[1]) : s.nls.dateFormat;
    sqlite3_result_double(ctx, ParseDate(Text(argv[0]), format));
}

void DateText(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const SessionCore& s = SessionOf(ctx);
    if (IsNull(argv[0]))
        return sqlite3_result_null(ctx);
    if (!IsNumber(argv[0]))
        return ResultText(ctx, Text(argv[0]));
    const std::string format = argc > 1 && !IsNull(argv[1]) ? Text(argv[1]) : s.nls.dateFormat;
    ResultText(ctx, FormatDate(sqlite3_value_double(argv[0]), format));
}

void NumText(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const SessionCore& s = SessionOf(ctx);
    if (IsNull(argv[0]))
        return sqlite3_result_null(ctx);
    const double v = ToNumber(s, argv[0]);
    if (argc > 1 && !IsNull(argv[1]))
        ResultText(ctx, FormatNumber(v, Text(argv[1]), s.nls));
    else
        ResultText(ctx, NumberToText(v, s.nls.decimal));
}

// A format with day, month, year, hour or second elements can only be a date
// format: no number format model has DD, MM, YY, HH or SS.
bool IsDateFormat(const std::string& format)
{
    std::string f = format;
    for (char& c : f)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    for (const char* element : {"DD", "MM", "YY", "HH", "SS"})
        if (f.find(element) != std::string::npos)
            return true;
    return false;
}

void ToChar(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        return sqlite3_result_null(ctx);
    // A bind of unknown type arrives as a number even when it holds a date
    // (dates travel as day counts); its format tells which it is.
    if (IsNumber(argv[0]) && argc > 1 && !IsNull(argv[1]) && IsDateFormat(Text(argv[1])))
        return DateText(ctx, argc, argv);
    if (IsNumber(argv[0]))
        return NumText(ctx, argc, argv);
    if (sqlite3_value_type(argv[0]) == SQLITE_TEXT && argc == 1)
        return ResultText(ctx, Text(argv[0]));
    // Text with a format: the server reads it as a number first.
    return NumText(ctx, argc, argv);
}

void ToNumberFn(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const SessionCore& s = SessionOf(ctx);
    if (IsNull(argv[0]))
        return sqlite3_result_null(ctx);
    ResultNumber(ctx, ToNumber(s, argv[0]));
}

void TruncDate(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    const SessionCore& s = SessionOf(ctx);
    if (IsNull(argv[0]))
        return sqlite3_result_null(ctx);
    if (!IsNumber(argv[0])) {
        const double d = ParseDate(Text(argv[0]), s.nls.dateFormat);
        return sqlite3_result_double(ctx, std::floor(d));
    }
    // Whole seconds first, so 23:59:59.9999 is not taken for the next day's eve.
    const double d = std::floor(sqlite3_value_double(argv[0]) * 86400.0 + 0.5) / 86400.0;
    sqlite3_result_double(ctx, std::floor(d));
}

void RoundOrTrunc(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool round)
{
    const SessionCore& s = SessionOf(ctx);
    if (IsNull(argv[0]) || (argc > 1 && IsNull(argv[1])))
        return sqlite3_result_null(ctx);
    const double v = ToNumber(s, argv[0]);
    const int places = argc > 1 ? static_cast<int>(std::trunc(ToNumber(s, argv[1]))) : 0;
    ResultNumber(ctx, round ? RoundHalfAway(v, places) : TruncateDecimal(v, places));
}

void Round(sqlite3_context* ctx, int argc, sqlite3_value** argv) { RoundOrTrunc(ctx, argc, argv, true); }
void TruncNum(sqlite3_context* ctx, int argc, sqlite3_value** argv) { RoundOrTrunc(ctx, argc, argv, false); }

void Concat(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const SessionCore& s = SessionOf(ctx);
    std::string out;
    for (int i = 0; i < argc; ++i)
        if (!IsNull(argv[i])) {
            out += AsText(s, argv[i]);
            if (out.size() > kMaxText)
                throw EDatabaseError("ORA-01489: result of string concatenation is too long");
        }
    ResultText(ctx, out);
}

void Substr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const SessionCore& s = SessionOf(ctx);
    if (IsNull(argv[0]) || IsNull(argv[1]) || (argc > 2 && IsNull(argv[2])))
        return sqlite3_result_null(ctx);
    const Chars chars(AsText(s, argv[0]));
    const long n = static_cast<long>(chars.size());
    long start = static_cast<long>(std::trunc(ToNumber(s, argv[1])));
    if (start == 0)
        start = 1;
    if (start < 0)
        start = n + start + 1;
    if (start < 1 || start > n)
        return sqlite3_result_null(ctx);
    long len = n - start + 1;
    if (argc > 2) {
        len = static_cast<long>(std::trunc(ToNumber(s, argv[2])));
        if (len < 1)
            return sqlite3_result_null(ctx);
    }
    ResultText(ctx, std::string(chars.Span(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(len))));
}

void Upper(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        return sqlite3_result_null(ctx);
    ResultText(ctx, ChangeCase(AsText(SessionOf(ctx), argv[0]), true));
}

void Lower(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        return sqlite3_result_null(ctx);
    ResultText(ctx, ChangeCase(AsText(SessionOf(ctx), argv[0]), false));
}

void Length(sqlite3_context* ctx, int, sqlite3_value** argv)
{
    if (IsNull(argv[0]))
        return sqlite3_result_null(ctx);
    const auto n = Chars(AsText(SessionOf(ctx), argv[0])).size();
    if (n == 0)
        return sqlite3_result_null(ctx);
    sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(n));
}

void Instr(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const SessionCore& s = SessionOf(ctx);
    for (int i = 0; i < argc; ++i)
        if (IsNull(argv[i]))
            return sqlite3_result_null(ctx);
    const Chars hay(AsText(s, argv[0]));
    const Chars needle(AsText(s, argv[1]));
    long pos = argc > 2 ? static_cast<long>(std::trunc(ToNumber(s, argv[2]))) : 1;
    long occurrence = argc > 3 ? static_cast<long>(std::trunc(ToNumber(s, argv[3]))) : 1;
    if (pos == 0 || occurrence < 1)
        return sqlite3_result_int64(ctx, 0);
    const long n = static_cast<long>(hay.size()), m = static_cast<long>(needle.size());
    auto matchAt = [&](long i) {
        if (i < 0 || i + m > n)
            return false;
        for (long j = 0; j < m; ++j)
            if (hay.At(static_cast<std::size_t>(i + j)) != needle.At(static_cast<std::size_t>(j)))
                return false;
        return true;
    };
    if (pos > 0) {
        for (long i = pos - 1; i + m <= n; ++i)
            if (matchAt(i) && --occurrence == 0)
                return sqlite3_result_int64(ctx, i + 1);
    } else {
        for (long i = n + pos; i >= 0; --i)
            if (matchAt(i) && --occurrence == 0)
                return sqlite3_result_int64(ctx, i + 1);
    }
    sqlite3_result_int64(ctx, 0);
}

void Pad(sqlite3_context* ctx, int argc, sqlite3_value** argv, bool left)
{
    const SessionCore& s = SessionOf(ctx);
    for (int i = 0; i < argc; ++i)
        if (IsNull(argv[i]))
            return sqlite3_result_null(ctx);
    const Chars chars(AsText(s, argv[0]));
    // The dialect's texts end at 4000 bytes: a wider pad gives what fits.
    const double asked = std::trunc(ToNumber(s, argv[1]));
    const long width = asked > static_cast<double>(kMaxText) ? static_cast<long>(kMaxText) : static_cast<long>(asked);
    const Chars pad(argc > 2 ? AsText(s, argv[2]) : std::string(" "));
    if (!(asked >= 1) || pad.empty())
        return sqlite3_result_null(ctx);
    if (static_cast<long>(chars.size()) >= width)
        return ResultText(ctx, std::string(chars.Span(0, static_cast<std::size_t>(width))));
    std::string fill;
    for (long i = 0; i < width - static_cast<long>(chars.size()) && fill.size() < 4 * kMaxText; ++i)
        fill += pad.At(static_cast<std::size_t>(i) % pad.size());
    const std::string body(chars.Span(0, chars.size()));
    ResultText(ctx, std::string(Capped(left ? fill + body : body + fill)));
}

void Lpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { Pad(ctx, argc, argv, true); }
void Rpad(sqlite3_context* ctx, int argc, sqlite3_value** argv) { Pad(ctx, argc, argv, false); }

void Replace(sqlite3_context* ctx, int argc, sqlite3_value** argv)
{
    const SessionCore& s = SessionOf(ctx);
    if (IsNull(argv[0]))
        return sqlite3_result_null(ctx);
    std::string text = AsText(s, argv[0]);
    if (IsNull(argv[1]))
        return ResultText(ctx, text);
    const std::string from = AsText(s, argv[1]);
    const std::string to = argc > 2 && !IsNull(argv[2]) ? AsText(s, argv[2]) : std::string();
    if (from.empty())
        return ResultText(ctx, text);
    std::string out;
    std::size_t pos = 0, hit;
    while ((hit = text.find(from, pos)) != std::string::npos) {
        out += text.substr(pos, hit - pos) + to;
        pos = hit + from.size();
    }
    out += text.substr(pos);
    ResultText(ctx, out);
}

using Fn = void (*)(sqlite3_context*, int, sqlite3_value**);

Fn Implementation(const std::string& name)
{
    namespace rt = runtime;
    static const std::pair<const char*, Fn> table[] = {
        {rt::kSysdate, Sysdate}, {rt::kUser, User}, {rt::kToDate, ToDate}, {rt::kDateText, DateText},
        {rt::kNumText, NumText}, {rt::kToChar, ToChar}, {rt::kToNumber, ToNumberFn}, {rt::kTruncDate, TruncDate},
        {rt::kRound, Round}, {rt::kTruncNum, TruncNum}, {rt::kConcat, Concat}, {rt::kSubstr, Substr},
        {rt::kUpper, Upper}, {rt::kLower, Lower}, {rt::kInstr, Instr}, {rt::kLength, Length},
        {rt::kLpad, Lpad}, {rt::kRpad, Rpad}, {rt::kReplace, Replace},
    };
    for (const auto& [n, f] : table)
        if (name == n)
            return f;
    return nullptr;
}

} // namespace

double ServerNow(double offsetSeconds)
{
    using namespace std::chrono;
    const auto now = system_clock::now().time_since_epoch();
    const auto ms = duration_cast<milliseconds>(now).count();
    const std::int64_t secs = ms / 1000;
    const TDateTime local = FromUnixLocal(secs);
    return local.value + (static_cast<double>(ms % 1000) / 1000.0 + offsetSeconds) / 86400.0;
}

void RegisterRuntimeFunctions(sqlite3* db, SessionCore* session)
{
    for (const auto& f : runtime::kRuntimeFunctions) {
        const Fn impl = Implementation(f.name);
        if (!impl)
            throw EDatabaseError(std::string("ORA-00600: internal error: no implementation of ") + f.name);
        // The clock and the session user change between statements: never
        // fold them as constants. Everything else depends only on its
        // arguments and the session's formats.
        const bool volatileFn = std::string(f.name) == runtime::kSysdate || std::string(f.name) == runtime::kUser;
        RegisterSqlFunction(db, session, {f.name, f.minArgs, f.maxArgs, !volatileFn, impl});
    }
}

} // namespace korva::server
