#pragma once
// Start-up and release of the module's shared objects, and the adoption of
// the host's database session.
#include <cstdint>
#include <string>

namespace korva::ui {
class Application;
}

namespace korva::module {

// Runs once when the library is loaded: creates the application object (and
// Qt's, when the host has none), the shared objects in their fixed order, and
// sets the module's short date format.
void StartUp();
// Frees the shared objects in the same order; a second call frees nothing.
void LibExit();
// Puts the module on the host's session (see DBSync).
void SyncWithHost(std::uintptr_t handle);

// Creates the balance sheet window and shows it after the clock check.
void OpenBalancoWindow(bool modal);

// Why the start-up failed, or empty. A failed start-up leaves the module
// unusable; the exports then report the error instead of running.
const std::string& StartUpError();

// The names of the shared objects alive now, in creation order.
std::string SharedObjectsAlive();

} // namespace korva::module
