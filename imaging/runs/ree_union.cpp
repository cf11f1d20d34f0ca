// The union and the intersection of the black pixels of two lines, merged
// run by run without expanding either line to pixels.

#include <algorithm>

#include "runs/ree.h"

namespace imglib::runs {
namespace {

// Reads a line's pairs; an end outside [start, width] is brought into it.
class Pairs {
 public:
  Pairs(std::span<const uint16_t> p, uint32_t width) : p_(p), width_(width) {}

  // The next run; false at the end of the line.
  bool next(uint32_t& start, uint32_t& end) {
    if (i_ >= p_.size() || p_[i_] >= width_) return false;
    if (i_ + 1 >= p_.size()) {
      open_ = true;  // a start without its end
      return false;
    }
    start = p_[i_];
    end = std::clamp<uint32_t>(p_[i_ + 1], start, width_);
    i_ += 2;
    return true;
  }

  // Whether the line ended at a start at or beyond the width, as a record's
  // positions must.
  bool closed() const { return !open_ && i_ < p_.size(); }

 private:
  std::span<const uint16_t> p_;
  uint32_t width_;
  size_t i_ = 0;
  bool open_ = false;
};

// Appends [s, e) to the ascending positions out[0..n): joined to the last
// run when it touches or overlaps it, dropped when empty.
inline void append(uint16_t* out, size_t& n, uint32_t s, uint32_t e) {
  if (n > 0 && s <= out[n - 1]) {
    out[n - 1] = static_cast<uint16_t>(std::max<uint32_t>(out[n - 1], e));
    return;
  }
  if (e <= s) return;
  out[n++] = static_cast<uint16_t>(s);
  out[n++] = static_cast<uint16_t>(e);
}

template <typename Merge>
ZERR merge_records(std::span<const uint16_t> a, std::span<const uint16_t> b, std::span<uint16_t> out, uint32_t width,
                   Merge merge) {
  if (width > kMaxWidth) return ZERR_BAD_PARAM;
  if (out.size() < encoded_entries(width) + 1) return ZERR_BUFFER_SMALL;
  const auto ea = record_entries(a);
  const auto eb = record_entries(b);
  if (!ea || !eb) return ZERR_BAD_DATA;
  // Both lines are read to their end first, so a broken one is refused
  // whichever would end a merge first.
  for (const auto& e : {*ea, *eb}) {
    Pairs line(e, width);
    uint32_t s = 0, t = 0;
    while (line.next(s, t)) {
    }
    if (!line.closed()) return ZERR_BAD_DATA;
  }
  // Ascending distinct positions below or at the width: at most width + 1.
  const size_t n = merge(*ea, *eb, out.data() + 1, width);
  std::fill_n(out.begin() + 1 + static_cast<std::ptrdiff_t>(n), kEncoderCopies, static_cast<uint16_t>(width));
  out[0] = static_cast<uint16_t>(2 * n + 2 * kEncoderCopies + 2);
  return ZERR_OK;
}

}  // namespace

size_t unite_pairs(std::span<const uint16_t> a, std::span<const uint16_t> b, uint16_t* out, uint32_t width) {
  Pairs ra(a, width), rb(b, width);
  uint32_t as = 0, ae = 0, bs = 0, be = 0;
  bool more_a = ra.next(as, ae), more_b = rb.next(bs, be);
  size_t n = 0;
  while (more_a || more_b) {
    if (more_a && (!more_b || as <= bs)) {
      append(out, n, as, ae);
      more_a = ra.next(as, ae);
    } else {
      append(out, n, bs, be);
      more_b = rb.next(bs, be);
    }
  }
  return n;
}

size_t intersect_pairs(std::span<const uint16_t> a, std::span<const uint16_t> b, uint16_t* out, uint32_t width) {
  Pairs ra(a, width), rb(b, width);
  uint32_t as = 0, ae = 0, bs = 0, be = 0;
  bool more = ra.next(as, ae) && rb.next(bs, be);
  size_t n = 0;
  while (more) {
    // Never before the last output run's end, even where a line's runs do
    // not ascend.
    const uint32_t start = std::max({as, bs, n > 0 ? uint32_t{out[n - 1]} : 0u});
    const uint32_t end = std::min(ae, be);
    if (start < end) append(out, n, start, end);
    more = ae < be ? ra.next(as, ae) : rb.next(bs, be);
  }
  return n;
}

ZERR unite(std::span<const uint16_t> a, std::span<const uint16_t> b, std::span<uint16_t> out, uint32_t width) {
  return merge_records(a, b, out, width, unite_pairs);
}

ZERR intersect(std::span<const uint16_t> a, std::span<const uint16_t> b, std::span<uint16_t> out, uint32_t width) {
  return merge_records(a, b, out, width, intersect_pairs);
}

}  // namespace imglib::runs
