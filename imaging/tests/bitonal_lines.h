#pragma once
// Raw bitonal lines and run-transition records for the tests, built the slow
// and obvious way.

#include <cstdint>
#include <random>
#include <vector>

namespace bitonal {

inline bool pixel(const std::vector<uint8_t>& raw, size_t column) {
  return column / 8 < raw.size() && ((raw[column / 8] >> (7 - column % 8)) & 1);
}

inline void set_pixel(std::vector<uint8_t>& raw, size_t column) { raw[column / 8] |= uint8_t(0x80 >> (column % 8)); }

// A line of (width + 7) / 8 bytes, exactly, so that a read past it is caught.
inline std::vector<uint8_t> line_of(uint32_t width, const std::vector<bool>& black) {
  std::vector<uint8_t> raw((width + 7) / 8);
  for (size_t c = 0; c < black.size() && c < width; ++c)
    if (black[c]) set_pixel(raw, c);
  return raw;
}

// The positions of a raw line: the columns up to and including the width
// where a pixel differs from the one before it (white before column 0 and
// after the line's last byte).
inline std::vector<uint16_t> positions_of(const std::vector<uint8_t>& raw, uint32_t width) {
  std::vector<uint16_t> out;
  bool previous = false;
  for (size_t c = 0; c <= raw.size() * 8 && c <= width; ++c) {
    const bool p = pixel(raw, c);
    if (p != previous) out.push_back(uint16_t(c));
    previous = p;
  }
  return out;
}

// A record: length word, positions, copies of the width.
inline std::vector<uint16_t> record_of(const std::vector<uint16_t>& positions, uint16_t width, size_t copies = 5) {
  std::vector<uint16_t> r{uint16_t(2 * (positions.size() + copies) + 2)};
  r.insert(r.end(), positions.begin(), positions.end());
  r.insert(r.end(), copies, width);
  return r;
}

// A random line: runs of random length, `density` the chance of black.
inline std::vector<uint8_t> random_line(std::mt19937& rng, uint32_t width, double density, uint32_t max_run) {
  std::vector<uint8_t> raw((width + 7) / 8);
  std::uniform_int_distribution<uint32_t> run_length(1, max_run);
  std::bernoulli_distribution black(density);
  for (uint32_t c = 0; c < width;) {
    const uint32_t n = run_length(rng);
    const bool b = black(rng);
    for (uint32_t i = 0; i < n && c < width; ++i, ++c)
      if (b) set_pixel(raw, c);
  }
  return raw;
}

}  // namespace bitonal
