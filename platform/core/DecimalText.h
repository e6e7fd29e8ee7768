#pragma once
// Numbers as the suite's database server writes them without a format: the
// value held to 15 significant decimal digits, in plain notation. The server
// uses it with the session's decimal character; the command-line programs
// print it with a full stop.
#include <string>

namespace korva {

// The value's 15 significant decimal digits and the power of ten of the first.
struct Decimal15 {
    std::string digits; // exactly 15
    int exponent = 0;
    bool negative = false;
};

Decimal15 ToDecimal15(double v);

// The number's shortest decimal form at 15 significant digits ("0.5" comes
// out ".5", as the server writes it), with the given decimal character;
// scientific form only for magnitudes of 1E40 and beyond or below 1E-40.
std::string NumberToText(double v, char decimal);

} // namespace korva
