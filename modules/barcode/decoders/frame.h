#pragma once
// The decoder frame shared by every bar/space decoder: start hypotheses
// tried node by node, the least element count, the decoded text and the
// learn statistics.

#include <cstdint>

#include "engine/context.h"

namespace bar {

// What one start hypothesis decoded.
struct DecodedText {
  char chars[kTextSize];
  int length = 0;
  bool push(char ch) {
    if (length >= kTextSize) return false;  // longer than the text area: not reported
    chars[length++] = ch;
    return true;
  }
};

// Decodes the characters after the start accepted by list[first]: true
// when the symbol, its end and its checks are whole.
using CharsFn = bool (*)(ScanContext&, const int16_t*, int count, int start, BarClassList list, size_t first,
                         DecodedText&);

inline int widened(int w) { return w == 1 ? 2 : w; }

// Runs `chars` under every start hypothesis of the identified symbology's
// chain that accepts the start at `start`; 0 when one decoded (statistics
// mode goes on through the chain's other nodes).
int decoder_frame(ScanContext& c, int16_t* e, int count, int start, int least, CharsFn chars);

}  // namespace bar
