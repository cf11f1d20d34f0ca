// Quarter and half turns of images, against plain per-pixel references.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "ipl/rotate.h"
#include "pixel_pages.h"

namespace {

using namespace ipltest;

// Turns images of several storage formats and compares the decoded pixels with a plain reference
// that moves one pixel at a time. A page is drawn as pixels, encoded into an image, turned by the
// library and decoded again, so one reference serves all the formats. The rotation codes are 2 for
// a quarter turn, 4 for a half and 8 for three quarters; 1 means upright and is accepted by the
// rotation property but not by IPLImageRotate. Random pages come from fixed seeds, so a failing
// page comes back on the next run.
constexpr ZERR kMismatch = -139;
constexpr ZERR kBadRotation = -32398;

// Source pixel (x, y) lands at (H - 1 - y, x).
Pixels quarter(const Pixels& p) {
  // Width and height change places. On a page 3 wide and 2 high, pixel (0, 0) lands at (1, 0) and
  // pixel (2, 1) at (0, 2).
  Pixels out(p.height, p.width, p.samples);
  for (DWORD y = 0; y < p.height; ++y) {
    for (DWORD x = 0; x < p.width; ++x) {
      for (DWORD s = 0; s < p.samples; ++s) out.at(p.height - 1 - y, x, s) = p.at(x, y, s);
    }
  }
  return out;
}

// Two quarter turns send (x, y) to (W - 1 - x, H - 1 - y), so the size stays the same and both
// axes are reversed.
Pixels half(const Pixels& p) { return quarter(quarter(p)); }

// The decoder is chosen by bit depth and not by the format an image was made with, because a
// quarter turn leaves a raw bitonal image as run-transition lines.
Pixels pixels_of(HIPLIMAGE image) {
  return get(image, IPLI_uBitsPerSample) == 1 ? bitonal_pixels(image) : bitmap_pixels(image);
}

struct Kind {
  const char* what;
  DWORD format;
  DWORD bits;
  DWORD samples;
};
// The first two kinds hold the same sort of page and differ in storage alone, which tests the turn
// of raw lines separately.
constexpr Kind kKinds[] = {
    {"run-transition", ZGCOMPREE, 1, 1},
    {"raw bitonal", ZGCOMPRAW, 1, 1},
    {"gray bitmap", ZGCOMPPACKDIB, 8, 1},
    {"colour bitmap", ZGCOMPPACKDIB, 8, 3},
};

Pixels random_page(const Kind& kind, DWORD w, DWORD h, std::mt19937& rng) {
  return kind.bits == 1 ? random_bitonal(w, h, rng) : random_bytes(w, h, kind.samples, rng);
}

// The format matters for bitonal pages only; a page of bytes becomes a packed bitmap.
HIPLIMAGE make(const Kind& kind, const Pixels& p) {
  return kind.bits == 1 ? bitonal_image(p, kind.format) : bitmap_image(p);
}

TEST(IplRotate, QuarterTurnsMatchThePixelReference) {
  std::mt19937 rng(7);
  // Random sizes, and sizes across the tiles of the bitmap turns (16 or 64
  // rows by 256 columns), some with rows that end on a 4-byte boundary
  // (widths 4, 128 and 300).
  const std::pair<DWORD, DWORD> sized[] = {{64, 65}, {128, 129}, {4, 130}, {129, 4}, {300, 17}, {257, 33}};
  for (const Kind& kind : kKinds) {
    for (int round = 0; round < 12; ++round) {
      // The first six rounds use the listed sizes, several of them one past a tile edge, such as
      // 257 columns or 65 rows. The other rounds draw sizes up to 90 by 70.
      const auto [w, h] = round < 6 ? sized[round] : std::pair<DWORD, DWORD>(1 + rng() % 90, 1 + rng() % 70);
      const Pixels page = random_page(kind, w, h, rng);
      Image image(make(kind, page));
      Pixels expected = page;
      for (int turn = 1; turn <= 4; ++turn) {
        // The image is source and destination at once, so each turn starts from the library's own
        // last result, and an error in one turn carries into the next.
        ASSERT_EQ(IPLImageRotate90(image, image, nullptr), 0) << kind.what;
        expected = quarter(expected);
        ASSERT_EQ(pixels_of(image), expected) << kind.what << " after " << turn << " quarter turns";
      }
      // Both sides come from the test, so this checks the reference itself. With the comparison in
      // the loop it follows that the image is back at its start too.
      EXPECT_EQ(expected, page) << "four quarter turns are the identity";
    }
  }
}

TEST(IplRotate, PagesOfBlocksMatchThePixelReference) {
  // Rectangles of black, as letters are: most lines repeat the one below
  // them, or differ from it in a few runs only, often at the right edge.
  std::mt19937 rng(5);
  for (const Kind& kind : {kKinds[0], kKinds[1]}) {
    for (int round = 0; round < 10; ++round) {
      const DWORD w = 1 + rng() % 300, h = 1 + rng() % 120;
      Pixels page(w, h);
      for (int block = 1 + int(rng() % 30); block > 0; --block) {
        const DWORD x0 = rng() % w, y0 = rng() % h;
        const DWORD bw = 1 + rng() % 40, bh = 1 + rng() % 40;
        // Blocks are toggled and not painted, so where two overlap the page turns white again and
        // gains more edges. Clipping at the page border makes runs that end exactly at the right
        // edge.
        for (DWORD y = y0; y < std::min(h, y0 + bh); ++y)
          for (DWORD x = x0; x < std::min(w, x0 + bw); ++x) page.at(x, y) ^= 1;
      }
      Image image(make(kind, page));
      Pixels expected = page;
      for (int turn = 1; turn <= 4; ++turn) {
        ASSERT_EQ(IPLImageRotate90(image, image, nullptr), 0) << kind.what;
        expected = quarter(expected);
        ASSERT_EQ(pixels_of(image), expected) << kind.what << " " << w << " x " << h << " after " << turn;
      }
    }
  }
}

TEST(IplRotate, QuarterTurnPutsLineZeroAsTheRightColumnAndColumnZeroBottomUp) {
  // 100 x 40: line 0 of the result is source column 0 read from the bottom.
  Pixels page(100, 40);
  // Rows 0, 3, 6 up to 39 are black in column 0, an uneven pattern that would show a column read
  // from the wrong end.
  for (DWORD y = 0; y < 40; ++y) page.at(0, y) = y % 3 == 0;
  for (DWORD x = 0; x < 100; ++x) page.at(x, 0) = 1;
  Image image(bitonal_image(page, ZGCOMPREE));
  ASSERT_EQ(IPLImageRotate(image, image, 2, nullptr), 0);
  EXPECT_EQ(get(image, IPLI_nWidth), 40u);
  EXPECT_EQ(get(image, IPLI_nHeight), 100u);
  EXPECT_EQ(get(image, IPLI_dwCmpFmt), DWORD{ZGCOMPREE});
  const Pixels turned = bitonal_pixels(image);
  // Column 0 of the new line comes from source row 39, which is black because 39 divides by 3.
  for (DWORD c = 0; c < 40; ++c) EXPECT_EQ(turned.at(c, 0), page.at(0, 39 - c)) << c;
  for (DWORD y = 0; y < 100; ++y) EXPECT_EQ(turned.at(39, y), 1) << "source line 0 is the right-most column";
  // Records are in their shortest form: no empty runs between joined ones.
  const auto rec = record(image, 50);
  EXPECT_EQ(rec[0], 12u) << "one run [39, 40): a position and four copies";
}

TEST(IplRotate, TurnsIntoAnotherImage) {
  std::mt19937 rng(11);
  for (const Kind& kind : kKinds) {
    const Pixels page = random_page(kind, 37, 23, rng);
    Image source(make(kind, page));
    Image target;
    // An empty destination must already have the source's format, or the turn is refused as a
    // mismatch.
    ASSERT_EQ(set(target, IPLI_dwCmpFmt, kind.format), 0);
    ASSERT_EQ(IPLImageRotate(source, target, 2, nullptr), 0) << kind.what;
    EXPECT_EQ(pixels_of(target), quarter(page)) << kind.what;
    // The pixels are kept but the storage may not be: a raw source has become run-transition
    // lines, so the next destination takes its format from the source and not from the table.
    EXPECT_EQ(pixels_of(source), page) << kind.what << ": the source keeps its pixels";
    Image target8;
    ASSERT_EQ(set(target8, IPLI_dwCmpFmt, get(source, IPLI_dwCmpFmt)), 0) << "the source is run-transition lines now";
    // Three quarter turns into another image turn that image in place.
    ASSERT_EQ(IPLImageRotate(source, target8, 8, nullptr), 0) << kind.what;
    EXPECT_EQ(pixels_of(target8), quarter(quarter(quarter(page)))) << kind.what;
  }
}

TEST(IplRotate, HalfTurnInPlace) {
  std::mt19937 rng(3);
  for (const Kind& kind : kKinds) {
    // The widths lie on and around byte and 32-bit boundaries, where a mirrored row needs a
    // different shift. An odd height leaves a middle row without a partner, which must be reversed
    // within itself.
    for (DWORD width : {1u, 7u, 8u, 31u, 32u, 33u, 64u, 100u}) {
      const Pixels page = random_page(kind, width, 1 + rng() % 9, rng);
      Image image(make(kind, page));
      ASSERT_EQ(IPLImageRotate(image, image, 4, nullptr), 0) << kind.what;
      EXPECT_EQ(pixels_of(image), half(page)) << kind.what << " width " << width;
      if (kind.format == ZGCOMPRAW) {
        // The padding after the last pixel stays white.
        const DWORD pitch = get(image, IPLI_nPitch);
        for (DWORD y = 0; y < page.height; ++y) {
          const auto raw = raw_line(image, LONG(y));
          // The left-most pixel is the highest bit of a byte. Reversing a row with its padding
          // would bring the padding to the front, so the pixels have to be moved back to the left
          // edge and the bits behind them cleared.
          for (DWORD x = width; x < pitch * 8; ++x) ASSERT_EQ((raw[x / 8] >> (7 - x % 8)) & 1, 0) << x;
        }
      }
    }
  }
}

TEST(IplRotate, RepeatedHalfTurnsKeepRecordsShort) {
  // A line that runs to the right edge gains a position when mirrored and
  // loses it again; many turns must not grow the records past their room.
  Pixels page(50, 3);
  for (DWORD x = 30; x < 50; ++x) page.at(x, 1) = 1;
  Image image(bitonal_image(page, ZGCOMPREE));
  // Forty is even, so the page must be back as it was drawn.
  for (int turn = 0; turn < 40; ++turn) ASSERT_EQ(IPLImageRotate(image, image, 4, nullptr), 0);
  EXPECT_EQ(bitonal_pixels(image), page);
  // The run [30, 50) fits in 12 bytes. Its mirror image [0, 20) needs both ends as positions,
  // which makes 14: the length, two positions and four copies of the width.
  EXPECT_LE(record(image, 1)[0], 14u);
}

TEST(IplRotate, ThreeQuartersEqualAQuarterThenAHalf) {
  std::mt19937 rng(5);
  for (const Kind& kind : kKinds) {
    const Pixels page = random_page(kind, 45, 29, rng);
    Image a(make(kind, page)), b(make(kind, page));
    // The two routes are compared with each other and not with the reference, so this shows that
    // they agree even though the work is divided differently.
    ASSERT_EQ(IPLImageRotate(a, a, 8, nullptr), 0);
    ASSERT_EQ(IPLImageRotate(b, b, 2, nullptr), 0);
    ASSERT_EQ(IPLImageRotate(b, b, 4, nullptr), 0);
    EXPECT_EQ(pixels_of(a), pixels_of(b)) << kind.what;
  }
}

TEST(IplRotate, Refusals) {
  std::mt19937 rng(9);
  const Pixels page = random_bitonal(20, 10, rng);
  Image image(bitonal_image(page, ZGCOMPREE)), other(bitonal_image(page, ZGCOMPREE));
  // The accepted codes are single values and not a bit mask, so 3 is refused as well and does not
  // count as 1 and 2 together.
  EXPECT_EQ(IPLImageRotate(image, image, 1, nullptr), kBadRotation);
  EXPECT_EQ(IPLImageRotate(image, image, 3, nullptr), kBadRotation);
  EXPECT_EQ(IPLImageRotate(image, other, 4, nullptr), ZERR_BAD_HANDLE) << "a half turn is made in place only";
  Image raw(bitonal_image(page, ZGCOMPRAW));
  // The destination also has lines, but the differing formats are reported first. The check comes
  // before the source is converted, as its unchanged format below shows.
  EXPECT_EQ(IPLImageRotate(raw, image, 2, nullptr), kMismatch);
  EXPECT_EQ(get(raw, IPLI_dwCmpFmt), DWORD{ZGCOMPRAW}) << "nothing touched";
  EXPECT_EQ(IPLImageRotate90(image, other, nullptr), ZERR_EXISTS) << "a destination with lines";
  EXPECT_EQ(bitonal_pixels(other), page);
  Image empty, empty2;
  // An image without lines has nothing to turn and is reported as not found, while a null handle
  // is a bad handle on either side.
  EXPECT_EQ(IPLImageRotate90(empty, empty2, nullptr), ZERR_NOT_FOUND);
  EXPECT_EQ(IPLImageRotate90(0, image, nullptr), ZERR_BAD_HANDLE);
  EXPECT_EQ(IPLImageRotate(image, 0, 2, nullptr), ZERR_BAD_HANDLE);
  // A multi-bit image held as raw lines is no bitmap to turn.
  Image gray;
  // Eight bits a sample in the raw format fits neither path: it is not bitonal, and it is not a
  // packed bitmap.
  shape(gray, 8, 4, ZGCOMPRAW, 8, 1);
  std::vector<uint8_t> rows(8 * 4, 7);
  ASSERT_EQ(IPLImageDataStore(gray, rows.data(), 8, 4, IPL_STORE_LAST), 0);
  EXPECT_EQ(IPLImageRotate90(gray, gray, nullptr), ZERR_NOT_FOUND);
  // A turn of so small a page takes far less than 65535 milliseconds, so the starting value cannot
  // pass for a measured time.
  DWORD ms = 0xFFFF;
  EXPECT_EQ(IPLImageRotate(image, image, 4, &ms), 0);
  EXPECT_NE(ms, 0xFFFFu) << "the time is written when asked";
}

TEST(IplRotate, WhiteAndPartialPages) {
  Image white(bitonal_image(Pixels(70, 30), ZGCOMPREE));
  ASSERT_EQ(IPLImageRotate90(white, white, nullptr), 0);
  EXPECT_EQ(bitonal_pixels(white), Pixels(30, 70));
  // Lines never stored read as white.
  Image partial;
  shape(partial, 16, 6, ZGCOMPRAW);
  // 0xFF blackens pixels 0 to 7 and 0x0F pixels 12 to 15. The last two bytes are padding beyond
  // the width of 16.
  const uint8_t line[4] = {0xFF, 0x0F, 0, 0};
  // One of the six lines is stored and the end is not marked, so the turn has to supply the other
  // five as white.
  ASSERT_EQ(IPLImageDataStore(partial, line, 4, 1, 0), 0);
  Pixels expected(16, 6);
  for (DWORD x = 0; x < 8; ++x) expected.at(x, 0) = 1;
  for (DWORD x = 12; x < 16; ++x) expected.at(x, 0) = 1;
  ASSERT_EQ(IPLImageRotate90(partial, partial, nullptr), 0);
  EXPECT_EQ(bitonal_pixels(partial), quarter(expected));
}

TEST(IplRotate, TurnedImagesKeepPaletteAndExchangeResolutions) {
  std::mt19937 rng(13);
  const Pixels page = random_bytes(9, 5, 1, rng);
  Image image(bitmap_image(page));
  // The two resolutions differ so that an exchange can be seen: after a quarter turn the old
  // vertical one applies across the page.
  ASSERT_EQ(set(image, IPLI_nHDpi, 300), 0);
  ASSERT_EQ(set(image, IPLI_nVDpi, 150), 0);
  std::vector<uint8_t> palette(1024);
  // Since 7 is odd, 256 steps in a row give 256 different byte values, so a shifted or swapped
  // palette entry would show.
  for (size_t i = 0; i < palette.size(); ++i) palette[i] = static_cast<uint8_t>(i * 7);
  ASSERT_EQ(IPLImageSet(image, IPLI_Palette, 0, reinterpret_cast<DWORD_PTR>(palette.data()), 1024), 0);
  ASSERT_EQ(IPLImageRotate90(image, image, nullptr), 0);
  EXPECT_EQ(get(image, IPLI_nHDpi), 150u);
  EXPECT_EQ(get(image, IPLI_nVDpi), 300u);
  std::vector<uint8_t> out(1024);
  ASSERT_EQ(IPLImageGet(image, IPLI_Palette, 0, out.data(), 1024), 0);
  EXPECT_EQ(out, palette);
  EXPECT_EQ(get(image, IPLI_nPitch), 8u) << "5 pixels of 8 bits, aligned";
}

TEST(IplRotate, RotationPropertyTurnsTheImage) {
  std::mt19937 rng(17);
  const Pixels page = random_bitonal(33, 21, rng);
  Image image(bitonal_image(page, ZGCOMPREE));
  // The property holds the position of the page, and setting it turns the image by the difference
  // from the present one. Going from 2 to 8 is two quarter turns, and from 8 to 1 is one more,
  // which completes the circle.
  ASSERT_EQ(set(image, IPLI_uRotation, 2), 0);
  EXPECT_EQ(get(image, IPLI_uRotation), 2u);
  EXPECT_EQ(bitonal_pixels(image), quarter(page));
  ASSERT_EQ(set(image, IPLI_uRotation, 8), 0) << "two more quarter turns";
  EXPECT_EQ(bitonal_pixels(image), quarter(quarter(quarter(page))));
  ASSERT_EQ(set(image, IPLI_uRotation, 1), 0) << "one more quarter turn";
  EXPECT_EQ(bitonal_pixels(image), page);
  EXPECT_EQ(get(image, IPLI_uRotation), 1u);
  EXPECT_EQ(set(image, IPLI_uRotation, 5), kBadRotation);
  // A refused value leaves the pixels as they were.
  EXPECT_EQ(bitonal_pixels(image), page);
}

TEST(IplRotate, HostileRecordsStayInBounds) {
  // Descending and oversized positions, and a length word past the record:
  // the turn reads only what the record can hold and writes what it counted.
  Image image;
  shape(image, 40, 3, ZGCOMPREE);
  // The width is 40. The first record steps back from 30 to 10 and from 35 to 5, the second falls
  // from 39 to 2 and 1, and the third has position 50, beyond the right edge.
  const uint16_t lines[3][12] = {
      {22, 30, 10, 35, 5, 40, 40, 40, 40, 40, 40, 0},
      {24, 0, 0, 0, 39, 2, 1, 40, 40, 40, 40, 40},
      {12, 50, 40, 40, 40, 40, 0, 0, 0, 0, 0, 0},
  };
  for (const auto& line : lines) ASSERT_EQ(IPLImageDataStore(image, line, sizeof(line), 1, 0), 0);
  // Storing no lines with the last-block flag ends the image after the three separate stores.
  ASSERT_EQ(IPLImageDataStore(image, lines, 0, 0, IPL_STORE_LAST), 0);
  // Only the status is checked, since such records describe no definite picture to compare with.
  for (int turn = 0; turn < 4; ++turn) ASSERT_EQ(IPLImageRotate90(image, image, nullptr), 0);
  ASSERT_EQ(IPLImageRotate(image, image, 4, nullptr), 0);
}

}  // namespace
