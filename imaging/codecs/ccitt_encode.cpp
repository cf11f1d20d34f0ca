#include "codecs/ccitt_encode.h"

#include <algorithm>

#include "codecs/ccitt_tables.h"
#include "ipl/formats.h"

namespace imglib::ccitt {
namespace {

// Runs of this length or more start with make-up codes of 2560; shorter ones
// above 63 take one make-up code of (run / 64) x 64.
constexpr int kRepeatFrom = kLargestMakeUp + 64;

template <Colour C>
inline void put_run(BitWriter& w, int run) {
  const RunCodes& t = kRunCodes[C];
  while (run >= kRepeatFrom) {
    w.put(t.makeup[kLargestMakeUp / 64]);
    run -= kLargestMakeUp;
  }
  if (run >= 64) {
    const CodeWord m = t.makeup[run >> 6];
    const CodeWord c = t.terminating[run & 63];
    w.put(static_cast<uint32_t>(m.bits) << c.length | c.bits, m.length + c.length);
  } else {
    w.put(t.terminating[run]);
  }
}

inline void put_run(Colour c, BitWriter& w, int run) {
  if (c == kWhite)
    put_run<kWhite>(w, run);
  else
    put_run<kBlack>(w, run);
}

// Entry i of a line, read as the standards see it: past the span, or at or
// beyond the width, the line has ended.
struct Changes {
  const uint16_t* p;
  size_t size;
  int width;
  int operator[](size_t i) const { return i < size ? std::min<int>(p[i], width) : width; }
};

// The same reading of a line known to end with at least kClosedTail entries
// at or beyond the width: the coding below never reads past the first of
// them by more than three entries, so no entry needs a bounds check.
constexpr size_t kClosedTail = 4;
struct ClosedChanges {
  const uint16_t* p;
  int width;
  int operator[](size_t i) const { return std::min<int>(p[i], width); }
};

bool closed(std::span<const uint16_t> line, int width) {
  if (line.size() < kClosedTail) return false;
  for (size_t i = line.size() - kClosedTail; i < line.size(); ++i)
    if (line[i] < width) return false;
  return true;
}

template <class Line>
void encode_2d_lines(const Line& ref, const Line& cur, int width, BitWriter& w) {
  int a0 = -1;     // before the first column until the first change
  size_t ci = 0;   // a1's entry in the coding line
  size_t bi = 0;   // b1's entry in the reference line; its parity is a0's colour
  Colour colour = kWhite;
  while (a0 < width) {
    const int start = a0 < 0 ? 0 : a0;
    const int a1 = std::max(cur[ci], start);
    while (ref[bi] <= a0) bi += 2;
    const int b1 = ref[bi];
    const int b2 = ref[bi + 1];
    if (b2 < a1) {
      w.put(kPassCode);
      a0 = b2;
      bi += 2;
    } else if (a1 - b1 <= 3 && b1 - a1 <= 3) {
      w.put(kVerticalCodes[a1 - b1 + 3]);
      a0 = a1;
      ++ci;
      colour = colour == kWhite ? kBlack : kWhite;
      bi = bi != 0 ? bi - 1 : 1;
    } else {
      const int a2 = std::max(cur[ci + 1], a1);
      w.put(kHorizontalCode);
      put_run(colour, w, a1 - start);
      put_run(colour == kWhite ? kBlack : kWhite, w, a2 - a1);
      a0 = a2;
      ci += 2;
    }
  }
}

constexpr uint32_t kEolTag0 = static_cast<uint32_t>(kEol.bits) << 1;
constexpr uint32_t kEolTag1 = kEolTag0 | 1;
constexpr int kEolTagLength = kEol.length + 1;

}  // namespace

void encode_1d(std::span<const uint16_t> line, unsigned uwidth, BitWriter& w) {
  const int width = static_cast<int>(uwidth);
  const Changes cur{line.data(), line.size(), width};
  int a0 = 0;
  for (size_t i = 0;; i += 2) {
    const int p = std::max(cur[i], a0);
    put_run<kWhite>(w, p - a0);
    if (p >= width) return;
    const int q = std::max(cur[i + 1], p);
    put_run<kBlack>(w, q - p);
    if (q >= width) return;
    a0 = q;
  }
}

void encode_2d(std::span<const uint16_t> ref_span, std::span<const uint16_t> line, unsigned uwidth, BitWriter& w) {
  const int width = static_cast<int>(uwidth);
  // The compressor's lines end with copies of the width: they are read
  // without bounds checks.
  if (closed(ref_span, width) && closed(line, width)) {
    encode_2d_lines(ClosedChanges{ref_span.data(), width}, ClosedChanges{line.data(), width}, width, w);
  } else {
    encode_2d_lines(Changes{ref_span.data(), ref_span.size(), width}, Changes{line.data(), line.size(), width}, width, w);
  }
}

ZERR LineEncoder::validate() const {
  const bool known = format_ == ZGCOMPG31D || format_ == ZGCOMPG32D || format_ == ZGCOMPTIFF2 || format_ == ZGCOMPG4;
  return known && width_ != 0 && width_ <= kMaxWidth ? ZERR_OK : ZERR_BAD_PARAM;
}

ZERR LineEncoder::encode(std::span<const uint16_t> ref, std::span<const uint16_t> line, BitWriter& w) {
  if (const ZERR bad = validate(); bad != ZERR_OK) return bad;
  switch (format_) {
    case ZGCOMPG31D:
      w.put(kEol);
      encode_1d(line, width_, w);
      break;
    case ZGCOMPG32D:
      if (line_in_group_ != 0) {
        w.put(kEolTag0, kEolTagLength);
        encode_2d(ref, line, width_, w);
      } else {
        w.put(kEolTag1, kEolTagLength);
        encode_1d(line, width_, w);
      }
      if (k_factor_ <= 1 || ++line_in_group_ >= k_factor_) line_in_group_ = 0;
      break;
    case ZGCOMPTIFF2:
      encode_1d(line, width_, w);
      w.align();
      break;
    case ZGCOMPG4:
      encode_2d(ref, line, width_, w);
      break;
  }
  return w.status();
}

ZERR LineEncoder::finish(BitWriter& w) {
  if (const ZERR bad = validate(); bad != ZERR_OK) return bad;
  switch (format_) {
    case ZGCOMPG31D:
    case ZGCOMPTIFF2:
      for (int i = 0; i < 6; ++i) w.put(kEol);
      break;
    case ZGCOMPG32D:
      for (int i = 0; i < 6; ++i) w.put(kEolTag1, kEolTagLength);
      break;
    case ZGCOMPG4:
      for (int i = 0; i < 2; ++i) w.put(kEol);
      break;
  }
  w.align();
  w.flush();
  return w.status();
}

}  // namespace imglib::ccitt
