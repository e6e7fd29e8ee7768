#include "platform/core/DecimalText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace korva {

Decimal15 ToDecimal15(double v)
{
    Decimal15 d;
    d.negative = std::signbit(v) && v != 0.0;
    char buf[40];
    std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
    // d.dddddddddddddde[+-]xx
    d.digits.push_back(buf[0]);
    const char* p = buf + 2;
    while (*p && *p != 'e')
        d.digits.push_back(*p++);
    d.exponent = std::atoi(p + 1);
    return d;
}

std::string NumberToText(double v, char decimal)
{
    if (std::isnan(v))
        return "Nan";
    if (std::isinf(v))
        return v > 0 ? "~" : "-~";
    if (v == 0.0)
        return "0";
    const Decimal15 d = ToDecimal15(v);
    std::string digits = d.digits;
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    std::string out = d.negative ? "-" : "";
    const int e = d.exponent;
    if (e >= 40 || e < -40) {
        // Scientific form only for magnitudes no plain form can hold sensibly.
        out += digits.substr(0, 1);
        if (digits.size() > 1) {
            out += decimal;
            out += digits.substr(1);
        }
        char buf[16];
        std::snprintf(buf, sizeof buf, "E%+03d", e);
        return out + buf;
    }
    if (e >= 0) {
        if (static_cast<int>(digits.size()) <= e + 1) {
            out += digits + std::string(e + 1 - digits.size(), '0');
        } else {
            out += digits.substr(0, e + 1);
            out += decimal;
            out += digits.substr(e + 1);
        }
    } else {
        out += decimal;
        out += std::string(-e - 1, '0');
        out += digits;
    }
    return out;
}

} // namespace korva
