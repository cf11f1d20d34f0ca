// Converting images between raw lines, run-transition lines and packed
// bitmaps: every way round gives the lines back, and a refused conversion
// leaves the image as it was.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "bitonal_lines.h"
#include "ipl/image.h"
#include "ipl_images.h"
#include "win/testing.h"

namespace {

using ipltest::get;
using ipltest::Image;
using ipltest::shape;

constexpr ZERR kBadFormat = -32395, kBadBits = -147;

using Lines = std::vector<std::vector<uint8_t>>;

// Lines of `pitch` bytes whose pixels past the width are 0.
Lines padded(const Lines& lines, size_t pitch) {
  Lines out;
  for (const auto& line : lines) {
    std::vector<uint8_t> p(pitch);
    std::copy(line.begin(), line.end(), p.begin());
    out.push_back(p);
  }
  return out;
}

// The edge lines of a width: all white, all black, the first pixel, the last
// pixel, alternating pixels starting black and starting white.
Lines edge_lines(uint32_t width) {
  const size_t n = (width + 7) / 8;
  const uint8_t tail = width % 8 ? uint8_t(0xFF << (8 - width % 8)) : 0xFF;
  const auto filled = [&](uint8_t v) {
    std::vector<uint8_t> raw(n, v);
    raw.back() &= tail;
    return raw;
  };
  std::vector<uint8_t> first(n), last(n);
  first[0] = 0x80;
  last[(width - 1) / 8] = uint8_t(0x80 >> ((width - 1) % 8));
  return {filled(0x00), filled(0xFF), first, last, filled(0xAA), filled(0x55)};
}

// An image of the lines, stored in `format` from raw lines.
void fill(HIPLIMAGE image, uint32_t width, const Lines& lines, DWORD format) {
  shape(image, width, DWORD(lines.size()), ZGCOMPRAW);
  const DWORD pitch = get(image, IPLI_nPitch);
  const auto data = ipltest::pack(lines, pitch);
  ASSERT_EQ(IPLImageDataStore(image, data.data(), pitch, DWORD(lines.size()), IPL_STORE_LAST), 0);
  ASSERT_EQ(IPLImageConvert(image, format), 0);
  ASSERT_EQ(get(image, IPLI_dwCmpFmt), format);
}

// Every width up to a wide page: raw lines to run-transition lines and back.
TEST(IplImageConvert, EdgeLinesEveryWidth) {
  for (uint32_t width = 1; width <= 5100; ++width) {
    const Lines lines = edge_lines(width);
    Image image;
    fill(image, width, lines, ZGCOMPREE);
    const Lines expected = padded(lines, get(image, IPLI_nPitch));
    // The run-transition form is the encoder's: positions, five copies.
    ASSERT_EQ(ipltest::record(image, 1), bitonal::record_of({0, uint16_t(width)}, uint16_t(width))) << width;
    ASSERT_EQ(IPLImageConvert(image, ZGCOMPRAW), 0);
    ASSERT_EQ(ipltest::raw_lines(image), expected) << "width " << width;
  }
}

// Random pages through every conversion, in both directions.
TEST(IplImageConvert, RandomPagesEveryWayRound) {
  std::mt19937 rng(2024);
  const DWORD formats[] = {ZGCOMPRAW, ZGCOMPREE, ZGCOMPPACKDIB};
  for (uint32_t width : {1u, 7u, 31u, 32u, 33u, 100u, 1728u, 2550u}) {
    Lines lines;
    for (int y = 0; y < 40; ++y) lines.push_back(bitonal::random_line(rng, width, 0.3, 1 + y % 12));
    for (DWORD from : formats) {
      for (DWORD to : formats) {
        SCOPED_TRACE("width " + std::to_string(width) + " from " + std::to_string(from) + " to " +
                     std::to_string(to));
        Image image;
        fill(image, width, lines, from);
        const Lines expected = padded(lines, get(image, IPLI_nPitch));
        ASSERT_EQ(IPLImageConvert(image, to), 0);
        EXPECT_EQ(get(image, IPLI_dwCmpFmt), to);
        EXPECT_EQ(ipltest::raw_lines(image), expected);
        // And by the format property.
        ASSERT_EQ(ipltest::set(image, IPLI_dwCmpFmt, from), 0);
        EXPECT_EQ(ipltest::raw_lines(image), expected);
      }
    }
  }
}

// Multi-bit lines move between raw lines and the bitmap byte for byte.
TEST(IplImageConvert, ColourLinesKeepTheirBytes) {
  Image image;
  shape(image, 7, 3, ZGCOMPPACKDIB, 8, 3);
  const DWORD pitch = get(image, IPLI_nPitch);
  ASSERT_EQ(pitch, 24u);
  std::vector<uint8_t> data(pitch * 3);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i * 7 + 1);
  ASSERT_EQ(IPLImageDataStore(image, data.data(), pitch, 3, 0), 0);
  const Lines rows = ipltest::raw_lines(image);
  ASSERT_EQ(IPLImageConvert(image, ZGCOMPRAW), 0);
  EXPECT_EQ(ipltest::raw_lines(image), rows);
  EXPECT_EQ(IPLImageConvert(image, ZGCOMPREE), kBadBits);
  EXPECT_EQ(get(image, IPLI_dwCmpFmt), DWORD{ZGCOMPRAW});
  ASSERT_EQ(IPLImageConvert(image, ZGCOMPPACKDIB), 0);
  EXPECT_EQ(ipltest::raw_lines(image), rows);
}

// An image still being filled converts the lines it has, and takes the rest
// in its new form.
TEST(IplImageConvert, IncompleteImagesGoOnFilling) {
  Image image;
  shape(image, 16, 4, ZGCOMPRAW);
  const uint8_t first[4] = {0xF0, 0x0F, 0, 0};
  ASSERT_EQ(IPLImageDataStore(image, first, 4, 1, 0), 0);
  ASSERT_EQ(ipltest::set(image, IPLI_dwCmpFmt, ZGCOMPREE), 0);
  EXPECT_EQ(ipltest::record(image, 0), bitonal::record_of({0, 4, 12, 16}, 16));
  void* address = nullptr;
  EXPECT_EQ(ipltest::line_address(image, 1, address), -15);
  const std::vector<uint16_t> second = bitonal::record_of({8, 9}, 16);
  ASSERT_EQ(IPLImageDataStore(image, second.data(), 0, 1, IPL_STORE_LAST), 0);
  EXPECT_EQ(ipltest::record(image, 1), second);
  EXPECT_EQ(ipltest::raw_line(image, 3), std::vector<uint8_t>(4, 0));
}

TEST(IplImageConvert, ImagesWithoutLinesTakeTheFormat) {
  Image image;
  EXPECT_EQ(IPLImageConvert(image, ZGCOMPPACKDIB), 0);
  EXPECT_EQ(get(image, IPLI_dwCmpFmt), DWORD{ZGCOMPPACKDIB});
  EXPECT_EQ(IPLImageConvert(image, ZGCOMPG4), kBadFormat);
  EXPECT_EQ(IPLImageConvert(image, 0), kBadFormat);
  EXPECT_EQ(IPLImageConvert(0x999, ZGCOMPRAW), ZERR_BAD_HANDLE);
}

// A refused conversion leaves format and lines as they were: an encoded
// line too long for the storage's chunks, memory running out, a stored
// record that never ends.
TEST(IplImageConvert, RefusalsLeaveTheImage) {
  const uint32_t wide = 16000;  // chunks of 16000 bytes; an alternating line needs 32014
  Lines lines = {std::vector<uint8_t>(wide / 8, 0x0F), std::vector<uint8_t>(wide / 8, 0xAA)};
  Image image;
  fill(image, wide, lines, ZGCOMPRAW);
  EXPECT_EQ(IPLImageConvert(image, ZGCOMPREE), ZERR_BAD_DATA);
  EXPECT_EQ(ipltest::set(image, IPLI_dwCmpFmt, ZGCOMPREE), ZERR_BAD_DATA);
  EXPECT_EQ(get(image, IPLI_dwCmpFmt), DWORD{ZGCOMPRAW});
  EXPECT_EQ(ipltest::raw_lines(image), lines);

  zwin_test_fail_global_alloc(1);
  EXPECT_EQ(IPLImageConvert(image, ZGCOMPPACKDIB), ZERR_NO_MEMORY);
  zwin_test_fail_global_alloc(0);
  EXPECT_EQ(get(image, IPLI_dwCmpFmt), DWORD{ZGCOMPRAW});
  EXPECT_EQ(ipltest::raw_lines(image), lines);

  Image broken;
  fill(broken, 64, {std::vector<uint8_t>(8, 0x3C)}, ZGCOMPREE);
  void* address = nullptr;
  ASSERT_EQ(ipltest::line_address(broken, 0, address), 0);
  // A record whose positions never reach the width.
  const uint16_t garbage[] = {14, 1, 2, 3, 4, 5, 6};
  std::memcpy(address, garbage, sizeof(garbage));
  EXPECT_EQ(IPLImageConvert(broken, ZGCOMPRAW), ZERR_BAD_DATA);
  EXPECT_EQ(get(broken, IPLI_dwCmpFmt), DWORD{ZGCOMPREE});
}

TEST(IplImageCopyToFMT, Pairs) {
  struct Case {
    DWORD from, to;
    ZERR status;
  };
  const Case cases[] = {
      {ZGCOMPREE, ZGCOMPRAW, 0},
      {ZGCOMPRAW, ZGCOMPREE, 0},
      {ZGCOMPPACKDIB, ZGCOMPREE, 0},
      {ZGCOMPRAW, ZGCOMPPACKDIB, kBadFormat},
      {ZGCOMPREE, ZGCOMPPACKDIB, kBadFormat},
      {ZGCOMPPACKDIB, ZGCOMPRAW, kBadFormat},
      {ZGCOMPREE, ZGCOMPREE, kBadFormat},
      {ZGCOMPRAW, ZGCOMPRAW, kBadFormat},
      {ZGCOMPRAW, ZGCOMPG4, kBadFormat},
  };
  std::mt19937 rng(5);
  Lines lines;
  for (int y = 0; y < 9; ++y) lines.push_back(bitonal::random_line(rng, 77, 0.4, 6));
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
    Image image;
    fill(image, 77, lines, c.from);
    ASSERT_EQ(ipltest::set(image, IPLI_nHDpi, 300), 0);
    const Lines expected = padded(lines, get(image, IPLI_nPitch));
    HIPLIMAGE copy = 0x1234;
    EXPECT_EQ(IPLImageCopyToFMT(image, &copy, c.to), c.status);
    EXPECT_EQ(ipltest::raw_lines(image), expected) << "the source stays";
    if (c.status != 0) {
      EXPECT_EQ(copy, 0u);
      continue;
    }
    Image result(copy);
    EXPECT_EQ(get(result, IPLI_dwCmpFmt), c.to);
    EXPECT_EQ(get(result, IPLI_nHDpi), 300u);
    EXPECT_EQ(get(result, IPLI_nWidth), 77u);
    EXPECT_EQ(ipltest::raw_lines(result), expected);
  }
  Image empty;
  HIPLIMAGE copy = 0;
  EXPECT_EQ(IPLImageCopyToFMT(empty, &copy, ZGCOMPRAW), ZERR_NOT_FOUND);
  EXPECT_EQ(IPLImageCopyToFMT(empty, nullptr, ZGCOMPRAW), ZERR_BAD_POINTER);
  EXPECT_EQ(IPLImageCopyToFMT(0x31337, &copy, ZGCOMPRAW), ZERR_BAD_HANDLE);
}

}  // namespace

namespace {

// Records whose positions are anything at all, within the length they were
// stored with: every conversion either succeeds or reports -22, and never
// reads or writes outside the image (the sanitizers watch).
TEST(IplImageConvert, ArbitraryRecords) {
  std::mt19937 rng(99);
  for (int trial = 0; trial < 300; ++trial) {
    const uint32_t width = 1 + rng() % 700;
    const DWORD height = 1 + rng() % 6;
    Image image;
    shape(image, width, height, ZGCOMPREE);
    for (DWORD y = 0; y < height; ++y) {
      const uint16_t length = uint16_t(10 + 2 * (rng() % (width + 8)));
      const uint16_t word = length;
      ASSERT_EQ(IPLImageDataStore(image, &word, 0, 1, IPL_STORE_RESERVE | (y + 1 == height)), 0);
      void* address = nullptr;
      ASSERT_EQ(ipltest::line_address(image, LONG(y), address), 0);
      auto* entries = static_cast<uint16_t*>(address) + 1;
      const uint32_t spread = rng() % 3 == 0 ? 0xFFFF : width + 2;
      for (size_t k = 0; k + 1 < length / 2u; ++k) entries[k] = uint16_t(rng() % spread);
      if (rng() % 2) std::sort(entries, entries + (length / 2 - 1));
    }
    for (DWORD to : {DWORD{ZGCOMPRAW}, DWORD{ZGCOMPPACKDIB}}) {
      const ZERR status = IPLImageConvert(image, to);
      ASSERT_TRUE(status == 0 || status == ZERR_BAD_DATA) << status;
      if (status == 0) {
        EXPECT_EQ(ipltest::raw_lines(image).size(), height);
        ASSERT_EQ(IPLImageConvert(image, ZGCOMPREE), 0);
      }
    }
  }
}

}  // namespace
