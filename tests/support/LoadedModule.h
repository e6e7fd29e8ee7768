#pragma once
// The module's library loaded as the host loads it: dlopen of the build's
// libbalanco_financeiro.so (KORVA_BUILD_DIR), its entry points looked up by
// name, unloaded with the object unless the test closed it itself.
#include <dlfcn.h>

#include <cstdint>
#include <cstdlib>
#include <string>

namespace korva::test {

class LoadedModule {
public:
    using DBSyncFn = void (*)(void* application, std::uintptr_t session, void* screen);
    using LibExitFn = void (*)();

    static std::string Path()
    {
        const char* dir = std::getenv("KORVA_BUILD_DIR");
        return std::string(dir ? dir : ".") + "/libbalanco_financeiro.so";
    }

    LoadedModule() : handle_(dlopen(Path().c_str(), RTLD_NOW | RTLD_LOCAL))
    {
        if (!handle_) {
            const char* e = dlerror();
            error_ = e ? e : "dlopen failed";
            return;
        }
        dbSync = reinterpret_cast<DBSyncFn>(dlsym(handle_, "DBSync"));
        libExit = reinterpret_cast<LibExitFn>(dlsym(handle_, "LibExit"));
    }
    ~LoadedModule()
    {
        if (handle_)
            dlclose(handle_);
    }
    LoadedModule(const LoadedModule&) = delete;
    LoadedModule& operator=(const LoadedModule&) = delete;

    // Loaded, with both entry points.
    bool Ready() const { return handle_ && dbSync && libExit; }
    const std::string& Error() const { return error_; }
    // dlclose's answer (0: unloaded).
    int Close()
    {
        const int rc = handle_ ? dlclose(handle_) : -1;
        handle_ = nullptr;
        return rc;
    }

    DBSyncFn dbSync = nullptr;
    LibExitFn libExit = nullptr;

private:
    void* handle_;
    std::string error_;
};

} // namespace korva::test
