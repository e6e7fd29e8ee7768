/*
 * Makes the pair of databases when first asked for, from one fixed seed and scale, and hands the
 * same pair to every later caller.
 */
#include "BothServers.h"

#include "platform/core/DateTime.h"

#include <cmath>

namespace korva::pgtest {

namespace {

server::DemoOptions Options()
{
    server::DemoOptions o;
    o.scale = 0.1;
    o.seed = 16;
    o.today = std::floor(Date().value);
    return o;
}

std::unique_ptr<BothServers>& Instance()
{
    static std::unique_ptr<BothServers> servers;
    return servers;
}

class Environment : public ::testing::Environment {
public:
    // Drops the pair while gtest is still running, not at static destruction; does nothing if no
    // test asked for it.
    void TearDown() override { Instance().reset(); }
};

[[maybe_unused]] ::testing::Environment* const kEnvironment = ::testing::AddGlobalTestEnvironment(new Environment);

} // namespace

BothServers::BothServers() : embedded("both", Options()), postgres("both", Options()), today(Options().today) {}

BothServers& Servers()
{
    if (!Instance())
        Instance() = std::make_unique<BothServers>();
    return *Instance();
}

} // namespace korva::pgtest
