#include "server/DemoCredentials.h"

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace korva::server {

bool ReadDemoCredentials(const std::string& folder, std::string& user, std::string& password)
{
    return ReadDemoCredentialsFile((fs::path(folder) / kDemoCredentialsFile).string(), user, password);
}

bool ReadDemoCredentialsFile(const std::string& file, std::string& user, std::string& password)
{
    std::ifstream in(file);
    if (!in)
        return false;
    std::string line;
    user.clear();
    password.clear();
    while (std::getline(in, line)) {
        if (line.rfind("KORVA_DEMO_USER=", 0) == 0)
            user = line.substr(16);
        else if (line.rfind("KORVA_DEMO_PASSWORD=", 0) == 0)
            password = line.substr(20);
    }
    return !user.empty();
}

std::string ReadRolePasswordFile(const std::string& file)
{
    std::ifstream in(file);
    for (std::string line; std::getline(in, line);)
        if (line.rfind("KORVA_ROLE_PASSWORD=", 0) == 0)
            return line.substr(20);
    return {};
}

std::string ReadModuleRolePassword(const std::string& folder)
{
    return ReadRolePasswordFile((fs::path(folder) / kModuleConfFile).string());
}

} // namespace korva::server
