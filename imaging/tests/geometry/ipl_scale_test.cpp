// The scalers of gray, palette, colour and bitonal images, against plain
// floating-point references.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

#include "ipl/rotate.h"
#include "ipl/scale_view.h"
#include "pixel_pages.h"

namespace {

using namespace ipltest;

// N source pixels become M output pixels on each axis, so {1, 2, 1, 2} doubles the page and one
// output pixel advances N / M source pixels.
struct Ratio {
  DWORD hN, hM, vN, vM;
};

RECT rect_of(LONG left, LONG top, LONG right, LONG bottom) { return {left, top, right, bottom}; }

// Bilinear sampling in floating point at the positions the scaler steps to:
// pixel i of row r samples x0 + (i + 1) x hstep and y0 + r x vstep.
Pixels reference_bilinear(const Pixels& src, const RECT& rc, Ratio q, double x_shift) {
  const DWORD cols = DWORD(rc.right - rc.left), rows = DWORD(rc.bottom - rc.top);
  Pixels out(cols, rows, src.samples);
  // Positions count in 1/2048 of a source pixel with the step rounded once, so its error
  // accumulates along a row: 2:3 steps 1365 rather than 1365.33. Exact fractions here would drift
  // away from the scaler on wide rectangles.
  const long hstep = long(2048.0 * q.hN / q.hM + 0.5), vstep = long(2048.0 * q.vN / q.vM + 0.5);
  // The start is narrowed to float before it becomes fixed point, so it carries single-precision
  // rounding. x_shift moves it in source pixels: -0.5 makes a rectangle at column 0 start at
  // -1024.
  const long x0 = long(2048.0 * double(float(double(rc.left) * q.hN / q.hM + x_shift)));
  const long y0 = long(2048.0 * double(float(double(rc.top) * q.vN / q.vM)));
  const long w = long(src.width), h = long(src.height);
  for (DWORD r = 0; r < rows; ++r) {
    const double y = double(y0 + long(r) * vstep) / 2048.0;
    long yi = long(std::floor(y));
    double fy = y - double(yi);
    long y1 = yi + 1;
    // Once the lower line would pass the page, both lines become the last one, and the vertical
    // blend yields that line whatever fy is.
    if (y1 > h - 1) yi = y1 = h - 1;
    for (DWORD i = 0; i < cols; ++i) {
      const double x = double(x0 + long(i + 1) * hstep) / 2048.0;
      // Floor, not truncation, because x can be negative: at 1:4 with a shift of -0.5 the first
      // pixel lies at (-1024 + 512) / 2048 = -0.25, in cell -1 with fraction 0.75. The clamp below
      // then reads column 0 for both sides.
      const long xl = long(std::floor(x));
      const double fx = x - double(xl);
      for (DWORD c = 0; c < src.samples; ++c) {
        auto at = [&](long u, long v) { return double(src.at(DWORD(std::clamp(u, 0L, w - 1)), DWORD(v), c)); };
        auto column = [&](long u) { return at(u, yi) * (1 - fy) + at(u, y1) * fy; };
        // With no column to the right, the last column is used unblended. The result is truncated
        // to a byte, one reason the comparison allows a difference of 1.
        const double v = xl + 1 > w - 1 ? column(w - 1) : column(xl) * (1 - fx) + column(xl + 1) * fx;
        out.at(i, r, c) = static_cast<uint8_t>(v);
      }
    }
  }
  return out;
}

// Picks the 24-bit or 8-bit export by sample count and writes rows without padding, so the result
// can be compared byte by byte with a reference of the same shape. The status is checked with
// EXPECT because ASSERT cannot be used in a function that returns a value.
Pixels run_bytes(HIPLIMAGE image, const RECT& rc, Ratio q, DWORD samples) {
  const DWORD cols = DWORD(rc.right - rc.left), rows = DWORD(rc.bottom - rc.top);
  Pixels out(cols, rows, samples);
  auto* dst = out.data.data();
  const LONG step = LONG(cols * samples);
  const ZERR s = samples == 3 ? IPLScale24BitBilinear(image, dst, step, &rc, q.hN, q.hM, q.vN, q.vM)
                              : IPLScale8BitBilinear(image, dst, step, &rc, q.hN, q.hM, q.vN, q.vM);
  EXPECT_EQ(s, 0);
  return out;
}

void expect_near(const Pixels& a, const Pixels& b, int tolerance, const std::string& what) {
  // The loop indexes both buffers by a's size, so the sizes must agree first. A failed ASSERT
  // leaves only this helper; the calling test carries on with its next case.
  ASSERT_EQ(a.data.size(), b.data.size()) << what;
  for (size_t i = 0; i < a.data.size(); ++i) {
    ASSERT_LE(std::abs(int(a.data[i]) - int(b.data[i])), tolerance) << what << " at byte " << i;
  }
}

// A smooth page with some edges, so blends are neither flat nor noise.
Pixels smooth_page(DWORD w, DWORD h, DWORD samples, std::mt19937& rng) {
  Pixels p(w, h, samples);
  const int phase = int(rng() % 50);
  for (DWORD y = 0; y < h; ++y)
    for (DWORD x = 0; x < w; ++x)
      for (DWORD c = 0; c < samples; ++c) {
        // The wave stays within 7 to 247, so neither it nor its inverse 255 - v wraps in a byte.
        // Inverting some of the 11 x 13 blocks supplies the edges.
        const int v = int(127 + 120 * std::sin((x * (c + 1) + phase) * 0.21) * std::cos(y * 0.17));
        p.at(x, y, c) = static_cast<uint8_t>((x / 11 + y / 13) % 4 == 0 ? 255 - v : v);
      }
  return p;
}

TEST(IplScale, BilinearWithinOneOfTheReference) {
  std::mt19937 rng(31);
  // Enlargements and vertical reductions blend between neighbours; the
  // reference samples the same positions in floating point.
  const Ratio ratios[] = {{1, 2, 1, 2}, {2, 3, 3, 5}, {1, 4, 1, 1}, {1, 1, 3, 2}, {5, 7, 9, 4}, {7, 7, 2, 1}};
  for (DWORD samples : {1u, 3u}) {
    for (const Ratio& q : ratios) {
      const Pixels page = smooth_page(23 + rng() % 40, 17 + rng() % 30, samples, rng);
      Image image(bitmap_image(page));
      // The scaled size rounds up: 23 columns at 2:3 are 34.5, so 35 columns may be asked for.
      const LONG sw = LONG((uint64_t(page.width) * q.hM + q.hN - 1) / q.hN);
      const LONG sh = LONG((uint64_t(page.height) * q.vM + q.vN - 1) / q.vN);
      // The whole page, a part reaching the right and bottom edges, and a part inside. The offset
      // ones check that the start position is derived from the rectangle, not just stepped from 0.
      for (const RECT rc : {rect_of(0, 0, sw, sh), rect_of(sw / 3, sh / 4, sw, sh), rect_of(1, 2, sw / 2 + 1, sh / 2 + 2)}) {
        const Pixels ours = run_bytes(image, rc, q, samples);
        // The three-sample scaler is expected to sample half a source pixel further left than the
        // gray one.
        const Pixels ref = reference_bilinear(page, rc, q, samples == 3 ? -0.5 : 0.0);
        expect_near(ours, ref, 1, std::to_string(samples) + " samples " + std::to_string(q.hN) + "/" + std::to_string(q.hM) +
                                      " x " + std::to_string(q.vN) + "/" + std::to_string(q.vM));
      }
    }
  }
}

TEST(IplScale, TwoToOneReductionOutputsThePreviousRightColumn) {
  // Even pixels 0, odd 255: each pixel moves the cell two columns with
  // fraction 0 and shows the right column of the cell it left: all 255.
  Pixels page(20, 2);
  for (DWORD y = 0; y < 2; ++y)
    for (DWORD x = 0; x < 20; ++x) page.at(x, y) = x % 2 ? 255 : 0;
  Image image(bitmap_image(page));
  const RECT rc = rect_of(0, 0, 10, 2);
  // The reference would not do here: it samples x = 2, 4, 6 and so on with fraction 0, which gives
  // the even columns, 0, for all but the last pixel.
  const Pixels out = run_bytes(image, rc, {2, 1, 1, 1}, 1);
  for (uint8_t v : out.data) EXPECT_EQ(v, 255);
}

TEST(IplScale, EqualRatiosCopyBytes) {
  std::mt19937 rng(32);
  const Pixels gray = random_bytes(30, 20, 1, rng), colour = random_bytes(30, 20, 3, rng);
  Image g(bitmap_image(gray)), c(bitmap_image(colour));
  const RECT rc = rect_of(4, 3, 25, 20);
  // Ratios count as equal when N = M, whatever the number, so 3:3 by 2:2 must copy too. The
  // reference samples column left + i + 1 and would be one column off, hence the direct
  // comparison: output (0, 0) is source (4, 3).
  const Pixels og = run_bytes(g, rc, {3, 3, 2, 2}, 1), oc = run_bytes(c, rc, {1, 1, 1, 1}, 3);
  for (DWORD y = 0; y < 17; ++y)
    for (DWORD x = 0; x < 21; ++x) {
      ASSERT_EQ(og.at(x, y), gray.at(x + 4, y + 3));
      for (DWORD s = 0; s < 3; ++s) ASSERT_EQ(oc.at(x, y, s), colour.at(x + 4, y + 3, s));
    }
  // The palette scaler copies indexes.
  std::vector<uint8_t> palette(1024, 0);
  std::vector<IPLSortedColor> sorted(256);
  Pixels out(21, 17);
  ASSERT_EQ(IPLScale8BitColorBilinear(g, out.data.data(), 21, &rc, 1, 1, 1, 1, palette.data(), sorted.data()), 0);
  for (DWORD y = 0; y < 17; ++y)
    for (DWORD x = 0; x < 21; ++x) ASSERT_EQ(out.at(x, y), gray.at(x + 4, y + 3));
}

TEST(IplScale, NegativeStepFillsBottomUp) {
  std::mt19937 rng(33);
  const Pixels page = smooth_page(16, 12, 1, rng);
  Image image(bitmap_image(page));
  const RECT rc = rect_of(0, 0, 32, 24);
  const Pixels down = run_bytes(image, rc, {1, 2, 1, 2}, 1);
  Pixels up(32, 24);
  // With a negative step the pointer must address the last row of the buffer, 23 x 32 bytes in,
  // since each following row is written 32 bytes lower. Output row y then lands in buffer row 23 -
  // y.
  ASSERT_EQ(IPLScale8BitBilinear(image, up.data.data() + 23 * 32, -32, &rc, 1, 2, 1, 2), 0);
  for (DWORD y = 0; y < 24; ++y)
    for (DWORD x = 0; x < 32; ++x) ASSERT_EQ(up.at(x, 23 - y), down.at(x, y));
}

TEST(IplScale, Refusals) {
  std::mt19937 rng(34);
  Image image(bitmap_image(random_bytes(10, 10, 1, rng)));
  // The fill value marks untouched bytes; the check after the rectangles relies on every call up
  // to there having been refused before writing.
  std::vector<uint8_t> out(1000, 0xAB);
  RECT rc = rect_of(0, 0, 5, 5);
  EXPECT_EQ(IPLScale8BitBilinear(image, out.data(), 10, &rc, 0, 1, 1, 1), ZERR_BAD_PARAM);
  EXPECT_EQ(IPLScale8BitBilinear(image, out.data(), 10, &rc, 1, 1, 1, 0), ZERR_BAD_PARAM);
  EXPECT_EQ(IPLScale8BitBilinear(image, nullptr, 10, &rc, 1, 1, 1, 1), ZERR_BAD_PARAM);
  EXPECT_EQ(IPLScale8BitBilinear(image, out.data(), 10, nullptr, 1, 1, 1, 1), ZERR_BAD_PARAM);
  EXPECT_EQ(IPLScale8BitBilinear(0, out.data(), 10, &rc, 1, 1, 1, 1), ZERR_BAD_PARAM);
  EXPECT_EQ(IPLScale8BitColorBilinear(image, out.data(), 10, &rc, 1, 1, 1, 1, nullptr, nullptr), ZERR_BAD_PARAM);
  // Rectangles beyond the scaled image: 10 pixels at 1:2 are 20 wide.
  for (const RECT bad : {rect_of(0, 0, 21, 5), rect_of(0, 0, 5, 21), rect_of(-1, 0, 5, 5), rect_of(6, 0, 5, 5)}) {
    rc = bad;
    EXPECT_EQ(IPLScale8BitBilinear(image, out.data(), 30, &rc, 1, 2, 1, 2), ZERR_BAD_PARAM);
  }
  EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](uint8_t v) { return v == 0xAB; })) << "nothing written";
  rc = rect_of(0, 0, 5, 5);
  // From here the rectangle and ratios are valid, so the image's own layout decides: one sample
  // where three are needed, then one bit where eight are needed.
  EXPECT_EQ(IPLScale24BitBilinear(image, out.data(), 30, &rc, 1, 2, 1, 2), ZERR_BAD_SAMPLES);
  Image bitonal(bitonal_image(Pixels(10, 10), ZGCOMPREE));
  EXPECT_EQ(IPLScale8BitBilinear(bitonal, out.data(), 10, &rc, 1, 2, 1, 2), ZERR_BAD_BITS);
  // The two gray scalers divide the work by ratio: zooming up refuses 2:1 but takes 1:1, as a
  // later test shows, while interpolation refuses 1:1.
  EXPECT_EQ(IPLScaleToGrayZoomUp(bitonal, out.data(), 10, &rc, 2, 1, 1, 1, 0), ZERR_BAD_PARAM) << "reducing";
  EXPECT_EQ(IPLScaleToGrayInterpolate(bitonal, out.data(), 10, &rc, 1, 1, 1, 1, 0), ZERR_BAD_PARAM) << "not reducing";
}

// A sorted palette of the 6 x 6 x 6 colour cube and 40 grays.
struct SortedPalette {
  // Four bytes an entry, the three channels first and the fourth left 0. Cube colour (r, g, b) has
  // index 36r + 6g + b, so 215 is white and the grays from 216 run from 8 to 242 in steps of 6.
  std::vector<uint8_t> palette = std::vector<uint8_t>(1024, 0);
  std::vector<IPLSortedColor> sorted = std::vector<IPLSortedColor>(256);
  SortedPalette() {
    int n = 0;
    for (int r = 0; r < 6; ++r)
      for (int g = 0; g < 6; ++g)
        for (int b = 0; b < 6; ++b, ++n) {
          palette[n * 4] = uint8_t(r * 51), palette[n * 4 + 1] = uint8_t(g * 51), palette[n * 4 + 2] = uint8_t(b * 51);
        }
    for (; n < 256; ++n) palette[n * 4] = palette[n * 4 + 1] = palette[n * 4 + 2] = uint8_t((n - 216) * 6 + 8);
    for (int i = 0; i < 256; ++i) {
      const uint8_t* c = &palette[i * 4];
      // The sort key is the largest channel; the original index travels along, because after
      // sorting a record's place no longer tells its palette entry.
      sorted[i] = {std::max({c[0], c[1], c[2]}), c[0], c[1], c[2], DWORD(i)};
    }
    // Records are ordered by their largest channel, and the stable sort keeps equal ones in index
    // order, so the table is the same on each run.
    std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) { return a.value < b.value; });
  }
  // The distance is the largest difference in a single channel, not a sum: (0, 0, 0) to (51, 102,
  // 0) is 102.
  int distance(int index, int r, int g, int b) const {
    const uint8_t* c = &palette[index * 4];
    return std::max({std::abs(c[0] - r), std::abs(c[1] - g), std::abs(c[2] - b)});
  }
};

TEST(IplScale, PaletteScalerFindsTheNearestColour) {
  const SortedPalette sp;
  std::mt19937 rng(35);
  // Two columns of palette indexes blended at 1:4: each output pixel is a
  // blend of two palette colours, turned back into the nearest index.
  Pixels page(2, 2);
  for (int round = 0; round < 200; ++round) {
    for (auto& v : page.data) v = static_cast<uint8_t>(rng());
    Image image(bitmap_image(page));
    const RECT rc = rect_of(0, 0, 8, 1);
    uint8_t out[8];
    ASSERT_EQ(IPLScale8BitColorBilinear(image, out, 8, &rc, 1, 4, 1, 4, sp.palette.data(), sp.sorted.data()), 0);
    for (int i = 0; i < 8; ++i) {
      // The blended colour, from the same positions as the gray reference.
      Pixels chan[3] = {Pixels(2, 2), Pixels(2, 2), Pixels(2, 2)};
      for (DWORD c = 0; c < 3; ++c)
        for (DWORD y = 0; y < 2; ++y)
          for (DWORD x = 0; x < 2; ++x) chan[c].at(x, y) = sp.palette[page.at(x, y) * 4 + c];
      int rgb[3];
      for (int c = 0; c < 3; ++c) rgb[c] = reference_bilinear(chan[c], rc, {1, 4, 1, 4}, 0).at(DWORD(i), 0);
      // No colour whose largest channel lies within the tolerance of the
      // blend's is nearer than the one chosen.
      const int m = std::max({rgb[0], rgb[1], rgb[2]}), t = std::max(m / 20, 10);
      int best = 1 << 20;
      for (const IPLSortedColor& rec : sp.sorted) {
        if (std::abs(rec.value - m) <= t) best = std::min(best, sp.distance(int(rec.index), rgb[0], rgb[1], rgb[2]));
      }
      // Distances are compared rather than indexes, since several entries can be equally near.
      EXPECT_LE(sp.distance(out[i], rgb[0], rgb[1], rgb[2]), best) << "round " << round << " pixel " << i;
    }
  }
  // A colour on the palette maps to the first record of that colour.
  Pixels one(1, 1);
  // Both ends of the cube and of the gray ramp, with two cube colours between. On a one-pixel page
  // all neighbours are that pixel, so blending leaves its colour unchanged and the distance must
  // be 0.
  for (int index : {0, 5, 100, 215, 216, 255}) {
    one.at(0, 0) = uint8_t(index);
    Image image(bitmap_image(one));
    const RECT rc = rect_of(0, 0, 2, 2);
    uint8_t out[4];
    ASSERT_EQ(IPLScale8BitColorBilinear(image, out, 2, &rc, 1, 2, 1, 2, sp.palette.data(), sp.sorted.data()), 0);
    for (uint8_t o : out) EXPECT_EQ(sp.distance(o, sp.palette[index * 4], sp.palette[index * 4 + 1], sp.palette[index * 4 + 2]), 0);
  }
}

TEST(IplScale, ZoomUpGivesOnlyBlackWhiteOrMidGrays) {
  std::mt19937 rng(36);
  const Pixels page = random_bitonal(40, 30, rng, 128);
  for (const Ratio q : {Ratio{1, 1, 1, 1}, Ratio{1, 3, 1, 3}, Ratio{2, 5, 1, 2}}) {
    Image image(bitonal_image(page, ZGCOMPREE));
    const DWORD w = (40 * q.hM + q.hN - 1) / q.hN, h = (30 * q.vM + q.vN - 1) / q.vN;
    const RECT rc = rect_of(0, 0, LONG(w), LONG(h));
    std::vector<uint8_t> out(size_t{w} * h, 0xAB);
    ASSERT_EQ(IPLScaleToGrayZoomUp(image, out.data(), LONG(w), &rc, q.hN, q.hM, q.vN, q.vM, 0), 0);
    // The image was made in REE form, so the call converts the caller's image in place and the new
    // format stays visible afterwards.
    EXPECT_EQ(get(image, IPLI_dwCmpFmt), DWORD{ZGCOMPRAW}) << "read as raw lines";
    // 0xAB is 171, outside the gray band of 128 to 163, so it can only be a byte the call left
    // unwritten.
    for (uint8_t v : out) ASSERT_TRUE(v == 0 || v == 255 || (v >= 128 && v <= 163) || v == 0xAB) << int(v);
    // At 1:1 no blending takes place: black pixels, stored as 1, give 0 and white ones give 255.
    if (q.hN == q.hM) {
      for (DWORD y = 0; y < 30; ++y)
        for (DWORD x = 0; x < 40; ++x) ASSERT_EQ(out[y * 40 + x], page.at(x, y) ? 0 : 255);
    }
  }
}

TEST(IplScale, ZoomUpAgainstTheReference) {
  std::mt19937 rng(37);
  const Pixels page = random_bitonal(25, 20, rng, 128);
  Pixels gray(25, 20);
  // The reference works on gray values, so the bitonal page is first turned into 0 for black and
  // 255 for white.
  for (size_t i = 0; i < page.data.size(); ++i) gray.data[i] = page.data[i] ? 0 : 255;
  const Ratio q{1, 3, 2, 5};
  const RECT rc = rect_of(0, 0, 75, 40);  // rows one step in stay within the page
  Image image(bitonal_image(page, ZGCOMPRAW));
  std::vector<uint8_t> out(75 * 40);
  ASSERT_EQ(IPLScaleToGrayZoomUp(image, out.data(), 75, &rc, q.hN, q.hM, q.vN, q.vM, 0), 0);
  // The reference samples one row further down.
  const RECT shifted = rect_of(0, 0, 75, 41);
  const Pixels ref = reference_bilinear(gray, shifted, q, 0);
  for (DWORD y = 0; y < 40; ++y)
    for (DWORD x = 0; x < 75; ++x) {
      const int v = ref.at(x, y + 1);
      // Blends up to 127 turn black and those from 164 turn white; only the band between stays
      // gray. A blend that is one third white, 85, becomes 0, and one that is two thirds white,
      // about 170, becomes 255.
      const int mapped = v <= 127 ? 0 : v >= 164 ? 255 : v;
      ASSERT_LE(std::abs(int(out[y * 75 + x]) - mapped), 1) << x << "," << y;
    }
  // Read mirrored, the page gives the scaled half turn (rows whose lower
  // line lies past the last differ by rule and are left out).
  Image turned(bitonal_image(page, ZGCOMPREE));
  ASSERT_EQ(IPLImageRotate(turned, turned, 4, nullptr), 0);
  std::vector<uint8_t> a(75 * 40), b(75 * 40);
  // The last argument is the only thing that differs in how the two calls read: 1 on the original
  // page must equal 0 on a page that was really turned.
  ASSERT_EQ(IPLScaleToGrayZoomUp(image, a.data(), 75, &rc, q.hN, q.hM, q.vN, q.vM, 1), 0);
  ASSERT_EQ(IPLScaleToGrayZoomUp(turned, b.data(), 75, &rc, q.hN, q.hM, q.vN, q.vM, 0), 0);
  for (size_t i = 0; i < 75 * 38; ++i) ASSERT_EQ(a[i], b[i]) << i;
}

TEST(IplScale, InterpolateCountsTheWhiteShare) {
  std::mt19937 rng(38);
  const Pixels page = random_bitonal(60, 40, rng, 128);
  for (const Ratio q : {Ratio{2, 1, 2, 1}, Ratio{3, 1, 3, 1}, Ratio{5, 2, 5, 2}}) {
    Image image(bitonal_image(page, ZGCOMPREE));
    const DWORD w = (60 * q.hM + q.hN - 1) / q.hN, h = (40 * q.vM + q.vN - 1) / q.vN;
    const RECT rc = rect_of(0, 0, LONG(w), LONG(h));
    std::vector<uint8_t> out(size_t{w} * h);
    ASSERT_EQ(IPLScaleToGrayInterpolate(image, out.data(), LONG(w), &rc, q.hN, q.hM, q.vN, q.vM, 0), 0);
    // The reference: the white area of the footprint [i f, i f + f) x
    // [j f, j f + f), outside the page white, times 255.
    const double f = double(q.hN) / q.hM;
    for (DWORD j = 0; j < h; ++j)
      for (DWORD i = 0; i < w; ++i) {
        double white = 0;
        for (DWORD y = 0; y < 45; ++y)
          for (DWORD x = 0; x < 65; ++x) {
            // Length of pixel [x, x + 1) inside the footprint, 0 when they do not meet. For [0,
            // 2.5) columns 0 and 1 count 1 and column 2 counts 0.5.
            const double ox = std::max(0.0, std::min(x + 1.0, (i + 1) * f) - std::max(double(x), i * f));
            const double oy = std::max(0.0, std::min(y + 1.0, (j + 1) * f) - std::max(double(y), j * f));
            const bool black = x < 60 && y < 40 && page.at(x, y);
            if (!black) white += ox * oy;
          }
        const double expected = std::min(255.0, 255.0 * white / (f * f));
        ASSERT_LE(std::abs(out[j * w + i] - expected), 1.5) << q.hN << "/" << q.hM << " at " << i << "," << j;
      }
  }
  // An all-white and an all-black page.
  for (uint8_t colour : {0, 1}) {
    Pixels flat(16, 16);
    std::fill(flat.data.begin(), flat.data.end(), colour);
    Image image(bitonal_image(flat, ZGCOMPREE));
    // Eight pixels at 2:1 cover the 16 exactly, so no white from outside the page lightens the
    // black case and the result must be exactly 0 or 255.
    const RECT rc = rect_of(0, 0, 8, 8);
    uint8_t out[64];
    ASSERT_EQ(IPLScaleToGrayInterpolate(image, out, 8, &rc, 2, 1, 2, 1, 0), 0);
    for (uint8_t v : out) EXPECT_EQ(v, colour ? 0 : 255);
  }
}

}  // namespace
