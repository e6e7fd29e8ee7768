// Ctrl+C or SIGTERM in the middle of a run: the tool exits 130, the file it
// was asked to replace keeps its old contents and no temporary file stays.
#include <gtest/gtest.h>

#include "platform/core/DateTime.h"
#include "platform/core/SysUtils.h"
#include "server/Server.h"
#include "tests/support/RunProgram.h"
#include "tests/support/TempDatabase.h"

#include <sqlite3.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

// Starts the real tool while a lock holds it in mid-run, signals it and inspects what it leaves on
// disk. Three format and signal pairs share one demo database, and each pair gets its own folder
// with a target already in place. The order carries the test: lock, spawn, wait until the child
// blocks the signal, kill, reap, and only then release the lock.
extern char** environ;

namespace {

using namespace korva;
namespace fs = std::filesystem;

std::string Contents(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}


struct SignalCase {
    const char* formato;
    int signal;
};

TEST(ToolSignal, SignalMidRunExits130AndLeavesTheTargetAsItWas)
{
    server::DemoOptions options;
    options.scale = 0.1;
    test::TempDatabase db("sinal", options);
    const std::string tool = std::string(std::getenv("KORVA_BUILD_DIR")) + "/balanco";
    const double today = std::floor(Date().value);
    for (const SignalCase c : {SignalCase{"tsv", SIGINT}, SignalCase{"pdf", SIGINT}, SignalCase{"xlsx", SIGTERM}}) {
        SCOPED_TRACE(c.formato);
        const fs::path folder = fs::path(db.Scratch().Path()) / c.formato;
        fs::create_directories(folder);
        const std::string target = (folder / (std::string("balanco.") + c.formato)).string();
        std::ofstream(target) << "o arquivo de antes\n";

        // Another desktop holds every schema file's write lock: the run
        // cannot take its moment until the signal has come.
        const server::SqliteConnection held = server::OpenSchemaConnection(db.Folder());
        sqlite3* holder = held.get();
        ASSERT_EQ(sqlite3_exec(holder, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);

        const std::vector<std::string> args = {tool, "--db", db.Folder(), "--de", DateToStr(TDateTime{today - 365}),
                                               "--ate", DateToStr(TDateTime{today}), "--base", DateToStr(TDateTime{today}),
                                               "--almoxarifados", "1,2", "--formato", c.formato, "-o", target};
        std::vector<char*> argv;
        // The pointers lead into the strings of args, so args must stay unchanged until the spawn;
        // posix_spawn takes non-const pointers, hence the cast.
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, tool.c_str(), nullptr, nullptr, argv.data(), environ), 0);
        // Polls for up to 3000 x 5 ms, 15 seconds. A signal sent before the tool blocks it would
        // meet the default action and end the process without an exit code.
        for (int i = 0; i < 3000 && !test::BlocksSignal(pid, SIGINT); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ASSERT_TRUE(test::BlocksSignal(pid, SIGINT));
        kill(pid, c.signal);
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // The lock goes only after waitpid: freed sooner, the run could finish and replace the
        // target.
        sqlite3_exec(holder, "ROLLBACK", nullptr, nullptr, nullptr);

        // False when the signal itself killed the process. SIGTERM is expected to give 130 as
        // well.
        ASSERT_TRUE(WIFEXITED(status)) << status;
        EXPECT_EQ(WEXITSTATUS(status), 130);
        EXPECT_EQ(Contents(target), "o arquivo de antes\n");
        int files = 0;
        // The one entry allowed is the target itself.
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder))
            ++files;
        EXPECT_EQ(files, 1) << "a temporary file was left";
    }
}

} // namespace
