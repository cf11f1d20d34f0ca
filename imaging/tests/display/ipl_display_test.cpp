// Display of pages: the geometry of every fit mode, bitonal pages black and
// white and as 17-level gray, gray and colour pages, one-bit devices, each
// drawn into a device raster and compared with a reference computed here
// from the rules pixel by pixel.

#include <gtest/gtest.h>

#include <random>

#include "copy_files.h"
#include "display/dither.h"
#include "display/display_roads.h"
#include "display_pages.h"
#include "imglib.h"
#include "palette/gray_palettes.h"
#include "storage/memory_filter.h"
#include "win/profile.h"

using namespace disptest;

namespace {

class IplDisplay : public ::testing::Test {
 protected:
  void SetUp() override {
    copytest::point_filter_path();
    LONG count = 0;
    ASSERT_EQ(IPLOpen(&count, nullptr), 0);
  }
  void TearDown() override { IPLClose(nullptr, nullptr); }

  // N source pixels become M display pixels, so 2, 1 halves a side and 1, 2 doubles it. These are
  // only the requested ratios; the ones really used come back through actual().
  void ratio(LONG hN, LONG hM, LONG vN, LONG vM) {
    settings_.set(IPLS_nHorzScaleN, hN);
    settings_.set(IPLS_nHorzScaleM, hM);
    settings_.set(IPLS_nVertScaleN, vN);
    settings_.set(IPLS_nVertScaleM, vM);
  }
  std::array<LONG, 4> actual() const {
    return {settings_.get(IPLS_nHorzScaleNAct), settings_.get(IPLS_nHorzScaleMAct), settings_.get(IPLS_nVertScaleNAct),
            settings_.get(IPLS_nVertScaleMAct)};
  }
  // x and y scroll: they are the position in the scaled page that appears at the window's top left
  // corner. The call also writes the actual ratios, the scaled size and the fill flag into
  // settings_, which the tests read afterwards.
  ZERR draw(const MemoryPage& page, HDC dc, const RECT& window, LONG x = 0, LONG y = 0) {
    return IPLImageDisplay(page.get(), settings_, nullptr, dc, 0, 0, &window, nullptr, x, y, 0);
  }
  // Built before SetUp opens the library and destroyed after TearDown closes it. Each test has its
  // own, but within a test it carries ratios, rotation and flags from one draw to the next, so a
  // loop must set whatever it varies.
  Settings settings_;
};

Pixels random_bitonal(DWORD w, DWORD h, unsigned seed, unsigned black_in = 3) {
  // mt19937 gives the same sequence for a seed on every platform, so a failing page can be made
  // again from its seed.
  std::mt19937 random(seed);
  // Runs of random length, so there are thin and wide runs alike.
  Pixels p{w, h, 1, 1, std::vector<uint8_t>(size_t{w} * h)};
  for (DWORD y = 0; y < h; ++y) {
    // Each line starts with a white run. After a run the colour is drawn anew, black about once in
    // black_in times, so neighbouring runs can share a colour and merge into one longer than 7.
    uint8_t colour = 0;
    for (DWORD x = 0; x < w;) {
      const DWORD run = 1 + random() % 7;
      for (DWORD k = 0; k < run && x < w; ++k, ++x) *p.at(x, y) = colour;
      colour = random() % black_in == 0;
    }
  }
  return p;
}

// The source index whose span [T(i), T(i + 1)) holds display position d,
// T(i) = floor(i M / N): the run mapping's rule across a line.
long column_of(long d, long n, long m, long size) {
  // When reducing, several source columns share a start and only the last of them has a span that
  // is not empty. At 2:1, columns 2 and 3 both start at 1, column 4 starts at 2, so position 1
  // belongs to column 3.
  for (long i = 0; i < size; ++i) {
    if (i * m / n <= d && d < (i + 1) * m / n) return i;
  }
  // Past the last span there is no source pixel; callers count such a position as white.
  return -1;
}

// The source line of display row d: the first line that lands on it, or
// (enlarging) the line whose copy it is.
long row_of(long d, long n, long m, long size) {
  for (long i = 0; i < size; ++i) {
    if (i * m / n == d) return i;
    if (i * m / n < d && d < (i + 1) * m / n) return i;
  }
  return -1;
}

bool black(const zwin::ui::Picture& p, int x, int y) { return p.pixel(x, y) == RGB(0, 0, 0); }

TEST_F(IplDisplay, GeometryOfTheFitModesAndResolutions) {
  struct Case {
    const char* what;
    DWORD width, height, xres, yres;
    DWORD fit;  // settings id of the fit flag, 0 for none
    std::array<LONG, 4> ratios;  // requested hN, hM, vN, vM
    RECT window;
    // A page with unequal resolutions is stretched along the coarser direction. For the fits, a
    // 200 x 100 page in a 100 x 100 window needs 2:1 across and 1:1 down; fitting uses 2:1 for
    // both, filling uses 1:1 for both.
    std::array<LONG, 4> actual;
    LONG scaled_width, scaled_height;
  };
  const Case cases[] = {
      {"200 x 100 dpi doubles the height", 100, 50, 200, 100, 0, {1, 1, 1, 1}, {0, 0, 1000, 1000}, {1, 1, 1, 2}, 100, 100},
      {"100 x 200 dpi doubles the width", 100, 50, 100, 200, 0, {1, 1, 1, 1}, {0, 0, 1000, 1000}, {1, 2, 1, 1}, 200, 50},
      {"requested ratios", 100, 50, 200, 200, 0, {2, 1, 1, 3}, {0, 0, 1000, 1000}, {2, 1, 1, 3}, 50, 150},
      {"fit window: the smaller", 200, 100, 200, 200, IPLS_bFitWindow, {1, 1, 1, 1}, {0, 0, 100, 100}, {2, 1, 2, 1}, 100, 50},
      {"fill window: the larger", 200, 100, 200, 200, IPLS_bFillWindow, {1, 1, 1, 1}, {0, 0, 100, 100}, {1, 1, 1, 1}, 200, 100},
      {"fit width", 200, 100, 200, 200, IPLS_bFitWidth, {1, 1, 1, 1}, {0, 0, 100, 100}, {2, 1, 2, 1}, 100, 50},
      {"fit height", 200, 100, 200, 200, IPLS_bFitHeight, {1, 1, 1, 1}, {0, 0, 100, 300}, {1, 3, 1, 3}, 600, 300},
      {"cut at 32767", 20000, 100, 200, 200, 0, {1, 2, 1, 2}, {0, 0, 1000, 1000}, {1, 2, 1, 2}, 32767, 200},
  };
  for (const Case& c : cases) {
    Settings s;
    for (DWORD id : {IPLS_nHorzScaleN, IPLS_nHorzScaleM, IPLS_nVertScaleN, IPLS_nVertScaleM}) {
      // Indexing by the distance from the first id needs the four ratio ids to be consecutive, in
      // the order in which the table lists them.
      s.set(id, c.ratios[id - IPLS_nHorzScaleN]);
    }
    if (c.fit != 0) s.set(c.fit, 1);
    // Only the size and the resolutions matter for the geometry, so the page is plain white.
    MemoryPage page(Pixels::make(c.width, c.height, 1, 1, [](DWORD, DWORD, uint8_t* p) { *p = 0; }), c.xres, c.yres);
    RECT dest{}, visible{};
    ASSERT_EQ(ComputeDisplayGeometry(page.get(), s, 0, nullptr, &c.window, nullptr, 0, 0, &dest, &visible), 0)
        << c.what;
    // The ratios as fractions: the fit may give 200 / 100 for 2 / 1.
    const std::array<LONG, 4> got{s.get(IPLS_nHorzScaleNAct), s.get(IPLS_nHorzScaleMAct),
                                  s.get(IPLS_nVertScaleNAct), s.get(IPLS_nVertScaleMAct)};
    // Compared by cross multiplication, so ratios need not be reduced: 200 / 100 equals 2 / 1
    // because 200 * 1 = 100 * 2.
    EXPECT_EQ(got[0] * c.actual[1], got[1] * c.actual[0]) << c.what;
    EXPECT_EQ(got[2] * c.actual[3], got[3] * c.actual[2]) << c.what;
    EXPECT_EQ(s.get(IPLS_nScaleWidth), c.scaled_width) << c.what;
    EXPECT_EQ(s.get(IPLS_nScaleHeight), c.scaled_height) << c.what;
  }
}

TEST_F(IplDisplay, GeometryOnlyAndNothingVisible) {
  MemoryPage page(random_bitonal(64, 40, 1));
  Device device(100, 100, 24);
  const RECT window{0, 0, 100, 100};
  ratio(1, 2, 1, 2);
  // Without a DC: the geometry only, written back.
  EXPECT_EQ(IPLImageDisplay(page.get(), settings_, nullptr, 0, 0, 0, &window, nullptr, 0, 0, 1), -23);
  // A window handle without a DC is enough when the last argument asks for the geometry only. With
  // 0 there the same call gives -45, and with neither window nor DC the geometry call gives -23.
  const HWND any = 1;
  EXPECT_EQ(IPLImageDisplay(page.get(), settings_, nullptr, 0, any, 0, &window, nullptr, 0, 0, 0), -45);
  ASSERT_EQ(IPLImageDisplay(page.get(), settings_, nullptr, 0, any, 0, &window, nullptr, 0, 0, 1), 0);
  EXPECT_EQ(actual(), (std::array<LONG, 4>{1, 2, 1, 2}));
  // 64 columns at 1:2 give 128, although nothing was drawn.
  EXPECT_EQ(settings_.get(IPLS_nScaleWidth), 128);
  // Scrolled past the page: nothing drawn, no failure.
  ASSERT_EQ(draw(page, device.dc(), window, 0, 500), 0);
  // The page is 40 * 2 = 80 lines tall, so an offset of 500 shows none of it and the raster must
  // keep the white it started with.
  const auto p = device.picture();
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) ASSERT_EQ(p.pixel(x, y), RGB(255, 255, 255));
  // Scrolling past the end is accepted, but a negative offset is refused, and so is a descriptor
  // of 0.
  EXPECT_EQ(draw(page, device.dc(), window, -1, 0), -24);
  ImageDesc none = 0;
  EXPECT_EQ(IPLImageDisplay(none, settings_, nullptr, device.dc(), 0, 0, &window, nullptr, 0, 0, 0), -17);
}

TEST_F(IplDisplay, BitonalPageBlackAndWhite) {
  const Pixels src = random_bitonal(203, 151, 7);
  MemoryPage page(src);
  struct Case {
    LONG hN, hM, vN, vM;
  };
  // These cover the original size, reduction, enlargement, and ratios that differ between the two
  // directions.
  for (const Case& c : {Case{1, 1, 1, 1}, Case{2, 1, 2, 1}, Case{1, 2, 1, 3}, Case{3, 1, 2, 1}, Case{5, 3, 1, 1}}) {
    Device device(420, 460, 24);
    ratio(c.hN, c.hM, c.vN, c.vM);
    // The window starts away from the raster's corner, so a draw that ignored its origin would be
    // shifted by 3 and 5 pixels.
    const RECT window{3, 5, 420, 460};
    ASSERT_EQ(draw(page, device.dc(), window), 0);
    EXPECT_EQ(settings_.get(IPLS_bFillReverse), 0);
    const auto p = device.picture();
    const long sw = settings_.get(IPLS_nScaleWidth), sh = settings_.get(IPLS_nScaleHeight);
    // The scaled width rounds up: 203 columns at 5:3 give (609 + 4) / 5 = 122.
    EXPECT_EQ(sw, (203 * c.hM + c.hN - 1) / c.hN);
    long wrong = 0;
    // The window leaves 460 - 5 = 455 rows and 420 - 3 = 417 columns; what the scaled page has
    // beyond them is cut off.
    for (long Y = 0; Y < std::min(sh, 455L); ++Y) {
      const long y = row_of(Y, c.vN, c.vM, 151);
      for (long X = 0; X < std::min(sw, 417L); ++X) {
        const long x = column_of(X, c.hN, c.hM, 203);
        // Rounding up can add a column that no source span reaches. At 2:1 the width is 102, but
        // the spans end at 203 / 2 = 101, so column 101 has no source and must be white.
        const bool expected = x >= 0 && y >= 0 && *src.at(x, y);
        wrong += black(p, 3 + X, 5 + Y) != expected;
      }
    }
    EXPECT_EQ(wrong, 0) << c.hN << "/" << c.hM << " " << c.vN << "/" << c.vM;
    EXPECT_EQ(p.pixel(2, 10), RGB(255, 255, 255)) << "nothing left of the window";
  }
}

// Gray cells of 4 x 4, 3 x 3 and 2 x 2 sub-pixels, upright and turned half
// way: each display pixel counts the black sub-pixels of its cell at G times
// the scale; 17 levels (3 x 3 spread over them), 5 levels for 2 x 2.
TEST_F(IplDisplay, BitonalPageAsGrays) {
  // Black and white runs are equally likely here, which spreads the cell counts over more gray
  // levels than the default of one in three.
  const Pixels src = random_bitonal(301, 211, 11, 2);
  MemoryPage page(src);
  settings_.set(IPLS_bScaleToGray, 1);
  struct Case {
    // g is the side of the cell in sub-pixels; n and m are the same ratio across and down.
    LONG g, n, m, rotation;
  };
  const Case cases[] = {{4, 1, 1, 1}, {4, 3, 1, 1}, {4, 4, 3, 1}, {4, 2, 3, 1}, {3, 3, 1, 1},
                        {3, 2, 3, 1}, {2, 3, 1, 1}, {2, 4, 3, 1}, {4, 3, 1, 4}, {2, 2, 3, 4}};
  for (const Case& c : cases) {
    settings_.set(IPLS_nScaleGrayBpp, c.g);
    settings_.set(IPLS_uRotation, c.rotation);
    ratio(c.n, c.m, c.n, c.m);
    Device device(310, 230, 24);
    const RECT window{0, 0, 310, 230};
    ASSERT_EQ(draw(page, device.dc(), window, 2, 3), 0);
    // The gray road leaves this flag at 1, where the black and white road above leaves it at 0.
    EXPECT_EQ(settings_.get(IPLS_bFillReverse), 1);
    const auto p = device.picture();
    const long sw = settings_.get(IPLS_nScaleWidth), sh = settings_.get(IPLS_nScaleHeight);
    // The source column and line of every sub-pixel column and row.
    std::vector<long> xs(size_t(312 * c.g)), ys(size_t(233 * c.g));
    // The sub-pixel grid is g times finer, so its ratio is n : m * g. With g 4 and 3:1 that is
    // 3:4, and display column 1, sub-columns 4 to 7, takes source columns 3, 4, 5 and 5. The sizes
    // 312 and 233 are the window plus the scroll offsets.
    for (size_t f = 0; f < xs.size(); ++f) xs[f] = column_of(long(f), c.n, c.m * c.g, 301);
    for (size_t f = 0; f < ys.size(); ++f) ys[f] = row_of(long(f), c.n, c.m * c.g, 211);
    // A half turn mirrors both axes. Positions are mapped as for an upright page and only the
    // source pixel is then taken from the opposite corner, 300 - x and 210 - y, the last column
    // and line being 300 and 210.
    const bool turned = c.rotation == 4;
    long wrong = 0;
    for (long Y = 3; Y < std::min(sh, 233L); ++Y) {
      for (long X = 2; X < std::min(sw, 312L); ++X) {
        int count = 0;
        for (long fy = Y * c.g; fy < (Y + 1) * c.g; ++fy) {
          const long y = ys[size_t(fy)];
          // Sub-pixels beyond the page add nothing, so a cell on the edge comes out lighter.
          if (y < 0) continue;
          for (long fx = X * c.g; fx < (X + 1) * c.g; ++fx) {
            const long x = xs[size_t(fx)];
            count += x >= 0 && *src.at(turned ? 300 - x : x, turned ? 210 - y : y);
          }
        }
        // The count of black sub-pixels selects the gray. A 3 x 3 cell has at most 9, spread over
        // the 17 levels by count * 16 / 9: 5 gives level 8 and 9 gives level 16. A 2 x 2 cell has
        // its own table of 5.
        const int g = c.g == 2   ? imglib::palette::kGray5[count]
                      : c.g == 3 ? imglib::palette::kGray17[count * 16 / 9]
                                 : imglib::palette::kGray17[count];
        // X and Y are positions in the scaled page; taking off the scroll offset gives the raster
        // position.
        wrong += p.pixel(X - 2, Y - 3) != RGB(g, g, g);
      }
    }
    EXPECT_EQ(wrong, 0) << c.g << "x" << c.g << " " << c.n << "/" << c.m << " rotation " << c.rotation;
  }
}

TEST_F(IplDisplay, QuarterAndHalfTurns) {
  const Pixels src = random_bitonal(57, 33, 5);
  MemoryPage page(src);
  struct Case {
    LONG rotation;
    // Source pixel shown at display (X, Y).
    std::function<std::pair<long, long>(long, long)> at;
    long w, h;
  };
  // Rotation 2 puts the source's bottom left pixel (0, 32) at the display's origin, a quarter turn
  // clockwise; 8 puts the top right one (56, 0) there, a quarter turn the other way. Both swap
  // width and height.
  const Case cases[] = {
      {4, [](long X, long Y) { return std::pair{56 - X, 32 - Y}; }, 57, 33},
      {2, [](long X, long Y) { return std::pair{Y, 32 - X}; }, 33, 57},
      {8, [](long X, long Y) { return std::pair{56 - Y, X}; }, 33, 57},
  };
  for (const Case& c : cases) {
    settings_.set(IPLS_uRotation, c.rotation);
    Device device(80, 80, 24);
    ASSERT_EQ(draw(page, device.dc(), RECT{0, 0, 80, 80}), 0) << c.rotation;
    EXPECT_EQ(settings_.get(IPLS_nScaleWidth), c.w);
    const auto p = device.picture();
    long wrong = 0;
    for (long Y = 0; Y < c.h; ++Y)
      for (long X = 0; X < c.w; ++X) {
        const auto [x, y] = c.at(X, Y);
        wrong += black(p, X, Y) != (*src.at(x, y) != 0);
      }
    EXPECT_EQ(wrong, 0) << "rotation " << c.rotation;
  }
}

TEST_F(IplDisplay, GrayAndColourPagesNearestNeighbour) {
  const Pixels gray = Pixels::make(97, 61, 8, 1, [](DWORD x, DWORD y, uint8_t* p) { *p = static_cast<uint8_t>(x * 7 + y * 13); });
  // The samples lie in the order blue, green, red, which is why the comparison below builds its
  // colour from s[2], s[1], s[0].
  const Pixels colour = Pixels::make(97, 61, 8, 3, [](DWORD x, DWORD y, uint8_t* p) {
    p[0] = static_cast<uint8_t>(x * 5);
    p[1] = static_cast<uint8_t>(y * 3);
    p[2] = static_cast<uint8_t>(x ^ y);
  });
  MemoryPage gray_page(gray), colour_page(colour);
  for (const auto& [n, m] : {std::pair{1, 1}, std::pair{1, 2}, std::pair{3, 2}}) {
    ratio(n, m, n, m);
    for (const Pixels* src : {&gray, &colour}) {
      const MemoryPage& page = src == &gray ? gray_page : colour_page;
      Device device(200, 130, 24);
      ASSERT_EQ(draw(page, device.dc(), RECT{0, 0, 200, 130}), 0);
      EXPECT_EQ(settings_.get(IPLS_bFillReverse), 1);
      const auto p = device.picture();
      const long sw = settings_.get(IPLS_nScaleWidth), sh = settings_.get(IPLS_nScaleHeight);
      long wrong = 0;
      for (long Y = 0; Y < std::min(sh, 130L); ++Y)
        for (long X = 0; X < std::min(sw, 200L); ++X) {
          // The nearest source pixel is the quotient rounded down: at 3:2, column 5 shows source
          // column 15 / 2 = 7. The limits 96 and 60 keep the reference inside the page.
          const uint8_t* s = src->at(std::min<long>(X * n / m, 96), std::min<long>(Y * n / m, 60));
          const COLORREF want = src->samples == 3 ? RGB(s[2], s[1], s[0]) : RGB(s[0], s[0], s[0]);
          wrong += p.pixel(X, Y) != want;
        }
      EXPECT_EQ(wrong, 0) << n << "/" << m << " samples " << src->samples;
    }
  }
}

// A page that an in-memory descriptor holds only as coded data, as a
// scanned page arrives from the engine, is drawn as the same page held as
// lines is, on either road, and again on the next paint.
TEST_F(IplDisplay, PagesHeldCodedAreDrawnAsTheirLines) {
  struct Case {
    const char* name;
    Pixels page;
    DWORD coding;
  };
  const Case cases[] = {
      {"bitonal_g4", random_bitonal(203, 151, 5), ZGCOMPG4},
      {"colour_packbytes", Pixels::make(97, 61, 8, 3, [](DWORD x, DWORD y, uint8_t* p) {
         p[0] = static_cast<uint8_t>(x * 5);
         p[1] = static_cast<uint8_t>(y * 3);
         p[2] = static_cast<uint8_t>(x ^ y);
       }),
       ZGCOMPPACKBYTES},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The same pixels held as lines serve both as the source of the coded copy and as the page
    // whose drawing is the reference.
    const MemoryPage lines(c.page);
    ImageDesc coded = 0;
    ASSERT_EQ(IPLStorageCreateDescrip(0, STGFLT_ID_MEMORY, &coded, IPL_STG_BY_ID), 0);
    ZERR s = 0;
    // The coding is set before the copy, which then stores its data in that form.
    SetImageAttr(coded, IMGATTR_COMPFORMAT, static_cast<LPARAM>(c.coding), &s);
    Settings copy;
    ASSERT_EQ(IPLImageCopy(lines.get(), coded, copy), 0);
    // Without this check the test could pass on a page that also holds its lines, and no decoding
    // would be tried.
    ASSERT_EQ(GetImageAttr(coded, IMGATTR_MEMOFFERS, &s), DWORD{IMGMEM_OFFERS_CODED}) << "held coded only";
    const RECT window{0, 0, 240, 180};
    Device expected(240, 180, 24);
    ASSERT_EQ(draw(lines, expected.dc(), window), 0);
    // The second paint uses the same descriptor, so whatever the first one left in it must still
    // give the same picture.
    for (int paint = 1; paint <= 2; ++paint) {
      Device device(240, 180, 24);
      ASSERT_EQ(IPLImageDisplay(coded, settings_, nullptr, device.dc(), 0, 0, &window, nullptr, 0, 0, 0), 0)
          << "paint " << paint;
      // The whole raster is compared, including the white around the page.
      EXPECT_TRUE(device.picture().bgr == expected.picture().bgr) << "paint " << paint;
    }
    DeleteImageDesc(coded);
  }
}

// A page held coded whose data are broken fails to draw at every paint, with
// the decoding's status, but is decoded once: its descriptor remembers the
// failure until the page changes, and a page stored there afresh draws.
TEST_F(IplDisplay, ABrokenCodedPageIsDecodedOnceAndFailsAtEveryPaint) {
  const Pixels pixels = random_bitonal(203, 151, 5);
  const MemoryPage lines(pixels);
  ImageDesc held = 0;
  ASSERT_EQ(IPLStorageCreateDescrip(0, STGFLT_ID_MEMORY, &held, IPL_STG_BY_ID), 0);
  // Nothing copies a page's description into this descriptor, so its size, depth, resolution and
  // coding are set by hand before the image is created.
  const std::pair<DWORD, DWORD> attributes[] = {
      {IMGATTR_WIDTH, 203},         {IMGATTR_HEIGHT, 151}, {IMGATTR_BITSPERSAMPLE, 1}, {IMGATTR_SAMPLESPERPIXEL, 1},
      {IMGATTR_XRES, 200},          {IMGATTR_YRES, 200},   {IMGATTR_COMPFORMAT, ZGCOMPG4}};
  ZERR s = 0;
  for (auto [id, value] : attributes) SetImageAttr(held, id, static_cast<LPARAM>(value), &s);
  ASSERT_EQ(s, 0);
  ASSERT_EQ(CreateImage(held), 0);
  std::vector<uint8_t> broken(40, 0);  // no code at all
  DWORD written = 0;
  ASSERT_EQ(ImageDataStore(held, broken.data(), static_cast<DWORD>(broken.size()), &written, 1), 0);
  ASSERT_EQ(GetImageAttr(held, IMGATTR_MEMOFFERS, &s), DWORD{IMGMEM_OFFERS_CODED});

  // The library's own copies (a decode is one) report their lines there.
  auto lines_decoded = [] {
    DWORD n = 0;
    IPLGet(imglib::storage::memory_settings(), IPLS_uLinesDecomped, 0, &n, sizeof n);
    return n;
  };
  // A marker put in place of the line count. A further decode would overwrite it, so finding it
  // unchanged after a paint shows that none ran.
  constexpr DWORD kUntouched = 0xBEEF;
  const RECT window{0, 0, 240, 180};
  for (int paint = 1; paint <= 3; ++paint) {
    SCOPED_TRACE(paint);
    // The first paint is the one that may decode, so the marker is set only from the second paint
    // on.
    if (paint > 1) IPLSet(imglib::storage::memory_settings(), IPLS_uLinesDecomped, 0, kUntouched, sizeof(DWORD));
    Device device(240, 180, 24);
    EXPECT_EQ(IPLImageDisplay(held, settings_, nullptr, device.dc(), 0, 0, &window, nullptr, 0, 0, 0), ZERR_BAD_DATA);
    if (paint > 1) {
      EXPECT_EQ(lines_decoded(), kUntouched) << "decoded again";
    }
  }

  // The page changes: the good page coded into the same descriptor.
  Settings copy;
  // Storing into the same descriptor has to clear the remembered failure; otherwise the draw below
  // would still return ZERR_BAD_DATA.
  ASSERT_EQ(IPLImageCopy(lines.get(), held, copy), 0);
  ASSERT_EQ(GetImageAttr(held, IMGATTR_MEMOFFERS, &s), DWORD{IMGMEM_OFFERS_CODED});
  Device expected(240, 180, 24);
  ASSERT_EQ(draw(lines, expected.dc(), window), 0);
  Device device(240, 180, 24);
  ASSERT_EQ(IPLImageDisplay(held, settings_, nullptr, device.dc(), 0, 0, &window, nullptr, 0, 0, 0), 0);
  EXPECT_TRUE(device.picture().bgr == expected.picture().bgr);
  DeleteImageDesc(held);
}

TEST_F(IplDisplay, MidGrayOnAOneBitDeviceGivesTheBayerPattern) {
  // The reference compares the plain value 128 with the matrix, so the printer's gamma level is
  // set before anything is drawn on a printer device.
  ASSERT_TRUE(WritePrivateProfileStringA("Printer Settings", "GammaLevel", "0", "Zivra200.ini"));
  MemoryPage page(Pixels::make(40, 40, 8, 1, [](DWORD, DWORD, uint8_t* p) { *p = 128; }));
  Device printer(64, 64, 1, DT_RASPRINTER);
  const LONG before = settings_.get(IPLS_bFillReverse);
  ASSERT_EQ(draw(page, printer.dc(), RECT{0, 0, 64, 64}, 3, 5), 0);
  EXPECT_EQ(settings_.get(IPLS_bFillReverse), before) << "the one-bit road leaves it";
  const auto p = printer.picture();
  long wrong = 0, white = 0;
  // The offset 3, 5 leaves 40 - 3 = 37 columns and 40 - 5 = 35 rows of the page in view.
  for (int Y = 0; Y < 35; ++Y)
    for (int X = 0; X < 37; ++X) {
      // The matrix is anchored to the scaled page, not to the window: raster pixel (0, 0) uses row
      // 5, column 3. The mask 15 repeats the 16 x 16 pattern, and a pixel is white when its gray
      // reaches the threshold.
      const bool want_white = 128 >= imglib::display::kBayer16[(Y + 5) & 15][(X + 3) & 15];
      white += want_white;
      wrong += (p.pixel(X, Y) == RGB(255, 255, 255)) != want_white;
    }
  EXPECT_EQ(wrong, 0);
  // Makes sure the pattern has a fair share of white: more than 431 of the 1295 pixels.
  EXPECT_GT(white, 35 * 37 / 3);
  // A 24-bit page of the same gray dithers alike.
  MemoryPage colour(Pixels::make(40, 40, 8, 3, [](DWORD, DWORD, uint8_t* p) { p[0] = p[1] = p[2] = 128; }));
  Device again(64, 64, 1, DT_RASPRINTER);
  ASSERT_EQ(draw(colour, again.dc(), RECT{0, 0, 64, 64}, 3, 5), 0);
  const auto q = again.picture();
  for (int Y = 0; Y < 35; ++Y)
    for (int X = 0; X < 37; ++X) ASSERT_EQ(q.pixel(X, Y), p.pixel(X, Y)) << X << "," << Y;
  // Interpolated and enlarged 1:2, a gray, a colour and a palette page
  // (index 7 the gray among colours) of that gray dither alike.
  std::vector<uint8_t> colours(1024);
  // Blue rises and red falls with the index, so the palette is not a gray one and the page must go
  // through its colours; index 7 alone is then made the gray 128.
  for (size_t i = 0; i < 256; ++i) colours[i * 4] = static_cast<uint8_t>(i), colours[i * 4 + 2] = static_cast<uint8_t>(255 - i);
  colours[7 * 4] = colours[7 * 4 + 1] = colours[7 * 4 + 2] = 128;
  MemoryPage indexed(Pixels::make(40, 40, 8, 1, [](DWORD, DWORD, uint8_t* p) { *p = 7; }), 200, 200, &colours);
  settings_.set(IPLS_bDisplayGlobalPal2, 1);
  ratio(1, 2, 1, 2);
  // Blending equal values gives the same value, so all three pages stay at 128 and can share one
  // reference. Enlarged to 80 x 80 and scrolled by 3, 5, they still fill the 64 x 64 raster.
  for (const MemoryPage* shown : {&page, &colour, &indexed}) {
    Device enlarged(64, 64, 1, DT_RASPRINTER);
    ASSERT_EQ(draw(*shown, enlarged.dc(), RECT{0, 0, 64, 64}, 3, 5), 0);
    const auto e = enlarged.picture();
    long off = 0;
    for (int Y = 0; Y < 64; ++Y)
      for (int X = 0; X < 64; ++X) {
        off += (e.pixel(X, Y) == RGB(255, 255, 255)) != (128 >= imglib::display::kBayer16[(Y + 5) & 15][(X + 3) & 15]);
      }
    EXPECT_EQ(off, 0) << (shown == &page ? "gray" : shown == &colour ? "colour" : "palette");
  }
}

TEST_F(IplDisplay, ReadBandsOfRunLines) {
  const Pixels src = random_bitonal(70, 20, 3);
  MemoryPage page(src);
  // 10 bytes a line, while the 64 pixels of the rectangle need only 8; the room for 20 lines is
  // more than a read of 10 uses.
  uint8_t band[10 * 20];
  const RECT rect{5, 2, 69, 12};
  // Flags: a set bit black, the leftmost pixel in the low bit.
  ASSERT_EQ(IPLImageRead(page.image(), settings_, &rect, band, 10, 0), 0);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 64; ++x) {
      // Pixel 9 is bit 1 of byte 1, counted from the low end. Columns are relative to the
      // rectangle, hence the 5 and 2 added on the source side.
      const bool bit = (band[y * 10 + x / 8] >> (x % 8)) & 1;
      ASSERT_EQ(bit, *src.at(5 + x, 2 + y) != 0) << x << "," << y;
    }
  const RECT empty{5, 2, 5, 12};
  EXPECT_EQ(IPLImageRead(page.image(), settings_, &empty, band, 10, 0), -95);
  // 64 pixels take 8 bytes, so a line length of 7 is refused. An empty rectangle has a status of
  // its own, -95.
  EXPECT_EQ(IPLImageRead(page.image(), settings_, &rect, band, 7, 0), -24) << "a line does not fit";
  EXPECT_EQ(IPLImageRead(page.image(), settings_, nullptr, band, 10, 0), -24);
  const RECT past{0, 15, 64, 25};
  ASSERT_EQ(IPLImageRead(page.image(), settings_, &past, band, 10, IPL_READ_INVERT | IPL_READ_MSB_FIRST), 0);
  for (int x = 0; x < 10; ++x) EXPECT_EQ(band[7 * 10 + x], 0xFF) << "lines after the page are white";
}

TEST(IplDisplayBands, NeverLargerThanTheBuffer) {
  using namespace imglib::display;
  // The height of 100000 is too large to be the limit here, so the buffer decides: the lines
  // returned must fit and one more must not. 49982 is the longest line accepted; one byte more
  // gives -49 below.
  for (size_t line : {1u, 4u, 32u, 864u, 4096u, 32768u, 49982u}) {
    LONG lines = 0;
    ASSERT_EQ(lines_per_band(kBitonalBandBytes, line, 100000, lines), 0);
    EXPECT_LE(line * static_cast<size_t>(lines), kBitonalBandBytes);
    EXPECT_GT(line * static_cast<size_t>(lines + 1), kBitonalBandBytes);
  }
  LONG lines = 0;
  EXPECT_EQ(lines_per_band(kBitonalBandBytes, 49983, 10, lines), -49);
  EXPECT_EQ(lines_per_band(kMultiBitBandBytes, 300, 7, lines), 0);
  EXPECT_EQ(lines, 7) << "at most the destination's height";
}

}  // namespace

namespace {

// A gray page whose source had no colour map (no palette entries) shows its
// bytes as grays.
TEST_F(IplDisplay, GrayPageWithoutAPaletteShowsGrays) {
  MemoryPage page(Pixels::make(16, 4, 8, 1, [](DWORD x, DWORD, uint8_t* p) { *p = static_cast<uint8_t>(x * 16); }));
  // With the count of colours at 0 there is no palette to look the bytes up in, and byte 16 * x
  // must come out as that gray.
  ASSERT_EQ(ipltest::set(page.image(), IPLI_uNumColors, 0), 0);
  Device device(20, 8, 24);
  ASSERT_EQ(draw(page, device.dc(), RECT{0, 0, 20, 8}), 0);
  const auto p = device.picture();
  for (int x = 0; x < 16; ++x) EXPECT_EQ(p.pixel(x, 2), RGB(x * 16, x * 16, x * 16)) << x;
}

}  // namespace

namespace {

// Gray and colour pages turn with the settings' rotation, and back again:
// each display pixel shows the source pixel the turn puts there.
TEST_F(IplDisplay, GrayAndColourPagesTurned) {
  const Pixels gray = Pixels::make(23, 13, 8, 1, [](DWORD x, DWORD y, uint8_t* p) { *p = static_cast<uint8_t>(x * 11 + y * 17); });
  const Pixels colour = Pixels::make(23, 13, 8, 3, [](DWORD x, DWORD y, uint8_t* p) {
    p[0] = static_cast<uint8_t>(x * 9), p[1] = static_cast<uint8_t>(y * 19), p[2] = static_cast<uint8_t>(x * y);
  });
  struct Case {
    LONG rotation;
    // Source pixel shown at display (X, Y).
    std::function<std::pair<long, long>(long, long)> at;
    long w, h;
  };
  // The upright case comes last, after a quarter turn with the same settings and page, so anything
  // the turns left behind would show.
  const Case cases[] = {
      {2, [](long X, long Y) { return std::pair{Y, 12 - X}; }, 13, 23},
      {4, [](long X, long Y) { return std::pair{22 - X, 12 - Y}; }, 23, 13},
      {8, [](long X, long Y) { return std::pair{22 - Y, X}; }, 13, 23},
      {1, [](long X, long Y) { return std::pair{X, Y}; }, 23, 13},
  };
  for (const Pixels* src : {&gray, &colour}) {
    MemoryPage page(*src);
    for (const Case& c : cases) {
      settings_.set(IPLS_uRotation, c.rotation);
      Device device(30, 30, 24);
      ASSERT_EQ(draw(page, device.dc(), RECT{0, 0, 30, 30}), 0) << c.rotation;
      EXPECT_EQ(settings_.get(IPLS_nScaleWidth), c.w);
      EXPECT_EQ(settings_.get(IPLS_nScaleHeight), c.h);
      const auto p = device.picture();
      long wrong = 0;
      for (long Y = 0; Y < c.h; ++Y)
        for (long X = 0; X < c.w; ++X) {
          const auto [x, y] = c.at(X, Y);
          const uint8_t* s = src->at(x, y);
          wrong += p.pixel(X, Y) != (src->samples == 3 ? RGB(s[2], s[1], s[0]) : RGB(s[0], s[0], s[0]));
        }
      EXPECT_EQ(wrong, 0) << "rotation " << c.rotation << " samples " << src->samples;
      // The first pixel to the right of the page; it would be painted if width and height were not
      // swapped for a quarter turn.
      EXPECT_EQ(p.pixel(c.w, 0), RGB(255, 255, 255)) << "nothing past the turned page";
    }
  }
}

}  // namespace

namespace {

// With interpolation (bDisplayGlobalPal2) each kind of page is drawn as its
// bilinear scaler makes the shown rectangle, across several bands, scrolled:
// colour pages by the colour scaler, gray pages and pages of a gray palette
// by the gray scaler (indexes taken as grays), other palette pages by the
// palette scaler through the page's palette.
TEST_F(IplDisplay, InterpolatedPagesAsTheirScalersMakeThem) {
  std::mt19937 random(17);
  std::vector<uint8_t> colours(1024), reversed_grays(1024);  // blue, green, red, 0
  for (size_t i = 0; i < 256; ++i) {
    for (int c = 0; c < 3; ++c) colours[i * 4 + c] = static_cast<uint8_t>(random());
    // Index i stands for gray 255 - i, so a draw that showed the indexes themselves as grays would
    // come out as a negative.
    for (int c = 0; c < 3; ++c) reversed_grays[i * 4 + c] = static_cast<uint8_t>(255 - i);
  }
  // The palette scaler's view of the colour palette: red, green, blue, and
  // the entries sorted by their largest channel.
  std::vector<uint8_t> rgb(1024);
  std::vector<IPLSortedColor> sorted(256);
  for (size_t i = 0; i < 256; ++i) {
    const uint8_t* q = &colours[i * 4];
    rgb[i * 4] = q[2], rgb[i * 4 + 1] = q[1], rgb[i * 4 + 2] = q[0];
    // The sort key is the largest channel, followed by red, green and blue and the entry's index
    // in the palette, so the index survives the sorting.
    sorted[i] = IPLSortedColor{std::max({q[0], q[1], q[2]}), q[2], q[1], q[0], static_cast<DWORD>(i)};
  }
  // Entries with equal keys keep their palette order, which makes the table the same on every run.
  std::stable_sort(sorted.begin(), sorted.end(), [](auto& a, auto& b) { return a.value < b.value; });

  const Pixels gray = Pixels::make(150, 100, 8, 1, [&](DWORD, DWORD, uint8_t* p) { *p = static_cast<uint8_t>(random()); });
  const Pixels colour = Pixels::make(150, 100, 8, 3, [&](DWORD, DWORD, uint8_t* p) {
    for (int c = 0; c < 3; ++c) p[c] = static_cast<uint8_t>(random());
  });
  enum Kind { kGray, kColour, kPalette, kGrayPalette };
  struct Case {
    const char* name;
    Kind kind;
    LONG n, m;
  };
  for (const Case& c : {Case{"gray 1:2", kGray, 1, 2}, Case{"gray 3:2", kGray, 3, 2}, Case{"colour 1:3", kColour, 1, 3},
                        Case{"colour 5:3", kColour, 5, 3}, Case{"palette 1:2", kPalette, 1, 2},
                        Case{"gray palette 2:5", kGrayPalette, 2, 5}}) {
    // Both palette kinds use the gray page's bytes as indexes; only the palette handed over
    // differs.
    const std::vector<uint8_t>* palette =
        c.kind == kPalette ? &colours : c.kind == kGrayPalette ? &reversed_grays : nullptr;
    MemoryPage page(c.kind == kColour ? colour : gray, 200, 200, palette);
    settings_.set(IPLS_bDisplayGlobalPal2, 1);
    ratio(c.n, c.m, c.n, c.m);
    const LONG W = 290, H = 270, xoff = 7, yoff = 11;
    Device device(W, H, 24);
    ASSERT_EQ(draw(page, device.dc(), RECT{0, 0, W, H}, xoff, yoff), 0) << c.name;
    const LONG sw = settings_.get(IPLS_nScaleWidth), sh = settings_.get(IPLS_nScaleHeight);
    // The visible part in scaled page coordinates. The gray page at 1:2 is 300 x 200, so this is 7
    // to 297 across and 11 to 200 down, 290 x 189 pixels.
    const RECT shown{xoff, yoff, std::min(sw, xoff + W), std::min(sh, yoff + H)};
    const LONG w = shown.right - shown.left, h = shown.bottom - shown.top;
    const size_t bytes = c.kind == kColour ? 3 : 1;
    // A picture that fits one band would not test the joins between bands, so the enlarged cases
    // must exceed the 50000 bytes of one.
    if (c.n < c.m) {
      ASSERT_GT(size_t(h) * w * bytes, 50000u) << c.name << ": more than one band";
    }
    std::vector<uint8_t> want(size_t(w) * h * bytes);
    const LONG step = static_cast<LONG>(w * bytes);
    // The scaler starts each band afresh from the band's top line.
    LONG band = 0;
    // The band height follows from lines padded to 4 bytes, although the reference buffer is
    // packed: 290 colour pixels take 870 bytes, padded 872, and 57 such lines fit in 50000.
    ASSERT_EQ(imglib::display::lines_per_band(50000, (w * bytes + 3) & ~size_t{3}, h, band), 0);
    for (LONG top = 0; top < h; top += band) {
      // The last band is cut to the lines that remain.
      const RECT part{shown.left, shown.top + top, shown.right, shown.top + std::min(h, top + band)};
      uint8_t* out = &want[size_t(top) * step];
      if (c.kind == kColour) {
        ASSERT_EQ(IPLScale24BitBilinear(page.image(), out, step, &part, c.n, c.m, c.n, c.m), 0);
      } else if (c.kind == kPalette) {
        ASSERT_EQ(IPLScale8BitColorBilinear(page.image(), out, step, &part, c.n, c.m, c.n, c.m, rgb.data(),
                                            sorted.data()),
                  0);
      } else {
        ASSERT_EQ(IPLScale8BitBilinear(page.image(), out, step, &part, c.n, c.m, c.n, c.m), 0);
      }
    }
    const auto p = device.picture();
    long wrong = 0, blended = 0;
    for (LONG y = 0; y < h; ++y)
      for (LONG x = 0; x < w; ++x) {
        const uint8_t* v = &want[(size_t(y) * w + x) * bytes];
        COLORREF expected = RGB(v[0], v[0], v[0]);
        if (c.kind == kColour) expected = RGB(v[2], v[1], v[0]);
        // For both palette kinds the scaler's output is still an index, so the expected colour is
        // looked up afterwards.
        if (palette != nullptr) {
          const uint8_t* q = &(*palette)[size_t{v[0]} * 4];
          expected = RGB(q[2], q[1], q[0]);
        }
        wrong += p.pixel(x, y) != expected;
        // Counts the pixels that differ from plain nearest neighbour. Without this the test could
        // pass with a scaler that does not blend; the random bytes make blended values differ
        // nearly everywhere.
        if (c.kind == kGray) {
          const uint8_t* s = gray.at(std::min<LONG>((x + xoff) * c.n / c.m, 149), std::min<LONG>((y + yoff) * c.n / c.m, 99));
          blended += v[0] != *s;
        }
      }
    EXPECT_EQ(wrong, 0) << c.name;
    if (c.kind == kGray) {
      EXPECT_GT(blended, w * h / 2) << c.name << ": not nearest neighbour";
    }
  }
}

}  // namespace
