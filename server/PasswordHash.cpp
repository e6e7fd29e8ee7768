#include "server/PasswordHash.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/rand.h>

#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace korva::server {

namespace {

// Current guidance for PBKDF2-HMAC-SHA256; older hashes (20,000) still verify.
constexpr unsigned kIterations = 600000;
// The least work KORVA_PBKDF2_ITERATIONS may ask for: the count hashes had
// before, which test suites use so that thousands of log-ins stay quick.
constexpr unsigned long kLeastIterations = 20000;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kHashSize = 32;
// Far above any count this server writes; refuses a stored text that would
// make a log-in run for minutes.
constexpr unsigned long kMaxIterations = 10000000;

std::vector<std::string> Split(const std::string& s, char sep)
{
    std::vector<std::string> parts;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    parts.push_back(cur);
    return parts;
}

std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Empty on malformed input.
std::string FromHex(const std::string& hex)
{
    if (hex.size() % 2 != 0)
        return {};
    std::string out;
    out.reserve(hex.size() / 2);
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = HexDigit(hex[i]), lo = HexDigit(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return {};
        out.push_back(static_cast<char>(hi * 16 + lo));
    }
    return out;
}

// The iteration count of new hashes.
unsigned Iterations()
{
    if (const char* v = std::getenv("KORVA_PBKDF2_ITERATIONS")) {
        char* end = nullptr;
        const unsigned long n = std::strtoul(v, &end, 10);
        if (*v && !*end && n >= kLeastIterations && n <= kMaxIterations)
            return static_cast<unsigned>(n);
    }
    return kIterations;
}

} // namespace

std::string Pbkdf2Sha256(const std::string& password, const std::string& salt, unsigned iterations, std::size_t size)
{
    std::string out(size, '\0');
    if (PKCS5_PBKDF2_HMAC(password.data(), static_cast<int>(password.size()),
                          reinterpret_cast<const unsigned char*>(salt.data()), static_cast<int>(salt.size()),
                          static_cast<int>(iterations), EVP_sha256(), static_cast<int>(size),
                          reinterpret_cast<unsigned char*>(out.data())) != 1)
        throw std::runtime_error("PBKDF2-HMAC-SHA256 failed");
    return out;
}

std::string RandomBytes(std::size_t count)
{
    std::string out(count, '\0');
    if (RAND_bytes(reinterpret_cast<unsigned char*>(out.data()), static_cast<int>(count)) != 1)
        throw std::runtime_error("no random bytes available");
    return out;
}

std::string RandomPassword(std::size_t length, const std::string& alphabet)
{
    std::string out;
    // Rejection sampling keeps every character equally likely.
    const unsigned limit = 256 - (256 % alphabet.size());
    while (out.size() < length) {
        for (unsigned char c : RandomBytes(length * 2)) {
            if (c < limit && out.size() < length)
                out.push_back(alphabet[c % alphabet.size()]);
        }
    }
    return out;
}

std::string MakePasswordHash(const std::string& password)
{
    const std::string salt = RandomBytes(kSaltSize);
    const unsigned iterations = Iterations();
    const std::string hash = Pbkdf2Sha256(password, salt, iterations, kHashSize);
    return "pbkdf2-sha256$" + std::to_string(iterations) + "$" + ToHex(salt) + "$" + ToHex(hash);
}

bool VerifyPassword(const std::string& password, const std::string& stored)
{
    const auto parts = Split(stored, '$');
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256")
        return false;
    unsigned long iterations = 0;
    try {
        iterations = std::stoul(parts[1]);
    } catch (...) {
        return false;
    }
    if (iterations == 0 || iterations > kMaxIterations)
        return false;
    const std::string salt = FromHex(parts[2]);
    const std::string expected = FromHex(parts[3]);
    if (salt.empty() || expected.empty())
        return false;
    const std::string derived = Pbkdf2Sha256(password, salt, static_cast<unsigned>(iterations), expected.size());
    // The comparison time must not tell how many leading bytes matched.
    return CRYPTO_memcmp(derived.data(), expected.data(), expected.size()) == 0;
}

bool NeedsRehash(const std::string& stored)
{
    const auto parts = Split(stored, '$');
    if (parts.size() != 4)
        return false;
    try {
        return std::stoul(parts[1]) < Iterations();
    } catch (...) {
        return false;
    }
}

void SpendVerificationWork(const std::string& password)
{
    static const std::string salt(kSaltSize, '\x5a');
    Pbkdf2Sha256(password, salt, Iterations(), kHashSize);
}

} // namespace korva::server
