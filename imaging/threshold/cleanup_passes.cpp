// The three clean-up passes of a thresholded page. Each decides from the
// eight neighbours of a pixel, whose colours make one byte that indexes a
// table, and writes in place, so a decision sees the changes made earlier in
// the same pass. Bytes whose neighbourhood holds no black pixel in the three
// lines are passed over: none of the passes changes anything there.

#include <array>
#include <bit>

#include "threshold/dynamic_threshold.h"

namespace imglib::threshold {
namespace {

// Neighbour bits: 0 upper left, 1 up, 2 upper right, 3 left, 4 right,
// 5 lower left, 6 down, 7 lower right. A side is three neighbours in a row.
constexpr std::array<unsigned, 4> kSides = {0x07, 0xE0, 0x29, 0x94};  // above, below, left, right

constexpr bool is_side(unsigned mask) {
  for (unsigned side : kSides) {
    if (mask == side) return true;
  }
  return false;
}

// A white pixel whose five black neighbours leave one white side.
constexpr std::array<bool, 256> kNotch = [] {
  std::array<bool, 256> t{};
  for (unsigned m = 0; m < 256; ++m) t[m] = std::popcount(m) == 5 && is_side(~m & 0xFF);
  return t;
}();
// A black pixel whose three black neighbours are one side.
constexpr std::array<bool, 256> kBump = [] {
  std::array<bool, 256> t{};
  for (unsigned m = 0; m < 256; ++m) t[m] = std::popcount(m) == 3 && is_side(m);
  return t;
}();
static_assert(kNotch[0xF8] && kNotch[0x1F] && kNotch[0xD6] && kNotch[0x6B] && !kNotch[0xFF]);
static_assert(kBump[0x07] && kBump[0x94] && !kBump[0x0B]);

struct Raster {
  uint8_t* const* rows;
  DWORD width;
  DWORD height;
  DWORD pitch;

  static bool bit(const uint8_t* row, DWORD x) { return (row[x >> 3] >> (7 - (x & 7))) & 1; }
  static void put(uint8_t* row, DWORD x, bool black) {
    const auto mask = static_cast<uint8_t>(0x80 >> (x & 7));
    row[x >> 3] = black ? row[x >> 3] | mask : row[x >> 3] & ~mask;
  }
};

Raster raster_of(IPLImage& page) {
  return {reinterpret_cast<uint8_t* const*>(page.lines.table()), page.nWidth, page.nHeight, page.nPitch};
}

unsigned neighbours(const uint8_t* up, const uint8_t* row, const uint8_t* down, DWORD x) {
  return unsigned(Raster::bit(up, x - 1)) | unsigned(Raster::bit(up, x)) << 1 | unsigned(Raster::bit(up, x + 1)) << 2 |
         unsigned(Raster::bit(row, x - 1)) << 3 | unsigned(Raster::bit(row, x + 1)) << 4 |
         unsigned(Raster::bit(down, x - 1)) << 5 | unsigned(Raster::bit(down, x)) << 6 |
         unsigned(Raster::bit(down, x + 1)) << 7;
}

// Whether bytes k - 1 to k + 1 of the three lines are all white.
bool quiet(const uint8_t* up, const uint8_t* row, const uint8_t* down, DWORD k, DWORD bytes) {
  const DWORD first = k > 0 ? k - 1 : 0;
  const DWORD last = k + 1 < bytes ? k + 1 : k;
  for (DWORD i = first; i <= last; ++i) {
    if ((up[i] | row[i] | down[i]) != 0) return false;
  }
  return true;
}

// decide(pixel, neighbours) gives the pixel's new colour.
template <class Decide>
void pass(IPLImage& page, Decide decide) {
  const Raster r = raster_of(page);
  if (r.width < 3 || r.height < 3) return;
  const DWORD bytes = (r.width + 7) / 8;
  for (DWORD y = 1; y + 1 < r.height; ++y) {
    const uint8_t* up = r.rows[y - 1];
    uint8_t* row = r.rows[y];
    const uint8_t* down = r.rows[y + 1];
    for (DWORD k = 0; k < bytes; ++k) {
      if (quiet(up, row, down, k, bytes)) continue;
      const DWORD x0 = k == 0 ? 1 : k * 8;
      const DWORD x1 = std::min(k * 8 + 8, r.width - 1);
      for (DWORD x = x0; x < x1; ++x) {
        const bool black = Raster::bit(row, x);
        const bool now = decide(black, neighbours(up, row, down, x));
        if (now != black) Raster::put(row, x, now);
      }
    }
  }
}

}  // namespace

void remove_isolated_dots(IPLImage& page) {
  pass(page, [](bool black, unsigned n) { return black && n != 0; });
}

void fill_edge_notches(IPLImage& page) {
  pass(page, [](bool black, unsigned n) { return black || kNotch[n]; });
}

void remove_edge_bumps(IPLImage& page) {
  pass(page, [](bool black, unsigned n) { return black && !kBump[n]; });
}

}  // namespace imglib::threshold
