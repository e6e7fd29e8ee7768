#pragma once
// The suite's schemas, on every server.
#include <string>
#include <vector>

namespace korva::server {

// Attach order, which is also the order unqualified names are resolved in.
const std::vector<std::string>& SchemaNames();

} // namespace korva::server
