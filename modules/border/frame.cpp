// The full-frame test, the crop rectangle and the clip.

#include <algorithm>
#include <array>
#include <cstdlib>

#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl/process.h"
#include "ipl/rotate.h"
#include "straight_cut.h"

namespace bdr {
namespace {

// Support is summed over this many neighbouring columns, so an edge that wanders within three
// columns still counts as one edge.
constexpr uint32_t kFrameWindow = 3;

// Whether both edges of the page are supported by more than (strict) or at
// least half of its content lines.
ZERR framed(const Page& page, Gap g, bool strict, bool& out) {
  // When every line is a border line, both are the height: no line is tallied, and support and
  // threshold are 0, which passes the loose test and fails the strict one.
  const int64_t t = first_content_line(page, g);
  const int64_t b = last_content_line(page, g);
  EdgeMode left, right;
  if (ZERR status = left_edge_mode(page, g, t, b, kFrameWindow, left)) return status;
  if (ZERR status = right_edge_mode(page, g, t, b, kFrameWindow, right)) return status;
  const int64_t threshold = (b - t) * 50 / 100;
  const int64_t l = left.support, r = right.support;
  out = strict ? l > threshold && r > threshold : l >= threshold && r >= threshold;
  return ZERR_OK;
}

}  // namespace

ZERR full_frame_test(HIPLIMAGE image, const Page& page, Gap g, HIPLIMAGE* rotated, Page& turned, bool& frame) {
  *rotated = 0;
  frame = false;
  HIPLIMAGE r = 0;
  if (ZERR status = IPLImageOpen(&r)) return status;
  ZERR status = IPLImageRotate90(image, r, nullptr);
  if (status == ZERR_OK) status = IPLImageConvert(r, ZGCOMPREE);
  if (status == ZERR_OK) status = load(r, turned);
  if (status != ZERR_OK) {
    IPLImageClose(r);
    return status;
  }
  *rotated = r;
  // The left and right edges of the turned page are the top and bottom of the page, and they get
  // the looser test. From here on `rotated` stays open even when an error is returned, so the
  // caller closes it.
  if (ZERR s = framed(turned, g, false, frame); s != ZERR_OK || !frame) return s;
  return framed(page, g, true, frame);
}

IPLClipRect crop_rect(const Page& page, Gap g) {
  const int64_t h = page.height(), w = page.width();
  IPLClipRect rect{0, 0, static_cast<LONG>(w), static_cast<LONG>(h)};
  auto band = [&](int64_t y) {
    const LeftChain chain = left_chain(page.line(static_cast<uint32_t>(y)), g, page.width());
    // Black must reach the last column itself: a line ending short of it by g or less is a border
    // line but no band line.
    return chain.exists && chain.end == w;
  };
  // The first line that is no band line after a band; seven lines that are
  // no band lines before any band end the search.
  auto inner = [&](int64_t from, int64_t step, int64_t fallback) {
    bool seen = false;
    int outside = 0;
    for (int64_t y = from; y >= 0 && y < h; y += step) {
      if (band(y)) {
        seen = true;
      } else if (seen) {
        return y;
      } else if (++outside == 7) {
        break;
      }
    }
    return fallback;
  };
  const int64_t top = inner(0, 1, 0);
  const int64_t bottom = inner(h - 1, -1, h - 1);
  rect.top = static_cast<LONG>(top);
  // Both ends are inclusive: top 5 and bottom 95 give 91 lines.
  rect.height = static_cast<LONG>(bottom - top + 1);

  // An edge moves only where three lines in a row agree within 3 columns.
  auto steady = [](const std::array<int64_t, 3>& ring, int64_t v) {
    return std::all_of(ring.begin(), ring.end(), [v](int64_t x) { return std::abs(x - v) <= 3; });
  };
  // Each ring holds the last three lines, the current one included: chain ends 40, 42 and 41 make
  // 41 a candidate on the third line.
  std::array<int64_t, 3> left_ring{w, w, w}, right_ring{0, 0, 0};
  int64_t left = w, right = 0;
  for (uint32_t y = 0; y < page.height(); ++y) {
    const ConstLine line = page.line(y);
    const LeftChain lc = left_chain(line, g, page.width());
    const int64_t v = lc.exists ? lc.end : 0;
    left_ring = {left_ring[1], left_ring[2], v};
    // The smallest steady end wins, so the cut goes no deeper than the narrowest steady border;
    // three lines without a chain give 0 and keep the whole left side.
    if (v < left && steady(left_ring, v)) left = v;
    const int64_t u = right_chain(line, g, page.width()).start;
    right_ring = {right_ring[1], right_ring[2], u};
    if (u > right && steady(right_ring, u)) right = u;
  }
  // A start value still in place means that no line moved the edge, which then stays at the side
  // of the page.
  left = left == w ? 0 : left;
  right = right == 0 ? w : right;
  rect.left = static_cast<LONG>(left);
  rect.width = static_cast<LONG>(right - left);
  return rect;
}

// A rectangle covering the whole page returns ZERR_OK with `clipped` at 0, so the caller must test
// the handle as well as the status. A handle given out is the caller's to close.
ZERR clip(HIPLIMAGE image, IPLClipRect rect, HIPLIMAGE* clipped) {
  *clipped = 0;
  ImageShape shape;
  if (ZERR status = shape_of(image, shape)) return status;
  if (rect.top == 0 && rect.left == 0 && rect.width == static_cast<LONG>(shape.width) &&
      rect.height == static_cast<LONG>(shape.height)) {
    return ZERR_OK;
  }
  HIPLIMAGE out = 0;
  if (ZERR status = IPLImageOpen(&out)) return status;
  const std::pair<DWORD, DWORD> properties[] = {
      {IPLI_dwCmpFmt, ZGCOMPREE},
      {IPLI_uSamplesPerPixel, shape.samples},
      {IPLI_uBitsPerSample, shape.bits},
      {IPLI_nWidth, static_cast<DWORD>(rect.width)},
      {IPLI_nHeight, static_cast<DWORD>(rect.height)},
      {IPLI_nHDpi, shape.hdpi},
      {IPLI_nVDpi, shape.vdpi},
  };
  ZERR status = ZERR_OK;
  for (auto [id, value] : properties) {
    if (status == ZERR_OK) status = IPLImageSet(out, id, 0, value, sizeof value);
  }
  if (status == ZERR_OK) status = IPLImageClip(image, out, &rect, nullptr);
  if (status != ZERR_OK) {
    IPLImageClose(out);
    return status;
  }
  *clipped = out;
  return ZERR_OK;
}

}  // namespace bdr
