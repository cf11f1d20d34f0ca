#pragma once
// Pages as plain pixel grids for the tests of the clean-up operations: made
// into image objects through the library's exports and read back the same
// way, so each operation can be checked against a per-pixel reference.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl_images.h"

namespace ipltest {

// A grid of pixels, row after row: 1 black and 0 white for bitonal pages,
// bytes for gray pages, three bytes a pixel for colour pages.
struct Pixels {
  DWORD width = 0;
  DWORD height = 0;
  DWORD samples = 1;  // bytes a pixel of a multi-bit page
  std::vector<uint8_t> data;

  Pixels() = default;
  Pixels(DWORD w, DWORD h, DWORD s = 1) : width(w), height(h), samples(s), data(size_t{w} * h * s, 0) {}
  uint8_t& at(DWORD x, DWORD y, DWORD sample = 0) { return data[(size_t{y} * width + x) * samples + sample]; }
  uint8_t at(DWORD x, DWORD y, DWORD sample = 0) const { return data[(size_t{y} * width + x) * samples + sample]; }
  bool operator==(const Pixels&) const = default;
};

inline void PrintTo(const Pixels& p, std::ostream* os) {
  *os << p.width << "x" << p.height << "x" << p.samples;
  if (p.samples != 1 || p.width > 80 || p.height > 40) return;
  for (DWORD y = 0; y < p.height; ++y) {
    *os << "\n";
    for (DWORD x = 0; x < p.width; ++x) *os << (p.at(x, y) ? '#' : '.');
  }
}

// A bitonal page whose pixels are black with the given chance (in 1/256),
// grouped in short runs so that lines have both long and one-pixel runs.
inline Pixels random_bitonal(DWORD width, DWORD height, std::mt19937& rng, unsigned density = 96) {
  Pixels p(width, height);
  for (DWORD y = 0; y < height; ++y) {
    uint8_t colour = 0;
    for (DWORD x = 0; x < width; ++x) {
      if (rng() % 4 == 0) colour = (rng() % 256) < density ? 1 : 0;
      p.at(x, y) = colour;
    }
  }
  return p;
}

inline Pixels random_bytes(DWORD width, DWORD height, DWORD samples, std::mt19937& rng) {
  Pixels p(width, height, samples);
  for (auto& v : p.data) v = static_cast<uint8_t>(rng());
  return p;
}

// A bitonal image of the page in `format` (RAW, REE or PACKDIB).
inline HIPLIMAGE bitonal_image(const Pixels& p, DWORD format) {
  HIPLIMAGE image = 0;
  EXPECT_EQ(IPLImageOpen(&image), 0);
  shape(image, p.width, p.height, ZGCOMPRAW);
  const DWORD pitch = get(image, IPLI_nPitch);
  std::vector<uint8_t> rows(size_t{pitch} * p.height, 0);
  for (DWORD y = 0; y < p.height; ++y) {
    for (DWORD x = 0; x < p.width; ++x) {
      if (p.at(x, y)) rows[size_t{y} * pitch + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  }
  EXPECT_EQ(IPLImageDataStore(image, rows.data(), pitch, p.height, IPL_STORE_LAST), 0);
  EXPECT_EQ(IPLImageConvert(image, format), 0);
  return image;
}

// The pixels of a bitonal image of any line format.
inline Pixels bitonal_pixels(HIPLIMAGE image) {
  Pixels p(get(image, IPLI_nWidth), get(image, IPLI_nHeight));
  for (DWORD y = 0; y < p.height; ++y) {
    const std::vector<uint8_t> raw = raw_line(image, LONG(y));
    for (DWORD x = 0; x < p.width; ++x) p.at(x, y) = (raw[x / 8] >> (7 - x % 8)) & 1;
  }
  return p;
}

// A packed bitmap of 8-bit (1 sample) or 24-bit (3 samples) pixels.
inline HIPLIMAGE bitmap_image(const Pixels& p) {
  HIPLIMAGE image = 0;
  EXPECT_EQ(IPLImageOpen(&image), 0);
  shape(image, p.width, p.height, ZGCOMPPACKDIB, 8, p.samples);
  const size_t row = size_t{p.width} * p.samples;
  EXPECT_EQ(IPLImageDataStore(image, p.data.data(), DWORD(row), p.height, IPL_STORE_LAST), 0);
  return image;
}

inline Pixels bitmap_pixels(HIPLIMAGE image) {
  Pixels p(get(image, IPLI_nWidth), get(image, IPLI_nHeight), get(image, IPLI_uSamplesPerPixel));
  const size_t row = size_t{p.width} * p.samples;
  for (DWORD y = 0; y < p.height; ++y) {
    void* line = nullptr;
    EXPECT_EQ(line_address(image, LONG(y), line), 0);
    if (line != nullptr) std::memcpy(&p.data[y * row], line, row);
  }
  return p;
}

}  // namespace ipltest
