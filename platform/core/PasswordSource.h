#pragma once
// Where the programs take a password from besides the command line, where
// every account could read it in the process list: the variable
// KORVA_PASSWORD, or a file whose first line is the password.
#include <iosfwd>
#include <optional>
#include <string>

namespace korva {

// The value of KORVA_PASSWORD when it is set and not empty.
std::optional<std::string> PasswordFromEnvironment();

// The first line of the file (without its line end); throws
// std::runtime_error naming the file when it cannot be read or is empty.
std::string ReadPasswordFile(const std::string& path);

// The first line of a stream (standard input, say) as a password, read the
// same way; `from` names the source in the error ("a entrada").
std::string ReadPasswordLine(std::istream& in, const std::string& from);

} // namespace korva
