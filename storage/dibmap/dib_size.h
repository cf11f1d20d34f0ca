#pragma once
// Where the parts of a packed device-independent bitmap lie, read from its
// own header. The one rule for every place that sizes or reads a packed DIB:
// the bitmap hand-off that copies it into a mapping and the readers that take
// it out of one.

#include <cstddef>
#include <cstdint>
#include <optional>

namespace dibmap {

// The parts of a packed DIB, in the order they follow one another.
struct DibLayout {
  uint32_t header_bytes = 0;  // biSize: 40, or a later, longer header
  uint32_t mask_bytes = 0;    // bit-field masks behind a 40-byte header (12, or 16 with alpha)
  uint32_t colours = 0;       // colour-table entries
  uint64_t pixel_offset = 0;  // where the pixels start, from the DIB's start
  uint64_t pitch = 0;         // bytes of a row; 0 for coded (compressed) pixels
  uint32_t rows = 0;          // the height without its sign
  bool bottom_up = true;      // a positive height: the last row first
  uint64_t size = 0;          // every byte of the DIB: header, masks, colours, pixels
};

// The layout of the packed DIB at `dib`, read from its header within the
// `available` bytes there; nullopt when the header is cut or lies (the DIB
// then reaches beyond `available`, or names no usable layout).
//
// The colour table holds biClrUsed entries, or 2^bits when biClrUsed is 0 and
// a pixel has 8 bits or fewer; never more than 2^bits for those nor more than
// 256 for deeper pixels. BI_BITFIELDS (16 and 32 bits only) puts three DWORD
// masks between a 40-byte header and the colour table; a longer header holds
// them itself.
std::optional<DibLayout> dib_layout(const uint8_t* dib, size_t available);

// The bytes the packed DIB at `dib` spans (its layout's size).
std::optional<uint64_t> packed_dib_size(const uint8_t* dib, size_t available);

}  // namespace dibmap
