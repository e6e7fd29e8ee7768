// The library's only ways in. Everything else is hidden.
#include "module/ModuleLifecycle.h"

#include "platform/ui/Application.h"
#include "server/DriverRegistration.h"

#include <cstdint>

#define KORVA_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

__attribute__((constructor)) void moduleLoaded()
{
    // The module's connection reaches the server through its own copy of the
    // database layer, which knows no driver until one is registered.
    korva::server::RegisterServerDrivers();
    korva::module::StartUp();
}

__attribute__((destructor)) void moduleUnloaded()
{
    // Whatever is still alive (a non-modal report window) goes with the
    // application object when the library is unloaded.
    delete korva::ui::Application::Instance();
}

} // namespace

// 1: not read; 2: the host's open session handle; 3: not read.
KORVA_EXPORT void DBSync(void* /*unused1*/, std::uintptr_t handle, void* /*unused3*/)
{
    korva::module::SyncWithHost(handle);
}

// 1: not read; 2: the modal flag (0 false, anything else true).
KORVA_EXPORT void Ex_F_RBalancoPatrimonialFinanceiro(void* /*unused1*/, unsigned char modal)
{
    korva::module::OpenBalancoWindow(modal != 0);
}

KORVA_EXPORT void LibExit()
{
    korva::module::LibExit();
}
