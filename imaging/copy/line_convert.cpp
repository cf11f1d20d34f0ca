/*
 * Converts one line at a time between colour, palette indexes, gray and packed bits. Gray lines
 * hold one byte per pixel, the form gray_to_bits takes. Dithering compares each pixel with a fixed
 * table and carries no error onward, so a line depends only on its own pixels and its number y.
 */
#include "copy/line_convert.h"

#include <cstring>

#include "copy/dither_tables.h"
#include "palette/global_palette.h"

namespace imglib::copy {

void gray_from_colour(const uint8_t* src, uint8_t* dst, unsigned width) {
  for (unsigned x = 0; x < width; ++x, src += 3) dst[x] = static_cast<uint8_t>((src[0] + src[1] + src[2]) / 3);
}

void gray_from_palette(const uint8_t* src, uint8_t* dst, unsigned width, const uint8_t (&palette)[1024]) {
  // All 256 entries are worked out first, so any index byte has a value, whatever the palette
  // count.
  uint8_t gray[256];
  for (unsigned i = 0; i < 256; ++i) {
    const uint8_t* e = palette + i * 4;
    gray[i] = static_cast<uint8_t>((e[0] + e[1] + e[2]) / 3);
  }
  for (unsigned x = 0; x < width; ++x) dst[x] = gray[src[x]];
}

void colour_from_palette(const uint8_t* src, uint8_t* dst, unsigned width, const uint8_t (&palette)[1024]) {
  // Copies three bytes of each four-byte entry, in the palette's own order.
  for (unsigned x = 0; x < width; ++x, dst += 3) std::memcpy(dst, palette + src[x] * 4, 3);
}

bool palette_is_gray(const uint8_t (&palette)[1024], unsigned count) {
  // A count of 0 gives true, so callers rule out an empty palette beforehand.
  for (unsigned i = 0; i < count && i < 256; ++i) {
    const uint8_t* e = palette + i * 4;
    if (e[0] != e[1] || e[1] != e[2]) return false;
  }
  return true;
}

namespace {

// Packs 8 pixels at a time against a row of thresholds that repeats every
// N columns; N divides 8 or 8 divides N, so whole bytes never straddle.
template <unsigned N>
void pack_matrix(const uint8_t* gray, uint8_t* bits, unsigned width, const std::array<uint8_t, N>& row) {
  unsigned x = 0;
  for (; x + 8 <= width; x += 8) {
    unsigned byte = 0;
    // A pixel darker than its threshold becomes 1, the leftmost in the highest bit. Gray 100
    // against the first kBayer4 row (0, 192, 48, 240) gives 0101 twice, 0x55.
    for (unsigned i = 0; i < 8; ++i) byte = (byte << 1) | (gray[x + i] < row[(x + i) % N] ? 1u : 0u);
    *bits++ = static_cast<uint8_t>(byte);
  }
  if (x < width) {
    unsigned byte = 0;
    // The width test comes first so nothing past the line is read; the spare low bits become 0.
    for (unsigned i = 0; i < 8; ++i) byte = (byte << 1) | (x + i < width && gray[x + i] < row[(x + i) % N] ? 1u : 0u);
    *bits = static_cast<uint8_t>(byte);
  }
}

}  // namespace

ZERR gray_to_bits(const uint8_t* gray, uint8_t* bits, unsigned width, unsigned y, DWORD dither, unsigned threshold) {
  // With several method bits set, the first one tested here wins.
  if (dither & kDitherBayer4) {
    pack_matrix<4>(gray, bits, width, kBayer4[y % 4]);
  } else if (dither & kDitherBayer8) {
    pack_matrix<8>(gray, bits, width, kBayer8[y % 8]);
  } else if (dither & kDitherBayer16) {
    pack_matrix<16>(gray, bits, width, kBayer16[y % 16]);
  } else if (dither & kDitherThreshold) {
    std::array<uint8_t, 1> row{static_cast<uint8_t>(threshold > 255 ? 255 : threshold)};
    if (threshold > 255) {
      // Every gray value is below a threshold past 255.
      const unsigned full = width / 8;
      std::memset(bits, 0xFF, full);
      // For width 11, one full byte is followed by 0xFF00 >> 3, whose low byte 0xE0 holds the
      // three remaining pixels.
      if (width % 8) bits[full] = static_cast<uint8_t>(0xFF00 >> (width % 8));
      return ZERR_OK;
    }
    pack_matrix<1>(gray, bits, width, row);
  } else {
    return ZERR_BAD_PARAM;
  }
  return ZERR_OK;
}

uint8_t cube_index(unsigned r, unsigned g, unsigned b) { return palette::cube_entry(r, g, b); }

void colour_to_index(const uint8_t* src, uint8_t* dst, unsigned width, unsigned y) {
  static const auto kLookup = [] {
    std::array<uint8_t, 216> t{};
    for (unsigned i = 0; i < 216; ++i) t[i] = cube_index(i / 36, i / 6 % 6, i % 6);
    return t;
  }();
  for (unsigned x = 0; x < width; ++x, src += 3) {
    const unsigned d = kColourDither[x % 8][y % 8];
    unsigned level[3];
    // Each sample falls on one of six levels 51 apart. A value of 100 is level 1 with 49 left
    // over, so offset 38 raises it to 2 and offset 50 doesn't; 255 leaves no remainder and stays
    // at 5, which keeps the index within 215.
    for (unsigned s = 0; s < 3; ++s) level[s] = src[s] / 51 + (src[s] % 51 > d ? 1u : 0u);
    dst[x] = kLookup[level[0] * 36 + level[1] * 6 + level[2]];
  }
}

}  // namespace imglib::copy
