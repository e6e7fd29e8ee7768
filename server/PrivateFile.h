#pragma once
// The small KEY=value files that hold passwords (a folder's module.conf and
// demo credentials, a PostgreSQL database's credentials file).
#include <string>

namespace korva::server {

// Writes a small KEY=value file readable only by its owner; throws
// EDatabaseError when it cannot be written.
void WritePrivateFile(const std::string& path, const std::string& content);

} // namespace korva::server
