#pragma once
// A database location as it may be shown: in a message, a log or a window
// title. A location is a folder, a URI (postgresql://user:password@host/db)
// or a connection string (host=... password=...); a password in any of them,
// even in one malformed enough to be taken for a folder, never leaves the
// process in the clear.
#include <string>

namespace korva {

// The location with every password in it replaced by "***".
std::string ShownLocation(const std::string& location);

// The text with each occurrence of the location replaced by its shown form:
// for the messages of a layer that echoes the location it was given.
std::string WithoutPassword(std::string text, const std::string& location);

} // namespace korva
