// Byte-order conversion of records that cross between host and board.

#include <cstddef>
#include <utility>

#include "acb/acbwin32.h"
#include "win/export.h"

namespace {

// Reverses each of count units of the given width in place.
BYTE* reverse_units(BYTE* at, unsigned long count, size_t width) {
  for (unsigned long i = 0; i < count; ++i, at += width) {
    for (size_t lo = 0, hi = width - 1; lo < hi; ++lo, --hi) std::swap(at[lo], at[hi]);
  }
  return at;
}

}  // namespace

ZEXPORT BYTE* WINAPI AcbSwap(BYTE* record, LPCSTR format) {
  BYTE* at = record;
  if (record == nullptr || format == nullptr) return at;
  for (const char* f = format;;) {
    unsigned long count = 1;
    if (*f >= '0' && *f <= '9') {
      count = 0;
      // A count past any real record only ends the walk sooner.
      while (*f >= '0' && *f <= '9') count = count < 100000000 ? count * 10 + (*f++ - '0') : count;
      if (count == 0) return at;
    }
    switch (*f++) {
      case 'b': case 'B': case 'c': case 'C': at += count; break;
      case 'w': case 'W': case 's': case 'S': at = reverse_units(at, count, 2); break;
      case 'd': case 'D': case 'l': case 'L': case 'p': case 'P': at = reverse_units(at, count, 4); break;
      default: return at;
    }
  }
}
