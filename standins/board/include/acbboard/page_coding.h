#pragma once
// The board's coders: the facsimile codings through libtiff's coder and
// baseline JPEG through libjpeg, independent of the system's own codecs.

#include <cstdint>
#include <optional>
#include <vector>

#include "acbboard/page_stack.h"

namespace acbboard {

enum class FaxCoding { kG3OneD, kG3TwoD, kG4 };

// Codes a bitonal page (1 black); false when libtiff refuses it. G3 data
// has an end-of-line code before every line and ends with the six of the
// return-to-control; G3 2D codes lines 1D or 2D as libtiff's coder
// chooses by resolution, each with its tag bit.
bool encode_fax(const PageImage& page, FaxCoding coding, std::vector<uint8_t>* out);
// Decodes G4 data of a page of that width and height into a bitonal page:
// each side at most 65535 pixels (the page records' fields), at most 2^28
// pixels in all.
std::optional<PageImage> decode_g4(const std::vector<uint8_t>& data, uint32_t width, uint32_t height);
// The compression task delivers facsimile data in the board's bit order:
// the first bit of the stream in the least significant bit of each byte,
// the reverse of the coders' own order (the host takes board-coded pages
// with format flags 0). Turns bytes between the two orders; it is its own
// inverse.
void reverse_bit_order(std::vector<uint8_t>* bytes);
// Codes an 8-bit gray or RGB page as baseline JPEG.
bool encode_jpeg(const PageImage& page, int quality, std::vector<uint8_t>* out);

}  // namespace acbboard
