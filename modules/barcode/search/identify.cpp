// The identification: which enabled symbology's start (or, read backwards,
// stop) pattern the first elements of a reading begin with.

#include <algorithm>
#include <span>

#include "search/search.h"
#include "search/starts.h"

namespace bar {
namespace {

// Matches the opening widths of a reading against start tests, trying the two-width symbologies
// first and the four-width ones only if none of those passes. BarIdentify widens the elements in
// place, then walks the group's chain of width-class hypotheses. The match is left in the scan
// context, where the decoder and the search loop pick it up.
constexpr uint16_t kTwoWidth = kInterleaved25 | kLinear25 | kCode39 | kCodabar;
constexpr Symbology kTwoWidthOrder[] = {kInterleaved25, kLinear25, kCode39, kCodabar};
constexpr uint16_t kFourWidth = kCode128 | kEan13 | kUpcA | kUpcE | kCode93;
// Only symbologies that have four-width tests may stand here, since identify_over dereferences the
// pointer it looks up.
constexpr Symbology kFourWidthOrder[] = {kCode128, kEan13, kUpcA, kUpcE, kCode93};

// The first start test of `order` that passes under a hypothesis of the
// chain decides.
bool identify_over(ScanContext& c, const BarClassNode* chain, std::span<const Symbology> order, bool four,
                   const int16_t* e) {
  const bool forward = (c.flags & (kLeftToRight | kTopToBottom)) != 0;
  const bool backward = (c.flags & (kRightToLeft | kBottomToTop)) != 0;
  for (const BarClassNode* node = chain; node != nullptr; node = node->next) {
    // Hypotheses form the outer loops, so a late symbology under an early hypothesis wins over an
    // early symbology under a later one.
    for (const BarClassRanges& r : node->list) {
      for (Symbology s : order) {
        if ((c.candidates & s) == 0) continue;
        const StartTests& t = four ? *four_width_start_tests(s) : start_tests(s);
        const bool fwd = forward && t.forward(r, e);
        if (fwd || (backward && t.backward(r, e))) {
          c.symbology = s;
          c.reversed = !fwd;
          // Accumulates over the readings of a line; read_line_all leaves these symbologies out of
          // its next pass.
          c.identified |= s;
          c.startSeen = true;
          return true;
        }
      }
    }
  }
  return false;
}

}  // namespace

void BarWidenSingles(int16_t* elements, int count) {
  for (int i = 0; i < count; ++i) {
    if (elements[i] == 1) elements[i] = 2;
  }
}

void BarReverseRuns(int16_t* elements, int count) { std::reverse(elements, elements + count); }

int BarIdentify(ScanContext& c, int16_t* e, int count, int start) {
  // Widening twice changes nothing, so decode_any can identify again on the same elements.
  BarWidenSingles(e + start, std::min(c.identifyCount, count - start));
  if ((c.candidates & kTwoWidth) != 0 && identify_over(c, c.twoChain, kTwoWidthOrder, false, e + start)) return start;
  if ((c.candidates & kFourWidth) != 0 && identify_over(c, c.fourChain, kFourWidthOrder, true, e + start)) return start;
  return -1;
}

}  // namespace bar
