// The two shears against plain per-pixel forms of their rules, on small and
// random pages; the shear's figures; markers and quiet lines.

#include <random>

#include "correct.h"
#include "skew_pages.h"

namespace {

using namespace skwtest;

TEST(DeskewShear, PlanRefusesPitchesItCannotShear) {
  skw::Shear s;
  // A pitch under 10 in size is less than one whole line per step, so n would be 0.
  for (int p : {1, 9, -1, -9}) EXPECT_EQ(skw::plan(p, 1000, 1000, s), ZERR_BAD_PARAM) << p;
  EXPECT_EQ(skw::plan(10, 100, 3000, s), ZERR_BAD_PARAM) << "V = 1500 above W";
  // P = -123 splits into n = 12 whole lines and the fraction pattern for 3 tenths. V is 20000 /
  // 123 = 162, halved to 81, and hs is 10000 / 123 = 81, halved to 40.
  ASSERT_EQ(skw::plan(-123, 1000, 2000, s), 0);
  EXPECT_EQ(s.sign, -1);
  EXPECT_EQ(s.n, 12u);
  EXPECT_EQ(s.pattern, skw::kFractionPattern[3]);
  EXPECT_EQ(s.v, 2000 * 10 / 123 / 2);
  EXPECT_EQ(s.hs, 1000 * 10 / 123 / 2);
  ASSERT_EQ(skw::plan(0, 1000, 2000, s), 0);
  EXPECT_EQ(s.a, 64000u);
  EXPECT_EQ(s.v, 0) << "P = 0 shifts by at most one pixel";
  EXPECT_EQ(s.hs, 0);
}

// Columns of each band, by the band rule written per column.
long band_of(const skw::Shear& s, uint32_t x, uint32_t width, bool bits) {
  // Adds up band widths of n or n + 1 columns, as the pattern bits say, until one ends beyond x. n
  // must be at least 1, or the loop might not end.
  uint64_t position = 0;
  for (long t = 0;; ++t) {
    position += s.n + (skw::pattern_bit(s.pattern, uint32_t(t)) ? 1 : 0);
    // Without bits, a band ends at the nearest byte boundary: position 11 gives 8 and position 12
    // gives 16. The cap at the line's last byte still lies beyond every valid x, so the loop ends.
    const uint64_t end = bits ? position : std::min<uint64_t>((position + 4) / 8, (width + 7) / 8) * 8;
    if (x < end) return t;
  }
}

Bitmap sheared_by_pixel(const Bitmap& in, const skw::Shear& s, bool black, bool bits) {
  Bitmap out(in.width, in.height);
  // With the planned figures of P = -123 on 1000 x 2000, this is 40 + 81 / 12 = 46: band 0 takes
  // its pixels 46 lines further down, band 1 takes them 45 lines down, and so on.
  const long o0 = s.hs - s.sign * (s.v / long(s.n));
  for (uint32_t x = 0; x < in.width; ++x) {
    const long o = o0 + s.sign * band_of(s, x, in.width, bits);
    for (uint32_t y = 0; y < in.height; ++y) {
      const long from = long(y) + o;
      const bool b = from < 0 || from >= long(in.height) ? black : in.at(x, from);
      if (b) out.set(x, y);
    }
  }
  return out;
}

// Compares through at, so bits past the width don't count. Both bitmaps are expected to have the
// same size.
bool same(const Bitmap& a, const Bitmap& b) {
  for (uint32_t y = 0; y < a.height; ++y) {
    for (uint32_t x = 0; x < a.width; ++x) {
      if (a.at(x, y) != b.at(x, y)) return false;
    }
  }
  return true;
}

TEST(DeskewShear, VerticalShearMatchesThePixelRule) {
  std::mt19937 random(11);
  struct Case {
    uint32_t w, h;
    int pitch;
  };
  const Case cases[] = {{64, 40, 57}, {64, 40, -57}, {200, 90, 123}, {200, 90, -10}, {333, 120, 99}, {90, 300, -281}};
  for (const Case& c : cases) {
    for (bool bits : {false, true}) {
      for (bool black : {false, true}) {
        SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " P " << c.pitch << " bits " << bits << " black " << black);
        const Bitmap in = draw(c.w, c.h, [&](long, long) { return random() % 3 == 0; });
        skw::Shear s;
        ASSERT_EQ(skw::plan(c.pitch, c.w, c.h, s), 0);
        // The shear works in place, so it gets a copy and the pixel rule reads the untouched page.
        Bitmap page = in;
        auto t = page.table();
        skw::RawPage raw{t.data(), c.w, c.h};
        ASSERT_EQ(skw::shear_vertical(raw, s, black, bits), 0);
        EXPECT_TRUE(same(page, sheared_by_pixel(in, s, black, bits)));
      }
    }
  }
}

TEST(DeskewShear, ShiftedLinesMatchThePixelRule) {
  std::mt19937 random(5);
  for (int round = 0; round < 600; ++round) {
    const uint32_t w = 1 + random() % (round < 400 ? 60 : 300);
    Bitmap line = draw(w, 1, [&](long, long) { return random() % 3 == 0; });
    // This also blackens the last column of random bytes inside the width. The expected line is
    // drawn afterwards and so includes those pixels.
    for (auto& b : line.lines[0]) b |= uint8_t(random() % 2 ? 0x01 : 0x00);  // stray bits past the width
    // Runs from -(w + 2) to w + 2, so some shifts push the whole line out on either side.
    const long shift = long(random() % (2 * w + 5)) - long(w) - 2;
    const bool black = random() % 2 == 0;
    // Must be drawn before shift_line, which overwrites the line it reads from.
    const Bitmap want = draw(w, 1, [&](long x, long) {
      const long from = x - shift;
      return from < 0 || from >= long(w) ? black && shift != 0 : line.at(from, 0);
    });
    skw::shift_line(line.lines[0].data(), shift, w, black);
    EXPECT_TRUE(same(line, want)) << "w " << w << " shift " << shift << " black " << black;
    if (w % 8 != 0) {
      EXPECT_EQ(line.lines[0][w / 8] & (0xFF >> (w % 8)), 0) << "bits past the width";
    }
  }
}

TEST(DeskewShear, RecordBytesCountColourChanges) {
  // Two bytes a change of colour along the line (white before column 0),
  // and twelve; bits past the width do not count.
  std::mt19937 random(9);
  for (uint32_t w : {1u, 7u, 8u, 63u, 64u, 65u, 200u, 1000u}) {
    Bitmap page = draw(w, 40, [&](long x, long y) { return y == 0 || (y == 1 && x == long(w) - 1) || random() % (1 + y % 5) == 0; });
    for (uint32_t y = 0; y < page.height; ++y) {
      if (y % 2 == 1 && w % 8 != 0) page.lines[y][w / 8] |= uint8_t(0xFF >> (w % 8));
      uint32_t changes = 0;
      for (long x = 0; x < long(w); ++x) changes += page.at(x, y) != (x > 0 && page.at(x - 1, y));
      // An all-black line has one change, at column 0, and so counts 2 + 12 = 14 bytes.
      EXPECT_EQ(skw::record_bytes(page.lines[y].data(), w), 2 * changes + 12) << w << " " << y;
    }
  }
}

TEST(DeskewShear, MarkersAndQuietLines) {
  // Changes every n = 5 lines (pattern 0): markers from column 100.
  skw::Shear s;
  ASSERT_EQ(skw::plan(50, 200, 30, s), 0);
  Bitmap page(200, 30);
  auto t = page.table();
  skw::RawPage raw{t.data(), 200, 30};
  ASSERT_EQ(skw::shear_horizontal(raw, s, 0x8, false), 0);
  for (uint32_t y = 0; y < 30; ++y) {
    const bool marker = y % 5 == 0 && y > 0;
    for (long x : {0L, 99L, 100L, 199L}) EXPECT_EQ(page.at(x, y), marker && x >= 100) << y << " " << x;
  }
  // A busy nominal line gives way to the shortest within reach.
  std::vector<uint32_t> bytes = {40, 40, 30, 60, 24, 40, 12, 40};
  EXPECT_EQ(skw::quiet_line(bytes, 3, 4), 4u) << "two lines either way; 24 wins";
  // With a step of 2 the reach is one line either way: of 30, 60 and 24, the last wins.
  EXPECT_EQ(skw::quiet_line(bytes, 3, 2), 4u);
  EXPECT_EQ(skw::quiet_line(bytes, 6, 8), 6u) << "the nominal line is quiet";
  EXPECT_EQ(skw::quiet_line(bytes, 5, 4), 6u);
  bytes[3] = 25;
  EXPECT_EQ(skw::quiet_line(bytes, 3, 4), 3u) << "24 is not clearly shorter than 25";
}

TEST(DeskewShear, CornersShowABlackBorder) {
  Bitmap page(64, 40);
  // The temporary table lives until the end of the full expression, so its pointer holds for the
  // call.
  EXPECT_FALSE(skw::corner_border({page.table().data(), 64, 40}));
  for (long y = 0; y < 40; ++y) page.set(63, y);
  for (long x = 60; x < 64; ++x) page.set(x, 1);
  auto t = page.table();
  EXPECT_TRUE(skw::corner_border({t.data(), 64, 40})) << "the right edge";
}

}  // namespace
