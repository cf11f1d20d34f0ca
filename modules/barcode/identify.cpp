// The identification: which enabled symbology's start (or, read backwards,
// stop) pattern the first elements of a reading begin with.

#include <algorithm>

#include "search.h"
#include "starts.h"

namespace bar {
namespace {

// Matches the start of a reading against four two-width symbologies and records the first hit in
// the scan context. BarIdentify widens the elements in place, then walks the class nodes, their
// ranges and kTwoWidthOrder, so an earlier width class beats an earlier symbology.
constexpr uint16_t kTwoWidth = kInterleaved25 | kLinear25 | kCode39 | kCodabar;
constexpr Symbology kTwoWidthOrder[] = {kInterleaved25, kLinear25, kCode39, kCodabar};

}  // namespace

void BarWidenSingles(int16_t* elements, int count) {
  for (int i = 0; i < count; ++i) {
    if (elements[i] == 1) elements[i] = 2;
  }
}

void BarReverseRuns(int16_t* elements, int count) { std::reverse(elements, elements + count); }

int BarIdentify(ScanContext& c, int16_t* e, int count, int start) {
  // The minimum keeps the widening inside the reading when fewer than identifyCount elements
  // remain.
  BarWidenSingles(e + start, std::min(c.identifyCount, count - start));
  const bool forward = (c.flags & (kLeftToRight | kTopToBottom)) != 0;
  const bool backward = (c.flags & (kRightToLeft | kBottomToTop)) != 0;
  if ((c.candidates & kTwoWidth) == 0) return -1;
  for (const BarClassNode* node = c.twoChain; node != nullptr; node = node->next) {
    for (const BarClassRanges& r : node->list) {
      for (Symbology s : kTwoWidthOrder) {
        if ((c.candidates & s) == 0) continue;
        const StartTests& t = start_tests(s);
        const bool fwd = forward && t.forward(r, e + start);
        // The forward test wins when both fit, so `reversed` is set only when the backward test
        // alone matched.
        if (fwd || (backward && t.backward(r, e + start))) {
          c.symbology = s;
          c.reversed = !fwd;
          c.identified |= s;
          c.startSeen = true;
          return start;
        }
      }
    }
  }
  return -1;
}

}  // namespace bar
