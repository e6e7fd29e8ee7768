#pragma once
// How a session writes and reads numbers and dates as text: the server's
// format models (DD, MM, YYYY, HH24, MI, SS ... for dates; 9, 0, D, G, FM ...
// for numbers) under the session's national-language settings.
#include "platform/core/NumberText.h"

#include <optional>
#include <stdexcept>
#include <string>

namespace korva::server {

struct NlsSettings {
    // Until the session asks for the suite's formats it uses the server's own.
    std::string dateFormat = "DD-MM-YYYY";
    char decimal = '.';
    char group = ',';

    static NlsSettings Suite() { return NlsSettings{"DD/MM/YYYY HH24:MI:SS", ',', '.'}; }
};

// A failure to read or write a value; the text is the server's (ORA-nnnnn: ...).
class NlsError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Dates are day counts from 1899-12-30 with the time as a fraction.
std::string FormatDate(double day, const std::string& format);
// Reads text by the format; trailing elements may be missing (they take their
// first value: day 1, month 1, time 00:00:00). Throws NlsError.
double ParseDate(const std::string& text, const std::string& format);

// d when it is a date of the years 1 to 9999; else NlsError ORA-01841.
double CheckedDate(double d);

// Numbers without a format are written by korva::NumberToText
// (platform/core/NumberText.h) with the session's decimal character.
// With a format model of 9, 0, '.', ',', D, G and an optional leading FM;
// a value too wide for the model gives '#' characters. Throws NlsError for a
// format element it does not know.
std::string FormatNumber(double v, const std::string& format, const NlsSettings& nls);
// Reads a number written with the session's decimal character (or a format
// model's). Throws NlsError "ORA-01722: invalid number".
double ParseNumber(const std::string& text, const NlsSettings& nls, const std::string& format = {});

// Decimal rounding half away from zero at `places` decimals (negative places
// round to tens, hundreds...), done on the value's 15-digit decimal form so
// 2.675 rounds to 2.68 as it does on a decimal server.
double RoundHalfAway(double v, int places);
// The value held to 15 significant digits: sums of decimal amounts come out
// as a decimal server gives them (65333.56, not 65333.5600000006). Round15
// (platform/core) to the last bit, with a shortcut for the sums of amounts
// and quantities the routines add row after row.
double Significant15(double v);
// Cuts decimals beyond `places` toward zero, on the same decimal form.
double TruncateDecimal(double v, int places);
// The rounding and the cut written out digit by digit every time: the two
// above take a shortcut for the common decimal of few places and must give
// these values to the last bit.
double RoundHalfAwayByDigits(double v, int places);
double TruncateDecimalByDigits(double v, int places);

} // namespace korva::server
