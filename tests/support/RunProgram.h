#pragma once
// Runs a program of the build (in KORVA_BUILD_DIR) with arguments of the
// test's own, each quoted for the shell, and collects what it prints.
#include <string>
#include <utility>
#include <vector>

namespace korva::test {

struct ProgramOutput {
    int status = -1; // the exit status; -1 when it did not exit normally
    std::string out;
};

struct ProgramOptions {
    bool withErrors = false; // standard error in `out` too (otherwise dropped)
    // Environment variables for the program alone (a secret stays off its
    // command line); the test's own environment is as it was afterwards.
    std::vector<std::pair<std::string, std::string>> environment;
    // Its standard input (none at all when empty).
    std::string input;
};

ProgramOutput RunProgram(const std::string& program, const std::vector<std::string>& args, const ProgramOptions& options = {});

// Whether a running process blocks the signal in its main thread: a program
// that takes its signals on a thread of its own has set that up.
bool BlocksSignal(int pid, int signal);

} // namespace korva::test
