#include "server/PasswordHash.h"

#include "server/Sha256.h"

#include <fstream>
#include <stdexcept>
#include <vector>

namespace korva::server {

namespace {

constexpr unsigned kIterations = 20000;
constexpr std::size_t kSaltSize = 16;
constexpr std::size_t kHashSize = 32;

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

// Comparison time must not tell how many leading bytes matched.
bool SameBytes(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (std::size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}

} // namespace

std::string RandomBytes(std::size_t count)
{
    std::ifstream in("/dev/urandom", std::ios::binary);
    std::string out(count, '\0');
    if (!in.read(out.data(), static_cast<std::streamsize>(count)))
        throw std::runtime_error("cannot read /dev/urandom");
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
    const std::string hash = Pbkdf2Sha256(password, salt, kIterations, kHashSize);
    return "pbkdf2-sha256$" + std::to_string(kIterations) + "$" + ToHex(salt) + "$" + ToHex(hash);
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
    if (iterations == 0 || iterations > 10000000)
        return false;
    const std::string salt = FromHex(parts[2]);
    const std::string expected = FromHex(parts[3]);
    if (salt.empty() || expected.empty())
        return false;
    return SameBytes(Pbkdf2Sha256(password, salt, static_cast<unsigned>(iterations), expected.size()), expected);
}

} // namespace korva::server
