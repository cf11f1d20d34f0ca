/*
 * Converts between packed rows and lists of the columns where the colour changes, white first.
 * Copies of the width end each list, and both directions stop there. Reading goes 64 pixels at a
 * time, writing fills whole bytes inside a run.
 */
#include "raw_lines.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace imgtest {

void Page::clear_padding() {
  if (width % 8 == 0) return;
  // For a width of 10 this is 0xC0: two pixels kept, six bits cleared.
  const uint8_t keep = static_cast<uint8_t>(0xFF00 >> (width % 8));
  for (unsigned y = 0; y < height; ++y) row(y)[stride - 1] &= keep;
}

namespace {

uint64_t load_be64(const uint8_t* p, size_t avail) {
  uint64_t w = 0;
  if (avail >= 8) {
    std::memcpy(&w, p, 8);
    return __builtin_bswap64(w);
  }
  // A short tail fills the word from the top, with zeros below: 3 bytes land in bits 63 to 40.
  for (size_t i = 0; i < avail; ++i) w |= static_cast<uint64_t>(p[i]) << (56 - 8 * i);
  return w;
}

}  // namespace

size_t raw_to_changes(const uint8_t* row, unsigned width, uint16_t* out) {
  const size_t stride = (width + 7) / 8;
  size_t n = 0;
  uint64_t colour = 0;  // all ones while inside a black run
  for (size_t byte = 0; byte < stride; byte += 8) {
    const uint64_t w = load_be64(row + byte, stride - byte);
    uint64_t diff = w ^ colour;
    if (diff == 0) continue;
    const unsigned base = static_cast<unsigned>(byte * 8);
    while (diff != 0) {
      const int b = std::countl_zero(diff);
      const unsigned pos = base + static_cast<unsigned>(b);
      // Padding can differ from the current colour too; a change there is no pixel's.
      if (pos >= width) goto done;
      out[n++] = static_cast<uint16_t>(pos);
      colour = ~colour;
      // Looks only from the last change on. Pixels 0011 0000 give a change at 2, then, with the
      // colour flipped, at 4.
      diff = (w ^ colour) & (~0ull >> b);
    }
  }
done:
  for (int i = 0; i < 5; ++i) out[n + i] = static_cast<uint16_t>(width);
  return n + 5;
}

void changes_to_raw(const uint16_t* c, unsigned width, uint8_t* row) {
  const size_t stride = (width + 7) / 8;
  std::memset(row, 0, stride);
  for (size_t i = 0;; i += 2) {
    const unsigned s = c[i];
    if (s >= width) return;
    const unsigned e = std::min<unsigned>(c[i + 1], width);
    if (e <= s) continue;
    const unsigned sb = s >> 3, eb = (e - 1) >> 3;
    // A run from 3 up to 13 takes 0x1F in the first byte and 0xF8 in the second.
    const uint8_t head = static_cast<uint8_t>(0xFF >> (s & 7));
    const uint8_t tail = static_cast<uint8_t>(0xFF00 >> (((e - 1) & 7) + 1));
    if (sb == eb) {
      row[sb] |= head & tail;
    } else {
      row[sb] |= head;
      if (eb > sb + 1) std::memset(row + sb + 1, 0xFF, eb - sb - 1);
      row[eb] |= tail;
    }
    if (e >= width) return;
  }
}

std::vector<uint16_t> white_line(unsigned width) { return std::vector<uint16_t>(4, static_cast<uint16_t>(width)); }

long first_difference(const Page& a, const Page& b) {
  // Pages of different size count as differing at row 0.
  if (a.width != b.width || a.height != b.height) return 0;
  for (unsigned y = 0; y < a.height; ++y)
    if (std::memcmp(a.row(y), b.row(y), a.stride) != 0) return y;
  return -1;
}

}  // namespace imgtest
