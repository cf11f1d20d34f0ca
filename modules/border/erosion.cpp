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
      size_t deleted = 0;      // the runs deleted: the first ones of the line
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
          deleted = i + 1;
        } else if (r.start <= limit) {
          r.start = static_cast<uint16_t>(limit);
          reach = limit;
        } else {
          break;
        }
      }
      // Pages come without zero-length runs, so the walk's are the first
      // `deleted` runs: the line starts after them.
      if (deleted > 0) page.drop_front(y, std::min(deleted, page.line(y).size()));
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

// One line of the union into `out` (room for both lines' positions): the
// two results of a page agree on most lines (all but where they met a
// border differently), and such a line is its own union.
size_t united_line(std::span<const uint16_t> a, std::span<const uint16_t> b, uint16_t* out, uint32_t width) {
  if (a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin())) {
    std::copy(a.begin(), a.end(), out);
    return a.size();
  }
  return imglib::runs::unite_pairs(a, b, out, width);
}

}  // namespace

ZERR page_union(const Page& a, const Page& b, Page& out) {
  if (a.width() != b.width() || a.height() != b.height()) return ZERR_BAD_DATA;
  if (ZERR status = out.begin(a.width(), a.height())) return status;
  // Most lines come out as one of the two.
  if (ZERR status = out.reserve_runs(std::max(a.run_total(), b.run_total()))) return status;
  std::vector<uint16_t> joined;
  for (uint32_t y = 0; y < a.height(); ++y) {
    const auto pa = a.pairs(y), pb = b.pairs(y);
    try {
      joined.resize(pa.size() + pb.size());
    } catch (const std::bad_alloc&) {
      return ZERR_NO_MEMORY;
    }
    const size_t n = united_line(pa, pb, joined.data(), a.width());
    if (ZERR status = out.add_pairs(joined.data(), n)) return status;
  }
  return ZERR_OK;
}

namespace {

// Both line orders: order 0 on the page, order 1 on its copy, with the
// page's split bounds.
void erode_orders(Page& page, Page& copy, Gap g) {
  const Split s = split_bounds(page, g);
  erode_left(page, g, s.top, s.bottom, 0);
  erode_right(page, g, s.top, s.bottom, 0);
  erode_left(copy, g, s.top, s.bottom, 1);
  erode_right(copy, g, s.top, s.bottom, 1);
}

// Both line orders on two copies of a page, and what either kept.
ZERR erode_twice(Page& page, Gap g, Page& kept) {
  Page second = page;
  erode_orders(page, second, g);
  ZERR status = page_union(page, second, kept);
  page = Page();  // the pages go as soon as their union stands
  return status;
}

// The union of two pages as a new image (the run-transition lines written
// straight from the merge); the caller closes it.
ZERR union_image(const Page& a, const Page& b, DWORD hdpi, DWORD vdpi, HIPLIMAGE* out) {
  *out = 0;
  if (a.width() != b.width() || a.height() != b.height()) return ZERR_BAD_DATA;
  HIPLIMAGE image = 0;
  if (ZERR status = new_image(a.width(), a.height(), hdpi, vdpi, &image)) return status;
  ZERR status = ZERR_OK;
  std::vector<uint16_t> record;
  const auto w = static_cast<uint16_t>(a.width());
  for (uint32_t y = 0; y < a.height() && status == ZERR_OK; ++y) {
    const auto pa = a.pairs(y), pb = b.pairs(y);
    try {
      record.resize(1 + pa.size() + pb.size() + 4);
    } catch (const std::bad_alloc&) {
      status = ZERR_NO_MEMORY;
      break;
    }
    const size_t n = united_line(pa, pb, record.data() + 1, a.width());
    std::fill_n(record.begin() + 1 + static_cast<std::ptrdiff_t>(n), 4, w);
    record[0] = static_cast<uint16_t>((n + 5) * 2);
    status = IPLImageDataStore(image, record.data(), record[0], 1, y + 1 == a.height() ? DWORD{IPL_STORE_LAST} : 0);
  }
  if (status != ZERR_OK) {
    IPLImageClose(image);
    return status;
  }
  *out = image;
  return ZERR_OK;
}

// Whether the runs `pairs` are all runs of `positions` (the ascending
// positions of a line, an odd count ending in a run to the edge), in one
// stretch: then that line holds every black pixel of `pairs`.
bool contains(std::span<const uint16_t> positions, std::span<const uint16_t> pairs) {
  if (pairs.empty()) return true;
  const auto at = std::lower_bound(positions.begin(), positions.end(), pairs[0]);
  const auto k = static_cast<size_t>(at - positions.begin());
  return k % 2 == 0 && positions.size() - k >= pairs.size() &&
         std::equal(pairs.begin(), pairs.end(), positions.begin() + static_cast<std::ptrdiff_t>(k));
}

// What both directions kept: the horizontal result `across` and V, the
// turned page's result, turned back (three quarter turns) in place.
ZERR both_directions(const Page& across, HIPLIMAGE v, const ImageShape& shape, Page& out) {
  ZERR status = IPLImageRotate(v, v, 8, nullptr);
  ImageShape back;
  if (status == ZERR_OK) status = shape_of(v, back);
  if (status == ZERR_OK && (back.width != shape.width || back.height != shape.height)) status = ZERR_BAD_DATA;
  const uint16_t* const* table = nullptr;
  if (status == ZERR_OK) {
    void* address = nullptr;
    status = IPLImageGet(v, IPLI_LineTable, 0, &address, sizeof address);
    table = static_cast<const uint16_t* const*>(address);
  }
  if (status == ZERR_OK) status = out.begin(shape.width, shape.height);
  if (status == ZERR_OK) status = out.reserve_runs(across.run_total());
  std::vector<uint16_t> joined;
  for (uint32_t y = 0; y < shape.height && status == ZERR_OK; ++y) {
    // The library's own record, read no further than its length word.
    const uint16_t* record = table[y];
    const std::span<const uint16_t> positions(record + 1, record[0] / 2 > 0 ? record[0] / 2 - 1 : 0);
    const auto pa = across.pairs(y);
    // Mostly the vertical result keeps every run the horizontal one kept,
    // and more at the sides: then the line is the horizontal one.
    if (contains(positions, pa)) {
      status = out.add_pairs(pa.data(), pa.size());
      continue;
    }
    try {
      joined.resize(pa.size() + positions.size());
    } catch (const std::bad_alloc&) {
      status = ZERR_NO_MEMORY;
      break;
    }
    const size_t n = imglib::runs::intersect_pairs(pa, positions, joined.data(), shape.width);
    status = out.add_pairs(joined.data(), n);
  }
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
  Page turned2 = turned;
  erode_orders(turned, turned2, g);
  HIPLIMAGE v = 0;
  if (ZERR status = union_image(turned, turned2, shape.vdpi, shape.hdpi, &v)) return status;
  Page both;
  const ZERR status = both_directions(across, v, shape, both);
  IPLImageClose(v);
  if (status != ZERR_OK) return status;
  return store(both, image);
}

}  // namespace bdr
