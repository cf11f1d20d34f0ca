// Dynamic thresholding of gray pages held in memory, against a plain
// per-pixel reference of the method.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <random>
#include <string>

#include "copy_files.h"
#include "imglib.h"
#include "pcx_reader.h"
#include "pixel_pages.h"
#include "stgfilter.h"
#include "threshold/dynamic_threshold.h"
#include "threshold/region_stats.h"
#include "zcl/profile.h"

namespace {

using ipltest::Pixels;
using namespace imglib::threshold;

// Checks dynamic thresholding of 8-bit gray pages by computing the expected black and white page
// with slow, direct code and comparing it with what the library leaves in a memory descriptor.
// Random pages are put into descriptors, parameters go in through the settings object and an ini
// file, and the image is then read back from the same descriptor. The ini file is read during the
// thresholding call, so tuning and method name must be written before it. Further tests cover
// refusals, the block statistics with their picture files, the copy pipeline, and the three
// clean-up passes run on their own.
constexpr const char* kIni = "dbgthrsh.ini";

// Weights in percent, then two limits in gray levels. The defaults must equal those the library
// writes to a fresh ini file, because cases with an empty tuning and the copy test rely on them.
// Cases fill the members by position, so their order matters.
struct Tuning {
  int average = 97, deviation = 15, min_deviation = 7, flat = 75;
};

// The clean-up passes as written: pixel after pixel, in place, each
// decision seeing the changes made before it.
void reference_passes(Pixels& b) {
  auto around = [&](unsigned x, unsigned y) {
    // Neighbours run row by row without the centre: 0 to 2 above, 3 left, 4 right, 5 to 7 below.
    // The index table in side() depends on this order. Coordinates are unsigned, so x and y must
    // be at least 1.
    unsigned n[8] = {b.at(x - 1, y - 1), b.at(x, y - 1), b.at(x + 1, y - 1), b.at(x - 1, y),
                     b.at(x + 1, y),     b.at(x - 1, y + 1), b.at(x, y + 1), b.at(x + 1, y + 1)};
    return std::vector<unsigned>(n, n + 8);
  };
  auto side = [](const std::vector<unsigned>& n, unsigned colour) {
    // Top, bottom, left and right triples, as indexes into the list from around().
    const int sides[4][3] = {{0, 1, 2}, {5, 6, 7}, {0, 3, 5}, {2, 4, 7}};
    for (const auto& sd : sides) {
      unsigned others = 0;
      // Counts neighbours of the colour outside this side. One is enough to reject it, so a match
      // means exactly three neighbours of that colour, all in one line.
      for (int i = 0; i < 8; ++i) others += (n[i] == colour) && i != sd[0] && i != sd[1] && i != sd[2];
      if (n[sd[0]] == colour && n[sd[1]] == colour && n[sd[2]] == colour && others == 0) return true;
    }
    return false;
  };
  auto each = [&](auto change) {
    // The outermost rows and columns are skipped since they lack neighbours. Writing y + 1 <
    // height rather than y < height - 1 keeps a height of 0 from wrapping round.
    for (unsigned y = 1; y + 1 < b.height; ++y)
      for (unsigned x = 1; x + 1 < b.width; ++x) change(x, y);
  };
  // Removes black pixels with no black neighbour. Such a pixel touches no other black one, so
  // clearing it cannot alter a later decision in this pass; the two passes below do depend on scan
  // order.
  each([&](unsigned x, unsigned y) {
    auto n = around(x, y);
    if (b.at(x, y) && std::count(n.begin(), n.end(), 1u) == 0) b.at(x, y) = 0;
  });
  each([&](unsigned x, unsigned y) {
    if (!b.at(x, y) && side(around(x, y), 0)) b.at(x, y) = 1;  // whites are exactly one side
  });
  each([&](unsigned x, unsigned y) {
    if (b.at(x, y) && side(around(x, y), 1)) b.at(x, y) = 0;  // blacks are exactly one side
  });
}

// The method as written: window sums taken afresh for every pixel.
Pixels reference_centroid(const Pixels& g, unsigned t0, unsigned s, const Tuning& t) {
  Pixels b(g.width, g.height);
  // The weights are rounded to float before being widened, and this can move the truncated
  // threshold. With average 90 and deviation 0, a mean of 100 gives 89.999998 and so 89, where
  // plain double arithmetic would give 90.
  const double aw = static_cast<float>(t.average * 0.01), sw = static_cast<float>(t.deviation * 0.01);
  const long area = long(2 * s + 1) * long(2 * s + 1);
  if (2 * s < g.height) {
    // Only pixels whose whole window lies on the page are judged; a border s pixels wide stays
    // white. With s = 2 and height 36, y runs from 2 to 33.
    for (unsigned y = s; y + s < g.height; ++y) {
      for (unsigned x = s; x + s < g.width; ++x) {
        long sum = 0, sq = 0;
        for (unsigned v = y - s; v <= y + s; ++v)
          for (unsigned u = x - s; u <= x + s; ++u) sum += g.at(u, v), sq += long(g.at(u, v)) * g.at(u, v);
        // The mean is truncated for the threshold, while the variance below uses the unrounded
        // quotient.
        const int m = int(sum / area);
        const double var = double(sq) / double(area) - (double(sum) / double(area)) * (double(sum) / double(area));
        // Rounding can leave the variance of a flat window slightly below zero, and the square
        // root of that would be NaN.
        const int d = var > 0 ? int(std::sqrt(var)) : 0;
        const int p = g.at(x, y);
        bool black;
        // The order of the rules counts: t0 wins even over the 230 limit. With default tuning, m =
        // 100 and d = 20 the last rule gives 97 - 3 = 94, so 93 turns black and 94 stays white.
        if (p < int(t0)) black = true;
        else if (p > 230) black = false;
        else if (d < t.min_deviation) black = p < t.flat;
        else black = p < long(double(m) * aw - double(d) * sw);
        b.at(x, y) = black;
      }
    }
  }
  // The passes run once the whole page is decided, because they look at neighbours on every side.
  reference_passes(b);
  return b;
}

Pixels random_gray(unsigned w, unsigned h, std::mt19937& rng) {
  // Blocks of a flat level with noise, and dark strokes: every rule fires.
  Pixels g(w, h);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      // Levels are 60, 140 or 220. For x = 20, y = 7 the sum is 2 + 1 = 3, which wraps to 0 and
      // gives 60. With noise the brightest blocks span 200 to 240 and so straddle the fixed limit
      // of 230.
      const int base = ((x / 9 + y / 7) % 3) * 80 + 60;
      int v = base + int(rng() % 41) - 20;
      if ((x + 2 * y) % 23 < 2) v = int(rng() % 120);
      g.at(x, y) = static_cast<uint8_t>(std::clamp(v, 0, 255));
    }
  return g;
}

class IplThreshold : public copytest::CopyTest {
 protected:
  // A memory descriptor holding a gray image of the page.
  ImageDesc hold(const Pixels& page) {
    ImageDesc d = 0;
    EXPECT_EQ(IPLStorageCreateDescrip(0, 14, &d, IPL_STG_BY_ID), 0);
    HIPLIMAGE image = ipltest::bitmap_image(page);
    EXPECT_EQ(IPLStoragePutImage(d, image), 0);
    descriptors_.push_back(d);
    return d;
  }
  void TearDown() override {
    // Each image is closed before its descriptor is deleted, and both before the base fixture is
    // torn down.
    for (ImageDesc d : descriptors_) {
      CloseImage(d);
      DeleteImageDesc(d);
    }
    CopyTest::TearDown();
  }
  // The image handle now in the descriptor. Comparing handles from before and after a call shows
  // whether the image was replaced.
  HIPLIMAGE held(ImageDesc d) {
    ZERR s = 0;
    const auto image = static_cast<HIPLIMAGE>(GetImageAttr(d, IMGATTR_MEMIMAGE, &s));
    EXPECT_EQ(s, 0);
    return image;
  }
  // Checks for one raw bit per sample before the pixels are unpacked.
  Pixels result(ImageDesc d) {
    const HIPLIMAGE image = held(d);
    EXPECT_EQ(ipltest::get(image, IPLI_uBitsPerSample), 1u);
    EXPECT_EQ(ipltest::get(image, IPLI_dwCmpFmt), DWORD{ZGCOMPRAW});
    return ipltest::bitonal_pixels(image);
  }
  // Writes all four keys each time, so no value from an earlier case in the same test lingers.
  void tune(const Tuning& t) {
    ZCLSetProfileInt("Local Centroid Method", "LocalAverageWeight", t.average, kIni);
    ZCLSetProfileInt("Local Centroid Method", "LocalStdDevWeight", t.deviation, kIni);
    ZCLSetProfileInt("Local Centroid Method", "MinLocalStdDeviation", t.min_deviation, kIni);
    ZCLSetProfileInt("Local Centroid Method", "SmallLocalStdDevIntensThresh", t.flat, kIni);
  }
  void method(const char* name) { ZCLSetProfileString("Dynamic Theshold Method", "Method", name, kIni); }
  std::string ini(const char* section, const char* key) {
    char buffer[80] = {};
    // The fallback text tells a key that was never written from one holding a value.
    ZCLGetProfileString(section, key, "<none>", buffer, sizeof buffer, kIni);
    return buffer;
  }
  // Descriptors for TearDown to release. A test that creates one without hold() must add it here
  // itself.
  std::vector<ImageDesc> descriptors_;
};

TEST_F(IplThreshold, CentroidEqualsThePlainReference) {
  std::mt19937 rng(21);
  struct Case {
    unsigned s, t0;
    Tuning tuning;
  };
  // With s = 0 the window is the pixel itself, so the deviation is 0 and the flat rule decides.
  // The last case switches off both t0 and the flat rule, leaving only 110 percent of the local
  // mean.
  const Case cases[] = {{0, 128, {}},  {1, 128, {}},          {2, 100, {}},
                        {3, 128, {}},  {7, 60, {90, 40, 3, 120}}, {12, 128, {}},
                        {30, 10, {}},  {2, 0, {110, 0, 0, 0}}};
  for (const Case& c : cases) {
    const Pixels page = random_gray(40 + rng() % 60, 30 + rng() % 50, rng);
    tune(c.tuning);
    set(IPLS_dwStrokeWidthThr, c.s);
    set(IPLS_uBitonalThreshold, c.t0);
    ImageDesc d = hold(page);
    ASSERT_EQ(DynamicThresholdImage(d, settings_), 0) << "s " << c.s;
    EXPECT_EQ(result(d), reference_centroid(page, c.t0, c.s, c.tuning)) << "s " << c.s << " t0 " << c.t0;
  }
}

TEST_F(IplThreshold, WindowWithoutRoomLeavesThePageWhite) {
  std::mt19937 rng(2);
  const Pixels page = random_gray(30, 10, rng);
  set(IPLS_dwStrokeWidthThr, 5);  // H - 2s = 0
  set(IPLS_uBitonalThreshold, 255);
  // If any pixel were judged, t0 = 255 would blacken every level below 255, so a white result
  // shows that none was.
  ImageDesc d = hold(page);
  ASSERT_EQ(DynamicThresholdImage(d, settings_), 0);
  EXPECT_EQ(result(d), Pixels(30, 10));
  set(IPLS_dwStrokeWidthThr, 0xFFFFFFFF);
  // Doubling this width in 32 bits wraps to 0xFFFFFFFE, still far larger than the page.
  ImageDesc e = hold(page);
  ASSERT_EQ(DynamicThresholdImage(e, settings_), 0);
  EXPECT_EQ(result(e), Pixels(30, 10));
}

TEST_F(IplThreshold, TheSettingsFileIsReadAndWrittenBack) {
  std::mt19937 rng(3);
  ImageDesc d = hold(random_gray(20, 20, rng));
  ASSERT_EQ(DynamicThresholdImage(d, settings_), 0);
  EXPECT_EQ(ini("Dynamic Theshold Method", "Method"), "Centroid");
  EXPECT_EQ(ini("Local Centroid Method", "LocalAverageWeight"), "97");
  EXPECT_EQ(ini("Local Centroid Method", "LocalStdDevWeight"), "15");
  EXPECT_EQ(ini("Local Centroid Method", "MinLocalStdDeviation"), "7");
  EXPECT_EQ(ini("Local Centroid Method", "SmallLocalStdDevIntensThresh"), "75");
  EXPECT_EQ(ini("Local Centroid Method", "MinDeltaCMX10"), "5");
  EXPECT_EQ(ini("Local Centroid Method", "NghdDeltaCMShrinkFactorX10"), "25");
  EXPECT_EQ(ini("Region Stats", "SubRegionWidth"), "<none>") << "only the method's own keys";
}

TEST_F(IplThreshold, OtherMethodsAndRefusals) {
  std::mt19937 rng(4);
  const Pixels page = random_gray(20, 12, rng);
  // The lower-case name counts as unknown, so method names are matched with their case.
  for (const char* name : {"centroid", ""}) {
    method(name);
    ImageDesc d = hold(page);
    ASSERT_EQ(DynamicThresholdImage(d, settings_), 0) << name;
    EXPECT_EQ(result(d), Pixels(20, 12)) << "an unknown method leaves the page white";
  }
  // A method name of 62 characters fails the read before anything changes.
  method(std::string(62, 'x').c_str());
  ImageDesc d = hold(page);
  const HIPLIMAGE gray = held(d);
  EXPECT_EQ(DynamicThresholdImage(d, settings_), ZERR_BUFFER_SMALL);
  EXPECT_EQ(held(d), gray);
  // Pages that are not 8-bit gray stay where they are.
  method("Centroid");
  ImageDesc colour = hold(ipltest::random_bytes(5, 5, 3, rng));
  const HIPLIMAGE before = held(colour);
  EXPECT_EQ(DynamicThresholdImage(colour, settings_), ZERR_BAD_SAMPLES);
  EXPECT_EQ(held(colour), before);
  ImageDesc bitonal = 0;
  // Built by hand because hold() makes gray images, and this check needs a one-bit page.
  ASSERT_EQ(IPLStorageCreateDescrip(0, 14, &bitonal, IPL_STG_BY_ID), 0);
  descriptors_.push_back(bitonal);
  ASSERT_EQ(IPLStoragePutImage(bitonal, ipltest::bitonal_image(Pixels(9, 9), ZGCOMPRAW)), 0);
  EXPECT_EQ(DynamicThresholdImage(bitonal, settings_), ZERR_BAD_BITS);
}

TEST_F(IplThreshold, SegmentNeedsABlockSize) {
  std::mt19937 rng(5);
  method("Segment");
  ImageDesc d = hold(random_gray(16, 8, rng));
  // This error comes after the white page has been stored, unlike the refusals above, which leave
  // the descriptor's image in place.
  EXPECT_EQ(DynamicThresholdImage(d, settings_), ZERR_GENERAL) << "blocks of -1 by default";
  EXPECT_EQ(result(d), Pixels(16, 8)) << "the descriptor holds the white page";
  EXPECT_EQ(ini("Region Stats", "SubRegionWidth"), "-1");
  EXPECT_EQ(ini("Local Centroid Method", "LocalAverageWeight"), "<none>");
}

// With a block size, "Segment" writes the block means and deviations as
// gray PCX images beside an empty statistics file in the log directory;
// a second run replaces them.
TEST_F(IplThreshold, SegmentWritesItsBlockImages) {
  const std::string dir = std::string(std::getenv("TEMP")) + "/logs";
  std::filesystem::create_directories(dir);
  ZCLSetProfileString("Defaults", "LogDirectory", dir.c_str(), "Zivra200.ini");
  method("Segment");
  ZCLSetProfileInt("Region Stats", "SubRegionWidth", 4, kIni);
  ZCLSetProfileInt("Region Stats", "SubRegionHeight", 3, kIni);
  std::mt19937 rng(9);
  // In blocks of 4 x 3 the first page gives 10 x 7 values and the second 3 x 1. The smaller page
  // comes second, so leftovers of the longer files would show.
  for (const auto& [width, height] : {std::pair{37u, 20u}, std::pair{9u, 2u}}) {
    SCOPED_TRACE(width);
    const Pixels page = random_gray(width, height, rng);
    ImageDesc d = hold(page);
    ASSERT_EQ(DynamicThresholdImage(d, settings_), 0);
    EXPECT_EQ(result(d), Pixels(width, height)) << "the descriptor holds the white page";
    Matrix means, deviations;
    // The expected tables come from calling block_stats directly on the same page; this test
    // checks how they are written, not their values.
    ipltest::Image image(ipltest::bitmap_image(page));
    block_stats(*imglib::DerefImageHandle(image, nullptr), 4, 3, means, deviations);
    for (auto [leaf, table] : {std::pair{"avgmat.pcx", &means}, std::pair{"stdevmat.pcx", &deviations}}) {
      SCOPED_TRACE(leaf);
      const ztest::GrayPicture got = ztest::read_pcx_gray(dir + "/" + leaf);
      ASSERT_EQ(got.problem, "");
      ASSERT_EQ(got.width, table->columns);
      ASSERT_EQ(got.height, table->rows);
      for (size_t i = 0; i < got.pixels.size(); ++i) EXPECT_EQ(got.pixels[i], table->values[i]) << i;
    }
    EXPECT_EQ(std::filesystem::file_size(dir + "/imgstats.dat"), 0u);
  }
}

// The copy pipeline thresholds a gray page sent to a bitonal in-memory
// destination with dynamic thresholding.
TEST_F(IplThreshold, CopyToBitonalMemoryThresholdsThePage) {
  std::mt19937 rng(8);
  const Pixels page = random_gray(48, 36, rng);
  copytest::Picture picture{48, 36, 1, 8, page.data};
  const std::string path = std::string(std::getenv("TEMP")) + "/gray.tif";
  copytest::write_tiff(path, picture, copytest::Coding::none);
  copytest::Desc source;
  ASSERT_EQ(source.open(path), 0);
  ImageDesc memory = 0;
  ASSERT_EQ(IPLStorageCreateDescrip(0, 14, &memory, IPL_STG_BY_ID), 0);
  descriptors_.push_back(memory);
  ZERR s = 0;
  SetImageAttr(memory, IMGATTR_COMPFORMAT, ZGCOMPRAW, &s);
  set(IPLS_dwCopyOptions, 0x20);
  set(IPLS_dwBitonalDither, 0x10);
  set(IPLS_dwStrokeWidthThr, 2);
  ASSERT_EQ(IPLImageCopy(source, memory, settings_), 0);
  EXPECT_EQ(GetImageAttr(memory, IMGATTR_BITSPERSAMPLE, &s), 1u);
  // This test sets no bitonal threshold, so the expected 128 is the settings' own default; stroke
  // width 2 means a 5 x 5 window.
  EXPECT_EQ(result(memory), reference_centroid(page, 128, 2, {}));
}

TEST(IplThresholdStats, BlockStatistics) {
  std::mt19937 rng(6);
  const Pixels page = random_gray(13, 7, rng);
  imglib::threshold::Matrix means, deviations;
  ipltest::Image image(ipltest::bitmap_image(page));
  const auto* object = imglib::DerefImageHandle(image, nullptr);
  // Blocks of one pixel make each mean the pixel itself and every deviation 0, so scaling must
  // also cope with a largest deviation of 0.
  block_stats(*object, 1, 1, means, deviations);
  ASSERT_EQ(means.rows, 7u);
  ASSERT_EQ(means.columns, 13u);
  for (unsigned y = 0; y < 7; ++y)
    for (unsigned x = 0; x < 13; ++x) {
      EXPECT_EQ(means.at(y, x), page.at(x, y));
      EXPECT_EQ(deviations.at(y, x), 0);
    }
  // Blocks of 5 x 4: the last column and row hold what is left over.
  block_stats(*object, 5, 4, means, deviations);
  EXPECT_EQ(means.columns, 3u);
  EXPECT_EQ(means.rows, 2u);
  // The corner block covers columns 10 to 12 and rows 4 to 6. Its mean divides by those 9 pixels,
  // not by the nominal 20. Matrix takes row first, Pixels takes x first.
  long sum = 0;
  for (unsigned y = 4; y < 7; ++y)
    for (unsigned x = 10; x < 13; ++x) sum += page.at(x, y);
  EXPECT_EQ(means.at(1, 2), sum / 9);
  int largest = 0;
  for (int v : deviations.values) largest = std::max(largest, v);
  EXPECT_EQ(largest, 255) << "deviations are scaled to 255";
}

// Runs one pass on a fresh image built from the page, so the argument stays unchanged and calls
// can be nested.
Pixels after_pass(const Pixels& page, void (*pass)(imglib::IPLImage&)) {
  ipltest::Image image(ipltest::bitonal_image(page, ZGCOMPRAW));
  pass(*imglib::DerefImageHandle(image, nullptr));
  return ipltest::bitonal_pixels(image);
}

// The clean-up passes on small examples.
TEST(IplThresholdCleanup, DotsNotchesAndBumps) {
  const auto run = after_pass;
  Pixels dot(9, 9);
  dot.at(4, 4) = 1;
  dot.at(0, 0) = dot.at(8, 3) = 1;  // on the outermost rows and columns
  Pixels dot_after = dot;
  dot_after.at(4, 4) = 0;
  EXPECT_EQ(run(dot, remove_isolated_dots), dot_after);

  Pixels edge(10, 8);  // black below line 4, with a dent at (5, 4)
  for (unsigned y = 4; y < 8; ++y)
    for (unsigned x = 0; x < 10; ++x) edge.at(x, y) = 1;
  Pixels dent = edge;
  // The dent's white neighbours are exactly the three above it, so it is filled.
  dent.at(5, 4) = 0;
  EXPECT_EQ(run(dent, fill_edge_notches), edge);
  Pixels bump = edge;
  // The bump's black neighbours are exactly the three below it, so it is removed.
  bump.at(5, 3) = 1;
  EXPECT_EQ(run(bump, remove_edge_bumps), edge);
  // A white pixel of the outermost column is never filled.
  Pixels corner = edge;
  corner.at(0, 4) = 0;
  EXPECT_EQ(run(corner, fill_edge_notches), corner);
}

// The passes on random pages of every density, widths across 64-pixel
// words, against the pixel-by-pixel rule.
TEST(IplThresholdCleanup, PassesEqualThePixelRuleOnRandomPages) {
  std::mt19937 rng(4);
  for (int round = 0; round < 16; ++round) {
    // Sizes start at 3 x 3, the smallest page with a pixel the passes may change.
    Pixels page(3 + rng() % 200, 3 + rng() % 30);
    const unsigned black = 1 + rng() % 9;  // in ten
    for (auto& v : page.data) v = rng() % 10 < black;
    Pixels want = page;
    reference_passes(want);
    // The innermost call runs first, giving dots, notches, bumps, the same order as
    // reference_passes.
    const Pixels got =
        after_pass(after_pass(after_pass(page, remove_isolated_dots), fill_edge_notches), remove_edge_bumps);
    EXPECT_EQ(got, want) << page.width << "x" << page.height << " density " << black;
  }
}

}  // namespace
