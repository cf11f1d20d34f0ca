// Single-bit flags and the in-place byte and bit buffers.
#include <algorithm>
#include <array>
#include <bit>
#include <cstring>

#include "bit_reverse.h"
#include "zcl/bits.h"

namespace {

constexpr const auto& kReversed = kBitReversedBytes;

// Reverses the bits inside each byte of a word, bytes staying in place.
constexpr uint64_t reverse_bits_in_bytes(uint64_t v) {
  v = ((v >> 1) & 0x5555555555555555ull) | ((v & 0x5555555555555555ull) << 1);
  v = ((v >> 2) & 0x3333333333333333ull) | ((v & 0x3333333333333333ull) << 2);
  v = ((v >> 4) & 0x0F0F0F0F0F0F0F0Full) | ((v & 0x0F0F0F0F0F0F0F0Full) << 4);
  return v;
}

// Reverses the bytes of each of count words of type Word. Word by word
// through memcpy: the buffer need not be aligned.
template <typename Word>
ZERR reverse_each(LPVOID buffer, DWORD count) {
  if (count == 0) return ZERR_OK;
  if (buffer == nullptr) return ZERR_NULL;
  auto* p = static_cast<uint8_t*>(buffer);
  for (size_t i = 0; i < count; ++i, p += sizeof(Word)) {
    Word w;
    std::memcpy(&w, p, sizeof w);
    if constexpr (sizeof(Word) == 2) {
      w = __builtin_bswap16(w);
    } else {
      w = __builtin_bswap32(w);
    }
    std::memcpy(p, &w, sizeof w);
  }
  return ZERR_OK;
}

}  // namespace

INT ZCLBitToIndex(DWORD value) { return value == 0 ? -1 : std::countr_zero(value); }

// Not std::has_single_bit: without a popcount instruction it becomes a call.
BOOL ZCLOneBit(DWORD value) { return value != 0 && (value & (value - 1)) == 0 ? 1 : 0; }

ZERR ZCLBitsex(LPVOID buffer, DWORD count) {
  if (count == 0) return ZERR_OK;
  if (buffer == nullptr) return ZERR_NULL;
  auto* p = static_cast<uint8_t*>(buffer);
  size_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t w;
    std::memcpy(&w, p + i, 8);
    w = reverse_bits_in_bytes(w);
    std::memcpy(p + i, &w, 8);
  }
  for (; i < count; ++i) p[i] = kReversed[p[i]];
  return ZERR_OK;
}

ZERR ZCLInvertBits(LPVOID buffer, DWORD count) {
  if (count == 0) return ZERR_OK;
  if (buffer == nullptr) return ZERR_NULL;
  auto* p = static_cast<uint8_t*>(buffer);
  for (DWORD i = 0; i < count; ++i) p[i] = static_cast<uint8_t>(~p[i]);
  return ZERR_OK;
}

ZERR ZCLReverseLines(LPVOID buffer, DWORD bytesPerLine, DWORD lines) {
  if (bytesPerLine == 0 || lines < 2) return ZERR_OK;
  if (buffer == nullptr) return ZERR_NULL;
  auto* p = static_cast<uint8_t*>(buffer);
  const size_t pitch = bytesPerLine;
  for (size_t top = 0, bottom = lines - 1; top < bottom; ++top, --bottom) {
    std::swap_ranges(p + top * pitch, p + (top + 1) * pitch, p + bottom * pitch);
  }
  return ZERR_OK;
}

ZERR ZCLSwapW(LPVOID buffer, DWORD count) { return reverse_each<uint16_t>(buffer, count); }

ZERR ZCLSwapDW(LPVOID buffer, DWORD count) { return reverse_each<uint32_t>(buffer, count); }
