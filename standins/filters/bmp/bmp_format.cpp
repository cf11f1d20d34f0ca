/*
 * Translates between the headers of a BMP file and a Layout, in both directions. read_layout
 * checks the headers against the file's size and fills the caller's Layout only once everything
 * has passed; header_bytes builds the bytes that stand before the pixels of a new file. Neither
 * touches the pixel rows, which the filter moves itself using the stride and pixel offset.
 */
#include "bmp_format.h"

#include <algorithm>
#include <cstring>

#include "filter_kit.h"

namespace zflt::bmp {
namespace {

constexpr uint32_t kFileHeader = 14;
constexpr uint32_t kInfoHeader = 40;
constexpr uint32_t kLongestInfoHeader = 124;
constexpr uint32_t kMaxSide = 65535;  // the descriptor keeps sides in 16 bits

// Copies instead of casting the pointer, since header fields such as the one at offset 10 need not
// be aligned for T. The bytes are taken in the machine's own order, which must be little-endian as
// in the file.
template <class T>
T get(const uint8_t* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

template <class T>
void put(std::vector<uint8_t>& bytes, size_t at, T value) {
  std::memcpy(bytes.data() + at, &value, sizeof value);
}

// Rounds to the nearest: 2835 per metre gives 725090 / 10000 = 72. Zero or negative input counts
// as no resolution.
uint32_t dpi_of(int32_t per_metre) {
  if (per_metre <= 0) return 0;
  const uint64_t dpi = (uint64_t(per_metre) * 254 + 5000) / 10000;
  return dpi > kMaxSide ? kMaxSide : static_cast<uint32_t>(dpi);
}

int32_t per_metre_of(uint32_t dpi) { return static_cast<int32_t>((uint64_t{dpi} * 10000 + 127) / 254); }

}  // namespace

ZERR read_layout(const File& file, Layout* layout) {
  const uint64_t size = file.size();
  if (size == UINT64_MAX) return ZERR_READ;
  if (size < kFileHeader + kInfoHeader) return kBadHeader;
  uint8_t head[kFileHeader + kLongestInfoHeader] = {};
  // A small file may be shorter than the buffer; the part not read stays zero.
  const size_t wanted = static_cast<size_t>(std::min<uint64_t>(size, sizeof head));
  if (!file.read_at(0, head, wanted)) return ZERR_READ;
  if (head[0] != 'B' || head[1] != 'M') return kBadHeader;
  const auto pixel_offset = get<uint32_t>(head + 10);
  const auto info_size = get<uint32_t>(head + 14);
  if (info_size < kInfoHeader || uint64_t{kFileHeader} + info_size > size) return kBadHeader;
  const uint8_t* info = head + kFileHeader;
  const auto width = get<int32_t>(info + 4);
  const auto height = get<int32_t>(info + 8);
  const auto bits = get<uint16_t>(info + 14);
  const auto compression = get<uint32_t>(info + 16);
  const auto colours_used = get<uint32_t>(info + 32);
  // INT32_MIN is refused because negating it below would overflow.
  if (width <= 0 || height == 0 || height == INT32_MIN) return kBadHeader;
  const uint32_t rows = static_cast<uint32_t>(height < 0 ? -height : height);
  if (static_cast<uint32_t>(width) > kMaxSide || rows > kMaxSide) return kBadHeader;
  if (bits != 1 && bits != 8 && bits != 24) return kBitsUnsupported;
  if (compression != 0) return kCompressionUnsupported;

  Layout out;
  out.width = static_cast<uint32_t>(width);
  out.height = rows;
  out.top_down = height < 0;
  out.bits = bits;
  out.stride = row_stride(out.width, bits);
  out.x_dpi = dpi_of(get<int32_t>(info + 24));
  out.y_dpi = dpi_of(get<int32_t>(info + 28));
  if (bits <= 8) {
    // Zero stands for a full table: 2 colours at 1 bit, 256 at 8 bits. The check that follows also
    // keeps the table within the 1024 bytes of bgrx.
    out.colours = colours_used != 0 ? colours_used : 1u << bits;
    if (out.colours > (1u << bits)) return kBadHeader;
    const uint64_t table = uint64_t{kFileHeader} + info_size;
    if (table + uint64_t{out.colours} * 4 > size) return kBadHeader;
    uint8_t bgrx[1024];
    if (!file.read_at(table, bgrx, out.colours * 4)) return ZERR_READ;
    for (uint32_t i = 0; i < out.colours; ++i) {
      out.palette[i * 4 + 0] = bgrx[i * 4 + 2];
      out.palette[i * 4 + 1] = bgrx[i * 4 + 1];
      out.palette[i * 4 + 2] = bgrx[i * 4 + 0];
    }
  }
  out.pixels = pixel_offset;
  if (out.pixels < uint64_t{kFileHeader} + info_size) return kBadHeader;
  // Multiplied in 64 bits, as the largest sides at 24 bits exceed 32.
  if (out.pixels + uint64_t{out.stride} * out.height > size) return kBadHeader;
  *layout = out;
  return 0;
}

std::vector<uint8_t> header_bytes(const Layout& layout) {
  const uint32_t table = layout.bits <= 8 ? layout.colours * 4 : 0;
  const uint32_t offset = kFileHeader + kInfoHeader + table;
  const uint64_t image = uint64_t{layout.stride} * layout.height;
  // Fields not set below stay zero, among them the compression at offset 30, where zero means
  // uncompressed. With 256 colours the offset is 14 + 40 + 1024 = 1078.
  std::vector<uint8_t> bytes(offset, 0);
  bytes[0] = 'B';
  bytes[1] = 'M';
  put<uint32_t>(bytes, 2, static_cast<uint32_t>(offset + image));
  put<uint32_t>(bytes, 10, offset);
  put<uint32_t>(bytes, 14, kInfoHeader);
  put<int32_t>(bytes, 18, static_cast<int32_t>(layout.width));
  // A positive height marks the rows as bottom-up, the order in which the filter stores them.
  put<int32_t>(bytes, 22, static_cast<int32_t>(layout.height));
  put<uint16_t>(bytes, 26, 1);
  put<uint16_t>(bytes, 28, layout.bits);
  put<uint32_t>(bytes, 34, static_cast<uint32_t>(image));
  put<int32_t>(bytes, 38, per_metre_of(layout.x_dpi));
  put<int32_t>(bytes, 42, per_metre_of(layout.y_dpi));
  put<uint32_t>(bytes, 46, layout.bits <= 8 ? layout.colours : 0);
  for (uint32_t i = 0; i < table / 4; ++i) {
    bytes[54 + i * 4 + 0] = layout.palette[i * 4 + 2];
    bytes[54 + i * 4 + 1] = layout.palette[i * 4 + 1];
    bytes[54 + i * 4 + 2] = layout.palette[i * 4 + 0];
  }
  return bytes;
}

}  // namespace zflt::bmp
