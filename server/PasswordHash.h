#pragma once
// Passwords (users and the role) are kept only as salted PBKDF2 hashes in the
// form "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>".
#include <string>

namespace korva::server {

std::string MakePasswordHash(const std::string& password);
bool VerifyPassword(const std::string& password, const std::string& stored);

// Bytes from the kernel's random source; throws std::runtime_error when it cannot be read.
std::string RandomBytes(std::size_t count);
// A password of `length` characters drawn uniformly from `alphabet`.
std::string RandomPassword(std::size_t length, const std::string& alphabet);

} // namespace korva::server
