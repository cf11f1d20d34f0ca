// Raw bitonal line to run-transition positions.

#include <algorithm>
#include <bit>
#include <vector>

#include "runs/big_endian.h"
#include "runs/ree.h"

namespace imglib::runs {

namespace {

constexpr uint64_t kTop = uint64_t{1} << 63;

// A record of this many positions: length word, positions, copies.
constexpr size_t record_bytes(size_t positions) { return 2 * (positions + kEncoderCopies) + 2; }

// The columns of a word (pixel order) where a pixel differs from the one
// before it; `carry` holds the previous word's last pixel in the top bit.
inline uint64_t transitions(uint64_t word, uint64_t& carry) {
  const uint64_t t = word ^ ((word >> 1) | carry);
  carry = word << 63;
  return t;
}

// The set bits of a word. (std::popcount becomes a library call on the
// baseline instruction set.)
inline unsigned count_ones(uint64_t v) {
  v -= (v >> 1) & 0x5555555555555555u;
  v = (v & 0x3333333333333333u) + ((v >> 2) & 0x3333333333333333u);
  v = (v + (v >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<unsigned>((v * 0x0101010101010101u) >> 56);
}

}  // namespace

ZERR encode(std::span<const uint8_t> raw, uint32_t width, std::span<uint16_t> out, size_t& count) {
  count = 0;
  if (width > kMaxWidth) return ZERR_BAD_PARAM;
  const size_t nbytes = raw_bytes(width);
  if (raw.size() < nbytes || out.size() < encoded_entries(width)) return ZERR_BUFFER_SMALL;

  const uint8_t* src = raw.data();
  uint16_t* o = out.data();
  uint64_t carry = 0;  // the line starts white
  uint32_t col = 0;
  size_t i = 0;

  // Whole words of columns below the width: every change in them is kept.
  // Uniform words have no transitions and cost one test each.
  const size_t whole = (width / 64) * 8;
  // The changes of a word are taken from its low bit (its last pixel) up and
  // written backwards from where the word's last position goes: clearing
  // the lowest bit is one step, so the positions do not wait on each other.
  for (; i < whole; i += 8, col += 64) {
    uint64_t t = transitions(load_be64(src + i), carry);
    if (t == 0) continue;
    o += count_ones(t);
    uint16_t* at = o;
    const uint32_t last = col + 63;
    do {
      *--at = static_cast<uint16_t>(last - static_cast<uint32_t>(std::countr_zero(t)));
      t &= t - 1;
    } while (t != 0);
  }

  // The last bytes, zero-padded: the change back to white after a last black
  // pixel shows as a position, which is kept when it is at most the width.
  // Positions ascend, so the first one beyond the width ends the line.
  uint64_t t = transitions(load_be64_partial(src + i, nbytes - i), carry);
  while (t != 0) {
    const int k = std::countl_zero(t);
    if (col + k > width) break;
    *o++ = static_cast<uint16_t>(col + k);
    t ^= kTop >> k;
  }

  count = static_cast<size_t>(o - out.data());
  std::fill_n(o, kEncoderCopies, static_cast<uint16_t>(width));
  return ZERR_OK;
}

ZERR encode_line(std::span<const uint8_t> raw, uint32_t width, std::span<uint16_t> out, uint16_t& length) {
  // Up to this width even a line of alternating pixels has a 16-bit length.
  if (width <= kWidthAnyRecordFits) {
    size_t count = 0;
    const ZERR status = encode(raw, width, out, count);
    if (status == ZERR_OK) length = static_cast<uint16_t>(record_bytes(count));
    return status;
  }
  // A busy line this wide may not fit a record; encode aside so that nothing
  // is written when it does not.
  if (width > kMaxWidth) return ZERR_BAD_PARAM;
  if (out.size() < encoded_entries(width)) return ZERR_BUFFER_SMALL;
  std::vector<uint16_t> aside(encoded_entries(width));
  size_t count = 0;
  const ZERR status = encode(raw, width, aside, count);
  if (status != ZERR_OK) return status;
  if (record_bytes(count) > kMaxRecordBytes) return ZERR_BAD_PARAM;
  std::copy_n(aside.begin(), count + kEncoderCopies, out.begin());
  length = static_cast<uint16_t>(record_bytes(count));
  return ZERR_OK;
}

ZERR encode_record(std::span<const uint8_t> raw, uint32_t width, std::span<uint16_t> record) {
  if (record.empty()) return ZERR_BUFFER_SMALL;
  uint16_t length = 0;
  const ZERR status = encode_line(raw, width, record.subspan(1), length);
  if (status == ZERR_OK) record[0] = length;
  return status;
}

}  // namespace imglib::runs
