// RLE8 and RLE4 line decoding.

#include <algorithm>
#include <cstring>

#include "runs/rle.h"

namespace imglib::runs {

namespace {

// Expands run-coded bitmap data into one line of byte pixels per call. The two exported functions
// share one template, which reads code pairs until the line is full, an escape ends it or the data
// fails. The offset and the RleState carry over from call to call, so lines must be decoded in
// order with the same pair of them.
enum Escape : uint8_t { kEndOfLine = 0, kEndOfBitmap = 1, kDelta = 2 };

// One template for both codings: they differ only in how a repeat and an
// absolute run lay out their pixels.
template <unsigned Bits>
ZERR decode_line(std::span<uint8_t> line, std::span<const uint8_t> coded, size_t& offset, RleState& st) {
  const size_t n = line.size();
  size_t x = 0;
  const auto blank_rest = [&] { std::fill(line.begin() + static_cast<std::ptrdiff_t>(x), line.end(), 0); };
  const auto fail = [&] {
    blank_rest();
    return ZERR_BAD_DATA;
  };
  const auto available = [&] { return coded.size() - offset; };
  // The next two coded bytes; where the data ends first, the offset stays at
  // its end.
  const auto take_pair = [&](uint8_t& first, uint8_t& second) {
    if (available() < 2) {
      offset = coded.size();
      return false;
    }
    first = coded[offset];
    second = coded[offset + 1];
    offset += 2;
    return true;
  };

  if (offset > coded.size()) offset = coded.size();
  if (st.end_of_bitmap) {
    blank_rest();
    return ZERR_OK;
  }
  if (st.delta_pending) {
    // With delta_y 3, the next two calls return blank lines while it counts down to 1, and the
    // third resumes at delta_x.
    if (st.delta_y > 1) {
      --st.delta_y;
      blank_rest();
      return ZERR_OK;
    }
    st.delta_pending = false;
    st.delta_y = 0;
    if (st.delta_x > n) return fail();
    std::fill_n(line.begin(), st.delta_x, 0);
    x = st.delta_x;
  }

  while (x < n) {
    uint8_t count = 0;
    uint8_t value = 0;
    if (!take_pair(count, value)) return fail();
    if (count > 0) {
      // x never exceeds n, so n - x cannot wrap.
      if (count > n - x) return fail();
      if constexpr (Bits == 8) {
        std::memset(line.data() + x, value, count);
      } else {
        const uint8_t pair[2] = {static_cast<uint8_t>(value >> 4), static_cast<uint8_t>(value & 0x0F)};
        // The nibbles restart with the high one at each repeat: value 0x5A with count 3 gives 5,
        // 10, 5.
        for (size_t i = 0; i < count; ++i) line[x + i] = pair[i & 1];
      }
      x += count;
      continue;
    }
    switch (value) {
      case kEndOfLine:
        blank_rest();
        return ZERR_OK;
      case kEndOfBitmap:
        blank_rest();
        st.end_of_bitmap = true;
        return ZERR_OK;
      case kDelta: {
        uint8_t dx = 0;
        uint8_t dy = 0;
        if (!take_pair(dx, dy)) return fail();
        if (dy > 0) {
          // The sum may lie beyond the line here; it is checked against the width only when the
          // target line is reached.
          st = {true, static_cast<uint32_t>(x + dx), dy, false};
          blank_rest();
          return ZERR_OK;
        }
        if (dx > n - x) return fail();
        std::fill_n(line.begin() + static_cast<std::ptrdiff_t>(x), dx, 0);
        x += dx;
        break;
      }
      default: {
        // Five RLE4 pixels take 3 bytes, padded to 4.
        const size_t bytes = Bits == 8 ? value : (value + 1u) / 2;
        const size_t padded = (bytes + 1) & ~size_t{1};
        if (available() < bytes) {
          offset = coded.size();
          return fail();
        }
        const uint8_t* data = coded.data() + offset;
        // The pad byte of a run that ends the data may be missing.
        offset += std::min(padded, available());
        // The offset has already moved past the run, so after this failure the next call starts at
        // the following code, not inside the run's pixels.
        if (value > n - x) return fail();
        if constexpr (Bits == 8) {
          std::memcpy(line.data() + x, data, value);
        } else {
          for (size_t i = 0; i < value; ++i) {
            line[x + i] = static_cast<uint8_t>((i & 1) ? data[i / 2] & 0x0F : data[i / 2] >> 4);
          }
        }
        x += value;
        break;
      }
    }
  }
  // Left unread, this pair would make the next call return a blank line, and the lines after it
  // would come out one too low.
  if (available() >= 2 && coded[offset] == 0 && coded[offset + 1] == kEndOfLine) offset += 2;
  return ZERR_OK;
}

}  // namespace

ZERR rle8_decode_line(std::span<uint8_t> line, std::span<const uint8_t> coded, size_t& offset, RleState& state) {
  return decode_line<8>(line, coded, offset, state);
}

ZERR rle4_decode_line(std::span<uint8_t> line, std::span<const uint8_t> coded, size_t& offset, RleState& state) {
  return decode_line<4>(line, coded, offset, state);
}

}  // namespace imglib::runs
