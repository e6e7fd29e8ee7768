#pragma once
// How names are folded and written: the dialect folds unquoted names to upper
// case (Latin letters included), SQLite gets every name double-quoted so that
// none of them can collide with one of its keywords.
#include <string>
#include <string_view>

namespace korva::server::adapter {

// Upper case of ASCII and of the Latin-1 letters encoded in UTF-8.
std::string UpperName(std::string_view text);
void AppendUpperName(std::string& out, std::string_view text);

bool EqualsIgnoringCase(std::string_view a, std::string_view b);

// Appends "name" with inner double quotes doubled.
void AppendQuoted(std::string& out, std::string_view name);

// A bind name of the dialect may hold '#' and '$'; SQLite's parameter names
// may not hold '#'. '$' is written "$$" and '#' "$H", and read back so.
void AppendBindName(std::string& out, std::string_view dialectName);
std::string DialectBindName(std::string_view sqliteName);

} // namespace korva::server::adapter
