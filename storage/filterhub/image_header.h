#pragma once
// The dispatcher's header of an image descriptor. The attributes it keeps
// are one table of (id, width, initial value, rule); their bytes follow one
// another in the header in table order.

#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <iterator>

#include "stgfilter.h"

namespace filterhub {

enum class FieldRule : uint8_t {
  kPlain,      // takes the low bits of the value that fit its width
  kReadOnly,   // refused by a set (-11)
  kSingleBit,  // a value with exactly one bit set, else -24
  kFlag,       // stored as 0 or 1
  kOwnHandle,  // the descriptor's own handle: read, never set (-25)
  kDimension,  // a size of the image: a value beyond its width is refused
               // (-24) and the old one kept, as cut bits would be a wrong size
};

struct FieldSpec {
  DWORD id;
  uint8_t width;  // bytes: 1, 2 or 4
  DWORD initial;
  FieldRule rule;
};

inline constexpr FieldSpec kImageFields[] = {
    {IMGATTR_PROCESSID, 4, 0, FieldRule::kReadOnly},
    {IMGATTR_STATE, 4, 0, FieldRule::kReadOnly},
    {IMGATTR_COMPFORMAT, 4, 0x8, FieldRule::kSingleBit},  // G4
    {IMGATTR_FORMATFLAGS, 4, 0, FieldRule::kPlain},
    {IMGATTR_WIDTH, 2, 0, FieldRule::kDimension},
    {IMGATTR_HEIGHT, 2, 0, FieldRule::kDimension},
    {12, 2, 0, FieldRule::kPlain},
    {IMGATTR_STRIPLINES, 2, 0, FieldRule::kPlain},
    {IMGATTR_PITCH, 2, 0, FieldRule::kPlain},
    {IMGATTR_XRES, 2, 0, FieldRule::kPlain},
    {IMGATTR_YRES, 2, 0, FieldRule::kPlain},
    {17, 2, 0, FieldRule::kPlain},
    {18, 2, 0, FieldRule::kPlain},
    {IMGATTR_SAMPLESPERPIXEL, 2, 1, FieldRule::kPlain},
    {IMGATTR_BITSPERSAMPLE, 2, 1, FieldRule::kPlain},
    {21, 1, 0, FieldRule::kPlain},
    {IMGATTR_KFACTOR, 1, 0, FieldRule::kPlain},
    {IMGATTR_POSITION1, 2, 0, FieldRule::kPlain},
    {IMGATTR_POSITION2, 2, 0, FieldRule::kPlain},
    {9, 4, 0, FieldRule::kPlain},
    {28, 4, 0, FieldRule::kPlain},
    {29, 2, 0, FieldRule::kPlain},
    {35, 4, 0, FieldRule::kPlain},
    {36, 2, 0, FieldRule::kPlain},
    {37, 2, 0, FieldRule::kPlain},
    {30, 2, 0, FieldRule::kPlain},
    {31, 2, 0, FieldRule::kPlain},
    {32, 4, 0, FieldRule::kPlain},
    {200, 4, 0, FieldRule::kPlain},
    {40, 4, 0xFFFFFFFF, FieldRule::kPlain},
    {41, 4, 0xFFFFFFFF, FieldRule::kPlain},
    {42, 4, 0, FieldRule::kPlain},
    {160, 4, 0, FieldRule::kPlain},
    {161, 4, 0, FieldRule::kPlain},
    {146, 2, 1, FieldRule::kPlain},
    {180, 4, 0, FieldRule::kPlain},
    {181, 4, 0, FieldRule::kPlain},
    {70, 4, 0, FieldRule::kPlain},
    {IMGATTR_HANDLE, 4, 0, FieldRule::kOwnHandle},
    {225, 4, 1, FieldRule::kFlag},
    {IMGATTR_PALETTECOUNT, 2, 0, FieldRule::kPlain},
    {IMGATTR_ALTCOMPFORMAT, 4, 0x2000, FieldRule::kSingleBit},  // JPEG
};
inline constexpr size_t kImageFieldCount = std::size(kImageFields);
static_assert(kImageFieldCount == 42, "one row per attribute the header keeps");

inline constexpr auto kImageFieldOffsets = [] {
  std::array<uint16_t, kImageFieldCount + 1> offsets{};
  for (size_t i = 0; i < kImageFieldCount; ++i) {
    offsets[i + 1] = static_cast<uint16_t>(offsets[i] + kImageFields[i].width);
  }
  return offsets;
}();
inline constexpr size_t kImageFieldBytes = kImageFieldOffsets[kImageFieldCount];

// Row of an attribute id below 256 (every id the header keeps), or -1.
inline constexpr auto kImageFieldRows = [] {
  std::array<int8_t, 256> rows{};
  rows.fill(-1);
  for (size_t i = 0; i < kImageFieldCount; ++i) rows[kImageFields[i].id] = static_cast<int8_t>(i);
  return rows;
}();

constexpr int image_field_row(DWORD id) { return id < kImageFieldRows.size() ? kImageFieldRows[id] : -1; }

static_assert(std::endian::native == std::endian::little, "fields keep their low bytes first");

struct alignas(16) ImageHeader {
  static constexpr uint32_t kSignature = 0x646D692E;  // ".imd"
  uint32_t signature;
  uint32_t private_size;
  STORAGEPROC proc;
  std::array<std::byte, kImageFieldBytes> fields;
  std::array<std::byte, IMG_PALETTE_BYTES> palette;

  DWORD get(int row) const {
    DWORD value = 0;
    std::memcpy(&value, fields.data() + kImageFieldOffsets[row], kImageFields[row].width);
    return value;
  }
  void put(int row, DWORD value) {
    std::memcpy(fields.data() + kImageFieldOffsets[row], &value, kImageFields[row].width);
  }
  // By attribute id, for the ids the header keeps.
  DWORD attr(DWORD id) const { return get(image_field_row(id)); }
  void set_attr(DWORD id, DWORD value) { put(image_field_row(id), value); }
};

// State bits (attribute 2).
inline constexpr DWORD kStateOpen = 0x1;
inline constexpr DWORD kStateCreated = 0x2;

}  // namespace filterhub
