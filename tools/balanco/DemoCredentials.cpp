#include "tools/balanco/DemoCredentials.h"

#include "platform/core/SysUtils.h"

#include <fstream>

namespace korva::tools {

bool ReadDemoCredentials(const std::string& dbDir, std::string& user, std::string& password)
{
    std::ifstream in(dbDir + "/demo-credentials.conf");
    if (!in)
        return false;
    std::string line, u, p;
    while (std::getline(in, line)) {
        const auto eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        const std::string key = Trim(line.substr(0, eq));
        const std::string value = Trim(line.substr(eq + 1));
        if (key == "KORVA_DEMO_USER") u = value;
        else if (key == "KORVA_DEMO_PASSWORD") p = value;
    }
    if (u.empty())
        return false;
    user = u;
    password = p;
    return true;
}

} // namespace korva::tools
