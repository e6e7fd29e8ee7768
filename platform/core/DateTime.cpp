#include "platform/core/DateTime.h"

#include "platform/core/Exception.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

namespace korva {

namespace {

bool isLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int daysInMonth(int y, int m)
{
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return m == 2 && isLeap(y) ? 29 : days[m - 1];
}

// Days from civil (proleptic Gregorian), H. Hinnant's algorithm.
std::int64_t daysFromCivil(std::int64_t y, unsigned m, unsigned d)
{
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const unsigned yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

void civilFromDays(std::int64_t z, int& y, int& m, int& d)
{
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const unsigned doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const std::int64_t yy = static_cast<std::int64_t>(yoe) + era * 400;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
    m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
    y = static_cast<int>(yy + (m <= 2));
}

const std::int64_t kEpochOffset = daysFromCivil(1899, 12, 30); // day 0 of TDateTime

std::mutex clockMutex;
std::function<TDateTime()>& clockOverride()
{
    static std::function<TDateTime()> fn;
    return fn;
}

} // namespace

bool TryEncodeDate(int year, int month, int day, TDateTime& out)
{
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month))
        return false;
    out = TDateTime(static_cast<double>(daysFromCivil(year, static_cast<unsigned>(month), static_cast<unsigned>(day)) - kEpochOffset));
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime dt;
    if (!TryEncodeDate(year, month, day, dt))
        throw EConvertError("Invalid argument to date encode");
    return dt;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0 || msec > 999)
        throw EConvertError("Invalid argument to time encode");
    TDateTime d = EncodeDate(year, month, day);
    const double frac = (hour * 3600000.0 + minute * 60000.0 + second * 1000.0 + msec) / 86400000.0;
    // Before day 0 the fraction counts away from zero, as the day count does.
    return TDateTime(d.value >= 0 ? d.value + frac : d.value - frac);
}

DateParts DecodeDateTime(TDateTime dt)
{
    DateParts p;
    const double v = dt.value;
    double dayPart = std::trunc(v);
    double frac = std::fabs(v - dayPart);
    // Round to the millisecond so that 0.999999999 does not show as 23:59:59.999.
    std::int64_t ms = std::llround(frac * 86400000.0);
    if (ms >= 86400000) {
        ms -= 86400000;
        dayPart += v >= 0 ? 1 : -1;
    }
    civilFromDays(static_cast<std::int64_t>(dayPart) + kEpochOffset, p.year, p.month, p.day);
    p.hour = static_cast<int>(ms / 3600000);
    p.minute = static_cast<int>(ms / 60000 % 60);
    p.second = static_cast<int>(ms / 1000 % 60);
    p.msec = static_cast<int>(ms % 1000);
    return p;
}

TDateTime DateOf(TDateTime dt)
{
    const DateParts p = DecodeDateTime(dt);
    return EncodeDate(p.year, p.month, p.day);
}

bool IsMidnight(TDateTime dt)
{
    const DateParts p = DecodeDateTime(dt);
    return p.hour == 0 && p.minute == 0 && p.second == 0 && p.msec == 0;
}

TDateTime FromUnixLocal(std::int64_t secs)
{
    std::time_t t = static_cast<std::time_t>(secs);
    std::tm tmv{};
    localtime_r(&t, &tmv);
    return EncodeDateTime(tmv.tm_year + 1900, tmv.tm_mon + 1, tmv.tm_mday, tmv.tm_hour, tmv.tm_min,
                          tmv.tm_sec > 59 ? 59 : tmv.tm_sec);
}

TDateTime Now()
{
    {
        std::lock_guard<std::mutex> lock(clockMutex);
        if (clockOverride())
            return clockOverride()();
    }
    using namespace std::chrono;
    const auto now = system_clock::now();
    const auto secs = duration_cast<seconds>(now.time_since_epoch()).count();
    const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
    TDateTime t = FromUnixLocal(secs);
    return TDateTime(t.value + static_cast<double>(ms) / 86400000.0);
}

TDateTime Date() { return DateOf(Now()); }

void SetClockForTesting(std::function<TDateTime()> clock)
{
    std::lock_guard<std::mutex> lock(clockMutex);
    clockOverride() = std::move(clock);
}

} // namespace korva
