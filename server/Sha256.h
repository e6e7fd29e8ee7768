#pragma once
// SHA-256, HMAC-SHA256 and PBKDF2-HMAC-SHA256: all the server needs to keep
// passwords as salted hashes without pulling in a crypto library.
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace korva::server {

using Digest256 = std::array<std::uint8_t, 32>;

class Sha256 {
public:
    Sha256();
    void update(const void* data, std::size_t size);
    void update(std::string_view text) { update(text.data(), text.size()); }
    Digest256 finish();

    static Digest256 Hash(std::string_view data);

private:
    void block(const std::uint8_t* p);

    std::array<std::uint32_t, 8> state_{};
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0;
};

Digest256 HmacSha256(std::string_view key, std::string_view message);
// Derives `size` bytes from the password and salt.
std::string Pbkdf2Sha256(std::string_view password, std::string_view salt, unsigned iterations, std::size_t size);

std::string ToHex(std::string_view bytes);
std::string FromHex(std::string_view hex); // empty on malformed input

} // namespace korva::server
