#include "server/adapter/Identifiers.h"

namespace korva::server::adapter {

void AppendUpperName(std::string& out, std::string_view text)
{
    for (size_t i = 0; i < text.size(); ++i) {
        auto c = static_cast<unsigned char>(text[i]);
        if (c >= 'a' && c <= 'z') {
            out.push_back(static_cast<char>(c - 32));
        } else if (c == 0xC3 && i + 1 < text.size()) {
            // U+00E0..U+00FE lower-case Latin-1 letters (but U+00F7, the division
            // sign) sit 0x20 above their capitals.
            auto d = static_cast<unsigned char>(text[i + 1]);
            out.push_back(static_cast<char>(c));
            out.push_back(static_cast<char>((d >= 0xA0 && d <= 0xBE && d != 0xB7) ? d - 0x20 : d));
            ++i;
        } else {
            out.push_back(static_cast<char>(c));
        }
    }
}

std::string UpperName(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    AppendUpperName(out, text);
    return out;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'a' && x <= 'z')
            x = static_cast<char>(x - 32);
        if (y >= 'a' && y <= 'z')
            y = static_cast<char>(y - 32);
        if (x != y)
            return false;
    }
    return true;
}

void AppendQuoted(std::string& out, std::string_view name)
{
    out.push_back('"');
    for (char c : name) {
        out.push_back(c);
        if (c == '"')
            out.push_back('"');
    }
    out.push_back('"');
}

void AppendBindName(std::string& out, std::string_view dialectName)
{
    for (const char c : dialectName) {
        if (c == '$')
            out += "$$";
        else if (c == '#')
            out += "$H";
        else
            out += c;
    }
}

std::string DialectBindName(std::string_view sqliteName)
{
    std::string out;
    out.reserve(sqliteName.size());
    for (size_t i = 0; i < sqliteName.size(); ++i) {
        const char c = sqliteName[i];
        if (c == '$' && i + 1 < sqliteName.size()) {
            out += sqliteName[i + 1] == '$' ? '$' : '#';
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

} // namespace korva::server::adapter
