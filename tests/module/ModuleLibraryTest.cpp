// The library as the host sees it: loaded with dlopen, three ways in, nothing else.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>
#include <set>
#include <string>

namespace {

std::string libraryPath()
{
    const char* dir = std::getenv("KORVA_BUILD_DIR");
    return std::string(dir ? dir : ".") + "/libbalanco_financeiro.so";
}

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
    const auto names = exportedFunctions(libraryPath());
    EXPECT_EQ(names, (std::set<std::string>{"DBSync", "Ex_F_RBalancoPatrimonialFinanceiro", "LibExit"}));
}

TEST(ModuleLibrary, LoadsRunsLibExitTwiceAndUnloads)
{
    void* lib = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto libExit = reinterpret_cast<void (*)()>(dlsym(lib, "LibExit"));
    auto dbSync = reinterpret_cast<void (*)(void*, std::uintptr_t, void*)>(dlsym(lib, "DBSync"));
    ASSERT_NE(libExit, nullptr);
    ASSERT_NE(dbSync, nullptr);
    libExit();
    libExit(); // the second call frees nothing and does not fail
    EXPECT_EQ(dlclose(lib), 0);
}

TEST(ModuleLibrary, RefusesAForeignSessionHandle)
{
    void* lib = dlopen(libraryPath().c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    auto dbSync = reinterpret_cast<void (*)(void*, std::uintptr_t, void*)>(dlsym(lib, "DBSync"));
    auto libExit = reinterpret_cast<void (*)()>(dlsym(lib, "LibExit"));
    // The error reaches the host as an exception carrying the server's text.
    try {
        dbSync(nullptr, 0xdead, nullptr);
        ADD_FAILURE() << "a handle of no session was accepted";
    } catch (const std::exception& e) {
        EXPECT_NE(std::string(e.what()).find("ORA-01012"), std::string::npos) << e.what();
    }
    libExit();
    dlclose(lib);
}

} // namespace
