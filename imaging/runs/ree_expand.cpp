// Run-transition positions to a raw bitonal line.

#include <algorithm>
#include <bit>
#include <cstring>

#include "runs/ree.h"

namespace imglib::runs {

namespace {

// Builds the line 64 pixels at a time in a register and ORs each word into
// the line once, after every run that touches it has been set: no store is
// read back while it is still in flight, and words without black are never
// touched. Pixel x is bit 63 - (x & 63) of word x / 64, stored big-endian so
// that the first pixel is the top bit of the first byte.
class WordWriter {
 public:
  explicit WordWriter(std::span<uint8_t> line)
      : line_(line.data()), bytes_(line.size()), whole_words_(line.size() / 8) {}

  // Sets pixels [start, end); start < end <= the line's pixels.
  void set(uint32_t start, uint32_t end) {
    const size_t first = start >> 6;
    const size_t last = (end - 1) >> 6;
    if (first != word_) {
      flush();
      word_ = first;
    }
    const uint64_t head = ~0ull >> (start & 63);
    const uint64_t tail = ~0ull << (63 - ((end - 1) & 63));
    if (first == last) {
      acc_ |= head & tail;
      return;
    }
    acc_ |= head;
    flush();
    for (size_t w = first + 1; w < last; ++w) store_ones(w);
    word_ = last;
    acc_ = tail;
  }

  void flush() {
    if (acc_ == 0) return;
    uint8_t* at = line_ + word_ * 8;
    if (word_ < whole_words_) {
      uint64_t v;
      std::memcpy(&v, at, 8);
      v |= big_endian(acc_);
      std::memcpy(at, &v, 8);
    } else {
      const size_t left = bytes_ - word_ * 8;
      for (size_t i = 0; i < left; ++i) at[i] |= static_cast<uint8_t>(acc_ >> (56 - 8 * i));
    }
    acc_ = 0;
  }

 private:
  static uint64_t big_endian(uint64_t v) {
    if constexpr (std::endian::native == std::endian::little) return __builtin_bswap64(v);
    return v;
  }
  // A word wholly inside a run, so wholly inside the line.
  void store_ones(size_t w) {
    const uint64_t ones = ~0ull;
    std::memcpy(line_ + w * 8, &ones, 8);
  }

  uint8_t* line_;
  size_t bytes_;
  size_t whole_words_;  // words wholly inside the line
  size_t word_ = 0;
  uint64_t acc_ = 0;
};


// The runs as RunReader reads them (so this stops where every reader of run
// lines stops), walked pair by pair up to `pairs_end`. Returns the entry it
// stopped at.
inline const uint16_t* set_runs(const uint16_t* p, const uint16_t* pairs_end, uint32_t width, std::span<uint8_t> raw) {
  WordWriter writer(raw);
  for (; p != pairs_end; p += 2) {
    const uint32_t start = p[0];
    if (start >= width) break;
    const uint32_t end = std::min<uint32_t>(p[1], width);
    if (end > start) writer.set(start, end);
  }
  writer.flush();
  return p;
}

const uint16_t* set_runs_plain(const uint16_t* p, const uint16_t* pairs_end, uint32_t width, std::span<uint8_t> raw) {
  return set_runs(p, pairs_end, width, raw);
}

// The same, built for processors with the flag-free shifts, which spare the
// moves of every shift count into one register.
[[gnu::target("bmi,bmi2"), gnu::flatten]] const uint16_t* set_runs_bmi2(const uint16_t* p, const uint16_t* pairs_end,
                                                                         uint32_t width, std::span<uint8_t> raw) {
  return set_runs(p, pairs_end, width, raw);
}

}  // namespace

ZERR expand(std::span<const uint16_t> positions, uint32_t width, std::span<uint8_t> raw) {
  const size_t nbytes = raw_bytes(width);
  if (raw.size() < nbytes) return ZERR_BUFFER_SMALL;
  static const bool bmi2 = __builtin_cpu_supports("bmi2");
  const uint16_t* p = positions.data();
  const size_t size = positions.size();
  const uint16_t* pairs_end = p + (size & ~size_t{1});
  const size_t i = static_cast<size_t>((bmi2 ? set_runs_bmi2(p, pairs_end, width, raw.first(nbytes))
                                             : set_runs_plain(p, pairs_end, width, raw.first(nbytes))) -
                                       p);
  // The line ends at a start at or beyond the width, or the list first.
  return i < size && p[i] >= width ? ZERR_OK : ZERR_BAD_DATA;
}

}  // namespace imglib::runs
