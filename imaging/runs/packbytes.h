#pragma once
// PackBytes (ZGCOMPPACKBYTES): the PCX run coding of a line of bytes. A byte
// below 0xC0 is a literal; 0xC0 + n (n 1 to 63) repeats the byte after it n
// times.

#include <cstddef>
#include <cstdint>
#include <span>

#include "zerr.h"

namespace imglib::runs {

struct PackResult {
  ZERR status;
  size_t bytes;  // coded bytes consumed (decoding) or written (encoding)
};

// The most coded bytes a line of n bytes can take: every byte of 0xC0 or
// more on its own is written as two.
constexpr size_t packbytes_max_encoded(size_t n) { return 2 * n; }

// Decodes until `line` is full; a repeat is cut to the bytes still wanted.
// -22 when the coded data ends first: the rest of the line is then 0 and all
// of the data is consumed.
PackResult packbytes_decode(std::span<uint8_t> line, std::span<const uint8_t> coded);

// Encodes a line: a single byte below 0xC0 as itself, a single byte of 0xC0
// or more as 0xC1 and the byte, a run of n as (n - 1) / 63 pairs 0xFF, byte
// and then 0xC0 + the rest (1 to 63) and the byte. -27 when `coded` cannot
// take it (packbytes_max_encoded() always can).
PackResult packbytes_encode(std::span<const uint8_t> line, std::span<uint8_t> coded);

}  // namespace imglib::runs
