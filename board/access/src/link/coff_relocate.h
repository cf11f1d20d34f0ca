#pragma once
// The computation of one relocated field: where the field lies in its unit,
// its width by relocation type, and its new value.

#include <algorithm>
#include <cstdint>

namespace acbaccess::coff {

// What a relocation type does with its field.
enum class RelocKind : uint8_t {
  kNone,        // not applied
  kAdd,         // value plus amount
  kSubtract,    // value minus amount
  kPcRelative,  // plus the symbol's amount minus the section's
  kPcWords,     // the same difference counted in 16-bit words
  kSwapHalves,  // halves exchanged, amount added, exchanged back
  kLow13,       // bits 13-15 kept, low 13 bits relocated
  kLow7,        // bit 7 kept, low 7 bits relocated
  kShifted9,    // bits 9-15 kept, bits 0-8 from the relocated value shifted right by 7
  kSplit16,     // bytes 0 and 2 hold a 16-bit quantity plus the amount
  kRemember,    // field unchanged; the symbol's value kept for kSplitHigh
  kSplitHigh,   // bits 16-31 of the kept value plus the entry's index into bytes 0 and 2
};

struct RelocType {
  uint16_t type;
  uint8_t width;  // bytes
  RelocKind kind;
};

// The type's entry for the target; width 0 and kNone when not applied.
RelocType reloc_type(uint16_t target, uint16_t type);

// A field of `width` bytes at bit `bit` (0-7) of a unit of at least two
// bytes; in a big-endian unit the field takes the last bytes, most
// significant first, else the first bytes, least significant first.
struct Field {
  uint8_t* unit;
  unsigned width;
  unsigned bit;
  bool big_endian;

  unsigned unit_bytes() const { return std::max(2u, width + (bit != 0 ? 1u : 0u)); }
  uint32_t get() const;
  void set(uint32_t value) const;
};

// The new value of a field of the bit-addressed target. `difference` is the
// symbol's amount minus the section's, for the PC-relative kinds.
uint32_t relocated_value(RelocKind kind, unsigned width, uint32_t value, uint32_t amount, int32_t difference);

}  // namespace acbaccess::coff
