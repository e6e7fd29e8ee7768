#include "data/ModuleSettings.h"

#include "platform/core/SysUtils.h"

#include <cstdlib>
#include <fstream>
#include <unistd.h>

namespace korva::data {

std::string HostExecutableDir()
{
    char buf[4096];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    if (n <= 0)
        return ".";
    std::string path(buf, static_cast<std::size_t>(n));
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

std::vector<std::string> InstallationFolders(const std::string& programDir)
{
    std::vector<std::string> folders{programDir};
    const auto slash = programDir.rfind('/');
    if (slash == std::string::npos)
        return folders;
    // The rule of GNUInstallDirs: /usr keeps its configuration in /etc.
    const std::string prefix = programDir.substr(0, slash);
    folders.push_back((prefix == "/usr" ? std::string("/etc") : prefix + "/etc") + "/korva");
    return folders;
}

std::string InstallationFile(const std::string& name)
{
    const std::vector<std::string> folders = InstallationFolders(HostExecutableDir());
    for (const std::string& folder : folders)
        if (access((folder + "/" + name).c_str(), F_OK) == 0)
            return folder + "/" + name;
    return folders.front() + "/" + name;
}

namespace {

void readFile(const std::string& path, ModuleSettings& s)
{
    std::ifstream in(path);
    if (!in)
        return;
    std::string line;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = UpperCase(Trim(line.substr(0, eq)));
        const std::string value = Trim(line.substr(eq + 1));
        if (key.rfind("KORVA_", 0) == 0)
            key.erase(0, 6);
        if (key == "SERVER_NAME") s.serverName = value;
        else if (key == "USER_NAME") s.userName = value;
        else if (key == "PASSWORD") s.password = value;
        else if (key == "ROLE_PASSWORD") s.rolePassword = value;
    }
}

void fromEnv(const char* name, std::string& target)
{
    if (const char* v = std::getenv(name))
        target = v;
}

} // namespace

ModuleSettings ModuleSettings::Load()
{
    ModuleSettings s;
    const char* file = std::getenv("KORVA_SETTINGS");
    readFile(file && *file ? std::string(file) : InstallationFile("korva.conf"), s);
    fromEnv("KORVA_SERVER_NAME", s.serverName);
    fromEnv("KORVA_USER_NAME", s.userName);
    fromEnv("KORVA_PASSWORD", s.password);
    fromEnv("KORVA_ROLE_PASSWORD", s.rolePassword);
    return s;
}

} // namespace korva::data
