#pragma once
// Image formats shared by the image library, the storage attributes and the
// controls: the compression format codes (single bits, so a set of them is a
// capability mask) and the format flag bits that say how coded bytes and
// decoded lines are treated on their way through a codec.

#include <cstdint>

// Compression format codes (`dwCmpFmt`, image attribute 143).
enum : uint32_t {
  ZGCOMPG31D = 0x1,       // T.4 one-dimensional, end-of-line codes
  ZGCOMPG32D = 0x2,       // T.4 two-dimensional, end-of-line codes and tag bits
  ZGCOMPTIFF2 = 0x4,      // T.4 one-dimensional, no end-of-line codes, byte-aligned lines
  ZGCOMPG4 = 0x8,         // T.6
  ZGCOMPRAW = 0x10,       // bitonal bits or multi-bit bytes, uncoded
  ZGCOMPPACKBITS = 0x20,
  ZGCOMPPACKBYTES = 0x40,
  ZGCOMPLZW = 0x80,
  ZGCOMPG4RAW = 0x100,
  ZGCOMPIBMMMR = 0x200,
  ZGCOMPREE = 0x400,      // run-transition lines
  ZGCOMPRLE4 = 0x800,
  ZGCOMPRLE8 = 0x1000,
  ZGCOMPJPEG = 0x2000,
  ZGCOMPPACKDIB = 0x4000,
  ZGCOMPRESSIONALLCAP = 0x7FFF,
};

// Format flag bits (image attribute 144, `dwFmtFlags` of the decompressor and
// compressor).
enum : uint32_t {
  ZGFMT_NEGATE_LINES = 0x1,     // decoded lines are inverted once more
  ZGFMT_REVERSE_LINES = 0x2,    // each byte of a decoded line is bit-reversed
  ZGFMT_INVERT_CODED = 0x4,     // coded bytes are inverted
  ZGFMT_CODED_MSB_FIRST = 0x8,  // coded bytes carry the first bit in their top bit;
                                // when clear every coded byte is bit-reversed
};
