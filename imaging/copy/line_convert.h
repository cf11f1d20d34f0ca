#pragma once
// Conversions of one line inside the copy: colour to gray, palette to gray,
// colour to a palette index by dither, gray to bitonal bits.

#include <cstdint>
#include <span>

#include "win/types.h"
#include "zerr.h"

namespace imglib::copy {

// dwBitonalDither bits.
inline constexpr DWORD kDitherBayer4 = 0x1;
inline constexpr DWORD kDitherBayer8 = 0x2;
inline constexpr DWORD kDitherBayer16 = 0x4;
inline constexpr DWORD kDitherThreshold = 0x8;
inline constexpr DWORD kDitherDynamic = 0x10;

// Gray of 3-byte pixels: (s0 + s1 + s2) / 3.
void gray_from_colour(const uint8_t* src, uint8_t* dst, unsigned width);

// Gray of palette indexes: the same of the entry's first three bytes.
void gray_from_palette(const uint8_t* src, uint8_t* dst, unsigned width, const uint8_t (&palette)[1024]);

// Colour of palette indexes: the entry's first three bytes.
void colour_from_palette(const uint8_t* src, uint8_t* dst, unsigned width, const uint8_t (&palette)[1024]);

// Whether the first `count` entries are all gray.
bool palette_is_gray(const uint8_t (&palette)[1024], unsigned count);

// Gray to bits for line `y` by the first method set in `dither`: a pixel
// below its threshold becomes a 1 (black) bit, first pixel in the top bit,
// a last partial byte padded with 0. -24 when no method is named.
ZERR gray_to_bits(const uint8_t* gray, uint8_t* bits, unsigned width, unsigned y, DWORD dither, unsigned threshold);

// Index into the global palette of the cube colour with levels r, g, b
// (0 to 5), the system's static colours taking their fixed entries.
uint8_t cube_index(unsigned r, unsigned g, unsigned b);

// 3-byte pixels of line `y` to global-palette indexes by the colour dither.
void colour_to_index(const uint8_t* src, uint8_t* dst, unsigned width, unsigned y);

}  // namespace imglib::copy
