#pragma once
// Passwords (users and the role) are kept only as salted PBKDF2 hashes in the
// form "pbkdf2-sha256$<iterations>$<salt hex>$<hash hex>". The hashing, the
// random source and the comparison are OpenSSL's libcrypto.
#include <cstddef>
#include <optional>
#include <string>

namespace korva::server {

std::string MakePasswordHash(const std::string& password);
// False for a wrong password and for a stored text that is not such a hash.
bool VerifyPassword(const std::string& password, const std::string& stored);
// True for a hash made with fewer iterations than new hashes get: it is
// replaced at the next successful log-in.
bool NeedsRehash(const std::string& stored);
// The work of one verification with nothing to compare: a log-in for a user
// that does not exist costs what a wrong password costs.
void SpendVerificationWork(const std::string& password);

// A server that keeps the hash to itself hands out only its salt and work,
// "pbkdf2-sha256$<iterations>$<salt hex>$<hash size>": the key the password
// derives under them, in hex, for the server to compare; nothing for a text
// that is not such a form or asks for more work than any hash this server
// writes.
std::optional<std::string> DeriveWithSaltForm(const std::string& password, const std::string& saltForm);

// Lower-case hex of bytes, and back (empty for text that is not hex).
std::string ToHex(const std::string& bytes);
std::string FromHex(const std::string& hex);

// PBKDF2-HMAC-SHA256 of a password and salt: `size` bytes.
std::string Pbkdf2Sha256(const std::string& password, const std::string& salt, unsigned iterations, std::size_t size);

// Bytes from a cryptographically secure source; throws std::runtime_error when it fails.
std::string RandomBytes(std::size_t count);
// A password of `length` characters drawn uniformly from `alphabet`.
std::string RandomPassword(std::size_t length, const std::string& alphabet);

} // namespace korva::server
