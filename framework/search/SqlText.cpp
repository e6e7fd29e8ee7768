#include "framework/search/SqlText.h"

#include "platform/core/SysUtils.h"

namespace korva::search {

std::string QuotedName(const std::string& name)
{
    return "\"" + StringReplaceAll(name, "\"", "\"\"") + "\"";
}

std::string TextLiteral(const std::string& value)
{
    return "'" + StringReplaceAll(value, "'", "''") + "'";
}

} // namespace korva::search
