#pragma once
// Pieces of statement text built from what a user typed or clicked. Both
// quote their input whole, so no name or value can change what the
// statement does.
#include <string>

namespace korva::search {

// A column name in double quotes, taken exactly as the database reported
// it; a double quote inside it doubled.
std::string QuotedName(const std::string& name);

// A text value in single quotes; a single quote inside it doubled.
std::string TextLiteral(const std::string& value);

} // namespace korva::search
