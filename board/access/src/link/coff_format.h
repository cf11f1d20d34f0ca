#pragma once
// The board processor's object files as the linker reads them: header
// layouts, flags, target kinds and the statuses of a load.

#include <cstdint>
#include <cstring>

namespace acbaccess::coff {

inline constexpr uint16_t kTargetBitAddressed = 0x0090;  // addresses count bits, 8 units per byte
inline constexpr uint16_t kTargetBytes = 0x017A;

inline constexpr uint32_t kFileHeaderBytes = 20;
inline constexpr uint32_t kOptionalHeaderBytes = 28;
inline constexpr uint32_t kSectionHeaderBytes = 40;
inline constexpr uint32_t kRelocationBytes = 10;
inline constexpr uint32_t kSymbolBytes = 18;
inline constexpr uint32_t kChunkBytes = 4096;

inline constexpr uint16_t kFlagBigEndian = 0x0200;  // file header: section contents big-endian

// Section flags.
inline constexpr uint16_t kSectionDummy = 0x01;
inline constexpr uint16_t kSectionNoLoad = 0x02;
inline constexpr uint16_t kSectionCopy = 0x10;
inline constexpr uint16_t kSectionText = 0x20;
inline constexpr uint16_t kSectionData = 0x40;
inline constexpr uint16_t kSectionBss = 0x80;

// Statuses of the loads.
inline constexpr uint32_t kStatusNoMemoryFile = 0x20001004;
inline constexpr uint32_t kStatusCannotOpen = 0x40001010;
inline constexpr uint32_t kStatusOutOfMemory = 0x40001011;
inline constexpr uint32_t kStatusPrematureEof = 0x40001012;
inline constexpr uint32_t kStatusInvalidObject = 0x40001013;
inline constexpr uint32_t kStatusBadFont = 0x40001016;

struct FileHeader {
  uint16_t magic = 0;
  uint16_t sections = 0;
  uint32_t time_stamp = 0;
  uint32_t symbol_table = 0;
  uint32_t symbols = 0;
  uint16_t optional_bytes = 0;
  uint16_t flags = 0;
};

struct SectionHeader {
  char name[9] = {};
  uint32_t physical = 0;
  uint32_t virtual_address = 0;
  uint32_t size = 0;  // in the target's address units
  uint32_t raw_data = 0;
  uint32_t relocations = 0;
  uint32_t line_numbers = 0;
  uint16_t relocation_count = 0;
  uint16_t line_count = 0;
  uint16_t flags = 0;
  uint8_t reserved = 0;
  uint8_t page = 0;
  bool named(const char* n) const { return std::strcmp(name, n) == 0; }
};

// Reads fields of a given byte order.
struct ByteOrder {
  bool big = false;
  uint16_t u16(const uint8_t* p) const { return big ? uint16_t(p[0] << 8 | p[1]) : uint16_t(p[1] << 8 | p[0]); }
  uint32_t u32(const uint8_t* p) const {
    return big ? uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3]
               : uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
  }
};

}  // namespace acbaccess::coff
