#include "platform/core/ShownLocation.h"

#include <cctype>
#include <string_view>

namespace korva {

namespace {

constexpr std::string_view kMask = "***";

bool SchemeChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.'; }

// "scheme:" followed by slashes and user:password@: the password runs from
// the first colon of the user part to the last '@' before the host. A
// password with an unescaped '/' or '@' is malformed, but is still a password.
std::string MaskUserInfo(std::string s)
{
    std::size_t colon = 0;
    while (colon < s.size() && SchemeChar(s[colon]))
        ++colon;
    if (colon == 0 || colon >= s.size() || s[colon] != ':' || !std::isalpha(static_cast<unsigned char>(s[0])))
        return s;
    std::size_t user = colon + 1;
    while (user < s.size() && s[user] == '/')
        ++user;
    const std::size_t at = s.rfind('@');
    if (at == std::string::npos || at < user)
        return s;
    const std::size_t sep = s.find(':', user);
    if (sep == std::string::npos || sep > at || sep + 1 == at)
        return s;
    return s.replace(sep + 1, at - sep - 1, kMask);
}

bool IEquals(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

// password=value in a URI's query (ends at '&') or a connection string
// (ends at a blank, or a quoted value at its closing quote).
std::string MaskPasswordKeys(std::string s)
{
    constexpr std::string_view key = "password";
    for (std::size_t i = 0; i + key.size() <= s.size(); ++i) {
        if (!IEquals(std::string_view(s).substr(i, key.size()), key))
            continue;
        if (i > 0 && (std::isalnum(static_cast<unsigned char>(s[i - 1])) || s[i - 1] == '_'))
            continue;
        std::size_t p = i + key.size();
        while (p < s.size() && s[p] == ' ')
            ++p;
        if (p >= s.size() || s[p] != '=')
            continue;
        ++p;
        while (p < s.size() && s[p] == ' ')
            ++p;
        std::size_t end = p;
        if (end < s.size() && s[end] == '\'') {
            ++end;
            while (end < s.size() && s[end] != '\'')
                end += s[end] == '\\' && end + 1 < s.size() ? 2 : 1;
            end = end < s.size() ? end + 1 : s.size();
        } else {
            while (end < s.size() && s[end] != '&' && s[end] != ' ' && s[end] != '\t')
                ++end;
        }
        if (end == p)
            continue;
        s.replace(p, end - p, kMask);
        i = p + kMask.size() - 1;
    }
    return s;
}

} // namespace

std::string ShownLocation(const std::string& location) { return MaskPasswordKeys(MaskUserInfo(location)); }

std::string WithoutPassword(std::string text, const std::string& location)
{
    if (location.empty())
        return text;
    const std::string shown = ShownLocation(location);
    if (shown == location)
        return text;
    for (std::size_t at = text.find(location); at != std::string::npos; at = text.find(location, at + shown.size()))
        text.replace(at, location.size(), shown);
    return text;
}

} // namespace korva
