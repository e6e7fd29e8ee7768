/*
 * Holds connection parameters as plain NAME=value lines and searches them afresh on each lookup.
 * The order of lines matters, because reading and replacing both stop at the first line whose name
 * matches.
 */
#include "platform/core/SysUtils.h"
#include "platform/db/Database.h"

namespace korva::db {

namespace {

// The part before the first "="; a line without "=" names nothing.
bool NameOf(const std::string& line, std::string& name)
{
    const std::size_t eq = line.find('=');
    if (eq == std::string::npos)
        return false;
    name = line.substr(0, eq);
    return true;
}

} // namespace

void ParamList::SetText(const std::string& text)
{
    lines_ = SplitLines(text);
}

std::string ParamList::Text() const
{
    std::string text;
    for (const auto& line : lines_) {
        text += line;
        text += "\r\n";
    }
    return text;
}

std::string ParamList::Value(const std::string& name) const
{
    std::string lineName;
    // NameOf cuts at the first "=", so skipping the name and one character leaves the whole value:
    // "OPTS=a=b" gives "a=b".
    for (const auto& line : lines_)
        if (NameOf(line, lineName) && SameText(lineName, name))
            return line.substr(lineName.size() + 1);
    return {};
}

bool ParamList::Has(const std::string& name) const
{
    std::string lineName;
    for (const auto& line : lines_)
        if (NameOf(line, lineName) && SameText(lineName, name))
            return true;
    return false;
}

void ParamList::SetValue(const std::string& name, const std::string& value)
{
    std::string lineName;
    for (auto& line : lines_) {
        if (NameOf(line, lineName) && SameText(lineName, name)) {
            // The line keeps its place and its own spelling: setting "user" to "y" turns "USER=x"
            // into "USER=y".
            line = lineName + "=" + value;
            return;
        }
    }
    lines_.push_back(name + "=" + value);
}

} // namespace korva::db
