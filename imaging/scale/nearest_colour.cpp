// The nearest colour of a sorted palette: the records are ordered by their
// largest channel, so a colour's neighbours lie around its own largest
// channel; a window of that value is searched first and widened only when
// nothing close enough lies in it.

#include <algorithm>
#include <cstdlib>

#include "scale/scale_setup.h"

namespace imglib::scale {
namespace {

constexpr int kRecords = 256;
constexpr int kCloseEnough = 11;
constexpr int kWiden = 10;
constexpr int kWidenRounds = 4;

struct Range {
  int first, last;  // inclusive
};

// The records whose sort value lies within [low, high] around one probe.
Range window_around(const IPLSortedColor* s, int probe, long low, long high) {
  int first = probe, last = probe;
  while (first > 0 && s[first - 1].value >= low && s[first - 1].value <= high) --first;
  while (last + 1 < kRecords && s[last + 1].value >= low && s[last + 1].value <= high) ++last;
  return {first, last};
}

Range candidates(const IPLSortedColor* s, long m, long t) {
  const long low = m - t, high = m + t;
  if (s[0].value >= low) {
    int last = 0;
    while (last + 1 < kRecords && s[last + 1].value <= high) ++last;
    return {0, last};
  }
  if (s[kRecords - 1].value <= high) {
    int first = kRecords - 1;
    while (first > 0 && s[first - 1].value >= low) --first;
    return {first, kRecords - 1};
  }
  int probe = 128;
  for (int move = 64;; move /= 2) {
    const long v = s[probe].value;
    if (v >= low && v <= high) return window_around(s, probe, low, high);
    if (move == 0) break;
    probe += v < low ? move : -move;
  }
  // Every probe missed: the records that share the last probe's value.
  const long v = s[probe].value;
  return window_around(s, probe, v, v);
}

struct Best {
  int distance = 1 << 30;
  int record = 0;
  void consider(const IPLSortedColor* s, int i, int c0, int c1, int c2) {
    const int d = std::max({std::abs(s[i].red - c0), std::abs(s[i].green - c1), std::abs(s[i].blue - c2)});
    // On equal distance the record first in table order wins.
    if (d < distance || (d == distance && i < record)) distance = d, record = i;
  }
};

}  // namespace

BYTE nearest_colour(const IPLSortedColor* sorted, int c0, int c1, int c2) {
  const long m = std::max({c0, c1, c2});
  const long t = std::max(m / 20, 10L);
  const Range range = candidates(sorted, m, t);
  Best best;
  for (int i = range.first; i <= range.last; ++i) best.consider(sorted, i, c0, c1, c2);
  int below = range.first, above = range.last;
  for (int round = 0; round < kWidenRounds && best.distance > kCloseEnough; ++round) {
    const int from = std::max(0, below - kWiden), to = std::min(kRecords - 1, above + kWiden);
    for (int i = from; i < below; ++i) best.consider(sorted, i, c0, c1, c2);
    for (int i = above + 1; i <= to; ++i) best.consider(sorted, i, c0, c1, c2);
    below = from, above = to;
  }
  return static_cast<BYTE>(sorted[best.record].index & 0xFF);
}

}  // namespace imglib::scale
