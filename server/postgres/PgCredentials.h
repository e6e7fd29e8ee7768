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
// %XX. The programs read it when no user is given, as they read a folder's;
// its KORVA_ROLE_PASSWORD line, like a folder's module.conf, enables the role
// for the demo when the installation names no role password of its own.
#include <string>

namespace korva::server::pg {

std::string DemoCredentialsPath(const std::string& location);

// Writes the file (its folders made owner-only) and returns its path; throws
// EDatabaseError when it cannot be written. An empty user keeps the user
// lines the file already has (a demo login kept from another database keeps
// its password) and writes the role password only.
std::string WriteDemoCredentials(const std::string& location, const std::string& user, const std::string& password,
                                 const std::string& rolePassword);

// False when the location has no such file (or is no location libpq reads).
bool ReadDemoCredentials(const std::string& location, std::string& user, std::string& password);
// The file's role password; "" when none.
std::string ReadDemoRolePassword(const std::string& location);

} // namespace korva::server::pg
