// Every #include of the production folders against the direction of the
// layers that ARCHITECTURE.md writes down.
#include "tests/architecture/IncludeRules.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace korva::test {
namespace {

namespace fs = std::filesystem;

fs::path SourceDir()
{
    const char* dir = std::getenv("KORVA_SOURCE_DIR");
    return dir ? fs::path(dir) : fs::current_path();
}

std::string Read(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

bool ExistsInSource(const std::string& path) { return fs::is_regular_file(SourceDir() / path); }

std::vector<IncludeRule> Rules() { return ParseIncludeRules(Read(SourceDir() / "ARCHITECTURE.md")); }

// A small tree of our own, for the checker itself.
const std::set<std::string> kFakeTree = {
    "platform/core/Variant.h", "platform/db/Query.h", "platform/ui/Form.h", "data/RotinasBanco.h",
    "framework/print/TF_Preview.h", "framework/search/DBGrid.h", "reports/balanco/BalancoQueries.h",
    "module/ModuleLifecycle.h", "server/Session.h", "server/DriverRegistration.h", "server/adapter/Ast.h",
    "server/SessionCore.h", "server/routines/StoredRoutines.h", "server/routines/RowReads.h",
    "tests/support/TestServices.h", "tools/balanco/BalancoRun.h", "module/Local.h",
};

bool ExistsInFakeTree(const std::string& path) { return kFakeTree.count(path) > 0; }

const char* const kRulesTable = R"(
<!-- include-rules:begin -->
| Folder | May include besides itself |
|---|---|
| `platform/core/` | |
| `platform/db/` | `platform/core/` |
| `platform/ui/` | `platform/core/` |
| `data/` | `platform/` |
| `framework/` | `data/`, `platform/` |
| `reports/` | `framework/`, `data/`, `platform/` |
| `module/` | `reports/`, `framework/`, `data/`, `platform/`, `server/DriverRegistration.h` |
| `server/` | `platform/core/`, `platform/db/` |
| `server/routines/` | `platform/core/`, `server/SessionCore.h` |
| `tools/` | `*` |
<!-- include-rules:end -->
)";

struct Case {
    const char* name;
    const char* file;
    const char* text;
    const char* violation; // the start of the one line reported; empty: none
};

const Case kCases[] = {
    {"DownwardsIsFine", "reports/balanco/X.cpp", "#include \"framework/print/TF_Preview.h\"\n#include \"platform/db/Query.h\"\n", ""},
    {"OwnFolderAndSiblingsOfTheSameLayer", "framework/print/X.cpp", "#include \"framework/search/DBGrid.h\"\n", ""},
    {"LibraryHeadersAreNotChecked", "platform/core/X.cpp", "#include <QString>\n#include \"sqlite3.h\"\n#include <vector>\n", ""},
    {"UpwardsIsNamedWithItsLine", "data/X.cpp", "// routines\n#include \"platform/core/Variant.h\"\n#include \"framework/print/TF_Preview.h\"\n",
     "data/X.cpp:3: #include \"framework/print/TF_Preview.h\""},
    {"ThePlatformDoesNotReachTheServer", "platform/db/X.cpp", "#include \"server/Session.h\"\n", "platform/db/X.cpp:1:"},
    {"SiblingPlatformPiecesStayApart", "platform/ui/X.cpp", "#  include \"platform/db/Query.h\"\n", "platform/ui/X.cpp:1:"},
    {"TheModuleRegistersTheDriverOnly", "module/X.cpp", "#include \"server/DriverRegistration.h\"\n", ""},
    {"TheModuleNeverUsesTheServerItself", "module/X.cpp", "#include \"server/Session.h\"\n", "module/X.cpp:1:"},
    {"TheRoutinesReachTheSessionAndTheirOwnRoom", "server/routines/X.cpp",
     "#include \"server/SessionCore.h\"\n#include \"server/routines/RowReads.h\"\n#include \"platform/core/Variant.h\"\n", ""},
    {"TheRoutinesNeverReachTheRestOfTheServer", "server/routines/X.cpp", "#include \"server/SessionCore.h\"\n#include \"server/Session.h\"\n",
     "server/routines/X.cpp:2:"},
    {"TheServerOpensTheRoutinesRoom", "server/X.cpp", "#include \"server/routines/StoredRoutines.h\"\n", ""},
    {"AngleBracketsDoNotHideAProjectHeader", "server/X.cpp", "#include <framework/print/TF_Preview.h>\n", "server/X.cpp:1:"},
    {"ABareNameIsFoundBesideTheFile", "module/Y.cpp", "#include \"Local.h\"\n", ""},
    {"ProgramsOnTopMayUseAnything", "tools/balanco/X.cpp", "#include \"server/Session.h\"\n#include \"module/ModuleLifecycle.h\"\n", ""},
    {"ProductionNeverIncludesTests", "tools/balanco/X.cpp", "#include \"tests/support/TestServices.h\"\n", "tools/balanco/X.cpp:1:"},
};

class IncludeChecker : public ::testing::TestWithParam<Case> {};

TEST_P(IncludeChecker, ReportsWhatBreaksTheRules)
{
    const Case& c = GetParam();
    const auto found = IncludeViolations(ParseIncludeRules(kRulesTable), c.file, c.text, ExistsInFakeTree);
    if (std::string(c.violation).empty()) {
        EXPECT_TRUE(found.empty()) << found.front();
    } else {
        ASSERT_EQ(found.size(), 1u);
        EXPECT_EQ(found[0].rfind(c.violation, 0), 0u) << found[0];
        EXPECT_NE(found[0].find("ARCHITECTURE.md"), std::string::npos) << found[0];
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, IncludeChecker, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& i) { return std::string(i.param.name); });

TEST(IncludeRules, TheTableIsReadAndAMissingTableIsAnError)
{
    const auto rules = ParseIncludeRules(kRulesTable);
    ASSERT_EQ(rules.size(), 10u);
    EXPECT_EQ(rules[0].folder, "platform/core/");
    EXPECT_TRUE(rules[0].allowed.empty());
    EXPECT_EQ(rules[6].allowed.back(), "server/DriverRegistration.h");
    EXPECT_EQ(RuleFor(rules, "framework/search/DBGrid.cpp")->folder, "framework/");
    EXPECT_EQ(RuleFor(rules, "server/routines/CustoMedio.cpp")->folder, "server/routines/"); // the longest folder rules
    EXPECT_EQ(RuleFor(rules, "tests/db/QueryTest.cpp"), nullptr);
    EXPECT_THROW(ParseIncludeRules("# Architecture\nno table here\n"), std::runtime_error);
}

// Every folder of production code has a rule, so a new one cannot slip past.
TEST(IncludeRules, EveryProductionFolderHasARule)
{
    const auto rules = Rules();
    for (const auto& top : fs::directory_iterator(SourceDir())) {
        const std::string name = top.path().filename().string();
        if (!top.is_directory() || name.front() == '.' || name.rfind("build", 0) == 0 || name == "tests" ||
            name == "bench" || name == "scripts" || name == "demo-db")
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(top.path())) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            const std::string relative = fs::relative(entry.path(), SourceDir()).generic_string();
            EXPECT_NE(RuleFor(rules, relative), nullptr) << relative << " belongs to no folder of the include rules";
        }
    }
}

TEST(IncludeRules, EveryIncludeOfTheProductionCodeFollowsTheLayers)
{
    const auto rules = Rules();
    std::vector<std::string> found;
    int files = 0;
    for (const IncludeRule& rule : rules) {
        const fs::path folder = SourceDir() / rule.folder;
        if (!fs::is_directory(folder))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const std::string ext = entry.path().extension().string();
            if (ext != ".cpp" && ext != ".h")
                continue;
            const std::string relative = fs::relative(entry.path(), SourceDir()).generic_string();
            if (RuleFor(rules, relative) != &rule)
                continue; // checked under its own, more specific rule
            ++files;
            for (std::string& v : IncludeViolations(rules, relative, Read(entry.path()), ExistsInSource))
                found.push_back(std::move(v));
        }
    }
    EXPECT_GT(files, 100);
    std::string report;
    for (const std::string& v : found)
        report += v + "\n";
    EXPECT_TRUE(found.empty()) << report;
}

} // namespace
} // namespace korva::test
