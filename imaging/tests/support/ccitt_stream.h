#pragma once
// Whole pages through the line coders, the way the compressor and the
// decompressor drive them: raw rows converted to run-transition lines and
// coded one by one through a bit writer with a small buffer, and coded bytes
// handed to the decoder in pieces.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "raw_lines.h"
#include "zerr.h"

namespace imgtest {

// The coded bytes of `page` in `format` (with `k_factor` for G3 2D),
// including the end-of-data codes. The writer's buffer holds
// `buffer_size` bytes and is emptied through its sink whenever it fills.
std::vector<uint8_t> ccitt_encode(const Page& page, uint32_t format, unsigned k_factor = 0,
                                  size_t buffer_size = 32767);

struct Decoded {
  Page page;
  std::vector<ZERR> status;  // per line
  size_t refills = 0;        // times a line asked for more bytes
  bool all_ok() const;
};

// Decodes `height` lines of `width` from `data`. With `piece` 0 the whole of
// the data is there from the start; otherwise it arrives `piece` bytes at a
// time, and whenever a line needs more, the bytes not yet taken move to the
// front of the buffer and the next piece follows them. A line that fails is
// left white.
Decoded ccitt_decode(const std::vector<uint8_t>& data, uint32_t format, unsigned width, unsigned height,
                     size_t piece = 0);

// Decodes the whole of `data` into `page` (its size says what to decode),
// for timing: the same work as ccitt_decode without the bookkeeping, the
// rows made from the lines by the library's own expansion, as the
// decompressor makes them. Returns false when a line fails.
bool ccitt_decode_page(const std::vector<uint8_t>& data, uint32_t format, Page& page);

// Coded bits written as text ("0011 0101"; spaces are ignored) and back;
// packing pads the last byte with `pad` bits.
std::vector<uint8_t> pack_bits(std::string_view bits, bool pad = false);
std::string unpack_bits(std::span<const uint8_t> bytes, size_t count);

// Byte-level treatments of coded data.
void reverse_bits(std::vector<uint8_t>& bytes);
void invert(std::vector<uint8_t>& bytes);
// What the format flags do to coded bytes on their way in or out: every
// byte bit-reversed unless ZGFMT_CODED_MSB_FIRST is set, then inverted when
// ZGFMT_INVERT_CODED is set.
std::vector<uint8_t> treat_coded(std::vector<uint8_t> bytes, uint32_t flags);

}  // namespace imgtest
