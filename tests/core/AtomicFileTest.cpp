// A file is replaced whole or not at all: every failure leaves the old
// contents and no stray temporary file behind.
#include "platform/core/AtomicFile.h"
#include "tests/support/DeadPid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace korva;
namespace fs = std::filesystem;

namespace {

class Folder {
public:
    Folder()
    {
        char pattern[] = "/tmp/korva-atomic-XXXXXX";
        if (!mkdtemp(pattern))
            throw std::runtime_error("mkdtemp");
        path_ = pattern;
    }
    ~Folder()
    {
        std::error_code ec;
        fs::permissions(path_, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(path_, ec);
    }
    fs::path operator/(const std::string& name) const { return path_ / name; }
    const fs::path& path() const { return path_; }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(path_))
            names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path path_;
};

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void Put(const fs::path& p, const std::string& s)
{
    std::ofstream(p, std::ios::binary) << s;
}

unsigned ModeOf(const fs::path& p)
{
    struct stat st {};
    stat(p.c_str(), &st);
    return st.st_mode & 07777;
}

} // namespace

TEST(AtomicFile, NewFileTakesTheUsualPermissions)
{
    Folder dir;
    const mode_t mask = umask(022);
    WriteFileAtomically((dir / "novo.txt").string(), "conteúdo");
    umask(mask);
    EXPECT_EQ(Read(dir / "novo.txt"), "conteúdo");
    EXPECT_EQ(ModeOf(dir / "novo.txt"), 0644u);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"novo.txt"});
}

TEST(AtomicFile, ReplacedFileKeepsItsPermissionsAndLinks)
{
    Folder dir;
    Put(dir / "alvo.txt", "antigo");
    fs::permissions(dir / "alvo.txt", fs::perms(0640));
    fs::create_symlink(dir / "alvo.txt", dir / "atalho.txt");

    WriteFileAtomically((dir / "atalho.txt").string(), "novo");
    EXPECT_TRUE(fs::is_symlink(dir / "atalho.txt"));
    EXPECT_EQ(Read(dir / "alvo.txt"), "novo");
    EXPECT_EQ(ModeOf(dir / "alvo.txt"), 0640u);
    EXPECT_EQ(dir.Names(), (std::vector<std::string>{"alvo.txt", "atalho.txt"}));
}

// Each case fails somewhere between opening and committing; the old file
// stays as it was and nothing else is left in the folder.
struct FailureCase {
    const char* name;
    std::function<void(const Folder&)> prepare;
    std::string target; // in the folder
    std::function<void(AtomicFile&)> write; // runs between open and Commit
};

TEST(AtomicFile, EveryFailureLeavesTheOldFile)
{
    const FailureCase cases[] = {
        {"pasta inexistente", [](const Folder&) {}, "falta/arquivo.xlsx", nullptr},
        {"alvo é uma pasta", [](const Folder& d) { fs::create_directory(d / "sub"); }, "sub", nullptr},
        {"arquivo somente leitura",
         [](const Folder& d) { fs::permissions(d / "antigo.xlsx", fs::perms(0444)); }, "antigo.xlsx", nullptr},
        {"gravação interrompida", [](const Folder&) {}, "antigo.xlsx",
         [](AtomicFile& f) {
             f.Write("meio arquivo");
             throw std::runtime_error("interrompido");
         }},
        {"falha de gravação", [](const Folder&) {}, "antigo.xlsx",
         [](AtomicFile& f) {
             // The temporary file disappears under the writer: the rename fails.
             fs::remove(f.WorkPath());
         }},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.name);
        Folder dir;
        Put(dir / "antigo.xlsx", "bom");
        c.prepare(dir);
        const auto before = dir.Names();
        bool threw = false;
        try {
            AtomicFile f((dir / c.target).string());
            f.Write("novo conteúdo");
            if (c.write)
                c.write(f);
            f.Commit();
        } catch (const EFileError& e) {
            threw = true;
            EXPECT_NE(std::string(e.what()).find(c.target.substr(c.target.rfind('/') + 1)), std::string::npos)
                << e.what();
        } catch (const std::runtime_error&) {
            threw = true;
        }
        EXPECT_TRUE(threw);
        EXPECT_EQ(Read(dir / "antigo.xlsx"), "bom");
        EXPECT_EQ(dir.Names(), before);
    }
}

// A full device takes nothing: the fault is reported, not swallowed.
TEST(AtomicFile, FullDeviceIsReported)
{
    if (!fs::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full";
    AtomicFile f("/dev/full");
    f.Write(std::string(1 << 16, 'x'));
    EXPECT_TRUE(f.Failed());
    EXPECT_THROW(f.Commit(), EFileError);
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

// A folder the user may not write to. Root may write anywhere, so the case
// runs in a child that gives up root first.
TEST(AtomicFile, ReadOnlyFolderIsRefused)
{
    Folder dir;
    Put(dir / "antigo.xlsx", "bom");
    fs::permissions(dir / "antigo.xlsx", fs::perms(0666));
    fs::permissions(dir.path(), fs::perms(0555));
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (geteuid() == 0 && (setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        try {
            WriteFileAtomically((dir / "antigo.xlsx").string(), "novo");
        } catch (const EFileError&) {
            _exit(0);
        }
        _exit(1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(Read(dir / "antigo.xlsx"), "bom");
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"antigo.xlsx"});
}

// An export killed half-way leaves its hidden temporary file; the next export
// to the same target removes it, and only what a dead process left.
TEST(AtomicFile, TheNextExportRemovesWhatAKilledOneLeft)
{
    Folder dir;
    const std::string dead = std::to_string(test::DeadPid()), alive = std::to_string(getppid());
    const std::vector<std::string> stale = {".balanco.xlsx." + dead + ".aB3xYz", ".balanco.xlsx." + dead};
    const std::vector<std::string> kept = {
        ".balanco.xlsx." + alive + ".aB3xYz", // a run still writing
        ".balanco.xlsx.notas",                // not a temporary file
        ".balanco.xlsx." + dead + ".aB3xYz.bak",
        ".outro.xlsx." + dead + ".aB3xYz",    // another target's
        "balanco.xlsx.bak",
    };
    for (const auto& name : stale)
        Put(dir / name, "metade");
    for (const auto& name : kept)
        Put(dir / name, "fica");
    AtomicFile f((dir / "balanco.xlsx").string());
    f.Write("novo");
    f.Commit();
    std::vector<std::string> expected = kept;
    expected.push_back("balanco.xlsx");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(dir.Names(), expected);
    EXPECT_EQ(Read(dir / "balanco.xlsx"), "novo");
}
