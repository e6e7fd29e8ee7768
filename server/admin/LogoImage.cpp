/*
 * Builds an uncompressed 24-bit BMP in memory as one string: headers first, then pixel rows
 * appended in file order. The seed alone picks colours and stripe width, so equal arguments give
 * identical bytes.
 */
#include "server/admin/LogoImage.h"

#include <vector>

namespace korva::server {

namespace {

void Put16(std::string& s, std::uint16_t v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}

// Least significant byte first, whatever the host's byte order, as BMP requires.
void Put32(std::string& s, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}

} // namespace

std::string MakeLogoBmp(int width, int height, std::uint64_t seed)
{
    // Rows are padded to a multiple of 4 bytes: width 5 needs 15, stored as 16.
    const int rowBytes = (width * 3 + 3) & ~3;
    const std::uint32_t imageSize = static_cast<std::uint32_t>(rowBytes * height);
    std::string s;
    s += "BM";
    // 54 is the 14-byte file header plus the 40-byte info header, so pixels start there.
    Put32(s, 54 + imageSize);
    Put32(s, 0);
    Put32(s, 54);
    Put32(s, 40);
    Put32(s, static_cast<std::uint32_t>(width));
    Put32(s, static_cast<std::uint32_t>(height)); // bottom-up rows
    Put16(s, 1);
    Put16(s, 24);
    Put32(s, 0); // no compression
    Put32(s, imageSize);
    Put32(s, 2835); // 72 dpi
    Put32(s, 2835);
    Put32(s, 0);
    Put32(s, 0);
    // Channels stay within 40 to 219, never near white; seed 1 gives 107, 171, 57.
    const std::uint8_t r = static_cast<std::uint8_t>(40 + (seed * 67) % 180);
    const std::uint8_t g = static_cast<std::uint8_t>(40 + (seed * 131) % 180);
    const std::uint8_t b = static_cast<std::uint8_t>(40 + (seed * 197) % 180);
    const int stripe = 4 + static_cast<int>(seed % 5);
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x) {
            const bool frame = x < 2 || y < 2 || x >= width - 2 || y >= height - 2;
            const bool band = ((x + y) / stripe) % 3 == 0;
            // At 64 x 48 the disc is centred on (16, 24) with radius 16.
            const bool disc = (x - width / 4) * (x - width / 4) + (y - height / 2) * (y - height / 2) < (height / 3) * (height / 3);
            std::uint8_t pr = 255, pg = 255, pb = 255;
            if (frame || disc) {
                pr = r; pg = g; pb = b;
            } else if (band && x > width / 2) {
                pr = static_cast<std::uint8_t>(255 - r / 2);
                pg = static_cast<std::uint8_t>(255 - g / 2);
                pb = static_cast<std::uint8_t>(255 - b / 2);
            }
            // BMP stores blue first.
            row.push_back(static_cast<char>(pb));
            row.push_back(static_cast<char>(pg));
            row.push_back(static_cast<char>(pr));
        }
        row.resize(static_cast<std::size_t>(rowBytes), '\0');
        s += row;
    }
    return s;
}

} // namespace korva::server
