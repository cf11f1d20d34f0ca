/*
 * Builds test pages in code, so that each run of the tests sees the same pixels. Shapes are drawn
 * as black runs on white rows, and noise comes from a generator with a fixed seed, used without a
 * distribution because only the raw numbers are the same on every platform. Real pages are read
 * from the fixture directory through libtiff.
 */
#include "synthetic_pages.h"

#include <algorithm>
#include <random>

#include "tiff_peer.h"

namespace imgtest {
namespace {

// Blackens from up to, but not including, to. The part beyond the page is cut off, so callers may
// draw past the right edge.
void fill_run(Page& p, unsigned y, unsigned from, unsigned to) {
  for (unsigned x = from; x < std::min(to, p.width); ++x) p.set(x, y);
}

Page noise(unsigned w, unsigned h, unsigned seed, unsigned black_per_256) {
  Page p(w, h);
  std::mt19937 rng(seed);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x)
      if (rng() % 256 < black_per_256) p.set(x, y);
  return p;
}

}  // namespace

std::vector<NamedPage> synthetic_pages() {
  std::vector<NamedPage> pages;
  {
    pages.push_back({"blank", Page(1728, 3)});
  }
  {
    Page p(1728, 3);
    // Fills whole bytes, which leaves no stray padding bits because 1728 is a multiple of 8.
    std::fill(p.bits.begin(), p.bits.end(), 0xFF);
    pages.push_back({"solid", p});
  }
  {
    // Starts black, ends black, both, and a single pixel at either edge.
    Page p(100, 6);
    fill_run(p, 0, 0, 10);
    fill_run(p, 1, 90, 100);
    fill_run(p, 2, 0, 10);
    fill_run(p, 2, 90, 100);
    fill_run(p, 3, 0, 1);
    fill_run(p, 4, 99, 100);
    fill_run(p, 5, 1, 99);
    pages.push_back({"edges", p});
  }
  {
    Page p(64, 8);
    for (unsigned y = 0; y < p.height; ++y)
      for (unsigned x = y % 2; x < p.width; x += 2) p.set(x, y);
    pages.push_back({"checks", p});
  }
  {
    // Stripes that drift by 1..5 columns a line: every vertical mode, pass
    // and horizontal modes.
    Page p(300, 40);
    for (unsigned y = 0; y < p.height; ++y)
      for (unsigned s = 0; s < 12; ++s) {
        // Each stripe has its own slot of 25 columns and wraps after 20: stripe 3 moves 4 columns
        // a line, by 0, 4, 8, 12, 16 and back to 0.
        const unsigned from = s * 25 + (y * (s % 5 + 1)) % 20;
        fill_run(p, y, from, from + 3 + s % 7);
      }
    pages.push_back({"drifting stripes", p});
  }
  pages.push_back({"noise", noise(301, 30, 7, 128)});
  pages.push_back({"sparse noise", noise(1000, 30, 8, 6)});
  pages.push_back({"width 1", noise(1, 20, 9, 128)});
  pages.push_back({"width 7", noise(7, 20, 10, 128)});
  pages.push_back({"width 9", noise(9, 20, 11, 128)});
  {
    Page p(8000, 4);
    fill_run(p, 0, 5200, 8000);
    fill_run(p, 1, 1, 2701);
    fill_run(p, 2, 0, 7999);
    fill_run(p, 3, 2624, 2625);
    pages.push_back({"long runs", p});
  }
  {
    // The largest width that a 16-bit run-transition entry can hold.
    Page p(65535, 3);
    fill_run(p, 1, 0, 65535);
    fill_run(p, 2, 30000, 30001);
    pages.push_back({"widest", p});
  }
  return pages;
}

Page every_run_page() {
  // The row for n = 2700 needs 2 x 2700 = 5400 columns for its first white and black run, so both
  // fit whole. The second black run starts at 3n + 1; it is cut from n = 1500 on and gone from n =
  // 2000.
  const unsigned width = 6000, runs = 2701;
  Page p(width, runs + 4);
  for (unsigned n = 0; n < runs; ++n) {
    // A white run of n, a black run of n, then a white run of n + 1 ...
    unsigned x = n;
    fill_run(p, n, x, x + n);
    x += n + n + 1;
    fill_run(p, n, x, x + n + 1);
  }
  fill_run(p, runs, 0, width);          // black 6000
  fill_run(p, runs + 1, width - 1, width);  // white 5999
  fill_run(p, runs + 2, 1, width);      // black 5999 from column 1
  fill_run(p, runs + 3, 0, 5248);       // black 5248 = 2 x 2560 + 128
  return p;
}

Page fixture_page(const std::string& name) {
  Page p;
  // A file that libtiff cannot open leaves the page empty, with width 0.
  tiff_decode(read_binary_file(std::string(IMGLIB_FIXTURES) + "/" + name), &p);
  return p;
}

}  // namespace imgtest
