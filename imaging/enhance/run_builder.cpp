// Line edits built on RunBuilder.

#include "run_builder.h"

namespace imglib::enhance {

// These functions rebuild a line by feeding its runs to a RunBuilder in order of their starts.
// clear_span splits a run around the removed columns: [10, 50) without [20, 30) gives [10, 20) and
// [30, 50).
Positions clear_span(Positions p, uint32_t a, uint32_t e, uint32_t width, std::vector<uint16_t>& out) {
  RunBuilder b;
  b.start(width, out);
  for (size_t i = 0; i < p.size(); i += 2) {
    const uint32_t s = p[i];
    const uint32_t t = run_end(p, i, width);
    if (t <= a || s >= e) {
      b.add(s, t);
      continue;
    }
    b.add(s, a);  // the part left of the span, when there is one
    b.add(e, t);  // and the part right of it
  }
  return b.finish();
}

Positions fill_span(Positions p, uint32_t a, uint32_t e, uint32_t width, std::vector<uint16_t>& out) {
  RunBuilder b;
  b.start(width, out);
  bool placed = false;
  for (size_t i = 0; i < p.size(); i += 2) {
    const uint32_t s = p[i];
    // The new span goes in before the first run starting at or after a, which keeps the starts
    // ascending.
    if (!placed && s >= a) {
      b.add(a, e);
      placed = true;
    }
    b.add(s, run_end(p, i, width));
  }
  if (!placed) b.add(a, e);
  return b.finish();
}

Positions unite(Positions a, Positions b, uint32_t width, std::vector<uint16_t>& out) {
  RunBuilder builder;
  builder.start(width, out);
  size_t i = 0, j = 0;
  while (i < a.size() || j < b.size()) {
    // On equal starts the run of a goes first; once one line is used up, the other supplies the
    // rest.
    const bool from_a = j >= b.size() || (i < a.size() && a[i] <= b[j]);
    if (from_a) {
      builder.add(a[i], run_end(a, i, width));
      i += 2;
    } else {
      builder.add(b[j], run_end(b, j, width));
      j += 2;
    }
  }
  return builder.finish();
}

}  // namespace imglib::enhance
