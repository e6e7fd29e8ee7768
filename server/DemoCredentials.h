#pragma once
// What the set-up of a demo database leaves beside it for the programs: the
// demo user's name and password and the role password, as KEY=value lines.
// The programs read them at run time; only the administration
// (server/admin/) writes them.
#include <string>

namespace korva::server {

// Files of a database folder beside the schema files.
inline constexpr const char* kModuleConfFile = "module.conf";            // KORVA_ROLE_PASSWORD=...
inline constexpr const char* kDemoCredentialsFile = "demo-credentials.conf"; // KORVA_DEMO_USER / KORVA_DEMO_PASSWORD

// Reads the demo user's name and password from the folder's credentials file;
// false when there is none.
bool ReadDemoCredentials(const std::string& folder, std::string& user, std::string& password);
// The same from a credentials file named in full.
bool ReadDemoCredentialsFile(const std::string& file, std::string& user, std::string& password);
// The KORVA_ROLE_PASSWORD line of a file (a folder's module.conf, a
// PostgreSQL database's credentials file); "" when it has none.
std::string ReadRolePasswordFile(const std::string& file);
// The role password a folder's module.conf holds; "" when none.
std::string ReadModuleRolePassword(const std::string& folder);

} // namespace korva::server
