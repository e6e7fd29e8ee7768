#include "platform/core/NumberText.h"

#include <charconv>
#include <cmath>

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
