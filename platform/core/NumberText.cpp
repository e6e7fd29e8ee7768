#include "platform/core/NumberText.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace korva {

Decimal15 ToDecimal15(double v)
{
    Decimal15 d;
    d.negative = std::signbit(v) && v != 0.0;
    if (v == 0.0 || !std::isfinite(v)) {
        d.digits.assign(15, '0');
        return d;
    }
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::scientific, 14);
    // d.ddddddddddddddde[+-]xx
    d.digits.reserve(15);
    d.digits.push_back(buf[0]);
    d.digits.append(buf + 2, 14);
    const char* e = buf + 17;
    if (*e == '+')
        ++e;
    std::from_chars(e, res.ptr, d.exponent);
    return d;
}

double Round15(double v)
{
    if (v == 0.0 || !std::isfinite(v))
        return v;
    char buf[40];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::scientific, 14);
    double out = v;
    std::from_chars(buf, res.ptr, out, std::chars_format::scientific);
    return out;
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

std::string ShortestPlainText(double v)
{
    // Room for the largest double written out in full.
    char buf[400];
    const auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed);
    return std::string(buf, res.ptr);
}

std::optional<double> ParsePlainNumber(std::string_view text)
{
    // from_chars takes a minus sign but no plus sign.
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-')
            return std::nullopt;
    }
    if (text.empty())
        return std::nullopt;
    // from_chars would take "inf" and "nan" too.
    for (const char c : text)
        if (!((c >= '0' && c <= '9') || c == '.' || c == 'e' || c == 'E' || c == '-' || c == '+'))
            return std::nullopt;
    double v = 0;
    const auto res = std::from_chars(text.data(), text.data() + text.size(), v, std::chars_format::general);
    if (res.ec != std::errc() || res.ptr != text.data() + text.size())
        return std::nullopt;
    return v;
}

} // namespace korva
