#pragma once
// A PostgreSQL cluster of one test's own (scripts/pg-cluster.sh in a
// temporary folder), for what the suite's shared cluster cannot show: a
// server stopped mid-run, or a cluster no other test program has logins in.
// While it lives, PGPASSFILE names its password file; the test's own value
// comes back when it goes.
#include "tests/support/TempFolder.h"

#include <optional>
#include <string>

namespace korva::test {

class PrivateCluster {
public:
    // Throws std::runtime_error when the cluster does not start.
    PrivateCluster();
    ~PrivateCluster();
    PrivateCluster(const PrivateCluster&) = delete;
    PrivateCluster& operator=(const PrivateCluster&) = delete;

    // The administrator's URI of the cluster's database "korva".
    const std::string& Uri() const { return uri_; }
    // The shell command that stops it now (the destructor's own, run early).
    const std::string& StopCommand() const { return stop_; }

private:
    TempFolder state_;
    std::string uri_, stop_;
    std::optional<std::string> passFile_;
};

} // namespace korva::test
