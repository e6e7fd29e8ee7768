#pragma once
#include <string>

namespace korva::tools {

// The demo user that "korva-server init" wrote beside a database it created
// (readable by its owner only). False when the folder holds none.
bool ReadDemoCredentials(const std::string& dbDir, std::string& user, std::string& password);

} // namespace korva::tools
