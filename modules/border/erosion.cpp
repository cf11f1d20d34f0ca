// The edge erosion and the line union and intersection it keeps results by.

#include "erosion.h"

#include <algorithm>
#include <cstdlib>

#include "ipl/formats.h"
#include "ipl/image.h"
#include "ipl/rotate.h"
#include "runs/ree.h"

namespace bdr {
namespace {

constexpr int64_t kStableLines = 3;  // matches in a row after the first line
constexpr int64_t kStableDrift = 5;  // columns between neighbouring lines, exclusive

// Lines of one scan direction; a match compares a line's value with the
// line examined before it.
template <typename Matches>
int64_t stable_line(const Page& page, bool from_bottom, Matches matches) {
  const int64_t h = page.height();
  int64_t count = 0;
  for (int64_t k = 0; k < h; ++k) {
    const int64_t y = from_bottom ? h - 1 - k : k;
    if (!matches(static_cast<uint32_t>(y), k == 0)) {
      count = 0;
      continue;
    }
    if (++count == kStableLines) return from_bottom ? y + kStableLines : y - kStableLines;
  }
  return from_bottom ? -1 : h;
}

// The lines of one half, in the order they are eroded.
struct Half {
  int64_t from, to, step;
};

void halves(int64_t h, int64_t mid, int order, Half out[2]) {
  if (order == 0) {
    out[0] = {0, mid, 1};
    out[1] = {h - 1, mid + 1, -1};
  } else {
    out[0] = {mid, 0, -1};
    out[1] = {mid + 1, h - 1, 1};
  }
}

template <typename Erode>
void each_line(const Page& page, const Half& half, Erode erode) {
  const int64_t h = page.height();
  for (int64_t y = half.from; half.step > 0 ? y <= half.to : y >= half.to; y += half.step) {
    if (y >= 0 && y < h) erode(static_cast<uint32_t>(y));
  }
}

}  // namespace

int64_t left_stable_line(const Page& page, Gap g, bool from_bottom) {
  const uint32_t w = page.width();
  int64_t previous_h = 0;
  int64_t previous_n = 0;  // any value but the width before the first line
  return stable_line(page, from_bottom, [&](uint32_t y, bool first) {
    const ConstLine line = page.line(y);
    const LeftChain chain = left_chain(line, g, w);
    const int64_t h = chain.exists ? chain.end : 0;
    int64_t n = previous_n;
    if (chain.exists) {
      // The end of the first run after the chain's first long white run.
      n = chain.to_edge || chain.next >= line.size() ? w : line[chain.next].end;
    }
    const bool match = !first && n != w && std::abs(h - previous_h) < kStableDrift;
    previous_h = h;
    previous_n = n;
    return match;
  });
}

int64_t right_stable_line(const Page& page, Gap g, bool from_bottom) {
  int64_t previous = g;
  return stable_line(page, from_bottom, [&](uint32_t y, bool) {
    const int64_t c = right_chain(page.line(y), g, page.width()).start;
    const bool match = c != 0 && std::abs(c - previous) < kStableDrift;
    previous = c;
    return match;
  });
}

Split split_bounds(const Page& page, Gap g) {
  const int64_t h = page.height();
  Split s{std::min(left_stable_line(page, g, false), right_stable_line(page, g, false)),
          std::max(left_stable_line(page, g, true), right_stable_line(page, g, true))};
  if (s.top < 0 || s.top > s.bottom) s.top = 0;
  if (s.bottom >= h || s.bottom < s.top) s.bottom = h - 1;
  return s;
}

void erode_left(Page& page, Gap g, int64_t top, int64_t bottom, int order) {
  const int64_t h = page.height(), w = page.width();
  // Half the distance between the bounds, not top plus that half.
  int64_t mid = (bottom - top) / 2;
  if (mid >= h - 1) mid = h - 2;
  if (mid <= 0) mid = 1;
  Half parts[2];
  halves(h, mid, order, parts);
  for (const Half& half : parts) {
    int64_t limit = w, reach = w;
    each_line(page, half, [&](uint32_t y) {
      Line line = page.line(y);
      int64_t white_from = 0;  // the end of the last run deleted
      bool emptied = false;
      for (size_t i = 0; i < line.size(); ++i) {
        Run& r = line[i];
        if (r.start >= w || r.start - white_from > g) break;
        if (r.start == r.end) continue;
        if (r.end <= limit) {
          reach = white_from = r.end;
          if (r.end >= w) {  // the line ends with this run
            page.keep(y, i);
            break;
          }
          r.end = r.start;
          emptied = true;
        } else if (r.start <= limit) {
          r.start = static_cast<uint16_t>(limit);
          reach = limit;
        } else {
          break;
        }
      }
      // Pages come without zero-length runs: only the walk's need going.
      if (emptied) page.remove_empty_runs(y);
      // One column beyond the reach, and one more for every line that
      // deletes nothing.
      limit = ++reach;
    });
  }
}

void erode_right(Page& page, Gap g, int64_t top, int64_t bottom, int order) {
  const int64_t h = page.height(), w = page.width();
  const int64_t mid = (bottom - top) / 2;
  Half parts[2];
  halves(h, mid, order, parts);
  for (const Half& half : parts) {
    int64_t limit = 0, reach = 0;
    each_line(page, half, [&](uint32_t y) {
      Line line = page.line(y);
      if (line.empty()) return;
      int64_t white_to = w;  // the start of the last run deleted
      size_t kept = line.size();
      for (size_t i = line.size(); i-- > 0;) {
        Run& r = line[i];
        if (white_to - r.end > g) break;
        if (r.start == r.end) continue;
        if (r.start >= limit) {
          reach = white_to = r.start;
          r.end = r.start;
          kept = i;
        } else if (r.end >= limit) {
          r.end = static_cast<uint16_t>(limit);
          reach = limit;
        } else {
          break;
        }
      }
      // The runs deleted are the last ones: the line ends before them.
      if (kept < line.size()) page.keep(y, kept);
      limit = --reach;
    });
  }
}

namespace {

// Joins two pages line by line through a merge of the run-line library.
template <typename Merge>
ZERR join_pages(const Page& a, const Page& b, Page& out, Merge merge) {
  if (a.width() != b.width() || a.height() != b.height()) return ZERR_BAD_DATA;
  if (ZERR status = out.begin(a.width(), a.height())) return status;
  std::vector<uint16_t> joined;
  for (uint32_t y = 0; y < a.height(); ++y) {
    const auto pa = a.pairs(y), pb = b.pairs(y);
    // The two results of a page agree on most lines (all but where they met
    // a border differently); such a line is its own union and intersection.
    if (pa.size() == pb.size() && std::equal(pa.begin(), pa.end(), pb.begin())) {
      if (ZERR status = out.add_pairs(pa.data(), pa.size())) return status;
      continue;
    }
    try {
      joined.resize(pa.size() + pb.size());
    } catch (const std::bad_alloc&) {
      return ZERR_NO_MEMORY;
    }
    const size_t n = merge(pa, pb, joined.data(), a.width());
    if (ZERR status = out.add_pairs(joined.data(), n)) return status;
  }
  return ZERR_OK;
}

}  // namespace

ZERR page_union(const Page& a, const Page& b, Page& out) { return join_pages(a, b, out, imglib::runs::unite_pairs); }

ZERR page_intersection(const Page& a, const Page& b, Page& out) {
  return join_pages(a, b, out, imglib::runs::intersect_pairs);
}

namespace {

// Both line orders on two copies of a page, and what either kept.
ZERR erode_twice(Page& page, Gap g, Page& kept) {
  Page second = page;
  const Split s = split_bounds(page, g);
  erode_left(page, g, s.top, s.bottom, 0);
  erode_right(page, g, s.top, s.bottom, 0);
  erode_left(second, g, s.top, s.bottom, 1);
  erode_right(second, g, s.top, s.bottom, 1);
  ZERR status = page_union(page, second, kept);
  page = Page();  // the pages go as soon as their union stands
  return status;
}

// The turned page's result turned back: a quarter turn of three quarters.
ZERR turned_back(const Page& turned, const ImageShape& shape, Page& out) {
  HIPLIMAGE v = 0;
  if (ZERR status = make_image(turned, shape.vdpi, shape.hdpi, &v)) return status;
  ZERR status = IPLImageRotate(v, v, 8, nullptr);
  if (status == ZERR_OK) status = load(v, out);
  IPLImageClose(v);
  if (status == ZERR_OK && (out.width() != shape.width || out.height() != shape.height)) status = ZERR_BAD_DATA;
  return status;
}

}  // namespace

ZERR erode_borders(HIPLIMAGE image, Page& page, Page& turned, Gap g, int mode) {
  if (mode == 0) {
    const Split s = split_bounds(page, g);
    erode_left(page, g, s.top, s.bottom, 0);
    erode_right(page, g, s.top, s.bottom, 0);
    return store(page, image);
  }
  Page across;
  if (ZERR status = erode_twice(page, g, across)) return status;
  if (mode == 1) return store(across, image);

  ImageShape shape;
  if (ZERR status = shape_of(image, shape)) return status;
  Page down;
  if (ZERR status = erode_twice(turned, g, down)) return status;
  Page back;
  if (ZERR status = turned_back(down, shape, back)) return status;
  down = Page();
  Page both;
  if (ZERR status = page_intersection(across, back, both)) return status;
  return store(both, image);
}

}  // namespace bdr
