// Engine bits by board type and the TX3080's I/O-module probe.

#include "engine_bits.h"

#include <array>

namespace acbloader {
namespace {

// Maps a board type code to its engine bits and its model name through fixed tables. For a TX3080
// the bits also depend on the board itself: module_bits reads both module positions through the
// caller's WordReader, so this code needs no board access of its own.
struct TypeBits {
  WORD type;
  WORD bits;
};

constexpr std::array<TypeBits, 11> kTypeBits{{
    {1, 0x0004}, {3, 0x0080}, {4, 0x0001}, {5, 0x0002}, {6, kBitsTx3080}, {7, 0x0008},
    {8, 0x0010}, {9, 0x0020}, {10, 0x0040}, {11, 0x0400}, {12, 0x0400},
}};
static_assert(kTypeBits.size() == 11);

constexpr std::array<std::string_view, 12> kModelNames{"TX3000", "TX6000", "TX3060", "TX2000", "TX2050", "TX3080",
                                                       "TX3010", "TX1200", "TX1600", "TX6020", "TX3090", "TX3095"};
static_assert(kModelNames.size() == 12);

// Where the two module positions keep their identification words.
constexpr std::array<DWORD, 2> kModulePositions{0x10380, 0x103C0};
constexpr WORD kVideoModule = 0, kScsiModule = 1, kPrinterModule = 6;

WORD module_bits(const WordReader& read) {
  WORD bits = 0;
  for (size_t position = 0; position < kModulePositions.size(); ++position) {
    WORD id = 0;
    // `id` starts at 0, which would count as a video module, so a position that cannot be read
    // must be skipped.
    if (!read(kModulePositions[position], &id)) continue;
    const WORD kind = id & 0xF;
    if (kind == kVideoModule) bits |= 0x8000;
    if (kind == kScsiModule) bits |= 0x4000;
    if (kind == kPrinterModule && position == 0) bits |= 0x2000;
  }
  return bits;
}

}  // namespace

WORD engine_bits(WORD type, const WordReader& read) {
  for (const TypeBits& t : kTypeBits)
    if (t.type == type) return type == kTypeTx3080 ? static_cast<WORD>(t.bits | module_bits(read)) : t.bits;
  // Of types 1 to 12 only type 2 gets here, giving 1, the same bit as type 4.
  return static_cast<WORD>(type - 1);
}

std::string_view model_name(WORD type) { return type >= 1 && type <= 12 ? kModelNames[type - 1] : "UNKNOWN"; }

}  // namespace acbloader
