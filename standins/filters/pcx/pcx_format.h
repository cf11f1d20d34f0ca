#pragma once
// The PCX layout the gray writer produces: the 128-byte header (version 5,
// run-length coded, one plane of 8 bits), each line coded on its own in an
// even number of bytes, then the marker byte 12 and a 256-entry palette
// that maps each value to the gray of that value.

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace zflt::pcx {

inline constexpr uint32_t kLargestSide = 65536;  // the header keeps the last column and line in 16 bits
inline constexpr std::size_t kHeaderBytes = 128;
inline constexpr std::size_t kTrailerBytes = 1 + 768;

// Bytes of one coded line before coding: the width rounded up to even.
constexpr uint32_t line_bytes(uint32_t width) { return width + (width & 1); }

std::array<uint8_t, kHeaderBytes> header_bytes(uint32_t width, uint32_t height, uint32_t x_dpi, uint32_t y_dpi);

// Appends the run-length code of one line of line_bytes() bytes: runs of up
// to 63 equal bytes as a count byte (0xC0 | n) and the value; a lone value
// below 0xC0 stands for itself.
void code_line(const uint8_t* line, uint32_t bytes, std::vector<uint8_t>& out);

// The marker and the gray palette that end the file.
std::array<uint8_t, kTrailerBytes> trailer_bytes();

}  // namespace zflt::pcx
