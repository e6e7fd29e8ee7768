#pragma once
// SQLite's failures as the dialect's error texts (ORA-nnnnn), the embedded
// server's side of the texts both servers raise the same way.
#include <string>

namespace korva::server {

// rc is SQLite's extended result code, message its error text.
std::string ServerErrorText(int rc, const std::string& message);

} // namespace korva::server
