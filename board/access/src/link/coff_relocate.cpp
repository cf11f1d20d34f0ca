// Relocation types and the arithmetic of one relocated field.

#include "coff_relocate.h"

#include <algorithm>
#include <array>

#include "coff_format.h"

namespace acbaccess::coff {
namespace {

// Turns a relocation type number into a field width and an operation, then reads, computes and
// rewrites that field. The target picks one of two tables; Field::get and Field::set move bits
// between a unit and a plain number, and relocated_value does the arithmetic between them without
// touching memory. No state is kept between calls. The split and remember kinds have no arithmetic
// here: relocated_value hands their value back unchanged.
constexpr std::array<RelocType, 15> kBitAddressedTypes = {{
    {5, 3, RelocKind::kAdd},
    {15, 1, RelocKind::kAdd},
    {16, 2, RelocKind::kAdd},
    {17, 4, RelocKind::kAdd},
    {18, 1, RelocKind::kPcRelative},
    {19, 2, RelocKind::kPcRelative},
    {20, 4, RelocKind::kPcRelative},
    {24, 4, RelocKind::kSubtract},
    {25, 2, RelocKind::kPcWords},
    {26, 4, RelocKind::kSwapHalves},
    {32, 2, RelocKind::kAdd},
    {33, 1, RelocKind::kAdd},
    {40, 1, RelocKind::kLow7},
    {41, 2, RelocKind::kShifted9},
    {42, 2, RelocKind::kLow13},
}};
static_assert(kBitAddressedTypes.size() == 15);

// Type numbers are meaningful only with their target: 26 exchanges halves in the table above but
// is a split field here.
constexpr std::array<RelocType, 4> kByteTypes = {{
    {26, 4, RelocKind::kSplit16},
    {27, 4, RelocKind::kRemember},
    {28, 4, RelocKind::kSplitHigh},
    {31, 4, RelocKind::kAdd},
}};
static_assert(kByteTypes.size() == 4);

// Width 4 has its own case because shifting a 32-bit 1 by 32 places is undefined.
uint32_t mask(unsigned width) { return width >= 4 ? 0xFFFFFFFFu : (1u << (8 * width)) - 1; }

}  // namespace

RelocType reloc_type(uint16_t target, uint16_t type) {
  auto find = [type](const auto& table) {
    auto it = std::find_if(table.begin(), table.end(), [type](const RelocType& t) { return t.type == type; });
    return it == table.end() ? RelocType{type, 0, RelocKind::kNone} : *it;
  };
  if (target == kTargetBitAddressed) return find(kBitAddressedTypes);
  return find(kByteTypes);
}

// The field's bytes (one more when it starts inside a byte) as one number.
uint32_t Field::get() const {
  if (width == 4 && bit == 0) {  // most fields: a whole 4-byte unit
    const uint8_t* p = unit;
    return big_endian ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
                      : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
  unsigned bytes = width + (bit != 0 ? 1u : 0u);
  // A one-byte field at bit 0 still has a two-byte unit, so in big-endian order it is read from
  // unit + 1.
  const uint8_t* p = big_endian ? unit + (unit_bytes() - bytes) : unit;
  // 64 bits are needed because a 4-byte field starting inside a byte spans five bytes.
  uint64_t raw = 0;
  for (unsigned i = 0; i < bytes; ++i) raw |= uint64_t{big_endian ? p[bytes - 1 - i] : p[i]} << (8 * i);
  return static_cast<uint32_t>(raw >> bit) & mask(width);
}

// Writes the value back at the same bit position it was read from.
void Field::set(uint32_t value) const {
  if (width == 4 && bit == 0) {
    for (unsigned i = 0; i < 4; ++i) unit[big_endian ? 3 - i : i] = static_cast<uint8_t>(value >> (8 * i));
    return;
  }
  unsigned bytes = width + (bit != 0 ? 1u : 0u);
  uint8_t* p = big_endian ? unit + (unit_bytes() - bytes) : unit;
  uint64_t raw = 0;
  for (unsigned i = 0; i < bytes; ++i) raw |= uint64_t{big_endian ? p[bytes - 1 - i] : p[i]} << (8 * i);
  uint64_t m = uint64_t{mask(width)} << bit;
  // Only the field's bits change. With width 1, bit 4 and value 0xAB, the mask is 0xFF0 and raw
  // 0x1234 becomes 0x1AB4.
  raw = (raw & ~m) | ((uint64_t{value} << bit) & m);
  for (unsigned i = 0; i < bytes; ++i) (big_endian ? p[bytes - 1 - i] : p[i]) = static_cast<uint8_t>(raw >> (8 * i));
}

uint32_t relocated_value(RelocKind kind, unsigned width, uint32_t value, uint32_t amount, int32_t difference) {
  switch (kind) {
    case RelocKind::kAdd: return value + amount;
    case RelocKind::kSubtract: return value - amount;
    case RelocKind::kPcRelative:
    case RelocKind::kPcWords: {
      unsigned bits = 8 * width;
      // Sign-extends the field: a one-byte 0xF0 becomes 0x70 - 0x80 = -16, so a difference of 0x20
      // gives 0x10.
      int64_t v = bits >= 32 ? int32_t(value) : int64_t(value ^ (1u << (bits - 1))) - (int64_t{1} << (bits - 1));
      int64_t d = kind == RelocKind::kPcWords ? (difference >> 4) : difference;
      return static_cast<uint32_t>(v + d);
    }
    case RelocKind::kSwapHalves: {
      // The exchange lets a carry cross the halves: 0xFFFF0000 plus 1 becomes 0x0000FFFF, then
      // 0x00010000, and is stored as 0x00000001.
      uint32_t swapped = value << 16 | value >> 16;
      swapped += amount;
      return swapped << 16 | swapped >> 16;
    }
    // A carry out of the low 13 bits is dropped: 0x3FFF plus 2 gives 0x2001.
    case RelocKind::kLow13: return (value & 0xE000) | ((value + amount) & 0x1FFF);
    case RelocKind::kLow7: return (value & 0x80) | ((value + amount) & 0x7F);
    case RelocKind::kShifted9: return (value & 0xFE00) | (((value + amount) >> 7) & 0x1FF);
    default: return value;
  }
}

}  // namespace acbaccess::coff
