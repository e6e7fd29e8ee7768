#pragma once
// Text conversions with the rules the suite's windows rely on.
#include "platform/core/DateTime.h"
#include "platform/core/FormatSettings.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace korva {

std::string IntToStr(std::int64_t v);
// Blanks in front, an optional sign, decimal digits or a hexadecimal number
// after "$" or "0x". Anything else: EConvertError "'%s' is not a valid integer value".
std::int32_t StrToInt(const std::string& s);
std::optional<std::int32_t> TryStrToInt(const std::string& s);
std::optional<std::int64_t> TryStrToInt64(const std::string& s);

// General float format: up to 15 significant digits, no exponent for ordinary
// magnitudes, the settings' decimal separator, no thousands separators.
std::string FloatToStr(double v, const FormatSettings& fs = Settings());
// Reads digits with the settings' decimal separator (blanks around allowed).
std::optional<double> TryStrToFloat(const std::string& s, const FormatSettings& fs = Settings());
double StrToFloat(const std::string& s, const FormatSettings& fs = Settings());

// Picture formats: "#" optional digit, "0" required digit, "," anywhere in the
// integer part asks for grouping, "." the decimal point; a leading minus for
// negative values. "##,#0.00" -> 1.234,50 ; "#000" -> 001.
std::string FormatFloat(const std::string& format, double v, const FormatSettings& fs = Settings());
// Fixed decimals, optional grouping (the numeric edit's two forms).
std::string FormatFixed(double v, int decimals, bool grouping, const FormatSettings& fs = Settings());

// Date formats with dd, mm, yyyy, yy, hh, nn, ss, zzz ("mm" after "hh" means minutes too).
std::string FormatDateTime(const std::string& format, TDateTime dt);
std::string DateToStr(TDateTime dt, const FormatSettings& fs = Settings());
// Date and, when not midnight, the time (the system's way of writing a date-time).
std::string DateTimeToStr(TDateTime dt, const FormatSettings& fs = Settings());
std::optional<TDateTime> TryStrToDate(const std::string& s, const FormatSettings& fs = Settings());
std::optional<TDateTime> TryStrToDateTime(const std::string& s, const FormatSettings& fs = Settings());

// Only a..z change case; accented letters stay as they are.
std::string UpperCase(const std::string& s);
std::string LowerCase(const std::string& s);
// Blanks and control characters at either end.
std::string Trim(const std::string& s);
std::string TrimLeft(const std::string& s);
std::string TrimRight(const std::string& s);
bool SameText(const std::string& a, const std::string& b); // ASCII case-insensitive
std::string StringReplaceAll(std::string s, const std::string& from, const std::string& to);
std::vector<std::string> SplitLines(const std::string& text); // CR LF, LF or CR
std::string FormatMessage(const std::string& fmt, const std::string& arg); // first %s

} // namespace korva
