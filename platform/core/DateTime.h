#pragma once
// Dates travel as day counts from 30 December 1899 with the time of day as a
// fraction, the form every routine and every stored value of the suite uses.
#include <cstdint>
#include <functional>
#include <string>

namespace korva {

struct TDateTime {
    double value = 0.0;

    constexpr TDateTime() = default;
    constexpr explicit TDateTime(double v) : value(v) {}

    friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.value == b.value; }
    friend constexpr auto operator<=>(TDateTime a, TDateTime b) { return a.value <=> b.value; }
};

struct DateParts {
    int year = 1899, month = 12, day = 30;
    int hour = 0, minute = 0, second = 0, msec = 0;
};

// Throws EConvertError for a day that does not exist.
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
DateParts DecodeDateTime(TDateTime dt);
// Whole days only (the time of day dropped toward the earlier midnight).
TDateTime DateOf(TDateTime dt);
// True when the value has no time of day.
bool IsMidnight(TDateTime dt);

// The local clock. Production reads the system clock; tests put their own
// function in place to move "now" wherever they need it.
TDateTime Now();
TDateTime Date();
void SetClockForTesting(std::function<TDateTime()> clock); // empty restores the system clock

// Seconds since the Unix epoch <-> TDateTime, in local wall-clock terms.
TDateTime FromUnixLocal(std::int64_t secondsSinceEpoch);

} // namespace korva
