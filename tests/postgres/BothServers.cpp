#include "BothServers.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/db/TsvWriter.h"

#include <cmath>
#include <sstream>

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

std::string Tsv(db::DriverSession& session, const std::string& sql, const db::ParamValues& params)
{
    try {
        auto cursor = session.Execute(sql, params);
        std::ostringstream out;
        db::WriteTsv(*cursor, out);
        return out.str();
    } catch (const Exception& e) {
        return "ERROR: " + e.Message();
    }
}

} // namespace korva::pgtest
