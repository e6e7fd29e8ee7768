#pragma once
// The demo user of a PostgreSQL database made by `korva-server init`: a
// database has no folder of its own to keep demo-credentials.conf in, so the
// file lives in the user's configuration folder, one per database:
//
//   $XDG_CONFIG_HOME/korva/demo-credentials/HOST_PORT_DBNAME.conf
//   (~/.config when XDG_CONFIG_HOME is not set; owner-only, 0600)
//
// HOST, PORT and DBNAME are the location's, libpq's defaults filling what it
// leaves out; characters other than letters, digits, "." and "-" are written
// %XX. The programs read it when no user is given, as they read a folder's.
#include <string>

namespace korva::server::pg {

std::string DemoCredentialsPath(const std::string& location);

// Writes the file (its folders made owner-only) and returns its path; throws
// EDatabaseError when it cannot be written.
std::string WriteDemoCredentials(const std::string& location, const std::string& user, const std::string& password);

// False when the location has no such file (or is no location libpq reads).
bool ReadDemoCredentials(const std::string& location, std::string& user, std::string& password);

} // namespace korva::server::pg
