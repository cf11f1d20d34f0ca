// Compression formats: what a scanner's data types allow, and the code a
// board task parameter block carries for a format.

#include "board_tables.h"

namespace {

// Format bits and the scanner data-type bits that allow them; kAnyType
// matches every data type the scanner reports.
constexpr DWORD kAnyType = 0xFFFFFFFFu;
struct FormatCap {
  DWORD format;
  DWORD dataTypes;
};
constexpr std::array<FormatCap, 11> kFormatCaps{{
    {0x10, 0},
    {0x1, 0x1},
    {0x2, 0x2},
    {0x8, 0x4},
    {0x40, 0x8},
    {0x200, 0x10},
    {0x4, 0x20},
    {0x100, 0x40},
    {0x20, kAnyType},
    {0x80, kAnyType},
    {0x1000000, kAnyType},
}};

// A format bit and its board compression code (-1: the board has none).
struct BoardCode {
  DWORD format;
  LONG code;
};
constexpr std::array<BoardCode, 11> kBoardCodes{{
    {0x1, 1},
    {0x2, 2},
    {0x4, 8},
    {0x8, 3},
    {0x10, 0},
    {0x20, -1},
    {0x40, 6},
    {0x80, -1},
    {0x100, 9},
    {0x200, 7},
    {0x1000000, -1},
}};

}  // namespace

ZERR ZRQFormatCapFromScanner(DWORD dataTypes, DWORD* formats) {
  if (formats == nullptr) return ZERR_NULL;
  *formats = 0;
  bool matched = false;
  for (const FormatCap& record : kFormatCaps) {
    if ((record.dataTypes & dataTypes) != 0) {
      *formats |= record.format;
      matched = true;
    }
  }
  return matched ? ZERR_OK : kZrqNoFormat;
}

ZERR ZRQFormatToBoardCode(DWORD format, LONG* code) {
  if (code == nullptr) return ZERR_NULL;
  for (const BoardCode& record : kBoardCodes) {
    if ((record.format & format) != 0) {
      *code = record.code;
      return ZERR_OK;
    }
  }
  *code = 0;
  return kZrqNoFormat;
}
