// The library as the host sees it: loaded with dlopen, three ways in, nothing else.
#include "tests/support/LoadedModule.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <string>

namespace {

using korva::test::LoadedModule;

std::set<std::string> exportedFunctions(const std::string& path)
{
    std::set<std::string> names;
    FILE* p = popen(("nm -D --defined-only '" + path + "'").c_str(), "r");
    if (!p)
        return names;
    char line[1024];
    while (fgets(line, sizeof line, p)) {
        char addr[64], type[8], name[900];
        if (std::sscanf(line, "%63s %7s %899s", addr, type, name) == 3 && (type[0] == 'T' || type[0] == 'W' || type[0] == 'D' || type[0] == 'B' || type[0] == 'V'))
            names.insert(name);
    }
    pclose(p);
    // Symbols the linker itself defines in every shared object.
    for (const char* linkerSymbol : {"__bss_start", "_edata", "_end", "_init", "_fini"})
        names.erase(linkerSymbol);
    return names;
}

TEST(ModuleLibrary, ExportsOnlyItsEntryPoints)
{
    const auto names = exportedFunctions(LoadedModule::Path());
    EXPECT_EQ(names, (std::set<std::string>{"DBSync", "Ex_F_RBalancoPatrimonialFinanceiro", "LibExit"}));
}

TEST(ModuleLibrary, LoadsRunsLibExitTwiceAndUnloads)
{
    LoadedModule lib;
    ASSERT_TRUE(lib.Ready()) << lib.Error();
    lib.libExit();
    lib.libExit(); // the second call frees nothing and does not fail
    EXPECT_EQ(lib.Close(), 0);
}

TEST(ModuleLibrary, RefusesAForeignSessionHandle)
{
    LoadedModule lib;
    ASSERT_TRUE(lib.Ready()) << lib.Error();
    // The error reaches the host as an exception carrying the server's text.
    try {
        lib.dbSync(nullptr, 0xdead, nullptr);
        ADD_FAILURE() << "a handle of no session was accepted";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-01012"), std::string::npos) << e.what();
    }
    lib.libExit();
}

} // namespace
