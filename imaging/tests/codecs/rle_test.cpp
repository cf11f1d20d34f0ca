// RLE8 and RLE4 line decoding: hand-built streams and bitmaps that other
// programs wrote.

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runs/rle.h"

namespace {

using namespace imglib::runs;
using Bytes = std::vector<uint8_t>;

// Checks RLE8 and RLE4 decoding one line at a time. The caller owns the read offset and the
// decoder state: both start fresh for a stream and are handed on from line to line, so lines must
// be decoded in order. Hand-built streams fix the pixels, status and offset line by line, bitmap
// files are compared with uncompressed twins, and pseudo-random bytes test the bounds.
struct Line {
  ZERR status;
  Bytes pixels;
};

// An entry of lines stands for one decode call, and the size of its pixels sets the width of the
// line asked for.
struct Stream {
  const char* what;
  unsigned bits;
  Bytes coded;
  std::vector<Line> lines;
  size_t offset;  // read offset after the last line
};

// Both offset and st are updated for the next line. In the stream 2 4, 0 2 1 2, 1 8, the delta
// goes one right and two down from column 2: the first line ends there, the second is all 0, and
// the third gets its 8 at column 3. That pending move has to outlive the call.
ZERR decode(unsigned bits, std::span<uint8_t> line, std::span<const uint8_t> coded, size_t& offset, RleState& st) {
  return bits == 8 ? rle8_decode_line(line, coded, offset, st) : rle4_decode_line(line, coded, offset, st);
}

TEST(RleDecode, HandBuiltStreams) {
  // A code that does not fit is read but writes nothing, so the next line starts at the code after
  // it: with 4 1, 2 2, 3 3 on a line of 5, the second repeat fails, the line stays 1 1 1 1 0, and
  // the next begins with three 3s.
  const Stream cases[] = {
      {"repeat and end of line", 8, {3, 7, 0, 0, 2, 9, 0, 0}, {{0, {7, 7, 7, 0, 0}}, {0, {9, 9, 0, 0, 0}}}, 8},
      {"absolute run, odd, padded", 8, {0, 3, 1, 2, 3, 0, 2, 4, 0, 1}, {{0, {1, 2, 3, 4, 4}}, {0, {0, 0, 0, 0, 0}}},
       10},
      {"absolute run, even", 8, {0, 4, 5, 6, 7, 8, 1, 9}, {{0, {5, 6, 7, 8, 9}}}, 8},
      {"end of bitmap: this line and the later ones are 0", 8, {2, 5, 0, 1, 3, 3},
       {{0, {5, 5, 0, 0, 0}}, {0, {0, 0, 0, 0, 0}}, {0, {0, 0, 0, 0, 0}}}, 4},
      {"a full line takes the end of line after it", 8, {5, 1, 0, 0, 5, 2},
       {{0, {1, 1, 1, 1, 1}}, {0, {2, 2, 2, 2, 2}}}, 6},
      {"a full line leaves any other code", 8, {5, 1, 5, 2, 0, 1},
       {{0, {1, 1, 1, 1, 1}}, {0, {2, 2, 2, 2, 2}}, {0, {0, 0, 0, 0, 0}}}, 6},
      {"delta within the line", 8, {1, 4, 0, 2, 2, 0, 2, 6, 0, 0}, {{0, {4, 0, 0, 6, 6}}}, 10},
      {"delta down keeps the column", 8, {2, 4, 0, 2, 1, 2, 1, 8, 0, 0},
       {{0, {4, 4, 0, 0, 0}}, {0, {0, 0, 0, 0, 0}}, {0, {0, 0, 0, 8, 0}}}, 10},
      {"delta down one line", 8, {0, 2, 3, 1, 2, 5, 0, 0}, {{0, {0, 0, 0, 0, 0}}, {0, {0, 0, 0, 5, 5}}}, 8},
      {"repeat past the line", 8, {4, 1, 2, 2, 3, 3, 0, 0}, {{ZERR_BAD_DATA, {1, 1, 1, 1, 0}}, {0, {3, 3, 3, 0, 0}}},
       8},
      {"absolute run past the line", 8, {0, 6, 1, 2, 3, 4, 5, 6, 1, 9, 0, 0},
       {{ZERR_BAD_DATA, {0, 0, 0, 0, 0}}, {0, {9, 0, 0, 0, 0}}}, 12},
      {"delta past the line", 8, {1, 1, 0, 2, 5, 0}, {{ZERR_BAD_DATA, {1, 0, 0, 0, 0}}}, 6},
      {"delta down past the line", 8, {3, 1, 0, 2, 3, 1}, {{0, {1, 1, 1, 0, 0}}, {ZERR_BAD_DATA, {0, 0, 0, 0, 0}}},
       6},
      {"data ends inside a line", 8, {2, 6, 1}, {{ZERR_BAD_DATA, {6, 6, 0, 0, 0}}}, 3},
      {"absolute run cut short", 8, {0, 4, 1, 2}, {{ZERR_BAD_DATA, {0, 0, 0, 0, 0}}}, 4},
      {"delta cut short", 8, {0, 2, 1}, {{ZERR_BAD_DATA, {0, 0, 0, 0, 0}}}, 3},
      {"no data", 8, {}, {{ZERR_BAD_DATA, {0, 0, 0, 0, 0}}}, 0},
      {"last absolute run without its pad byte", 8, {2, 1, 0, 3, 7, 8, 9}, {{0, {1, 1, 7, 8, 9}}}, 7},
      {"nibble repeat alternates, high first", 4, {5, 0x3A, 0, 0}, {{0, {3, 10, 3, 10, 3}}}, 4},
      {"nibble absolute run, padded", 4, {0, 3, 0x12, 0x30, 0, 0, 2, 0xFF, 0, 0},
       {{0, {1, 2, 3, 0, 0}}, {0, {15, 15, 0, 0, 0}}}, 10},
      {"nibble absolute run of 5 (3 bytes, 1 pad)", 4, {0, 5, 0x12, 0x34, 0x50, 0, 0, 0},
       {{0, {1, 2, 3, 4, 5}}}, 8},
      {"nibble delta", 4, {1, 0x70, 0, 2, 2, 0, 1, 0x90, 0, 0}, {{0, {7, 0, 0, 9, 0}}}, 10},
      {"nibble repeat past the line", 4, {6, 0x11}, {{ZERR_BAD_DATA, {0, 0, 0, 0, 0}}}, 2},
  };
  for (const Stream& c : cases) {
    SCOPED_TRACE(c.what);
    RleState st;
    size_t offset = 0;
    for (size_t i = 0; i < c.lines.size(); ++i) {
      // The filler shows up any pixel the decoder leaves unwritten, since skipped and missing
      // pixels must come out as 0.
      Bytes line(c.lines[i].pixels.size(), 0xEE);
      EXPECT_EQ(decode(c.bits, line, c.coded, offset, st), c.lines[i].status) << "line " << i;
      EXPECT_EQ(line, c.lines[i].pixels) << "line " << i;
      EXPECT_LE(offset, c.coded.size());
    }
    EXPECT_EQ(offset, c.offset);
  }
}

// A little-endian reader of the two bitmap headers, enough for the
// fixtures: palette bitmaps of 1, 4 or 8 bits, uncompressed or RLE, and
// 24-bit uncompressed ones.
struct Bitmap {
  // The zeros are also what a failed read returns. The checks in BitmapFiles then stop the test,
  // as a coded file must have compression 1 or 2.
  int32_t width = 0, height = 0;
  uint16_t bits = 0;
  uint32_t compression = 0;
  std::vector<uint32_t> palette;  // 0x00RRGGBB
  Bytes data;                     // from the pixel offset to the end

  // Colour of a pixel of an uncompressed row (row 0 the first stored).
  uint32_t colour(int32_t row, int32_t x) const {
    // Stored rows are padded to 4 bytes: 5 pixels of 24 bits are 120 bits, which round up to 16
    // bytes.
    const size_t pitch = (size_t(width) * bits + 31) / 32 * 4;
    const uint8_t* r = data.data() + pitch * size_t(row);
    // The file keeps blue first; the bytes are put together as 0x00RRGGBB to compare directly with
    // palette entries.
    if (bits == 24) return uint32_t(r[3 * x + 2]) << 16 | uint32_t(r[3 * x + 1]) << 8 | r[3 * x];
    const size_t bit = size_t(x) * bits;
    // The leftmost pixel sits in the high bits. At 4 bits, x = 3 starts at bit 12, so it is byte 1
    // shifted by 0, the low nibble. An index past the palette throws.
    return palette.at((r[bit / 8] >> (8 - bits - bit % 8)) & ((1u << bits) - 1));
  }
};

// The caller must make sure that four bytes exist at this position. The top byte is widened before
// the shift to keep it out of an int's sign bit.
uint32_t u32(const Bytes& b, size_t at) { return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | uint32_t(b[at + 3]) << 24; }

Bitmap read_bitmap(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const Bytes file{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  Bitmap bmp;
  // 54 bytes are the 14-byte file header and a 40-byte info header, which covers the fixed fields
  // read below. The failure is recorded without ending the test, so an empty bitmap goes back to
  // the caller.
  if (file.size() < 54 || file[0] != 'B' || file[1] != 'M') {
    ADD_FAILURE() << "not a bitmap: " << path;
    return bmp;
  }
  const uint32_t pixels = u32(file, 10), header = u32(file, 14);
  bmp.width = int32_t(u32(file, 18));
  bmp.height = int32_t(u32(file, 22));
  bmp.bits = uint16_t(file[28] | file[29] << 8);
  bmp.compression = u32(file, 30);
  // A colour count of 0 means a full palette, 16 entries at 4 bits. Deeper bitmaps get no palette
  // here.
  const uint32_t colours = bmp.bits <= 8 ? (u32(file, 46) ? u32(file, 46) : 1u << bmp.bits) : 0;
  // The palette follows the info header, whose size the file states. Entries are stored blue,
  // green, red, spare, so the little-endian word is 0x00RRGGBB once the spare byte is masked off.
  for (uint32_t i = 0; i < colours; ++i) bmp.palette.push_back(u32(file, 14 + header + 4 * i) & 0xFFFFFF);
  bmp.data.assign(file.begin() + pixels, file.end());
  return bmp;
}

// Bitmaps with RLE8 coding written by ImageMagick, and RLE4 and delta
// streams that ImageMagick decodes to the same pixels as their uncompressed
// twins (see fixtures/rle/make_fixtures.sh).
TEST(RleDecode, BitmapFiles) {
  const char* names[] = {"rle8_gradient", "rle8_shapes", "rle8_noise", "rle8_wide", "rle8_delta",
                         "rle4_shapes",   "rle4_dither", "rle4_delta"};
  for (const char* name : names) {
    SCOPED_TRACE(name);
    const std::string dir = std::string(ZV_IMGLIB_FIXTURES) + "/rle/";
    const Bitmap coded = read_bitmap(dir + name + ".bmp");
    const Bitmap plain = read_bitmap(dir + name + "_ref.bmp");
    // In a bitmap header compression 1 is RLE8, 2 is RLE4 and 0 is uncompressed.
    ASSERT_EQ(coded.compression, coded.bits == 8 ? 1u : 2u);
    ASSERT_EQ(plain.compression, 0u);
    ASSERT_EQ(coded.width, plain.width);
    ASSERT_EQ(coded.height, plain.height);
    // A positive height means rows stored from the bottom up. Both files have the same height, so
    // row y of one matches row y of the other without flipping.
    ASSERT_GT(coded.height, 0);

    // ImageMagick codes whole stored rows, padding included, so lines are
    // decoded at the row pitch (in pixels) and the pixels past the width
    // are not compared.
    const size_t pitch = (size_t(coded.width) * coded.bits + 31) / 32 * 32 / coded.bits;
    RleState st;
    size_t offset = 0;
    // The pitch counts pixels: a 4-bit row 5 pixels wide takes 20 bits, padded to 32, so 8 pixels
    // are decoded and 5 compared.
    Bytes line(pitch);
    for (int32_t y = 0; y < coded.height; ++y) {
      ASSERT_EQ(decode(coded.bits, line, coded.data, offset, st), ZERR_OK) << "row " << y;
      for (int32_t x = 0; x < coded.width; ++x)
        ASSERT_EQ(coded.palette.at(line[size_t(x)]), plain.colour(y, x)) << "row " << y << " column " << x;
    }
  }
}

// Arbitrary bytes as coded data: every line decodes to 0 or -22 without
// reading past the data or writing past the line (the sanitizers watch).
TEST(RleDecode, ArbitraryData) {
  // A fixed seed makes the bytes the same on every run; the unsigned arithmetic wraps at 32 bits
  // by design.
  uint32_t seed = 1;
  const auto next = [&seed] { return seed = seed * 1664525u + 1013904223u; };
  for (unsigned bits : {8u, 4u}) {
    for (int round = 0; round < 400; ++round) {
      Bytes coded(next() % 64);
      for (uint8_t& b : coded) {
        // The shift drops the low bits, which repeat quickly in this kind of generator. A value
        // divisible by 4 becomes 0, the byte that opens an escape, so about a quarter of the data
        // are zeros.
        const uint32_t r = next() >> 8;
        b = uint8_t(r % 4 == 0 ? r % 4 : r >> 3);  // plenty of escapes
      }
      const size_t width = 1 + next() % 40;
      RleState st;
      size_t offset = 0;
      // The loop goes on after a failed line or the end of the data, so the state left behind by
      // an error is tried as well.
      for (int y = 0; y < 20; ++y) {
        Bytes line(width);
        const ZERR status = decode(bits, line, coded, offset, st);
        ASSERT_TRUE(status == ZERR_OK || status == ZERR_BAD_DATA);
        ASSERT_LE(offset, coded.size());
        // An RLE4 pixel is one nibble and must stay below 16; for RLE8 the bound holds for any
        // byte.
        for (uint8_t p : line) ASSERT_LT(p, bits == 4 ? 16 : 256);
      }
    }
  }
}

}  // namespace
