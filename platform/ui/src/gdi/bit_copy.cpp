#include "bit_copy.h"

#include <algorithm>

namespace zwin::ui {

void copy_bits(const uint8_t* src, size_t src_bytes, int sx, uint8_t* out, int x0, int x1, bool invert) {
  // Output byte i starts at source pixel 8i + delta: source byte i + step,
  // shifted left by `shift`.
  const long delta = static_cast<long>(sx) - x0;
  const long step = delta >> 3;  // floor, also below 0
  const unsigned shift = static_cast<unsigned>(delta & 7);
  const long first = x0 >> 3, last = (x1 - 1) >> 3;
  const auto flip = static_cast<uint8_t>(invert ? 0xFF : 0);
  const long bytes = static_cast<long>(src_bytes);
  const auto at = [&](long k) -> unsigned { return k >= 0 && k < bytes ? src[k] : 0u; };
  // Output bytes whose two source bytes lie inside the row need no check.
  long lo = std::max(first, -step), hi = std::min(last, bytes - 2 - step);
  if (shift == 0) hi = std::min(last, bytes - 1 - step);
  long i = first;
  for (; i <= last && i < lo; ++i) {
    out[i] = static_cast<uint8_t>(((at(i + step) << shift) | (at(i + step + 1) >> (8 - shift))) ^ flip);
  }
  if (shift == 0) {
    for (; i <= hi; ++i) out[i] = static_cast<uint8_t>(src[i + step] ^ flip);
  } else {
    for (; i <= hi; ++i) {
      const uint8_t* s = src + i + step;
      out[i] = static_cast<uint8_t>(((unsigned{s[0]} << shift) | (unsigned{s[1]} >> (8 - shift))) ^ flip);
    }
  }
  for (; i <= last; ++i) {
    out[i] = static_cast<uint8_t>(((at(i + step) << shift) | (at(i + step + 1) >> (8 - shift))) ^ flip);
  }
}

}  // namespace zwin::ui
