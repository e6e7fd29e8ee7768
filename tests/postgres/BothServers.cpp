#include "BothServers.h"

#include "platform/core/DateTime.h"
#include "platform/core/Exception.h"
#include "platform/db/TsvWriter.h"

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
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

ProgramOutput RunProgram(const std::string& program, const std::vector<std::string>& args, const std::string& envName,
                         const std::string& envValue)
{
    const char* dir = std::getenv("KORVA_BUILD_DIR");
    std::string cmd = std::string(dir ? dir : ".") + "/" + program;
    for (const std::string& a : args) {
        std::string quoted = "'";
        for (char c : a)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        cmd += " " + quoted + "'";
    }
    cmd += " 2>&1";
    if (!envName.empty())
        setenv(envName.c_str(), envValue.c_str(), 1);
    ProgramOutput o;
    FILE* p = popen(cmd.c_str(), "r");
    if (!envName.empty())
        unsetenv(envName.c_str());
    if (!p)
        return o;
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        o.out.append(buf.data(), n);
    const int rc = pclose(p);
    o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return o;
}

} // namespace korva::pgtest
