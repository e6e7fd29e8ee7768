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

int HexDigit(char c)
{
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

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

namespace {

// The three numbers and the salt of a stored form, checked once for both
// forms; nothing for anything else.
struct StoredForm {
    unsigned iterations = 0;
    std::string salt;
    std::string last; // the hash in hex, or the size of the hash the server keeps
};

std::optional<StoredForm> ParseForm(const std::string& stored)
{
    const auto parts = Split(stored, '$');
    if (parts.size() != 4 || parts[0] != "pbkdf2-sha256")
        return std::nullopt;
    unsigned long iterations = 0;
    try {
        iterations = std::stoul(parts[1]);
    } catch (...) {
        return std::nullopt;
    }
    if (iterations == 0 || iterations > kMaxIterations)
        return std::nullopt;
    std::string salt = FromHex(parts[2]);
    if (salt.empty())
        return std::nullopt;
    return StoredForm{static_cast<unsigned>(iterations), std::move(salt), parts[3]};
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
    const std::optional<StoredForm> form = ParseForm(stored);
    if (!form)
        return false;
    const std::string expected = FromHex(form->last);
    if (expected.empty())
        return false;
    const std::string derived = Pbkdf2Sha256(password, form->salt, form->iterations, expected.size());
    // The comparison time must not tell how many leading bytes matched.
    return CRYPTO_memcmp(derived.data(), expected.data(), expected.size()) == 0;
}

std::optional<std::string> DeriveWithSaltForm(const std::string& password, const std::string& saltForm)
{
    const std::optional<StoredForm> form = ParseForm(saltForm);
    if (!form || form->last.empty() || form->last.find_first_not_of("0123456789") != std::string::npos ||
        form->last.size() > 3)
        return std::nullopt;
    const unsigned long size = std::stoul(form->last);
    if (size == 0 || size > 128)
        return std::nullopt;
    return ToHex(Pbkdf2Sha256(password, form->salt, form->iterations, size));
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
