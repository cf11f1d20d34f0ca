// Colour encodings: 24-bit colour, the stored, planar and encoded forms of
// Y6Cb5Cr5 and luminance, line by line and on a descriptor's image.

#include <gtest/gtest.h>

#include <random>

#include "colour/ycc.h"
#include "copy_files.h"
#include "display_pages.h"
#include "imglib.h"

using namespace disptest;

namespace {

// Checks the conversions between 24-bit colour, the forms of Y6Cb5Cr5 and luminance. The fixture
// opens the library around each test and builds one-line images from pixel lists; a test maps one
// image into another, or onto itself, and compares the raw bytes of the result. The last test
// works on a descriptor instead, where a format flag records which encoding the image holds and
// decides whether a conversion still has work to do.
class IplColour : public ::testing::Test {
 protected:
  // A fatal failure here skips the test body, but TearDown still runs, so IPLClose is called even
  // when IPLOpen failed.
  void SetUp() override {
    copytest::point_filter_path();
    LONG count = 0;
    ASSERT_EQ(IPLOpen(&count, nullptr), 0);
  }
  void TearDown() override { IPLClose(nullptr, nullptr); }

  // A packed-bitmap image of one line holding the pixels.
  static HIPLIMAGE image_of(const std::vector<std::array<uint8_t, 3>>& pixels, DWORD samples = 3) {
    HIPLIMAGE image = 0;
    EXPECT_EQ(IPLImageOpen(&image), 0);
    ipltest::shape(image, static_cast<DWORD>(pixels.size()), 1, ZGCOMPPACKDIB, 8, samples);
    std::vector<uint8_t> row;
    // With fewer samples than three only the first bytes of a pixel are stored, so a one-sample
    // image takes the first value of each triple.
    for (const auto& p : pixels) row.insert(row.end(), p.begin(), p.begin() + samples);
    // The store below takes whole rows, so the line is filled up with zeros to the pitch the image
    // reports.
    row.resize(ipltest::get(image, IPLI_nPitch));
    EXPECT_EQ(IPLImageDataStore(image, row.data(), static_cast<DWORD>(row.size()), 1, IPL_STORE_LAST), 0);
    return image;
  }
  static std::vector<uint8_t> line(HIPLIMAGE image) { return ipltest::raw_line(image, 0); }
};

TEST_F(IplColour, EdgeColoursThroughTheStoredForm) {
  struct Case {
    // Pixels are stored blue first, the converted ones as Y, Cb, Cr. The values in back are
    // compared for white and black only; the zeros given for blue and red are not used.
    std::array<uint8_t, 3> bgr, ycc, back;
  };
  // Chroma 16 is neutral in the 5-bit range, so white and black differ in Y alone. White returns
  // as 252 rather than 255 because Y has 6 bits: 63 * 4 = 252.
  const Case cases[] = {
      {{255, 255, 255}, {63, 16, 16}, {252, 252, 252}},  // white
      {{0, 0, 0}, {0, 16, 16}, {0, 0, 0}},               // black
      {{255, 0, 0}, {16, 31, 11}, {0, 0, 0}},            // blue: Y, Cb, Cr
      {{0, 0, 255}, {16, 11, 31}, {0, 0, 0}},            // red
  };
  std::vector<std::array<uint8_t, 3>> pixels;
  for (const Case& c : cases) pixels.push_back(c.bgr);
  ipltest::Image image(image_of(pixels));
  ASSERT_EQ(IPLMap24BitRGBTo16BitYCbCrStoredY6Cb5Cr5LSB(image, image), 0) << "in place";
  std::vector<uint8_t> stored = line(image);
  for (size_t i = 0; i < std::size(cases); ++i) {
    const std::array<uint8_t, 3> got{stored[i * 3], stored[i * 3 + 1], stored[i * 3 + 2]};
    EXPECT_EQ(got, cases[i].ycc) << "pixel " << i;
  }
  ASSERT_EQ(IPLMapY6Cb5Cr5LSBTo24BitRGB(image, image), 0);
  const std::vector<uint8_t> back = line(image);
  for (size_t i = 0; i < 2; ++i) {
    EXPECT_EQ((std::array<uint8_t, 3>{back[i * 3], back[i * 3 + 1], back[i * 3 + 2]}), cases[i].back) << i;
  }
  // Blue comes back blue, red red.
  uint8_t bgr[3];
  imglib::colour::to_bgr(16, 31, 11, bgr);
  EXPECT_GT(bgr[0], 200);
  EXPECT_LT(bgr[2], 60);
  // Byte 6 is the blue sample of the third pixel, the blue one, so the line map must agree with
  // the single-pixel conversion of the same stored values.
  EXPECT_EQ(back[6], bgr[0]);
}

TEST_F(IplColour, EncodedFormPacksSixFiveFive) {
  ipltest::Image image(image_of({{255, 255, 255}, {0, 0, 0}, {128, 64, 200}}));
  ipltest::Image out(image_of({{1, 1, 1}, {1, 1, 1}, {1, 1, 1}}));
  ASSERT_EQ(IPLMapY8Cb8Cr8ToEncodedY6Cb5Cr5(image, out), 0);
  // The packed form still spends three bytes on a pixel: the 16-bit value, high byte first, then a
  // 0.
  const std::vector<uint8_t> e = line(out);
  EXPECT_EQ((std::vector<uint8_t>(e.begin(), e.begin() + 6)), (std::vector<uint8_t>{0xFF, 0xFF, 0x00, 0, 0, 0}));
  // The samples are rounded to 32, 8 and 25, which pack to 0x8119, so the bytes are 0x81 and 0x19.
  // White would round up to 64 in 6 bits and has to be held at 63 to give 0xFFFF.
  const unsigned v = (32u << 10) | (8u << 5) | 25u;  // (128+2)>>2, (64+4)>>3, (200+4)>>3
  EXPECT_EQ(e[6], v >> 8);
  EXPECT_EQ(e[7], v & 0xFF);
  EXPECT_EQ(e[8], 0);
}

TEST_F(IplColour, PlanarRoundTripAndLuminance) {
  std::mt19937 random(17);
  std::vector<std::array<uint8_t, 3>> pixels(37);
  // The samples are kept within 6, 5 and 5 bits, the ranges of the stored form, as these pixels
  // are taken as already converted.
  for (auto& p : pixels) p = {static_cast<uint8_t>(random() % 64), static_cast<uint8_t>(random() % 32),
                              static_cast<uint8_t>(random() % 32)};
  ipltest::Image stored(image_of(pixels)), planar(image_of(pixels)), again(image_of(pixels));
  ASSERT_EQ(IPLMapY6Cb5Cr5LSBToY6Cb5Cr5Planar(stored, planar), 0);
  const std::vector<uint8_t> planes = line(planar);
  for (size_t x = 0; x < pixels.size(); ++x) {
    // The planes follow one another without padding, each as long as the line has pixels: with 37
    // pixels, the Cb of pixel 0 is byte 37.
    for (size_t c = 0; c < 3; ++c) EXPECT_EQ(planes[c * pixels.size() + x], pixels[x][c]);
  }
  std::vector<uint8_t> zero(ipltest::get(again, IPLI_nPitch), 0);
  ASSERT_EQ(IPLMapY6Cb5Cr5LSBPlanarToY6Cb5Cr5LSB(planar, again), 0);
  EXPECT_EQ(line(again), line(stored));
  EXPECT_EQ(IPLMapY6Cb5Cr5LSBToY6Cb5Cr5Planar(stored, stored), -24) << "planes need two images";
  // Luminance: the stored Y, or times 4.
  ipltest::Image gray(image_of(std::vector<std::array<uint8_t, 3>>(37), 1));
  // TRUE asks for the scaled form, where a Y of 63 becomes 252. The call with FALSE below gives
  // the plain 6-bit value.
  ASSERT_EQ(IPLMapY6Cb5Cr5To6BitLuminance(stored, gray, TRUE), 0);
  const std::vector<uint8_t> y4 = line(gray);
  for (size_t x = 0; x < pixels.size(); ++x) EXPECT_EQ(y4[x], pixels[x][0] * 4);
  ipltest::Image white(image_of({{255, 255, 255}}));
  ipltest::Image one(image_of({{0, 0, 0}}, 1));
  ASSERT_EQ(IPLMap24BitRGBTo6BitLuminance(white, one, FALSE), 0);
  EXPECT_EQ(line(one)[0], 63);
}

TEST_F(IplColour, LineMapsRefuseWhatDoesNotFit) {
  ipltest::Image small(image_of({{1, 2, 3}}));
  ipltest::Image large(image_of({{1, 2, 3}, {4, 5, 6}}));
  // As wide as the large image, so the refusal below comes from the sample count and not from the
  // width.
  ipltest::Image gray(image_of({{1, 2, 3}, {4, 5, 6}}, 1));
  EXPECT_EQ(IPLMap24BitRGBTo16BitYCbCrStoredY6Cb5Cr5LSB(small, large), -24) << "the source is narrower";
  EXPECT_EQ(IPLMap24BitRGBTo16BitYCbCrStoredY6Cb5Cr5LSB(gray, large), -148);
  EXPECT_EQ(IPLMap24BitRGBTo6BitLuminance(large, large, FALSE), -148) << "luminance has one sample";
  EXPECT_EQ(IPLMapY6Cb5Cr5LSBTo24BitRGB(0, large), -16);
  // The image gets a shape but no data, so it has no lines to map into. It is a bare handle and
  // has to be closed by hand at the end.
  HIPLIMAGE empty = 0;
  ASSERT_EQ(IPLImageOpen(&empty), 0);
  ipltest::shape(empty, 2, 1, ZGCOMPPACKDIB, 8, 3);
  EXPECT_EQ(IPLMapY6Cb5Cr5LSBTo24BitRGB(large, empty), -7) << "no lines to write";
  IPLImageClose(empty);
}

TEST_F(IplColour, DescriptorKeepsItsFlagInStep) {
  const Pixels colour = Pixels::make(5, 3, 8, 3, [](DWORD x, DWORD y, uint8_t* p) {
    p[0] = static_cast<uint8_t>(x * 50);
    p[1] = static_cast<uint8_t>(y * 100);
    p[2] = 200;
  });
  MemoryPage page(colour);
  ImageDesc d = page.get();
  ZERR s = 0;
  // The flags from before the conversion are kept, so the later comparisons show that only the
  // Y6Cb5Cr5 bit changes.
  const DWORD flags = GetImageAttr(d, IMGATTR_FORMATFLAGS, &s);
  ASSERT_EQ(IPLImageMapColorToY6Cb5Cr5(&d, 0), 0);
  EXPECT_EQ(d, page.get()) << "an in-memory descriptor stays";
  EXPECT_EQ(GetImageAttr(d, IMGATTR_FORMATFLAGS, &s), flags | IPL_FMT_Y6CB5CR5);
  const std::vector<uint8_t> once = ipltest::raw_line(page.image(), 1);
  EXPECT_EQ(once[0], imglib::colour::to_ycc(0, 100, 200).y);
  // Without the flag check a second call would take the stored Y, Cb and Cr for colour samples and
  // convert them again.
  ASSERT_EQ(IPLImageMapColorToY6Cb5Cr5(&d, 0), 0);
  EXPECT_EQ(ipltest::raw_line(page.image(), 1), once) << "a flagged image is left as it is";
  ipltest::Image lum(image_of(std::vector<std::array<uint8_t, 3>>(5), 1));
  ipltest::set(lum, IPLI_nHeight, 1);
  ASSERT_EQ(IPLImageMapColorTo6BitLuminance(&d, lum, FALSE), 0);
  EXPECT_EQ(ipltest::raw_line(lum, 0)[1], imglib::colour::to_ycc(50, 0, 200).y);
  ASSERT_EQ(IPLImageMapColorTo24BitBitRGB(&d), 0);
  EXPECT_EQ(GetImageAttr(d, IMGATTR_FORMATFLAGS, &s), flags & ~IPL_FMT_Y6CB5CR5);
  // Gray pages are refused without a change.
  MemoryPage gray(Pixels::make(4, 2, 8, 1, [](DWORD, DWORD, uint8_t* p) { *p = 9; }));
  ImageDesc g = gray.get();
  EXPECT_EQ(IPLImageMapColorToY6Cb5Cr5(&g, 0), -148);
  EXPECT_EQ(IPLImageMapColorTo24BitBitRGB(&g), -148);
  EXPECT_EQ(IPLImageMapColorTo6BitLuminance(&g, lum, FALSE), -148);
  EXPECT_EQ(IPLImageMapColorToY6Cb5Cr5(nullptr, 0), -108);
}

}  // namespace
