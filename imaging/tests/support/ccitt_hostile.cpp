/*
 * Turns arbitrary bytes into a decoding job for the facsimile line decoder and stops the process
 * when the decoder breaks a rule. The first four bytes choose the page size and how the rest is
 * fed; the decoder then makes line after line, each checked and then used as the reference for the
 * next. Bad data is an accepted outcome, and the result counts the lines that decoded well.
 */
#include "ccitt_hostile.h"

#include <algorithm>
#include <span>
#include <vector>

#include "codecs/ccitt_decode.h"

namespace imgtest {
namespace {

using namespace imglib::ccitt;

void check(bool rule) {
  if (!rule) __builtin_trap();
}

// A line of the decoder's making: strictly ascending columns below the
// width, then copies of the width, all within the record length and within
// the buffer (whose guard entries stay untouched).
void check_line(const std::vector<uint16_t>& line, size_t capacity, unsigned width, unsigned length,
                uint16_t guard) {
  for (size_t i = capacity; i < line.size(); ++i) check(line[i] == guard);
  // The length is in bytes: 2 for the head and 2 for each column, so 10 is a line of just four
  // copies of the width.
  check(length >= 10 && length % 2 == 0);
  const size_t entries = (length - 2) / 2;
  check(entries <= capacity);
  size_t i = 0;
  long last = -1;
  while (i < entries && line[i] < width) {
    check(line[i] > last);
    last = line[i++];
  }
  check(entries - i >= 4);
  for (; i < entries; ++i) check(line[i] == width);
}

}  // namespace

size_t decode_hostile(uint32_t format, const uint8_t* data, size_t size) {
  if (size < 4) return 0;
  // The width is 1 to 2048 and the height 1 to 64. A piece of 0 feeds all the data at once.
  const unsigned width = 1 + ((data[0] << 8 | data[1]) % 2048);
  const unsigned height = 1 + data[2] % 64;
  const size_t piece = data[3];
  const std::span<const uint8_t> coded(data + 4, size - 4);

  constexpr uint16_t kGuard = 0xBEEF;
  const size_t capacity = line_capacity(width);
  std::vector<uint16_t> ref(capacity + 8, kGuard), cur(capacity + 8, kGuard);
  // The first reference line is blank: four copies of the width and no change.
  std::fill_n(ref.begin(), 4, static_cast<uint16_t>(width));

  std::vector<uint8_t> buffer;
  size_t fed = 0, start = 0;
  BitReader reader;
  auto refill = [&] {
    buffer.erase(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(start));
    start = 0;
    const size_t n = piece == 0 ? coded.size() - fed : std::min(piece, coded.size() - fed);
    buffer.insert(buffer.end(), coded.begin() + static_cast<std::ptrdiff_t>(fed),
                  coded.begin() + static_cast<std::ptrdiff_t>(fed + n));
    fed += n;
    // The reader is attached anew each time, as the buffer has moved its bytes.
    reader.attach(buffer, fed == coded.size());
  };
  refill();

  size_t ref_entries = 4;
  size_t good = 0;
  for (unsigned y = 0; y < height; ++y) {
    ZERR s;
    unsigned length = 0;
    for (;;) {
      s = decode_line(format, width, reader, std::span(ref).first(ref_entries), std::span(cur).first(capacity),
                      &length);
      if (s != kNeedData) break;
      // Asking for more after the final piece would repeat this loop forever.
      check(!reader.final());
      start = reader.taken();
      refill();
    }
    check(s == ZERR_OK || s == ZERR_BAD_DATA || s == ZERR_END_OF_IMAGE);
    check_line(cur, capacity, width, length, kGuard);
    good += s == ZERR_OK;
    std::swap(ref, cur);
    ref_entries = (length - 2) / 2;
    if (s == ZERR_END_OF_IMAGE) break;
  }
  return good;
}

}  // namespace imgtest
