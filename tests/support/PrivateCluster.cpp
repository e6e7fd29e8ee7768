#include "tests/support/PrivateCluster.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

namespace korva::test {

PrivateCluster::PrivateCluster()
{
    const char* source = std::getenv("KORVA_SOURCE_DIR");
    const std::string script = std::string(source ? source : ".") + "/scripts/pg-cluster.sh";
    const std::string dir = state_.Path() + "/cluster";
    if (std::system(("bash '" + script + "' start '" + dir + "' >/dev/null").c_str()) != 0)
        throw std::runtime_error("pg-cluster.sh start failed");
    stop_ = "bash '" + script + "' stop '" + dir + "' >/dev/null 2>&1";
    std::ifstream uriFile(dir + "/uri");
    std::getline(uriFile, uri_);
    if (const char* was = std::getenv("PGPASSFILE"))
        passFile_ = was;
    setenv("PGPASSFILE", (dir + "/pgpass").c_str(), 1);
}

PrivateCluster::~PrivateCluster()
{
    (void)std::system(stop_.c_str());
    if (passFile_)
        setenv("PGPASSFILE", passFile_->c_str(), 1);
    else
        unsetenv("PGPASSFILE");
}

} // namespace korva::test
