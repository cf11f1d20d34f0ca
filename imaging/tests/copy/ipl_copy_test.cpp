// The copy pipeline between TIFF files of the TIFF filter, judged by libtiff.

#include <gtest/gtest.h>

#include <tiffio.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "ccitt_stream.h"
#include "copy/copy_rules.h"
#include "copy/line_convert.h"
#include "copy_files.h"
#include "imglib.h"
#include "stgfilter.h"

using namespace copytest;

namespace {

// TEMP must be set in the environment, because getenv gives null otherwise and a std::string
// cannot be built from null.
std::string temp(const std::string& name) { return std::string(std::getenv("TEMP")) + "/" + name; }

// A letter-like page: black text strokes on white, with a dark frame.
Picture bitonal_page(unsigned w, unsigned h) {
  Picture p{w, h, 1, 1, {}};
  // Clearing the whole buffer first makes every pixel white and leaves the padding bits after the
  // last column at 0. The pictures are compared whole later, so stray bits there would count as a
  // difference.
  p.data.assign(p.row_bytes() * h, 0);
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w; ++x) {
      // Strokes fall on the first 9 of every 23 rows and slant as y moves them along; the frame is
      // the three leftmost columns and the top two rows. The pattern depends on x and y alone, so
      // a taller page of the same width begins with the same rows.
      const bool ink = (y % 23 < 9 && (x * 7 + y) % 13 < 5) || x < 3 || y < 2;
      // A set bit is black and the leftmost pixel is the top bit of its byte: column 10 is byte 1,
      // mask 0x80 >> 2 = 0x20.
      if (ink) p.data[y * p.row_bytes() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  return p;
}

Picture multibit_page(unsigned w, unsigned h, unsigned samples) {
  Picture p{w, h, samples, 8, {}};
  p.data.resize(p.row_bytes() * h);
  // Here x counts samples, not pixels, so the three samples of a colour pixel differ: the first
  // pixel of row 0 is 0, 3, 6. Values wrap after 255.
  for (unsigned y = 0; y < h; ++y)
    for (unsigned x = 0; x < w * samples; ++x) p.data[y * p.row_bytes() + x] = static_cast<uint8_t>((x * 3 + y * 5) & 0xFF);
  return p;
}

// Bits of the gray page thresholded at 128 (below is black).
Picture thresholded(const Picture& colour) {
  Picture out{colour.width, colour.height, 1, 1, {}};
  out.data.assign(out.row_bytes() * out.height, 0);
  for (unsigned y = 0; y < colour.height; ++y)
    for (unsigned x = 0; x < colour.width; ++x) {
      const uint8_t* px = colour.data.data() + y * colour.row_bytes() + x * colour.samples;
      // Colour is averaged with the fraction dropped: 127, 128, 128 sums to 383 and gives 127,
      // which is black. The library must round to the same side for the thresholded roads to match
      // bit for bit.
      const unsigned gray = colour.samples == 3 ? (px[0] + px[1] + px[2]) / 3 : px[0];
      if (gray < 128) out.data[y * out.row_bytes() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
    }
  return out;
}

// Serves widening as well as narrowing. From 803 columns, a width of 800 drops the last three,
// while 816 adds 13 columns that stay 0, which is white.
Picture cropped(const Picture& p, unsigned width) {
  Picture out{width, p.height, 1, 1, {}};
  out.data.assign(out.row_bytes() * out.height, 0);
  for (unsigned y = 0; y < p.height; ++y)
    for (unsigned x = 0; x < std::min(width, p.width); ++x)
      if ((p.data[y * p.row_bytes() + x / 8] >> (7 - x % 8)) & 1)
        out.data[y * out.row_bytes() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  return out;
}

using IplCopy = CopyTest;

// Chooses the picture the result is held against: the source itself, its black and white form, or
// the source at the new width. With lossy only the amount of pixel data is checked, not the
// values.
enum class Expect { same, thresholded, lossy, cropped };

struct Road {
  const char* name;
  unsigned width, samples, bits;
  Coding source_coding;
  DWORD dest_format, dest_flags, options;
  // When this is not 0 the test stops right after the copy, so the out fields and pixels of that
  // road are not looked at.
  ZERR status;
  DWORD out_format;  // what libtiff finds: a TIFF compression code
  unsigned out_width, out_samples, out_bits;
  Expect pixels;
  bool decoded;  // lines went through the line loop
};

constexpr DWORD kMsb = ZGFMT_CODED_MSB_FIRST;
constexpr DWORD kRawOrder = ZGFMT_REVERSE_LINES;  // raw lines with the first pixel in the top bit

// The odd widths exercise a partly filled last byte. G4 to G4 is moved without decoding, in either
// bit order, until something needs the lines: inverted lines or a new width send it through the
// line loop. With option 0x1 the raw format asked for gives way to the source's G4, so that road
// is a move too.
const Road kRoads[] = {
    {"raw_bitonal_to_g4", 803, 1, 1, Coding::none, ZGCOMPG4, kMsb, 4, 0, 4, 803, 1, 1, Expect::same, true},
    {"g4_to_g4_direct", 803, 1, 1, Coding::g4, ZGCOMPG4, kMsb, 4, 0, 4, 803, 1, 1, Expect::same, false},
    {"g4_to_g4_direct_bits_reversed", 803, 1, 1, Coding::g4, ZGCOMPG4, 0, 4, 0, 4, 803, 1, 1, Expect::same, false},
    {"g4_to_g4_inverted_lines_decoded", 803, 1, 1, Coding::g4, ZGCOMPG4, kMsb | ZGFMT_NEGATE_LINES, 4, 0, 4, 803, 1, 1,
     Expect::same, true},
    {"g4_to_raw", 803, 1, 1, Coding::g4, ZGCOMPRAW, kRawOrder, 4, 0, 1, 803, 1, 1, Expect::same, true},
    {"g4_to_g3_2d", 803, 1, 1, Coding::g4, ZGCOMPG32D, kMsb, 4, 0, 3, 803, 1, 1, Expect::same, true},
    {"g4_width_down_to_8", 803, 1, 1, Coding::g4, ZGCOMPG4, kMsb, 0x80, 0, 4, 800, 1, 1, Expect::cropped, true},
    {"g4_width_up_to_16", 803, 1, 1, Coding::g4, ZGCOMPG4, kMsb, 0x500, 0, 4, 816, 1, 1, Expect::cropped, true},
    {"g4_width_from_dest_flags", 1000, 1, 1, Coding::g4, ZGCOMPG4, kMsb | 0x20000, 4, 0, 4, 992, 1, 1, Expect::cropped,
     true},
    {"same_format_option", 803, 1, 1, Coding::g4, ZGCOMPRAW, kRawOrder, 0x1, 0, 4, 803, 1, 1, Expect::same, false},
    {"gray_to_jpeg", 640, 1, 8, Coding::none, ZGCOMPJPEG, 0, 4, 0, 7, 640, 1, 8, Expect::lossy, true},
    {"colour_to_jpeg", 640, 3, 8, Coding::none, ZGCOMPJPEG, 0, 4, 0, 7, 640, 3, 8, Expect::lossy, true},
    {"colour_to_raw", 641, 3, 8, Coding::none, ZGCOMPRAW, 0, 4, 0, 1, 641, 3, 8, Expect::same, true},
    {"colour_to_g4_falls_back_to_jpeg", 640, 3, 8, Coding::none, ZGCOMPG4, kMsb, 4, 0, 7, 640, 3, 8, Expect::lossy,
     true},
    {"colour_to_g4_as_bitonal", 640, 3, 8, Coding::none, ZGCOMPG4, kMsb, 0x20, 0, 4, 640, 1, 1, Expect::thresholded,
     true},
    {"gray_to_g4_as_bitonal", 641, 1, 8, Coding::none, ZGCOMPG4, kMsb, 0x20, 0, 4, 641, 1, 1, Expect::thresholded,
     true},
    {"colour_to_gray_raw", 640, 3, 8, Coding::none, ZGCOMPRAW, 0, 0x10, 0, 1, 640, 1, 8, Expect::lossy, true},
    {"bitonal_into_jpeg_refused", 640, 1, 1, Coding::none, ZGCOMPJPEG, 0, 0x20, -147, 0, 0, 0, 0, Expect::same, true},
};

// GoogleTest finds this by argument type, so it must stay in the namespace of Road. Without it a
// failing parameter would be printed as raw bytes.
void PrintTo(const Road& r, std::ostream* os) { *os << r.name; }

class IplCopyRoads : public IplCopy, public ::testing::WithParamInterface<Road> {};

// Each road is written by libtiff, copied by the library and read back by libtiff, so the
// library's own reader cannot hide an error of its writer.
TEST_P(IplCopyRoads, DestinationHoldsTheConvertedPage) {
  const Road& r = GetParam();
  const unsigned height = 120;
  const Picture page = r.bits == 1 ? bitonal_page(r.width, height) : multibit_page(r.width, height, r.samples);
  const std::string in = temp("in.tif"), out = temp("out.tif");
  write_tiff(in, page, r.source_coding);
  set(IPLS_dwCopyOptions, r.options);
  set(IPLS_dwBitonalDither, 0x8);
  set(IPLS_uLinesDecomped, 77);
  {
    Desc src, dst;
    ASSERT_EQ(src.open(in), 0);
    ASSERT_EQ(dst.create(out, r.dest_format, r.dest_flags), 0);
    EXPECT_EQ(IPLImageCopy(src, dst, settings_), r.status);
    // A refused copy leaves no page to judge, so the road ends with its status.
    if (r.status != 0) return;
    // The counter was preset to 77, so a 0 here was written by the copy itself and is not just a
    // value left untouched.
    EXPECT_EQ(get(IPLS_uLinesDecomped), r.decoded ? height : 0u);
    EXPECT_EQ(CloseImage(dst), 0);
  }
  uint16_t compression = 0;
  const Picture got = read_tiff(out, &compression);
  EXPECT_EQ(compression, r.out_format);
  ASSERT_EQ(got.width, r.out_width);
  EXPECT_EQ(got.height, height);
  EXPECT_EQ(got.samples, r.out_samples);
  EXPECT_EQ(got.bits, r.out_bits);
  switch (r.pixels) {
    case Expect::same:
      EXPECT_TRUE(got == page);
      break;
    case Expect::cropped:
      EXPECT_TRUE(got == cropped(page, r.out_width));
      break;
    case Expect::thresholded:
      EXPECT_TRUE(got == thresholded(page));
      break;
    case Expect::lossy:
      // Also used for the raw gray road, whose exact mix of red, green and blue is left open. Its
      // page must hold 640 x 120 x 1 = 76800 bytes.
      EXPECT_EQ(got.data.size(), size_t{r.out_width} * height * r.out_samples);
      break;
  }
}

// GoogleTest puts these names into the test names, so each must be unique and made only of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Roads, IplCopyRoads, ::testing::ValuesIn(kRoads),
                         [](const auto& info) { return std::string(info.param.name); });

// A G4 page whose coded strip spans many of the move's blocks (a pattern
// that shifts every line codes large): it is moved whole, in either bit
// order.
TEST_F(IplCopy, LargeCodedStripMovesWhole) {
  const unsigned width = 4000, height = 600;
  Picture page{width, height, 1, 1, {}};
  page.data.assign(page.row_bytes() * height, 0);
  for (unsigned y = 0; y < height; ++y)
    for (unsigned x = 0; x < width; ++x)
      if ((x + y / 2) % 2) page.data[y * page.row_bytes() + x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
  const std::string in = temp("dense.tif"), out = temp("dense-out.tif");
  write_tiff(in, page, Coding::g4);
  // Guards the premise of the test: a smaller strip would still copy correctly but would not show
  // that the move carries on from block to block.
  ASSERT_GT(std::filesystem::file_size(in), 2u * 256 * 1024);  // more than two blocks
  set(IPLS_dwCopyOptions, 4);
  for (DWORD flags : {kMsb, DWORD{0}}) {
    SCOPED_TRACE(flags);
    // Without this, the second pass could be judged by the file the first one left. Removing a
    // file that is not there is no error.
    std::filesystem::remove(out);
    set(IPLS_uLinesDecomped, 77);
    {
      Desc src, dst;
      ASSERT_EQ(src.open(in), 0);
      ASSERT_EQ(dst.create(out, ZGCOMPG4, flags), 0);
      EXPECT_EQ(IPLImageCopy(src, dst, settings_), 0);
      EXPECT_EQ(get(IPLS_uLinesDecomped), 0u) << "moved, not decoded";
      EXPECT_EQ(CloseImage(dst), 0);
    }
    uint16_t compression = 0;
    EXPECT_TRUE(read_tiff(out, &compression) == page);
    EXPECT_EQ(compression, 4);
  }
}

// A G4 page in strips shorter than the page is decoded and coded again:
// the decoder's lines travel to the coder as run-transition records, and
// the page comes out whole in either bit order, also a full-black line and
// lines whose runs touch both edges.
TEST_F(IplCopy, G4PageInStripsIsCodedAgainWhole) {
  const unsigned width = 1050, height = 130;
  Picture page = bitonal_page(width, height);
  const size_t row = page.row_bytes();
  // Row 40 all black, 41 all white, 42 black from column 1040 to the edge
  // (the last byte holds columns 1048 and 1049).
  std::fill_n(page.data.begin() + 40 * row, row - 1, 0xFF);
  // Only the two top bits are columns of the page. The six below are padding and stay 0, as in the
  // rest of the picture.
  page.data[40 * row + row - 1] = 0xC0;
  std::fill_n(page.data.begin() + 41 * row, row, 0x00);
  // Byte 130 holds columns 1040 to 1047. Row 42 has no strokes, only the frame's columns 0 to 2,
  // so its black runs touch both edges.
  page.data[42 * row + row - 2] = 0xFF;
  page.data[42 * row + row - 1] = 0xC0;
  const std::string in = temp("strips.tif"), out = temp("strips-out.tif");
  // At 62 lines a strip, the 130 lines make strips of 62, 62 and 6, so the copy has to cross two
  // strip borders and cope with a short last strip.
  write_tiff(in, page, Coding::g4, nullptr, 62);
  set(IPLS_dwCopyOptions, 4);
  for (DWORD flags : {kMsb, DWORD{0}}) {
    SCOPED_TRACE(flags);
    std::filesystem::remove(out);
    {
      Desc src, dst;
      ASSERT_EQ(src.open(in), 0);
      ASSERT_EQ(dst.create(out, ZGCOMPG4, flags), 0);
      EXPECT_EQ(IPLImageCopy(src, dst, settings_), 0);
      EXPECT_EQ(get(IPLS_uLinesDecomped), height) << "decoded, not moved";
      EXPECT_EQ(CloseImage(dst), 0);
    }
    uint16_t compression = 0;
    EXPECT_TRUE(read_tiff(out, &compression) == page);
    EXPECT_EQ(compression, 4);
  }
}

// Damaged data must not cost the page: the copy reports the error, yet the destination keeps its
// full height, with the good lines followed by white ones.
TEST_F(IplCopy, BrokenStreamGivesWhiteRestAndLineCount) {
  // The coded data holds 500 good lines; the page says 1000.
  Picture half = bitonal_page(800, 500);
  imgtest::Page p(800, 500);
  p.bits = half.data;
  const std::vector<uint8_t> coded = imgtest::ccitt_encode(p, ZGCOMPG4, 0, 4096);
  Picture full = bitonal_page(800, 1000);
  // The upper 500 rows equal those of the short page, as the pattern does not depend on the
  // height. With the rest cleared, this picture is also the expected result.
  std::fill(full.data.begin() + full.row_bytes() * 500, full.data.end(), 0);
  const std::string in = temp("broken.tif"), out = temp("out.tif");
  // The file takes its height of 1000 from the picture but its strip from the ready-made data,
  // which is how the two come to disagree.
  write_tiff(in, full, Coding::g4, &coded);
  set(IPLS_dwCopyOptions, 4);
  {
    Desc src, dst;
    ASSERT_EQ(src.open(in), 0);
    // A raw destination, so the lines are decoded rather than moved.
    ASSERT_EQ(dst.create(out, ZGCOMPRAW, kRawOrder), 0);
    EXPECT_EQ(IPLImageCopy(src, dst, settings_), ZERR_BAD_DATA);
    // Counts the lines that were really decoded, not the white ones that fill the page.
    EXPECT_EQ(get(IPLS_uLinesDecomped), 500u);
    EXPECT_EQ(CloseImage(dst), 0);
  }
  const Picture got = read_tiff(out);
  ASSERT_EQ(got.height, 1000u);
  EXPECT_TRUE(got == full);
}

TEST(IplCopyRules, WidthRule) {
  struct Case {
    DWORD width, options, flags;
    bool stays;
    DWORD out;
  };
  // Width 100 under option 0x80 goes down to 96, and adding 0x400 turns that into up, to 104; with
  // 0x100 it goes up to 112, a multiple of 16. A width that already fits stays. In the last 1000
  // case option 0x80 is met, so the destination flag 0x20000, which alone gives 992, has no
  // effect.
  const Case cases[] = {
      {100, 0x80, 0, false, 96},  {100, 0x480, 0, false, 104}, {96, 0x80, 0, true, 96},
      {1000, 0, 0x20000, false, 992}, {1000, 0, 0x10000, false, 992}, {1001, 0, 0x800000, false, 1000},
      {1000, 0x80, 0x20000, true, 1000}, {100, 0x100 | 0x400, 0, false, 112}, {64, 0x200, 0, true, 64},
  };
  for (const Case& c : cases) {
    const auto d = imglib::copy::width_rule(c.width, c.options, c.flags);
    EXPECT_EQ(d.stays, c.stays) << c.width << " " << c.options;
    EXPECT_EQ(d.width, c.out) << c.width << " " << c.options;
  }
}

TEST(IplCopyRules, FormatRule) {
  struct Case {
    DWORD format, bits, samples;
    ZERR status;
  };
  // A depth the format cannot take gives -147 and a sample count it cannot take gives -148: G4
  // refuses 8 bits with the first and three samples of 1 bit with the second.
  const Case cases[] = {
      {ZGCOMPG4, 1, 1, 0},        {ZGCOMPG4, 8, 1, -147},       {ZGCOMPG4, 1, 3, -148},
      {ZGCOMPREE, 8, 3, -147},    {ZGCOMPRAW, 8, 3, 0},         {ZGCOMPRAW, 4, 1, -147},
      {ZGCOMPPACKDIB, 8, 2, -148}, {ZGCOMPJPEG, 1, 1, -147},    {ZGCOMPJPEG, 8, 3, 0},
      {ZGCOMPLZW, 4, 2, 0},
  };
  for (const Case& c : cases) EXPECT_EQ(imglib::copy::check_format(c.format, c.bits, c.samples), c.status) << c.format;
}

TEST(IplCopyLines, GrayToBitsByMethod) {
  using imglib::copy::gray_to_bits;
  // Nine pixels, one more than a byte holds, with values on both sides of the threshold: 127 is
  // just below 128, and 128 itself counts as white.
  const uint8_t gray[9] = {127, 128, 0, 255, 127, 128, 0, 255, 127};
  uint8_t bits[2] = {};
  ASSERT_EQ(gray_to_bits(gray, bits, 9, 0, 0x8, 128), 0);
  EXPECT_EQ(bits[0], 0xAA);  // 127 black, 128 white
  EXPECT_EQ(bits[1], 0x80);  // the last partial byte padded with 0
  // A method value the converter does not know is refused rather than replaced by a default.
  EXPECT_EQ(gray_to_bits(gray, bits, 9, 0, 0x10, 128), ZERR_BAD_PARAM);
  // The 4 x 4 matrix's first row is 0 192 48 240: 100 is black only under 192 and 240.
  const uint8_t mid[4] = {100, 100, 100, 100};
  // The threshold passed is 0, under which no pixel could be black, so the black ones below come
  // from the matrix alone.
  ASSERT_EQ(gray_to_bits(mid, bits, 4, 0, 0x1, 0), 0);
  EXPECT_EQ(bits[0], 0x50);
  // The first set bit decides: 0x3 is the 4 x 4 matrix.
  ASSERT_EQ(gray_to_bits(mid, bits, 4, 0, 0x3, 0), 0);
  EXPECT_EQ(bits[0], 0x50);
}

TEST(IplCopyLines, ColourSampleOrder) {
  uint8_t line[6] = {10, 20, 30, 1, 2, 3};
  // Source and destination are the same buffer, so the swap of first and third sample must work in
  // place. The count is in pixels: 2 for six bytes.
  EXPECT_EQ(IPLColorLineToRGB(line, line, 2), 0);
  EXPECT_EQ(line[0], 30);
  EXPECT_EQ(line[2], 10);
  EXPECT_EQ(line[3], 3);
  const uint8_t planar[6] = {1, 2, 3, 4, 5, 6};
  uint8_t inter[6] = {}, back[6] = {};
  // Here the count is in bytes, not pixels. The planes are 1 2, 3 4 and 5 6, and taking one from
  // each in turn gives 1 3 5, then 2 4 6.
  IPLPlanarToInterleaved(planar, inter, 6);
  const uint8_t expect[6] = {1, 3, 5, 2, 4, 6};
  EXPECT_EQ(0, memcmp(inter, expect, 6));
  IPLInterleavedToPlanar(inter, back, 6);
  EXPECT_EQ(0, memcmp(back, planar, 6));
}

TEST(IplCopyLines, ColourDitherUsesStaticEntries) {
  using imglib::copy::colour_to_index;
  // Black, white, red and a green with some red in it. The results are the places of the Windows
  // static colours: 0 black, 255 white, 249 red, 250 green.
  const uint8_t pixels[] = {0, 0, 0, 255, 255, 255, 255, 0, 0, 51, 255, 0};
  uint8_t out[4] = {};
  colour_to_index(pixels, out, 4, 0);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 255);
  EXPECT_EQ(out[2], 249);
  EXPECT_EQ(out[3], 250);
}

}  // namespace

namespace {

// A palette page of `colours` entries; `gray` makes every entry gray.
void write_palette_tiff(const std::string& path, const Picture& indexes, bool gray) {
  TIFF* tif = TIFFOpen(path.c_str(), "w");
  // A failed assertion leaves only this helper; the calling test goes on.
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, indexes.width);
  TIFFSetField(tif, TIFFTAG_IMAGELENGTH, indexes.height);
  TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
  TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP, indexes.height);
  // The map has 256 entries whatever the indexes use, because TIFF wants one for each value an
  // 8-bit sample can have.
  std::vector<uint16_t> red(256), green(256), blue(256);
  for (unsigned i = 0; i < 256; ++i) {
    // TIFF maps hold 16-bit values. Times 257 repeats the byte in both halves, so 255 becomes
    // 65535 and the upper byte is still the 8-bit colour.
    red[i] = static_cast<uint16_t>((gray ? i : 255 - i) * 257);
    green[i] = static_cast<uint16_t>(i * 257);
    blue[i] = static_cast<uint16_t>((gray ? i : 255 - i / 2) * 257);
  }
  TIFFSetField(tif, TIFFTAG_COLORMAP, red.data(), green.data(), blue.data());
  for (unsigned y = 0; y < indexes.height; ++y) {
    TIFFWriteScanline(tif, const_cast<uint8_t*>(indexes.data.data() + y * indexes.row_bytes()), y, 0);
  }
  TIFFClose(tif);
}

// Signal to noise in decibels, higher being closer. Different sizes or no data give 0, which fails
// any positive limit; equal data gives 999, as the formula would divide by zero.
double psnr(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a.size() != b.size() || a.empty()) return 0;
  double sum = 0;
  for (size_t i = 0; i < a.size(); ++i) sum += (a[i] - b[i]) * double(a[i] - b[i]);
  return sum == 0 ? 999 : 10 * std::log10(255.0 * 255.0 * double(a.size()) / sum);
}

}  // namespace

// JPEG holds no palette: a palette page becomes the colour of its map, or
// gray when the map is gray, and is tagged as what it became.
TEST_F(IplCopy, PalettePagesToJpegTakeTheColoursOfTheirMap) {
  // Smooth indexes, so that the colours they stand for suit JPEG.
  Picture indexes{320, 96, 1, 8, {}};
  // The largest index is 319 / 2 + 95 / 3 = 159 + 31 = 190, so the mask never wraps and no sharp
  // edge appears in the page.
  for (unsigned y = 0; y < indexes.height; ++y)
    for (unsigned x = 0; x < indexes.width; ++x) indexes.data.push_back(static_cast<uint8_t>((x / 2 + y / 3) & 0xFF));
  for (bool gray : {false, true}) {
    SCOPED_TRACE(gray ? "gray map" : "colour map");
    const std::string in = temp(gray ? "gray_map.tif" : "colour_map.tif");
    const std::string out = temp(gray ? "gray_map_out.tif" : "colour_map_out.tif");
    write_palette_tiff(in, indexes, gray);
    set(IPLS_dwCopyOptions, 4);
    {
      Desc src, dst;
      ASSERT_EQ(src.open(in), 0);
      ASSERT_EQ(dst.create(out, ZGCOMPJPEG, 0), 0);
      ASSERT_EQ(IPLImageCopy(src, dst, settings_), 0);
      ASSERT_EQ(CloseImage(dst), 0);
    }
    std::vector<uint8_t> expected;
    // Repeats the formulas of write_palette_tiff in 8 bits, so the two must change together. Index
    // 100 stands for 155, 100, 205 in the colour map.
    for (uint8_t i : indexes.data) {
      if (gray) {
        expected.push_back(i);
      } else {
        expected.insert(expected.end(), {static_cast<uint8_t>(255 - i), i, static_cast<uint8_t>(255 - i / 2)});
      }
    }
    TIFF* tif = TIFFOpen(out.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    uint16_t photometric = 0;
    TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
    TIFFClose(tif);
    // Colour in JPEG is stored as luma and chroma, so the tag must say YCbCr. Neither page may
    // keep the palette tag of its source.
    EXPECT_EQ(photometric, gray ? PHOTOMETRIC_MINISBLACK : PHOTOMETRIC_YCBCR);
    const Picture got = read_tiff(out);
    EXPECT_EQ(got.samples, gray ? 1u : 3u);
    // 30 dB allows a mean square error of about 65, or some 8 levels per sample. Indexes passed
    // through as if they were colours would miss the colour case, since the sizes would differ.
    EXPECT_GE(psnr(got.data, expected), 30.0);
  }
}
