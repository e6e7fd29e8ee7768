/*
 * Computes SHA-256 over bytes fed in pieces and builds keyed hashing, password key derivation and
 * a hex codec beside it. update collects input in a 64-byte buffer and passes each full one to
 * block, which folds it into state_; finish pads through the same update and writes the state out.
 * An object serves one message, as finish leaves the padding mixed into the state. HmacSha256
 * nests two such runs, and Pbkdf2Sha256 repeats HmacSha256.
 */
#include "server/Sha256.h"

#include <cstring>

namespace korva::server {

namespace {

constexpr std::uint32_t K[64] = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

// n must lie between 1 and 31, since a shift by 32 is undefined; the calls here use 2 to 25.
inline std::uint32_t Rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

} // namespace

Sha256::Sha256()
{
    state_ = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a, 0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};
}

void Sha256::block(const std::uint8_t* p)
{
    std::uint32_t w[64];
    // Most significant byte first on any machine: hex 61 62 63 80 gives 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = (std::uint32_t(p[4 * i]) << 24) | (std::uint32_t(p[4 * i + 1]) << 16) |
               (std::uint32_t(p[4 * i + 2]) << 8) | std::uint32_t(p[4 * i + 3]);
    // Each further word mixes four earlier ones: w[16] takes w[0], w[1], w[9] and w[14]. The sums
    // must wrap modulo 2^32.
    for (int i = 16; i < 64; ++i) {
        const std::uint32_t s0 = Rotr(w[i - 15], 7) ^ Rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
        const std::uint32_t s1 = Rotr(w[i - 2], 17) ^ Rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
        w[i] = w[i - 16] + s0 + w[i - 7] + s1;
    }
    std::uint32_t a = state_[0], b = state_[1], c = state_[2], d = state_[3];
    std::uint32_t e = state_[4], f = state_[5], g = state_[6], h = state_[7];
    for (int i = 0; i < 64; ++i) {
        const std::uint32_t S1 = Rotr(e, 6) ^ Rotr(e, 11) ^ Rotr(e, 25);
        const std::uint32_t ch = (e & f) ^ (~e & g);
        const std::uint32_t t1 = h + S1 + ch + K[i] + w[i];
        const std::uint32_t S0 = Rotr(a, 2) ^ Rotr(a, 13) ^ Rotr(a, 22);
        const std::uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
        const std::uint32_t t2 = S0 + maj;
        // The order matters: each variable is copied on before it is overwritten, and e needs the
        // old d.
        h = g; g = f; f = e; e = d + t1; d = c; c = b; b = a; a = t1 + t2;
    }
    state_[0] += a; state_[1] += b; state_[2] += c; state_[3] += d;
    state_[4] += e; state_[5] += f; state_[6] += g; state_[7] += h;
}

void Sha256::update(const void* data, std::size_t size)
{
    const auto* p = static_cast<const std::uint8_t*>(data);
    length_ += size;
    while (size > 0) {
        // Takes only what the buffer has room for: 100 bytes on an empty buffer make one block and
        // leave 36 waiting.
        const std::size_t take = std::min<std::size_t>(size, 64 - buffered_);
        std::memcpy(buffer_.data() + buffered_, p, take);
        buffered_ += take;
        p += take;
        size -= take;
        if (buffered_ == 64) {
            block(buffer_.data());
            buffered_ = 0;
        }
    }
}

Digest256 Sha256::finish()
{
    // Taken before padding, because update adds the padding to length_ too.
    const std::uint64_t bits = length_ * 8;
    const std::uint8_t pad = 0x80;
    update(&pad, 1);
    const std::uint8_t zero = 0;
    // Leaves 8 bytes for the length. After 55 bytes no zero is needed; after 60, the marker makes
    // 61, three zeros complete that block and 56 more start another.
    while (buffered_ != 56)
        update(&zero, 1);
    std::uint8_t len[8];
    for (int i = 0; i < 8; ++i)
        len[i] = std::uint8_t(bits >> (56 - 8 * i));
    update(len, 8);
    Digest256 out{};
    for (int i = 0; i < 8; ++i) {
        out[4 * i] = std::uint8_t(state_[i] >> 24);
        out[4 * i + 1] = std::uint8_t(state_[i] >> 16);
        out[4 * i + 2] = std::uint8_t(state_[i] >> 8);
        out[4 * i + 3] = std::uint8_t(state_[i]);
    }
    return out;
}

Digest256 Sha256::Hash(std::string_view data)
{
    Sha256 h;
    h.update(data);
    return h.finish();
}

Digest256 HmacSha256(std::string_view key, std::string_view message)
{
    std::array<std::uint8_t, 64> k{};
    // A longer key is replaced by its 32-byte digest; a shorter one keeps the zeros already in k
    // behind it.
    if (key.size() > 64) {
        const Digest256 d = Sha256::Hash(key);
        std::memcpy(k.data(), d.data(), d.size());
    } else {
        std::memcpy(k.data(), key.data(), key.size());
    }
    std::array<std::uint8_t, 64> ipad{}, opad{};
    for (int i = 0; i < 64; ++i) {
        ipad[i] = k[i] ^ 0x36;
        opad[i] = k[i] ^ 0x5c;
    }
    Sha256 inner;
    inner.update(ipad.data(), ipad.size());
    inner.update(message);
    const Digest256 ih = inner.finish();
    Sha256 outer;
    outer.update(opad.data(), opad.size());
    outer.update(ih.data(), ih.size());
    return outer.finish();
}

std::string Pbkdf2Sha256(std::string_view password, std::string_view salt, unsigned iterations, std::size_t size)
{
    std::string out;
    // Each block yields 32 bytes, so size 40 runs two and the resize cuts 64 back to 40. The
    // index, counted from 1, makes the blocks differ.
    for (std::uint32_t blockIndex = 1; out.size() < size; ++blockIndex) {
        std::string s(salt);
        s.push_back(char(blockIndex >> 24));
        s.push_back(char(blockIndex >> 16));
        s.push_back(char(blockIndex >> 8));
        s.push_back(char(blockIndex));
        Digest256 u = HmacSha256(password, s);
        Digest256 t = u;
        // The first HMAC is done above, so 0 iterations act like 1.
        for (unsigned i = 1; i < iterations; ++i) {
            u = HmacSha256(password, std::string_view(reinterpret_cast<const char*>(u.data()), u.size()));
            for (std::size_t j = 0; j < t.size(); ++j)
                t[j] ^= u[j];
        }
        out.append(reinterpret_cast<const char*>(t.data()), t.size());
    }
    out.resize(size);
    return out;
}

std::string ToHex(std::string_view bytes)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    out.reserve(bytes.size() * 2);
    // With a signed char, 0xab would be negative and index before the table.
    for (unsigned char c : bytes) {
        out.push_back(digits[c >> 4]);
        out.push_back(digits[c & 15]);
    }
    return out;
}

// An odd length or a bad digit gives an empty string, not a partial result, and so does empty
// input. "4a" becomes 4 * 16 + 10 = 74.
std::string FromHex(std::string_view hex)
{
    auto val = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    };
    if (hex.size() % 2 != 0)
        return {};
    std::string out;
    for (std::size_t i = 0; i < hex.size(); i += 2) {
        const int hi = val(hex[i]), lo = val(hex[i + 1]);
        if (hi < 0 || lo < 0)
            return {};
        out.push_back(char(hi * 16 + lo));
    }
    return out;
}

} // namespace korva::server
