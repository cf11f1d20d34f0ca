#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "zcl310.h"

namespace {

int get_bit(const uint8_t* buf, ptrdiff_t stride, int64_t x, int64_t y) {
  return (buf[y * stride + (x >> 3)] >> (7 - (x & 7))) & 1;
}

void set_bit(uint8_t* buf, ptrdiff_t stride, int64_t x, int64_t y, int v) {
  uint8_t& b = buf[y * stride + (x >> 3)];
  const uint8_t m = static_cast<uint8_t>(0x80 >> (x & 7));
  b = static_cast<uint8_t>(v ? (b | m) : (b & ~m));
}

// Pixel by pixel, as the copy is meant to behave.
void reference_blt(DWORD op, const uint8_t* src, LONG ss, LONG sx, LONG sy, uint8_t* dst, LONG ds, LONG dx, LONG dy,
                   LONG w, LONG h) {
  for (LONG y = 0; y < h; ++y) {
    const LONG from = op == ZCL_BLT_COPY_BOTTOM_UP ? sy + h - 1 - y : sy + y;
    for (LONG x = 0; x < w; ++x) {
      int v = get_bit(src, ss, sx + x, from);
      if (op == ZCL_BLT_COPY_INVERTED) v ^= 1;
      set_bit(dst, ds, dx + x, dy + y, v);
    }
    if (op == ZCL_BLT_COPY_INVERTED) {
      // The other bits of the row's first and last destination bytes turn 1.
      for (LONG x = (dx & ~7); x < dx; ++x) set_bit(dst, ds, x, dy + y, 1);
      for (LONG x = dx + w; x < ((dx + w + 7) & ~7); ++x) set_bit(dst, ds, x, dy + y, 1);
    }
  }
}

std::vector<uint8_t> random_bytes(size_t n, std::mt19937& rng) {
  std::vector<uint8_t> v(n);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// Every source and destination alignment and width 1 to 200 for one
// operation and source alignment. The source allocation ends with the last
// byte that holds a pixel of the rectangle, so ASan reports any read beyond
// it; the destination bytes around the rectangle, up to two lines and bytes
// either side, must come back unchanged.
class BltAgainstReference : public ::testing::TestWithParam<std::tuple<DWORD, int>> {};

TEST_P(BltAgainstReference, EveryAlignmentAndWidth) {
  const auto [op, src_bit] = GetParam();
  std::mt19937 rng(op * 8 + static_cast<uint32_t>(src_bit));
  for (int dst_bit = 0; dst_bit < 8; ++dst_bit) {
    for (LONG w = 1; w <= 200; ++w) {
      const LONG h = 1 + static_cast<LONG>(rng() % 4);
      const LONG sx = src_bit + 8 * static_cast<LONG>(rng() % 3);
      const LONG sy = static_cast<LONG>(rng() % 2);
      const LONG ss = (sx + w + 7) / 8 + static_cast<LONG>(rng() % 3);
      const size_t src_size = static_cast<size_t>(ss) * (sy + h - 1) + static_cast<size_t>((sx + w - 1) / 8) + 1;
      const auto src = random_bytes(src_size, rng);

      const LONG dx = dst_bit + 8 * static_cast<LONG>(1 + rng() % 2);
      const LONG dy = 2;
      const LONG ds = (dx + w + 7) / 8 + 2 + static_cast<LONG>(rng() % 3);
      auto dst = random_bytes(static_cast<size_t>(ds) * (dy + h + 2), rng);
      auto want = dst;

      reference_blt(op, src.data(), ss, sx, sy, want.data(), ds, dx, dy, w, h);
      ASSERT_EQ(ZCLBlt(op, src.data(), ss, sx, sy, dst.data(), ds, dx, dy, w, h), 0);
      ASSERT_EQ(dst, want) << "op " << op << " src bit " << src_bit << " dst bit " << dst_bit << " width " << w
                           << " height " << h;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(AllOperations, BltAgainstReference,
                         ::testing::Combine(::testing::Values(ZCL_BLT_COPY, ZCL_BLT_COPY_INVERTED,
                                                              ZCL_BLT_COPY_BOTTOM_UP),
                                            ::testing::Range(0, 8)));

TEST(Blt, ThreePixelsAcrossASourceByteBoundary) {
  // Source pixels 6, 7 and 8 are 1, 0, 1; the destination byte is 000 10101.
  const uint8_t src[] = {0x02, 0x80};
  struct Case {
    DWORD op;
    uint8_t result;
  };
  // The inverted copy sets the byte's bits outside the rectangle.
  const Case cases[] = {{ZCL_BLT_COPY, 0xB5}, {ZCL_BLT_COPY_BOTTOM_UP, 0xB5}, {ZCL_BLT_COPY_INVERTED, 0x5F}};
  for (const auto& c : cases) {
    uint8_t dst = 0x15;
    ASSERT_EQ(ZCLBlt(c.op, src, 2, 6, 0, &dst, 1, 0, 0, 3, 1), 0);
    EXPECT_EQ(dst, c.result) << "op " << c.op;
  }
}

TEST(Blt, BottomUpFlipsTheLines) {
  const uint8_t src[] = {0xF0, 0x0F, 0xAA};
  uint8_t dst[3] = {};
  ASSERT_EQ(ZCLBlt(ZCL_BLT_COPY_BOTTOM_UP, src, 1, 0, 0, dst, 1, 0, 0, 8, 3), 0);
  EXPECT_EQ(std::vector<uint8_t>(dst, dst + 3), (std::vector<uint8_t>{0xAA, 0x0F, 0xF0}));
}

TEST(Blt, RefusedCallsLeaveTheDestinationAlone) {
  const uint8_t src[4] = {0xFF, 0xFF, 0xFF, 0xFF};
  struct Case {
    DWORD op;
    const uint8_t* src;
    bool null_dst;
    LONG sx, sy, dx, dy, w, h;
    ZERR status;
  };
  const Case cases[] = {
      {0, src, false, 0, 0, 0, 0, 8, 1, -31468},
      {9, src, false, 0, 0, 0, 0, 8, 1, -31468},
      {0x4008, src, false, 0, 0, 0, 0, 8, 1, -31468},
      {0xCC0020, src, false, 0, 0, 0, 0, 8, 1, -31468},
      {0, src, false, 0, 0, 0, 0, 0, 0, -31468},  // the operation is checked first
      {8, src, false, 0, 0, 0, 0, 0, 1, 0},       // nothing to copy
      {264, src, false, 0, 0, 0, 0, 8, 0, 0},
      {8, nullptr, true, 0, 0, 0, 0, 0, 0, 0},
      {8, src, false, -1, 0, 0, 0, 8, 1, -24},
      {8, src, false, 0, -1, 0, 0, 8, 1, -24},
      {8, src, false, 0, 0, -8, 0, 8, 1, -24},
      {8, src, false, 0, 0, 0, -1, 8, 1, -24},
      {8, src, false, 0, 0, 0, 0, -8, 1, -24},
      {8, src, false, 0, 0, 0, 0, 8, -1, -24},
      {8, nullptr, false, 0, 0, 0, 0, 8, 1, -32502},
      {8, src, true, 0, 0, 0, 0, 8, 1, -32502},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    const auto& c = cases[i];
    uint8_t dst[4] = {0x12, 0x34, 0x56, 0x78};
    EXPECT_EQ(ZCLBlt(c.op, c.src, 1, c.sx, c.sy, c.null_dst ? nullptr : dst, 1, c.dx, c.dy, c.w, c.h), c.status)
        << "case " << i;
    EXPECT_EQ(std::vector<uint8_t>(dst, dst + 4), (std::vector<uint8_t>{0x12, 0x34, 0x56, 0x78})) << "case " << i;
  }
}

// Copies within one image behave as if the whole source were read first.
TEST(Blt, OverlappingCopiesWithinOneImage) {
  struct Case {
    DWORD op;
    LONG sx, sy, dx, dy, w, h;
  };
  const Case cases[] = {
      {ZCL_BLT_COPY, 0, 0, 0, 1, 100, 5},     // one line down
      {ZCL_BLT_COPY, 3, 1, 5, 0, 120, 5},     // one line up, shifted right
      {ZCL_BLT_COPY, 0, 2, 13, 2, 150, 3},    // same lines, to the right
      {ZCL_BLT_COPY, 21, 2, 4, 2, 150, 3},    // same lines, to the left
      {ZCL_BLT_COPY, 16, 0, 8, 0, 160, 6},    // byte-aligned to each other
      {ZCL_BLT_COPY_INVERTED, 1, 0, 2, 1, 90, 4},
      {ZCL_BLT_COPY_BOTTOM_UP, 7, 0, 0, 2, 130, 5},
      {ZCL_BLT_COPY_BOTTOM_UP, 0, 0, 0, 0, 200, 7},  // flips in place
  };
  const LONG stride = 26;
  std::mt19937 rng(7);
  for (const auto& c : cases) {
    auto image = random_bytes(static_cast<size_t>(stride) * 10, rng);
    const auto source = image;
    auto want = image;
    reference_blt(c.op, source.data(), stride, c.sx, c.sy, want.data(), stride, c.dx, c.dy, c.w, c.h);
    ASSERT_EQ(ZCLBlt(c.op, image.data(), stride, c.sx, c.sy, image.data(), stride, c.dx, c.dy, c.w, c.h), 0);
    EXPECT_EQ(image, want) << "op " << c.op << " from " << c.sx << "," << c.sy << " to " << c.dx << "," << c.dy;
  }
}

TEST(Blt, FullPageWidthAtEveryDestinationAlignment) {
  // 2550 pixels: well beyond the word loop's stride, with a ragged end.
  const LONG w = 2550, h = 3, ss = 320, ds = 321;
  std::mt19937 rng(11);
  const auto src = random_bytes(static_cast<size_t>(ss) * h, rng);
  for (LONG dx = 0; dx < 8; ++dx) {
    auto dst = random_bytes(static_cast<size_t>(ds) * h, rng);
    auto want = dst;
    reference_blt(ZCL_BLT_COPY, src.data(), ss, 3, 0, want.data(), ds, dx, 0, w, h);
    ASSERT_EQ(ZCLBlt(ZCL_BLT_COPY, src.data(), ss, 3, 0, dst.data(), ds, dx, 0, w, h), 0);
    EXPECT_EQ(dst, want) << "dst x " << dx;
  }
}

}  // namespace
