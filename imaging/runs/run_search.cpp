// Run searches and the record check every editor of lines makes first.

#include "runs/run_search.h"

#include <algorithm>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace imglib::runs {

size_t first_run_ending_from(std::span<const uint16_t> p, uint32_t a, uint32_t width) {
  if (a > width) return p.size() + 1;
  // An entry at or above a is either the run's end (odd) or, when even, the
  // start of a run whose predecessor ended before a.
  const auto it = std::lower_bound(p.begin(), p.end(), a);
  return static_cast<size_t>(it - p.begin()) & ~size_t{1};
}

size_t first_run_ending_near(std::span<const uint16_t> p, uint32_t a, uint32_t width, size_t hint) {
  if (a > width) return p.size() + 1;
  const size_t n = p.size();
  hint = std::min(hint, n);
  // The first entry at or above a lies in [lo, hi]; every entry before lo is
  // below a, and the entry at hi (when hi < n) is not.
  size_t lo = hint, hi = hint;
  if (hint < n && p[hint] < a) {
    lo = hi = hint + 1;
    for (size_t step = 1; hi < n && p[hi] < a; step <<= 1) {
      lo = hi + 1;
      hi += step;
    }
    hi = std::min(hi, n);
  } else {
    for (size_t step = 1; lo > 0 && p[lo - 1] >= a; step <<= 1) {
      hi = lo - 1;
      lo = lo > step ? lo - step : 0;
    }
  }
  const auto at = std::lower_bound(p.begin() + lo, p.begin() + hi, a);
  return static_cast<size_t>(at - p.begin()) & ~size_t{1};
}

long checked_count(const uint16_t* record, uint32_t width) {
  const size_t words = record[0] / 2;
  const size_t entries = words > 0 ? words - 1 : 0;
  const uint16_t* p = record + 1;
  long previous = -1;
  size_t i = 0;
#if defined(__SSE2__)
  // Eight entries at a time while each is above the one before it and below
  // the width; the block where that ends (the width that closes the line,
  // or a fault) is weighed entry by entry below. Unsigned 16-bit order is
  // the signed order of the values with their top bit flipped.
  if (entries > 8 && width > p[0]) {
    const __m128i flip = _mm_set1_epi16(static_cast<short>(0x8000));
    // A width past 16 bits is above every entry: the top value of 16 bits
    // then counts as below it.
    const int top = static_cast<int>(std::min<uint32_t>(width, 0x10000)) - 1;
    const __m128i last_column = _mm_set1_epi16(static_cast<short>(top ^ 0x8000));
    i = 1;
    for (; i + 8 <= entries; i += 8) {
      const __m128i current = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i)), flip);
      const __m128i before = _mm_xor_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + i - 1)), flip);
      const __m128i rising = _mm_cmpgt_epi16(current, before);
      const __m128i beyond = _mm_cmpgt_epi16(current, last_column);  // at or past the width
      if (_mm_movemask_epi8(_mm_andnot_si128(beyond, rising)) != 0xFFFF) break;
    }
    previous = p[i - 1];
  }
#endif
  for (; i < entries; ++i) {
    if (p[i] >= width) return static_cast<long>(i);
    if (p[i] <= previous) return -1;
    previous = p[i];
  }
  return -1;
}

}  // namespace imglib::runs
