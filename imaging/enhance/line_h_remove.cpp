// Horizontal ruled-line removal: long thin runs followed column by column as
// the line wanders, erased with their edges, character strokes that cross
// them put back.

#include <cmath>
#include <new>
#include <vector>

#include "ipl/cleanup.h"
#include "line_geometry.h"
#include "run_builder.h"
#include "win/time.h"

namespace imglib::enhance {
namespace {

// The page is scanned downwards for runs of at least threshold_ columns. candidate gathers the
// band of lines such a run belongs to, trace follows the band left to its start and then right
// into segments_, and erase clears those segments and reports the line. Nothing is written before
// trace has succeeded, so a rejected structure stays as it was. With protect set, erase_segment
// collects the crossing strokes before it clears and puts them back afterwards. segments_ and
// geometry_ hold one trace at a time, so erase must directly follow the trace that succeeded.
struct Segment {
  uint32_t start, top, end, bottom;
};

constexpr size_t kMaxSegments = 5000;
constexpr uint32_t kBendDistance = 15;  // columns behind the newest segment's end
constexpr size_t kBendLookBack = 8;
constexpr double kBendDegrees = 20.0;

class HorizontalLines {
 public:
  HorizontalLines(RunImage& image, const LineParams& params, LineTables& tables)
      : image_(image), k_(params), tables_(tables) {
    const uint32_t dpi = image.hdpi();
    threshold_ = std::min(k_.min_length, dpi / 4);
    // At 200 dpi and a min_length of 300, threshold and step are both 50 columns. With a
    // resolution of 0 the threshold is 0, so every run is tried, and the step becomes a quarter of
    // min_length.
    first_step_ = dpi != 0 ? std::min(k_.min_length, dpi / 4) : k_.min_length / 4;
    first_step_ = std::max<uint32_t>(first_step_, 1);
  }

  ZERR reserve() {
    try {
      segments_.reserve(64);
      edit_.reserve(size_t{image_.width()} + 2);
      up_.reserve(64);
      down_.reserve(64);
    } catch (const std::bad_alloc&) {
      return ZERR_NO_MEMORY;
    }
    return ZERR_OK;
  }

  ZERR run() {
    const uint32_t w = image_.width();
    for (uint32_t y = 0; y < image_.height(); ++y) {
      long last_start = -1;
      for (size_t i = 0;;) {
        const Positions p = image_.line(y);
        if (i >= p.size()) break;
        const uint32_t s = p[i], e = run_end(p, i, w);
        i += 2;
        if (e - s < threshold_ || long(s) == last_start) continue;
        last_start = s;
        bool erased = false;
        if (ZERR status = candidate(y, s, e, erased)) return status;
        if (erased) i = first_transition_from(image_.line(y), e);
      }
    }
    return ZERR_OK;
  }

 private:
  // Rounding the index up to even lands on a run's start: when x falls inside a run, lower_bound
  // finds that run's end and the next run is taken.
  static size_t first_transition_from(Positions p, uint32_t x) {
    const auto at = std::lower_bound(p.begin(), p.end(), x);
    return (static_cast<size_t>(at - p.begin()) + 1) & ~size_t{1};
  }

  // The bridged span of line y that overlaps [from, to), starting at from.
  Span overlapping(uint32_t y, uint32_t from, uint32_t to) const {
    const Positions p = image_.line(y);
    const size_t i = first_run_ending_from(p, from + 1, image_.width());
    if (i >= p.size() || p[i] >= to) return {};
    return bridged(p, i, from, k_.max_gap, image_.width());
  }

  Span span(uint32_t y, uint32_t x) const { return span_at(image_.line(y), x, k_.max_gap, image_.width()); }

  ZERR candidate(uint32_t y, uint32_t s, uint32_t e, bool& erased) {
    // Thickness: the band of lines below whose spans keep the length.
    Span current = overlapping(y, s, e);
    uint32_t bottom = y;
    // The loop may take in one line more than allowed, so that the test after it can reject the
    // band. With max_thickness 5, a sixth long line ends the attempt; stopping at five would let a
    // thick block pass for a line.
    for (uint32_t j = 1; j <= k_.max_thickness && y + j < image_.height(); ++j) {
      const Span next = overlapping(y + j, current.start, current.end);
      if (next.length() < k_.min_length || next.length() == 0) break;
      bottom = y + j;
      current = next;
    }
    if (bottom - y + 1 > k_.max_thickness) return ZERR_OK;
    if (!trace(y, bottom, s)) return ZERR_OK;
    erased = true;
    return erase();
  }

  struct Probe {
    uint32_t top, bottom;
    Span segment;
  };

  // A probe at column x over the band [top, bottom]: false when it fails.
  bool probe(uint32_t x, uint32_t top, uint32_t bottom, bool right, uint32_t step, uint32_t previous_start,
             Probe& out) const {
    const uint32_t h = image_.height();
    const uint32_t first = top > 0 ? top - 1 : 0, last = std::min(bottom + 1, h - 1);
    uint32_t anchor = first;
    for (; anchor <= last; ++anchor)
      if (span(anchor, x).length() >= step) break;
    if (anchor > last) return false;
    uint32_t t = anchor, b = anchor;
    while (t > 0 && b - t < k_.max_thickness && span(t - 1, x).length() >= step) --t;
    while (b + 1 < h && b - t < k_.max_thickness && span(b + 1, x).length() >= step) ++b;
    if (b - t + 1 > k_.max_thickness) return false;
    Span segment{x, right ? image_.width() : previous_start};
    if (right)
      for (uint32_t j = t; j <= b; ++j) segment.end = std::min(segment.end, span(j, x).end);
    if (b + 1 < h) cut_at_strokes(b + 1, right, step, segment);
    if (t > 0) cut_at_strokes(t - 1, right, step, segment);
    if (segment.end <= segment.start) return false;
    if (!right && segment.start >= previous_start) return false;
    out = {t, b, segment};
    return true;
  }

  // Black at least a step long touching the band within the segment cuts it:
  // walking right at the first such span's start, walking left at the last
  // one's end.
  void cut_at_strokes(uint32_t y, bool right, uint32_t step, Span& segment) const {
    const Positions p = image_.line(y);
    const uint32_t w = image_.width();
    for (size_t i = first_run_ending_from(p, segment.start + 1, w); i < p.size() && p[i] < segment.end;) {
      Span s = bridged(p, i, segment.start, k_.max_gap, w);
      s.end = std::min(s.end, segment.end);
      if (s.length() >= step) {
        if (right) {
          segment.end = s.start;
          return;
        }
        segment.start = std::max(segment.start, s.end);
      }
      while (i < p.size() && p[i] < s.end) i += 2;
      if (s.end >= segment.end) break;
    }
  }

  // Follows the line from its first band; true when it is long and thin
  // enough to be a ruled line (its segments then in segments_).
  bool trace(uint32_t top, uint32_t bottom, uint32_t start) {
    segments_.clear();
    thickest_ = bottom - top + 1;
    // Left as far as the line goes, a column at a time.
    Probe probe_result{};
    for (uint32_t left = start; left > 0;) {
      if (!probe(left - 1, top, bottom, false, first_step_, left, probe_result)) break;
      top = probe_result.top;
      bottom = probe_result.bottom;
      left = probe_result.segment.start;
      start = left;
      thickest_ = std::max(thickest_, bottom - top + 1);
    }
    // Then right from there, segment by segment.
    uint32_t step = first_step_;
    for (uint32_t end = start; end < image_.width() && segments_.size() < kMaxSegments;) {
      if (!probe(end, top, bottom, true, step, 0, probe_result)) {
        // A failed probe is tried once more with a step of 1, which then stays for the rest of the
        // line, so a ragged end shorter than first_step_ can still be taken.
        if (step == 1 || !probe(end, top, bottom, true, step = 1, 0, probe_result)) break;
      }
      segments_.push_back({probe_result.segment.start, probe_result.top, probe_result.segment.end,
                           probe_result.bottom});
      // A bend ends the line without rejecting it: the newest segment is dropped and those before
      // it are still judged by length.
      if (bends()) {
        segments_.pop_back();
        break;
      }
      top = probe_result.top;
      bottom = probe_result.bottom;
      end = probe_result.segment.end;
      thickest_ = std::max(thickest_, bottom - top + 1);
    }
    if (segments_.empty()) return false;
    const uint32_t length = segments_.back().end - start;
    if (length < k_.min_length || thickest_ > k_.max_thickness) return false;
    geometry_ = {start, segments_.front().top, thickest_, length};
    return true;
  }

  // Whether the newest segment has dropped more than the bend angle below
  // one a little way back.
  bool bends() const {
    const size_t n = segments_.size();
    if (n < 3) return false;
    const Segment& newest = segments_.back();
    // The look back starts at the third newest segment and widens until 15 columns are covered,
    // the eighth newest is reached or the segments run out. A shorter distance is judged only in
    // the second case.
    size_t back = 3;
    uint32_t distance = 0;
    for (;; ++back) {
      distance = newest.end - segments_[n - back].start;
      if (distance >= kBendDistance || back == kBendLookBack || back == n) break;
    }
    if (distance < kBendDistance && back != kBendLookBack) return false;
    const Segment& compared = segments_[n - back];
    // This return also keeps the unsigned subtraction below from wrapping.
    if (newest.top <= compared.top) return false;  // rising or level lines go on
    if (distance == 0) return true;
    // A drop of 6 lines over 15 columns is about 21.8 degrees and counts as a bend; 5 lines over
    // 15 is about 18.4 and does not.
    const double rise = double(newest.top - compared.top) / distance;
    return std::atan(rise) * 57.3 > kBendDegrees;
  }

  ZERR erase() {
    for (const Segment& s : segments_) {
      if (ZERR status = erase_segment(s)) return status;
    }
    tables_.add(geometry_[0], geometry_[1], geometry_[2], geometry_[3]);
    return ZERR_OK;
  }

  ZERR clear(uint32_t y, uint32_t s, uint32_t e) {
    return image_.write(y, clear_span(image_.line(y), s, e, image_.width(), edit_));
  }

  ZERR erase_segment(const Segment& g) {
    const uint32_t h = image_.height(), ec = k_.edge_clean;
    if (k_.protect) {
      // Strokes have to be read before the clearing, which wipes edge_clean lines on either side
      // of the band, including those where the strokes begin.
      up_.clear();
      down_.clear();
      if (g.top > 0) collect(g.top - 1, -1, g.start, g.end, ec, up_);
      if (g.bottom + 1 < h) collect(g.bottom + 1, +1, g.start, g.end, ec, down_);
    }
    const uint32_t first = g.top > ec ? g.top - ec : 0;
    const uint32_t last = std::min<uint64_t>(uint64_t{g.bottom} + ec, h - 1);
    for (uint32_t y = first; y <= last; ++y) {
      if (ZERR status = clear(y, g.start, g.end)) return status;
    }
    if (!k_.protect) return ZERR_OK;
    // The upper half of the band takes the strokes that leave upwards, the
    // lower half those that leave downwards.
    const uint32_t height = last - first + 1;
    const uint32_t upper = height / 2 + (height % 2 != 0 && height > 1 ? 1 : 0);
    for (uint32_t y = first; y <= last; ++y) {
      const std::vector<Span>& strokes = y < first + upper ? up_ : down_;
      if (strokes.empty()) continue;
      if (ZERR status = restore(y, strokes)) return status;
    }
    return ZERR_OK;
  }

  // Strokes are merged with what is left of the line by start column, so the builder receives
  // ascending starts. This relies on insert_sorted keeping up_ and down_ in order.
  ZERR restore(uint32_t y, const std::vector<Span>& strokes) {
    RunBuilder b;
    b.start(image_.width(), edit_);
    const Positions p = image_.line(y);
    size_t k = 0;
    for (size_t i = 0; i < p.size(); i += 2) {
      for (; k < strokes.size() && strokes[k].start < p[i]; ++k) b.add(strokes[k].start, strokes[k].end);
      b.add(p[i], run_end(p, i, image_.width()));
    }
    for (; k < strokes.size(); ++k) b.add(strokes[k].start, strokes[k].end);
    return image_.write(y, b.finish());
  }

  // The strokes leaving [s, e) of line l in direction d, in column order.
  void collect(uint32_t l, int d, uint32_t s, uint32_t e, uint32_t depth, std::vector<Span>& out) {
    const uint32_t w = image_.width();
    const Positions p = image_.line(l);
    std::vector<Span> runs;
    for (size_t i = first_run_ending_from(p, s, w); i < p.size() && p[i] < e; i += 2)
      runs.push_back({p[i], run_end(p, i, w)});
    for (const Span& r : runs) {
      if (r.length() > k_.char_max_width) {
        const long next = long(l) + d;
        if (depth > 0 && next >= 0 && next < long(image_.height()))
          collect(uint32_t(next), d, std::max(r.start, s), std::min(r.end, e), depth - 1, out);
        continue;
      }
      Span stroke;
      if (follow_stroke(l, d, r, stroke)) insert_sorted(out, stroke);
    }
  }

  // Follows a narrow run outwards; true when it is a stroke, with the
  // columns to restore.
  bool follow_stroke(uint32_t l, int d, Span run, Span& stroke) const {
    const uint32_t w = image_.width(), cmw = k_.char_max_width;
    const uint32_t out_line = k_.edge_clean;
    Span current = run, at_edge = run;
    uint32_t lines = 1;
    for (long y = long(l) + d; y >= 0 && y < long(image_.height()); y += d) {
      const Positions p = image_.line(uint32_t(y));
      bool found = false;
      for (size_t i = first_run_ending_from(p, current.start + 1, w); i < p.size() && p[i] < current.end; i += 2) {
        const Span next{p[i], run_end(p, i, w)};
        if (std::max(next.start, current.start) - std::min(next.start, current.start) <= cmw &&
            std::max(next.end, current.end) - std::min(next.end, current.end) <= cmw) {
          current = next;
          found = true;
          break;
        }
      }
      if (!found) break;
      // Here y lies edge_clean lines beyond l, which for a run next to the band is the first line
      // past the cleared margin. If the stroke ends sooner, or edge_clean is 0, at_edge remains
      // the starting run.
      if (lines == out_line) at_edge = current;
      ++lines;
    }
    if (lines < k_.char_min_height) return false;
    const uint32_t near = image_.hdpi() / 25;
    auto close = [&](uint32_t a, uint32_t b) { return std::max(a, b) - std::min(a, b) <= near; };
    // The starting run is restored unless the stroke has shifted by more than a twenty-fifth of an
    // inch. At 200 dpi that is 8 columns: from [100, 110), a run at [106, 116) still restores
    // [100, 110), while one at [109, 119) is restored itself, so the stroke joins up at its outer
    // end.
    stroke = close(at_edge.start, run.start) && close(at_edge.end, run.end) ? run : at_edge;
    return stroke.length() <= cmw;
  }

  // Strokes can arrive out of column order, because follow_stroke may return the columns at the
  // outer edge instead of those it started from.
  static void insert_sorted(std::vector<Span>& out, const Span& s) {
    const auto at = std::upper_bound(out.begin(), out.end(), s.start,
                                     [](uint32_t x, const Span& o) { return x < o.start; });
    out.insert(at, s);
  }

  RunImage& image_;
  const LineParams& k_;
  LineTables& tables_;
  uint32_t threshold_ = 0, first_step_ = 1, thickest_ = 0;
  std::vector<Segment> segments_;
  // Start column, top of the first segment, greatest thickness and length, in the order
  // tables_.add takes them.
  std::array<uint32_t, 4> geometry_{};
  std::vector<uint16_t> edit_;
  std::vector<Span> up_, down_;
};

}  // namespace
}  // namespace imglib::enhance

// count is zeroed before the parameters are checked, so a rejected call reports no lines. It keeps
// rising past capacity, which tells the caller how large the tables would have to be. The time is
// written on failure too.
ZEXPORT ZERR WINAPI IPLLineHRemove(HIPLIMAGE handle, LONG minLength, LONG maxThickness, LONG maxGap, LONG edgeClean,
                                   BOOL charProtect, LONG charMaxWidth, LONG charMinHeight, LPVOID, DWORD* count,
                                   DWORD* startColumns, DWORD* topLines, DWORD* thicknesses, DWORD* lengths,
                                   DWORD capacity, DWORD* milliseconds) {
  using namespace imglib::enhance;
  const DWORD start = timeGetTime();
  if (count != nullptr) *count = 0;
  LineParams params;
  ZERR status = LineParams::from(minLength, maxThickness, maxGap, edgeClean, charProtect, charMaxWidth,
                                 charMinHeight, params);
  RunImage image;
  if (status == ZERR_OK) status = RunImage::open(handle, image);
  if (status == ZERR_OK) {
    LineTables tables{count, startColumns, topLines, thicknesses, lengths, capacity};
    HorizontalLines lines(image, params, tables);
    status = lines.reserve();
    if (status == ZERR_OK) status = lines.run();
  }
  if (milliseconds != nullptr) *milliseconds = timeGetTime() - start;
  return status;
}
