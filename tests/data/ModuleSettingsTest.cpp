#include "data/ModuleSettings.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

using korva::data::HostExecutableDir;
using korva::data::InstallationFile;
using korva::data::InstallationFolders;

namespace {

// Beside the program first (the suite's place, and the build tree's), then
// the configuration folder of the prefix it is installed under.
TEST(InstallationFiles, FoldersFollowTheProgramsPrefix)
{
    struct Case {
        std::string programDir;
        std::vector<std::string> folders;
    };
    const std::vector<Case> cases = {
        {"/usr/bin", {"/usr/bin", "/etc/korva"}},
        {"/usr/local/bin", {"/usr/local/bin", "/usr/local/etc/korva"}},
        {"/opt/korva/bin", {"/opt/korva/bin", "/opt/korva/etc/korva"}},
        {"/tmp/unpacked/usr/bin", {"/tmp/unpacked/usr/bin", "/tmp/unpacked/usr/etc/korva"}},
        {"/bin", {"/bin", "/etc/korva"}},
        {".", {"."}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(InstallationFolders(c.programDir), c.folders) << c.programDir;
}

TEST(InstallationFiles, AFileBesideTheProgramIsFoundAndAMissingOneNamedThere)
{
    const std::string name = "korva-installation-test-" + std::to_string(getpid()) + ".ini";
    const std::string beside = HostExecutableDir() + "/" + name;
    EXPECT_EQ(InstallationFile(name), beside);
    std::ofstream(beside) << "[x]\n";
    EXPECT_EQ(InstallationFile(name), beside);
    std::remove(beside.c_str());
}

} // namespace
