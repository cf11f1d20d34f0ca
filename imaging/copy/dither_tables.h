#pragma once
// The ordered-dither matrices of the gray-to-bitonal conversion and the
// colour dither table of the palette reduction.

#include <array>
#include <cstdint>

namespace imglib::copy {

// The recursive Bayer matrix of side N from the 2 x 2 pattern (0 3 / 2 1):
// the coarsest level sits in the lowest bits of row and column.
template <unsigned N>
constexpr std::array<std::array<uint8_t, N>, N> bayer_matrix() {
  constexpr unsigned kPattern[2][2] = {{0, 3}, {2, 1}};
  std::array<std::array<uint8_t, N>, N> m{};
  for (unsigned r = 0; r < N; ++r) {
    for (unsigned c = 0; c < N; ++c) {
      unsigned sum = 0, scale = 4;
      for (unsigned k = 0; (1u << k) < N; ++k, scale *= 4) sum += kPattern[(r >> k) & 1][(c >> k) & 1] * 256 / scale;
      m[r][c] = static_cast<uint8_t>(sum);
    }
  }
  return m;
}

inline constexpr auto kBayer4 = bayer_matrix<4>();
inline constexpr auto kBayer8 = bayer_matrix<8>();
inline constexpr auto kBayer16 = bayer_matrix<16>();

static_assert(kBayer4[0][0] == 0 && kBayer4[0][1] == 192 && kBayer4[0][3] == 240 && kBayer4[1][0] == 128 &&
              kBayer4[2][1] == 224 && kBayer4[3][3] == 80);
static_assert(kBayer8[0][4] == kBayer4[0][0] + 12 && kBayer8[4][0] == 8 && kBayer8[4][4] == 4);
static_assert(kBayer16[0][8] == kBayer8[0][0] + 3 && kBayer16[8][0] == 2 && kBayer16[8][8] == 1);

// Colour dither offsets: row = column mod 8, entry = line mod 8.
inline constexpr uint8_t kColourDither[8][8] = {
    {0, 38, 9, 47, 2, 40, 11, 50},   {25, 12, 35, 22, 27, 15, 37, 24}, {6, 44, 3, 41, 8, 47, 5, 43},
    {31, 19, 28, 15, 34, 21, 31, 18}, {1, 39, 11, 49, 0, 39, 10, 48},   {27, 14, 36, 23, 26, 13, 35, 23},
    {7, 46, 4, 43, 7, 45, 3, 42},    {33, 20, 30, 17, 32, 19, 29, 16},
};

}  // namespace imglib::copy
