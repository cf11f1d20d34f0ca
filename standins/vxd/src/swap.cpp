// Service 31: a record converted in place by a byte-order format (items of
// an optional decimal count and a letter: b and c pass over bytes, w and s
// swap 16-bit words, d, l and p reverse 32-bit values; a count of 0, any
// other letter or the end of the text ends it), when the third value is not
// 0. Record and format are the caller's memory, read a piece at a time.

#include <algorithm>
#include <cctype>

#include "vxd_board.h"

namespace acbvxd {
namespace {

constexpr size_t kFormatChars = 256;  // a longer format ends there
constexpr size_t kPiece = 4096;

// Reverses each `unit`-byte group of `count` units at `at` (an address of
// the caller's, kept as a number: a hostile count may move it anywhere).
bool convert(uintptr_t at, uint64_t count, size_t unit) {
  uint8_t piece[kPiece];
  const uint64_t per_piece = kPiece / unit;
  for (uint64_t done = 0; done < count;) {
    const size_t units = static_cast<size_t>(std::min(count - done, per_piece));
    auto* caller = reinterpret_cast<uint8_t*>(at + done * unit);
    if (!read_caller(piece, caller, units * unit)) return false;
    for (size_t i = 0; i < units; ++i) std::reverse(piece + i * unit, piece + (i + 1) * unit);
    if (!write_caller(caller, piece, units * unit)) return false;
    done += units;
  }
  return true;
}

}  // namespace

DWORD swap(const AcbVxdSwapBlock& b) {
  if (b.value == 0) return 0;
  char format[kFormatChars + 1] = {};
  size_t length = 0;
  for (; length < kFormatChars; ++length) {
    if (!read_caller(&format[length], b.format + length, 1)) return kBadParameter;
    if (format[length] == '\0') break;
  }
  uintptr_t at = reinterpret_cast<uintptr_t>(b.record);
  for (size_t i = 0; i < length;) {
    uint64_t count = 1;
    if (std::isdigit(static_cast<unsigned char>(format[i]))) {
      count = 0;
      while (i < length && std::isdigit(static_cast<unsigned char>(format[i])) && count < 0xFFFFFFFF)
        count = count * 10 + static_cast<uint64_t>(format[i++] - '0');
      if (count == 0) break;
    }
    if (i >= length) break;
    switch (std::tolower(static_cast<unsigned char>(format[i++]))) {
      case 'b':
      case 'c': at += count; break;
      case 'w':
      case 's':
        if (!convert(at, count, 2)) return kBadParameter;
        at += count * 2;
        break;
      case 'd':
      case 'l':
      case 'p':
        if (!convert(at, count, 4)) return kBadParameter;
        at += count * 4;
        break;
      default: return 0;
    }
  }
  return 0;
}

}  // namespace acbvxd
