#pragma once
// Names of the dialect change case in ASCII only, whatever the C library's
// locale: both drivers compare and print them this way.
#include <string>

namespace korva::server {

std::string UpperAscii(std::string s);
std::string LowerAscii(std::string s);

} // namespace korva::server
