#pragma once
// Numbers as text with a full stop, whatever the C library's locale says: Qt's
// application object switches it to the user's, and under pt_BR printf writes
// and strtod reads a comma. Every number the module, the server and the tools
// turn into text or read from text goes through here (or std::to_chars /
// std::from_chars directly); the regional separators are put in afterwards,
// from the module's format settings.
#include <optional>
#include <string>
#include <string_view>

namespace korva {

// A finite value's 15 significant decimal digits: as many as a double holds
// for sure, so binary noise (2.675 is stored as 2.67499999999999982...) falls
// away and what remains is the decimal the value stands for, as a decimal
// server keeps it.
struct Decimal15 {
    std::string digits;  // exactly 15; all "0" for zero
    int exponent = 0;    // power of ten of the first digit
    bool negative = false;
};
Decimal15 ToDecimal15(double v);

// The double nearest to the value's 15 significant digits: the number a
// report shows and the text output writes (NumberToText), for a file that
// stores doubles (a workbook) to hold that number and not the binary noise
// of the sums behind it. Zero, infinities and NaN come back as they are.
double Round15(double v);

// Numbers as the suite's database server writes them without a format: the
// value's 15 significant digits in plain notation ("0.5" comes out ".5"),
// with the given decimal character; scientific form only for magnitudes of
// 1E40 and beyond or below 1E-40. The server uses it with the session's
// decimal character, the command-line programs with a full stop.
std::string NumberToText(double v, char decimal);

// The shortest text that reads back to the same double, in plain positional
// form (no exponent): 0.1, -2380, 0.0000001.
std::string ShortestPlainText(double v);

// Reads a whole text as a number written with a full stop: an optional sign,
// digits with an optional fraction, an optional exponent. Nothing else, no
// blanks; nullopt for anything else or a value out of the double's range.
std::optional<double> ParsePlainNumber(std::string_view text);

} // namespace korva
