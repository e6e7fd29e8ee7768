#pragma once
// The one server header the module's load, the host and the tools include:
// it puts the embedded server's driver into the database layer of the calling
// program (or library). Everything else of the server stays behind
// platform/db's driver interface.
//
// A second driver joins the same way: its own library offers its own
// Register...Driver(), and the same start-up code calls it.

namespace korva::server {

// The name connections give the embedded server (Database::DriverName).
inline constexpr const char* kEmbeddedDriverName = "ORACLE";

// Registers the embedded server's driver under kEmbeddedDriverName. Calling
// it again changes nothing.
void RegisterEmbeddedDriver();

} // namespace korva::server
