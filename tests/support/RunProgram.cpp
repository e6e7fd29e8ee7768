#include "tests/support/RunProgram.h"

#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>

namespace korva::test {

ProgramOutput RunProgram(const std::string& program, const std::vector<std::string>& args, const ProgramOptions& options)
{
    const char* dir = std::getenv("KORVA_BUILD_DIR");
    std::string cmd = std::string(dir ? dir : ".") + "/" + program;
    for (const std::string& a : args) {
        std::string quoted = "'";
        for (char c : a)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        cmd += " " + quoted + "'";
    }
    // Standard input from a file of our own, or none at all.
    std::string inputPath = "/dev/null";
    if (!options.input.empty()) {
        char name[] = "/tmp/korva-program-input.XXXXXX";
        const int fd = mkstemp(name);
        if (fd < 0)
            return {};
        const bool written = write(fd, options.input.data(), options.input.size()) == static_cast<ssize_t>(options.input.size());
        close(fd);
        if (!written) {
            std::remove(name);
            return {};
        }
        inputPath = name;
    }
    cmd += " <'" + inputPath + "'";
    cmd += options.withErrors ? " 2>&1" : " 2>/dev/null";
    std::vector<std::pair<std::string, std::optional<std::string>>> before;
    for (const auto& [name, value] : options.environment) {
        const char* was = std::getenv(name.c_str());
        before.emplace_back(name, was ? std::optional<std::string>(was) : std::nullopt);
        setenv(name.c_str(), value.c_str(), 1);
    }
    ProgramOutput o;
    FILE* p = popen(cmd.c_str(), "r");
    for (auto it = before.rbegin(); it != before.rend(); ++it) {
        if (it->second)
            setenv(it->first.c_str(), it->second->c_str(), 1);
        else
            unsetenv(it->first.c_str());
    }
    if (!p) {
        if (inputPath != "/dev/null")
            std::remove(inputPath.c_str());
        return o;
    }
    std::array<char, 4096> buf{};
    std::size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        o.out.append(buf.data(), n);
    const int rc = pclose(p);
    if (inputPath != "/dev/null")
        std::remove(inputPath.c_str());
    o.status = WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
    return o;
}

} // namespace korva::test

namespace korva::test {

bool BlocksSignal(int pid, int signal)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigBlk:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) & (1ull << (signal - 1))) != 0;
    return false;
}

} // namespace korva::test
