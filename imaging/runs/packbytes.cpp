// PackBytes line coding.

#include "runs/packbytes.h"

#include <algorithm>
#include <cstring>

namespace imglib::runs {

namespace {

// Encoder and decoder walk the line and the coded bytes with separate indices, and the byte count
// they return is the coded index where they stopped. The encoder has run_length measure each run,
// eight bytes a step while they match, before it picks a literal or pairs. The decoder checks for
// input before each coded byte it reads, so data cut off inside a pair also ends in the zero fill.
constexpr uint8_t kCountFlag = 0xC0;
constexpr size_t kMaxCount = 63;

// Length of the run of equal bytes at the start of s (s not empty).
size_t run_length(std::span<const uint8_t> s) {
  const uint8_t v = s[0];
  size_t n = 1;
  const uint64_t pattern = 0x0101010101010101ull * v;
  while (n + 8 <= s.size()) {
    uint64_t w;
    std::memcpy(&w, s.data() + n, sizeof w);
    if (w != pattern) break;
    n += 8;
  }
  while (n < s.size() && s[n] == v) ++n;
  return n;
}

}  // namespace

PackResult packbytes_decode(std::span<uint8_t> line, std::span<const uint8_t> coded) {
  size_t out = 0;
  size_t in = 0;
  while (out < line.size()) {
    if (in >= coded.size()) break;
    const uint8_t b = coded[in++];
    if (b < kCountFlag) {
      line[out++] = b;
      continue;
    }
    if (in >= coded.size()) break;
    // A count of 0 (byte 0xC0) writes nothing but still consumes its value byte.
    const size_t n = std::min<size_t>(b & kMaxCount, line.size() - out);
    std::memset(line.data() + out, coded[in++], n);
    out += n;
  }
  if (out < line.size()) {
    std::fill(line.begin() + static_cast<std::ptrdiff_t>(out), line.end(), 0);
    return {ZERR_BAD_DATA, in};
  }
  return {ZERR_OK, in};
}

PackResult packbytes_encode(std::span<const uint8_t> line, std::span<uint8_t> coded) {
  size_t in = 0;
  size_t out = 0;
  const auto put = [&](uint8_t a, uint8_t b) {
    coded[out++] = a;
    coded[out++] = b;
  };
  while (in < line.size()) {
    const uint8_t v = line[in];
    size_t n = run_length(line.subspan(in));
    in += n;
    if (n == 1 && v < kCountFlag) {
      if (out + 1 > coded.size()) return {ZERR_BUFFER_SMALL, out};
      coded[out++] = v;
      continue;
    }
    // Dividing n - 1 keeps the last pair's count at 1 to 63: a run of 126 gives full = 1 and a
    // last pair of 63, not a third pair of 0.
    const size_t full = (n - 1) / kMaxCount;
    if (out + 2 * (full + 1) > coded.size()) return {ZERR_BUFFER_SMALL, out};
    for (size_t i = 0; i < full; ++i) put(kCountFlag | kMaxCount, v);
    put(static_cast<uint8_t>(kCountFlag + (n - full * kMaxCount)), v);
  }
  return {ZERR_OK, out};
}

}  // namespace imglib::runs
