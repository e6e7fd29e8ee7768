#pragma once
// Text read from a database or a file is UTF-8, except where legacy data was
// written in the suite's old single-byte code page. Such bytes would make an
// invalid workbook, PDF or TSV file; they are read as Windows-1252 instead
// (Latin-1 plus the printable characters of 0x80-0x9F), which never fails.
#include <string>
#include <string_view>

namespace korva {

// Well-formed UTF-8: shortest forms only, no surrogates, nothing above U+10FFFF.
bool IsValidUtf8(std::string_view bytes);

// The bytes unchanged when they are valid UTF-8, else each byte read as a
// Windows-1252 character (the five bytes it leaves undefined as U+0081 etc.,
// as Windows maps them).
std::string TextAsUtf8(std::string bytes);

} // namespace korva
