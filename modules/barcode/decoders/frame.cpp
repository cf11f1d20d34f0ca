// The decoder frame.

#include "decoders/frame.h"

#include <cstring>

#include "decoders/four_width.h"
#include "decoders/two_width.h"
#include "search/starts.h"

namespace bar {
namespace {

// Walks the chain of width hypotheses for the symbology's family and passes those that accept the
// start to its character reader. A success fills the context and ends the walk, except in
// statistics mode, where later nodes still run, add their averages and overwrite the result.
constexpr uint16_t kFourWidth = kCode128 | kEan13 | kUpcA | kUpcE | kCode93;

// Average narrow and wide widths of the symbol's elements under r (the
// four-width symbologies: the 1-module elements, three times that for wide).
void add_statistics(EngineState& st, const BarClassRanges& r, const int16_t* e, int start, int end, bool four) {
  long narrowSum = 0, wideSum = 0, narrowN = 0, wideN = 0;
  for (int i = start; i < end; ++i) {
    const bool isBar = ((i - start) & 1) == 0;
    // Subtracting 1 makes 0 the narrow class; a four-width element in no class becomes -1 and is
    // skipped.
    const int cls = four ? modules_of(r, isBar, e[i]) - 1 : width_class(r, isBar, e[i]);
    if (cls == 0) narrowSum += widened(e[i]), ++narrowN;
    if (cls == 1 && !four) wideSum += widened(e[i]), ++wideN;
  }
  if (narrowN == 0) return;
  // One truncated mean per symbol, so length gives no extra weight: widths 2, 3, 3 add 8 / 3 = 2.
  st.narrowSum += narrowSum / narrowN;
  if (four) {
    st.wideSum += 3 * (narrowSum / narrowN);
  } else if (wideN > 0) {
    st.wideSum += wideSum / wideN;
  }
  ++st.decodedCount;
}

}  // namespace

int decoder_frame(ScanContext& c, int16_t* e, int count, int start, int least, CharsFn chars) {
  const Symbology s = static_cast<Symbology>(c.symbology);
  const bool four = (s & kFourWidth) != 0;
  const StartTests& tests = four ? *four_width_start_tests(s) : start_tests(s);
  const bool statistics = (c.flags & kStatistics) != 0;
  bool decoded = false;
  for (const BarClassNode* node = four ? c.fourChain : c.twoChain; node != nullptr; node = node->next) {
    for (size_t i = 0; i < node->list.size(); ++i) {
      if (!tests.forward(node->list[i], e + start)) continue;
      c.startSeen = true;
      node->found |= 2;
      // These counts are the same for every hypothesis, so a shortfall ends the search and cannot
      // follow a decode.
      if (count - start < least) return 1;
      // Fresh per attempt, as a failed one may leave characters behind.
      DecodedText text;
      if (!chars(c, e, count, start, node->list, i, text)) continue;
      node->found |= 1;
      c.classes = &node->list[i];
      std::memcpy(c.text, text.chars, sizeof c.text);
      c.textLength = text.length;
      decoded = true;
      if (!statistics) return 0;
      add_statistics(engine(), node->list[i], e, start, count - 1, four);
      break;
    }
  }
  return decoded ? 0 : 1;
}

}  // namespace bar
