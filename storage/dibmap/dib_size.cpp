/*
 * Turns the header of a packed DIB into the offsets and lengths of its parts, or nullopt when they
 * do not fit in the bytes available. dib_layout settles the colour count first, then the pixel
 * bytes according to the compression, and last the total, which it holds against `available`.
 * packed_dib_size hands on that total alone. Only header fields are read, never colours or pixels.
 */
#include "dib_size.h"

#include <cstring>

namespace dibmap {
namespace {

constexpr uint32_t kInfoHeader = 40;  // BITMAPINFOHEADER; later versions are longer
constexpr uint64_t kMostColours = 256;
enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5, kAlphaBitFields = 6 };

// Copies the bytes out because `dib` may be unaligned. The caller makes sure the field lies within
// the bytes available.
template <class T>
T field(const uint8_t* dib, size_t offset) {
  T value;
  std::memcpy(&value, dib + offset, sizeof value);
  return value;
}

}  // namespace

std::optional<DibLayout> dib_layout(const uint8_t* dib, size_t available) {
  if (dib == nullptr || available < kInfoHeader) return std::nullopt;
  const auto header = field<uint32_t>(dib, 0);
  if (header < kInfoHeader || header > available) return std::nullopt;
  const auto width = field<int32_t>(dib, 4);
  const auto height = field<int32_t>(dib, 8);
  const auto bits = field<uint16_t>(dib, 14);
  const auto compression = field<uint32_t>(dib, 16);
  const auto image_size = field<uint32_t>(dib, 20);
  const auto colours_used = field<uint32_t>(dib, 32);
  if (width <= 0 || height == 0) return std::nullopt;
  if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;

  DibLayout layout;
  layout.header_bytes = header;
  // Widened before negating, since the lowest int32_t has no positive counterpart in 32 bits.
  layout.rows = static_cast<uint32_t>(height < 0 ? -static_cast<int64_t>(height) : height);
  layout.bottom_up = height > 0;

  const uint64_t full_table = bits <= 8 ? uint64_t{1} << bits : kMostColours;
  uint64_t colours = colours_used;
  if (colours == 0 && bits <= 8) colours = full_table;
  if (colours > full_table) return std::nullopt;
  layout.colours = static_cast<uint32_t>(colours);

  uint64_t pixels = 0;
  switch (compression) {
    case kRgb:
    case kBitFields:
    case kAlphaBitFields: {
      if (compression != kRgb && bits != 16 && bits != 32) return std::nullopt;
      if (header == kInfoHeader && compression == kBitFields) layout.mask_bytes = 12;
      if (header == kInfoHeader && compression == kAlphaBitFields) layout.mask_bytes = 16;
      layout.pitch = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
      // Divides rather than multiplies, so a huge row count is refused before any product is
      // formed: 11864 bytes at a pitch of 120 allow 98 rows at most. The pitch is at least 4 here,
      // as width and bits are positive.
      if (layout.rows > available / layout.pitch) return std::nullopt;  // more rows than the block can hold
      pixels = layout.pitch * layout.rows;
      break;
    }
    case kRle8:
    case kRle4:
    case kJpeg:
    case kPng:
      // Coded pixels: the header says how many bytes they take. Run codes
      // are drawn bottom-up only.
      if (image_size == 0 || ((compression == kRle8 || compression == kRle4) && height < 0)) return std::nullopt;
      pixels = image_size;
      break;
    default:
      return std::nullopt;
  }
  // Each part is at most `available` bytes, so the sums cannot wrap.
  layout.pixel_offset = uint64_t{header} + layout.mask_bytes + colours * 4;
  layout.size = layout.pixel_offset + pixels;
  if (layout.size > available) return std::nullopt;
  return layout;
}

std::optional<uint64_t> packed_dib_size(const uint8_t* dib, size_t available) {
  const std::optional<DibLayout> layout = dib_layout(dib, available);
  if (!layout) return std::nullopt;
  return layout->size;
}

}  // namespace dibmap
