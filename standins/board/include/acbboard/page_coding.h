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
// Reverses the bits of every byte. The board hands out facsimile data with
// the first bit of each byte in its low bit, the order the host reads coded
// board data in unless told otherwise; encode_fax and decode_g4 keep it in
// the high bit, as TIFF files do by default.
void reverse_bit_order(std::vector<uint8_t>& bytes);
// Decodes G4 data of a page of that width and height into a bitonal page.
std::optional<PageImage> decode_g4(const std::vector<uint8_t>& data, uint32_t width, uint32_t height);
// Codes an 8-bit gray or RGB page as baseline JPEG.
bool encode_jpeg(const PageImage& page, int quality, std::vector<uint8_t>* out);

}  // namespace acbboard
