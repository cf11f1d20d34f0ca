// Storing lines into images: the three line forms, completion, and what is
// refused so that nothing is written past the image.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "bitonal_lines.h"
#include "ipl/image.h"
#include "ipl_images.h"

namespace {

using ipltest::get;
using ipltest::Image;
using ipltest::line_address;
using ipltest::shape;

// Returned for a store that does not fit in the lines left, and for the address of a line inside
// the height that is not stored yet.
constexpr ZERR kBadPosition = -15;

// A record of `positions` closed by five copies of the width.
std::vector<uint16_t> record_of(const std::vector<uint16_t>& positions, uint16_t width) {
  return bitonal::record_of(positions, width);
}

// The shortest form of a blank line: the length word and four copies of the width, ten bytes.
// Lines filled in by the image have this form, one copy fewer than record_of gives.
std::vector<uint16_t> empty_record(uint16_t width) { return {10, width, width, width, width}; }

TEST(IplImageStore, LastCallCompletesWithBlankLines) {
  for (DWORD format : {DWORD{ZGCOMPRAW}, DWORD{ZGCOMPREE}}) {
    SCOPED_TRACE(format);
    Image image;
    shape(image, 20, 5, format);
    const DWORD pitch = get(image, IPLI_nPitch);
    std::vector<uint8_t> data;
    std::vector<uint16_t> stored = record_of({4, 8}, 20);
    if (format == ZGCOMPRAW) {
      data = ipltest::pack({{0x0F, 0, 0}, {0xFF, 0xFF, 0xF0}, {0x80}}, pitch);
      ASSERT_EQ(IPLImageDataStore(image, data.data(), pitch, 3, IPL_STORE_LAST), 0);
    } else {
      // Records go in one at a time with a stride of 0. The flags are 0 for the first two calls
      // and 1 for the third, the one that completes the image.
      for (int i = 0; i < 3; ++i) ASSERT_EQ(IPLImageDataStore(image, stored.data(), 0, 1, i == 2), 0);
    }
    const std::vector<uint8_t> blank(pitch, 0);
    EXPECT_EQ(ipltest::raw_line(image, 3), blank);
    EXPECT_EQ(ipltest::raw_line(image, 4), blank);
    if (format == ZGCOMPREE) {
      EXPECT_EQ(ipltest::record(image, 0), stored);
      EXPECT_EQ(ipltest::record(image, 4), empty_record(20));
    } else {
      EXPECT_EQ(ipltest::raw_line(image, 1), (std::vector<uint8_t>{0xFF, 0xFF, 0xF0, 0}));
    }

    void* address = nullptr;
    // An index outside the height is a bad value, unlike a line inside the height that is not
    // stored yet, which gives kBadPosition.
    EXPECT_EQ(line_address(image, 5, address), ZERR_BAD_VALUE);
    EXPECT_EQ(line_address(image, -1, address), ZERR_BAD_VALUE);
    // The size passed must be that of a pointer, eight bytes in a 64-bit build, so 4 is refused.
    EXPECT_EQ(IPLImageGet(image, IPLI_LineAddress, 0, &address, 4), ZERR_PARAM_SIZE);
    // The ten entries after the last line are one blank end line, of at
    // least 20 bytes for raw lines.
    void** table = nullptr;
    ASSERT_EQ(IPLImageGet(image, IPLI_LineTable, 0, &table, sizeof(table)), 0);
    // Equal pointers, not just equal contents: the entries share one line.
    for (int i = 5; i < 15; ++i) EXPECT_EQ(table[i], table[5]) << i;
    if (format == ZGCOMPREE) {
      const auto* end = static_cast<const uint16_t*>(table[5]);
      EXPECT_EQ(std::vector<uint16_t>(end, end + 5), empty_record(20));
    } else {
      const auto* end = static_cast<const uint8_t*>(table[5]);
      // The pitch here is 4, so these 20 bytes reach further than an ordinary line of the image
      // does.
      EXPECT_EQ(std::vector<uint8_t>(end, end + 20), std::vector<uint8_t>(20, 0));
    }
    // For REE the vector is empty and its pointer may be null. The full image has to be noticed
    // before the data is looked at.
    EXPECT_EQ(IPLImageDataStore(image, data.data(), pitch, 1, 0), kBadPosition) << "the image is full";
  }
}

// More lines than the height are refused whole: nothing of the call is
// stored, and the lines before stay.
TEST(IplImageStore, RefusesLinesPastTheHeight) {
  for (DWORD format : {DWORD{ZGCOMPRAW}, DWORD{ZGCOMPREE}, DWORD{ZGCOMPPACKDIB}}) {
    SCOPED_TRACE(format);
    Image image;
    shape(image, 32, 5, format);
    const std::vector<uint16_t> record = record_of({1, 2}, 32);
    const std::vector<uint8_t> raw = {0x40, 0, 0, 0};
    // The same line again and again: stride 0 for records, else the line
    // repeated at its pitch.
    const std::vector<uint8_t> rows = ipltest::pack({raw, raw, raw, raw}, 4);
    const bool ree = format == ZGCOMPREE;
    const void* lines = ree ? static_cast<const void*>(record.data()) : rows.data();
    const DWORD stride = ree ? 0 : 4;
    ASSERT_EQ(IPLImageDataStore(image, lines, stride, 4, 0), 0);
    // Four of the five lines are in, so two more would make six. The one that would still fit is
    // not stored either.
    EXPECT_EQ(IPLImageDataStore(image, lines, stride, 2, 0), kBadPosition);
    // Added to the four stored lines in 32 bits, this count wraps to 3 and would seem to fit, so
    // the check must not depend on that sum.
    EXPECT_EQ(IPLImageDataStore(image, lines, stride, 0xFFFFFFFF, 0), kBadPosition);
    EXPECT_EQ(ipltest::raw_line(image, 3), raw);
    if (format != ZGCOMPPACKDIB) {
      void* address = nullptr;
      EXPECT_EQ(line_address(image, 4, address), kBadPosition) << "not stored yet";
    }
    // The single line left is still accepted, which shows that the refused calls did not move the
    // position.
    EXPECT_EQ(IPLImageDataStore(image, lines, stride, 1, IPL_STORE_LAST), 0);
    EXPECT_EQ(ipltest::raw_line(image, 4), raw);
    // On a full image the position is reported before the null pointer. With room left, as below,
    // the same pointer gives ZERR_BAD_POINTER, and a bad handle comes before both.
    EXPECT_EQ(IPLImageDataStore(image, nullptr, 0, 1, 0), kBadPosition);
  }
  Image image;
  shape(image, 32, 5, ZGCOMPRAW);
  EXPECT_EQ(IPLImageDataStore(image, nullptr, 4, 1, 0), ZERR_BAD_POINTER);
  EXPECT_EQ(IPLImageDataStore(0xBAD, nullptr, 4, 1, 0), ZERR_BAD_HANDLE);
}

// A width of 16000 gives a pitch of 2000 and chunks of 16000 bytes: a record
// must fit one with its 10 bytes of room.
TEST(IplImageStore, RunTransitionRecordLengths) {
  const uint16_t width = 16000;
  // Starts or ends a run at every column, so the number of positions, and with it the record
  // length, can be chosen freely.
  auto alternating = [&](size_t positions) {
    std::vector<uint16_t> p(positions);
    for (size_t i = 0; i < positions; ++i) p[i] = uint16_t(i);
    return record_of(p, width);
  };
  struct Case {
    const char* what;
    std::vector<uint16_t> record;
    ZERR status;
  };
  // One length word, 7989 positions and five copies are 7995 words, or 15990 bytes. With the 10
  // bytes of room that fills the chunk of 16000 exactly; one more position needs 16002.
  const std::vector<uint16_t> longest = alternating(7989);  // 15990 bytes
  const std::vector<uint16_t> too_long = alternating(7990);  // 15992 bytes
  ASSERT_EQ(longest[0], 15990);
  std::vector<uint16_t> odd = empty_record(width);
  odd[0] = 11;
  const Case cases[] = {
      {"the longest that fits", longest, 0},
      {"the empty line", empty_record(width), 0},
      {"too long for a chunk", too_long, ZERR_BAD_DATA},
      {"shorter than the empty line", {8, width, width, width}, ZERR_BAD_DATA},
      {"no length", {0, width, width, width, width}, ZERR_BAD_DATA},
      {"an odd length", odd, ZERR_BAD_DATA},
  };
  for (const Case& c : cases) {
    Image image;
    shape(image, width, 3, ZGCOMPREE);
    // The bad record comes second: the good first one is not stored either.
    std::vector<uint16_t> two = empty_record(width);
    // The stride, in bytes, is that of the longer record. The good record is padded up to it, so
    // that the case's record starts where the second line is expected.
    const size_t stride = std::max(two.size(), c.record.size()) * 2;
    two.resize(stride / 2);
    two.insert(two.end(), c.record.begin(), c.record.end());
    EXPECT_EQ(IPLImageDataStore(image, two.data(), DWORD(stride), 2, 0), c.status) << c.what;
    void* address = nullptr;
    EXPECT_EQ(line_address(image, 0, address), c.status == 0 ? 0 : kBadPosition) << c.what;
    if (c.status == 0) {
      EXPECT_EQ(ipltest::record(image, 1), c.record) << c.what;
    }
  }
}

TEST(IplImageStore, ReserveGivesRoomWithoutCopying) {
  Image raw;
  shape(raw, 40, 2, ZGCOMPRAW);
  const std::vector<uint8_t> ink(8, 0xFF);
  ASSERT_EQ(IPLImageDataStore(raw, ink.data(), 8, 2, IPL_STORE_RESERVE | IPL_STORE_LAST), 0);
  // The 0xFF bytes passed in must not show up: the reserved lines read as zero until the caller
  // writes to them.
  EXPECT_EQ(ipltest::raw_line(raw, 1), std::vector<uint8_t>(8, 0));
  void* address = nullptr;
  ASSERT_EQ(line_address(raw, 1, address), 0);
  // The address leads into the image's own memory, so a byte written here is seen by the next read
  // of the line.
  static_cast<uint8_t*>(address)[0] = 0xC0;
  EXPECT_EQ(ipltest::raw_line(raw, 1)[0], 0xC0);

  // An REE line's room comes from the length word of the data given.
  Image ree;
  shape(ree, 40, 2, ZGCOMPREE);
  const std::vector<uint16_t> shape_of = record_of({3, 5}, 40);
  // Only the length word fixes the size of the room. The caller fills in the whole record
  // afterwards, length word included, before the line is read.
  ASSERT_EQ(IPLImageDataStore(ree, shape_of.data(), 0, 1, IPL_STORE_RESERVE), 0);
  ASSERT_EQ(line_address(ree, 0, address), 0);
  std::memcpy(address, shape_of.data(), shape_of.size() * 2);
  ASSERT_EQ(IPLImageDataStore(ree, shape_of.data(), 0, 1, IPL_STORE_LAST), 0);
  // Storing the next line and completing the image must leave alone what the caller wrote into the
  // reserved line.
  EXPECT_EQ(ipltest::record(ree, 0), shape_of);
  EXPECT_EQ(ipltest::record(ree, 1), shape_of);
}

// Packed-bitmap lines sit in one block: header area, palette, then rows; a
// row takes at most its pitch of each line, whatever the stride.
TEST(IplImageStore, PackedBitmapRows) {
  Image image;
  shape(image, 5, 3, ZGCOMPPACKDIB, 8, 3);
  ASSERT_EQ(ipltest::set(image, IPLI_uNumColors, 2), 0);
  const uint8_t palette[8] = {1, 2, 3, 0, 4, 5, 6, 0};
  ASSERT_EQ(IPLImageSet(image, IPLI_Palette, 0, reinterpret_cast<DWORD_PTR>(palette), 8), 0);
  ASSERT_EQ(get(image, IPLI_nPitch), 16u);
  // Rows of 20 bytes for a pitch of 16, so four bytes at the end of each are surplus. The values
  // run from 1 to 60 without repeating, so a row taken from the wrong offset is noticed.
  std::vector<uint8_t> data(3 * 20);
  for (size_t i = 0; i < data.size(); ++i) data[i] = uint8_t(i + 1);
  ASSERT_EQ(IPLImageDataStore(image, data.data(), 20, 3, IPL_STORE_LAST), 0);

  void* row0 = nullptr;
  ASSERT_EQ(line_address(image, 0, row0), 0);
  // Row 0 follows 40 bytes of header area and 8 bytes of palette, two colours of four bytes.
  // Stepping back 48 bytes gives the start of the block.
  const auto* bitmap = static_cast<const uint8_t*>(row0) - 40 - 8;
  EXPECT_EQ(std::vector<uint8_t>(bitmap, bitmap + 40), std::vector<uint8_t>(40, 0)) << "header area";
  EXPECT_EQ(std::memcmp(bitmap + 40, palette, 8), 0);
  for (LONG row = 0; row < 3; ++row) {
    void* address = nullptr;
    ASSERT_EQ(line_address(image, row, address), 0);
    // Rows follow one another at the pitch, not at the stride of the data: row 1 is at byte 64 of
    // the block and holds source bytes 20 to 35.
    EXPECT_EQ(static_cast<const uint8_t*>(address), bitmap + 48 + row * 16);
    EXPECT_EQ(std::vector<uint8_t>(static_cast<const uint8_t*>(address), static_cast<const uint8_t*>(address) + 16),
              std::vector<uint8_t>(data.begin() + row * 20, data.begin() + row * 20 + 16));
  }
}

// A blank RAW image is complete at once; an image stored into without
// IPLImageAllocate is allocated first.
TEST(IplImageStore, BlankAndImplicitAllocation) {
  Image blank;
  shape(blank, 100, 300, ZGCOMPRAW);
  ASSERT_EQ(IPLImageAllocate(blank, IPL_IMAGE_BLANK), 0);
  for (LONG i : {0, 150, 299}) EXPECT_EQ(ipltest::raw_line(blank, i), std::vector<uint8_t>(16, 0));
  // All 300 lines count as stored after the blank allocation, so there is no room for another.
  EXPECT_EQ(IPLImageDataStore(blank, std::vector<uint8_t>(16).data(), 16, 1, 0), kBadPosition);

  Image lazy;
  shape(lazy, 8, 1, ZGCOMPRAW);
  const uint8_t line[4] = {0xA5, 0, 0, 0};
  ASSERT_EQ(IPLImageDataStore(lazy, line, 4, 1, IPL_STORE_LAST), 0);
  EXPECT_EQ(ipltest::raw_line(lazy, 0), (std::vector<uint8_t>{0xA5, 0, 0, 0}));
  Image refused;
  shape(refused, 0, 1, ZGCOMPRAW);
  // A width of 0 leaves nothing to allocate, and the refusal comes back from the store call
  // itself.
  EXPECT_EQ(IPLImageDataStore(refused, line, 4, 1, 0), -95);
}

TEST(IplImage, ReplaceTakesOverTheLines) {
  Image target;
  shape(target, 16, 2, ZGCOMPRAW);
  ASSERT_EQ(IPLImageAllocate(target, IPL_IMAGE_BLANK), 0);
  // A bare handle, because a successful replace ends it.
  HIPLIMAGE source = 0;
  ASSERT_EQ(IPLImageOpen(&source), 0);
  shape(source, 24, 3, ZGCOMPREE);
  const std::vector<uint16_t> line = record_of({2, 9}, 24);
  // Only the first of three lines is stored. The completion adds two blank ones, which must move
  // to the target as well.
  ASSERT_EQ(IPLImageDataStore(source, line.data(), 0, 1, IPL_STORE_LAST), 0);

  EXPECT_EQ(IPLImageReplace(0x5150, source), ZERR_BAD_HANDLE) << "bad target";
  EXPECT_EQ(IPLImageReplace(target, 0x5150), ZERR_BAD_HANDLE) << "bad source";
  // Replacing an image by itself succeeds and changes nothing; the width is still 16 and the
  // handle stays usable for the real replace below.
  EXPECT_EQ(IPLImageReplace(target, target), 0);
  EXPECT_EQ(get(target, IPLI_nWidth), 16u);
  EXPECT_EQ(IPLImageReplace(target, source), 0);
  EXPECT_EQ(get(target, IPLI_nWidth), 24u);
  EXPECT_EQ(get(target, IPLI_dwCmpFmt), DWORD{ZGCOMPREE});
  EXPECT_EQ(ipltest::record(target, 0), line);
  EXPECT_EQ(ipltest::record(target, 2), empty_record(24));
  DWORD width = 0;
  EXPECT_EQ(IPLImageGet(source, IPLI_nWidth, 0, &width, 4), ZERR_BAD_HANDLE) << "the source is gone";
  // The target keeps its handle while its size, format and lines become those of the source, so
  // callers that hold the handle need not fetch a new one.
  EXPECT_EQ(IPLImageValidate(target), 0);
  EXPECT_EQ(IPLImageValidate(source), ZERR_BAD_HANDLE);
}

}  // namespace
