// The ordered dither of the multi-bit road onto one-bit devices.

#include "display/dither.h"

#include <cstring>

#include "ipl/display.h"

namespace imglib::display {
namespace {

template <class Gray>
void dither(const uint8_t* line, uint32_t width, uint8_t* bits, uint32_t y, uint32_t x0, const uint8_t* tone,
            Gray gray) {
  const auto& row = kBayer16[y & 15];
  // The loop only sets bits, so black pixels and the padding up to the 16-bit word rely on this
  // clearing.
  std::memset(bits, 0, dither_line_bytes(width));
  for (uint32_t j = 0; j < width; ++j) {
    // With y 0, x0 17 and j 0 the threshold is row[1], 128: a tone of 128 sets 0x80, 127 leaves
    // the pixel black.
    if (tone[gray(line, j)] >= row[(x0 + j) & 15]) bits[j >> 3] |= static_cast<uint8_t>(0x80u >> (j & 7));
  }
}

}  // namespace

void dither_line_to_bits(DitherInput input, const uint8_t* line, uint32_t width, uint8_t* bits, uint32_t y,
                         uint32_t x0, const uint8_t* tone, const uint8_t* luminance) {
  switch (input) {
    case DitherInput::gray:
      dither(line, width, bits, y, x0, tone, [](const uint8_t* l, uint32_t j) { return l[j]; });
      break;
    case DitherInput::colour:
      dither(line, width, bits, y, x0, tone, [](const uint8_t* l, uint32_t j) {
        const uint8_t* p = l + size_t{j} * 3;
        // The weights sum to 1000, so the result stays within a byte: white gives 255, pure red
        // 76.
        return static_cast<uint8_t>((299u * p[2] + 587u * p[1] + 114u * p[0]) / 1000u);
      });
      break;
    case DitherInput::indexed:
      dither(line, width, bits, y, x0, tone, [luminance](const uint8_t* l, uint32_t j) { return luminance[l[j]]; });
      break;
  }
}

}  // namespace imglib::display

ZEXPORT ZERR WINAPI IsGrayPalette(const BYTE* entries, BOOL* gray) {
  if (entries == nullptr || gray == nullptr) return ZERR_BAD_PARAM;
  *gray = TRUE;
  // Up to 1024 bytes are read, so the caller supplies 256 whole entries; the fourth byte is not
  // compared, and the grays may come in any order.
  for (size_t i = 0; i < 256; ++i) {
    const BYTE* e = entries + i * 4;
    if (e[0] != e[1] || e[1] != e[2]) {
      *gray = FALSE;
      break;
    }
  }
  return ZERR_OK;
}
