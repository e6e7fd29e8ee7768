#pragma once
// Small company logos for the demo data: uncompressed 24-bit BMP files drawn
// from a seed, so every company gets its own colours and pattern.
#include <cstdint>
#include <string>

namespace korva::server {

// The bytes of a complete BMP file of width x height pixels.
std::string MakeLogoBmp(int width, int height, std::uint64_t seed);

} // namespace korva::server
