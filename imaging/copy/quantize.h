#pragma once
// Palette passes of the copy: the global palette of the dithered palette
// reduction and the two-pass colour quantisation of a page held in memory.

#include <cstdint>
#include <span>
#include <vector>

#include "filterhub.h"
#include "ipl/context.h"
#include "win/types.h"
#include "zerr.h"

namespace imglib::copy {

// The handle of the library's global palette object and its 256 entries
// (red, green, blue, 0), made on first use and never deleted. -146 when it
// cannot be made.
ZERR global_palette(DWORD* handle, uint8_t (&entries)[1024]);

// Reduces the colour `rows` (3 bytes a pixel, `width` pixels each) to 256
// colours with libjpeg's two-pass median-cut quantizer, Floyd-Steinberg
// dithered when `dither` is set: each row of `out` gets a byte a pixel and
// `palette` the colour map as (c0 << 16) | (c1 << 8) | c2. -4 when the
// quantizer fails.
ZERR quantize_two_pass(std::span<const uint8_t* const> rows, unsigned width, bool dither,
                       std::span<uint8_t* const> out, std::vector<uint32_t>& palette);

// The two-pass reduction of the colour page of an in-memory destination.
ZERR quantize_memory_destination(ImageDesc destination, bool dither);

}  // namespace imglib::copy
