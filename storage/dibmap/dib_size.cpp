#include "dib_size.h"

#include <cstring>

namespace dibmap {
namespace {

constexpr uint32_t kInfoHeader = 40;  // BITMAPINFOHEADER; later versions are longer
enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3, kJpeg = 4, kPng = 5, kAlphaBitFields = 6 };

template <class T>
T field(const uint8_t* dib, size_t offset) {
  T value;
  std::memcpy(&value, dib + offset, sizeof value);
  return value;
}

}  // namespace

std::optional<uint64_t> packed_dib_size(const uint8_t* dib, size_t available) {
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
  const uint64_t rows = height < 0 ? -static_cast<int64_t>(height) : height;

  uint64_t colours = colours_used;
  if (colours == 0 && bits <= 8) colours = uint64_t{1} << bits;
  uint64_t masks = 0;
  uint64_t pixels = 0;
  switch (compression) {
    case kRgb:
    case kBitFields:
    case kAlphaBitFields: {
      if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return std::nullopt;
      if (compression != kRgb && bits != 16 && bits != 32) return std::nullopt;
      if (header == kInfoHeader && compression == kBitFields) masks = 12;
      if (header == kInfoHeader && compression == kAlphaBitFields) masks = 16;
      const uint64_t row = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
      if (rows > available / row) return std::nullopt;  // more rows than the block can hold
      pixels = row * rows;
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
  if (colours > available / 4) return std::nullopt;
  const uint64_t total = header + colours * 4 + masks + pixels;
  if (total > available) return std::nullopt;
  return total;
}

}  // namespace dibmap
