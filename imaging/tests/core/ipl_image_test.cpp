// Image objects: properties, pitches, line storage and its limits.

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "ipl/image.h"
#include "ipl_images.h"
#include "win/handles.h"
#include "win/testing.h"

namespace {

using ipltest::get;
using ipltest::Image;
using ipltest::set;
using ipltest::shape;

// Statuses the tests below expect by number. A refusal has two levels for the pixel layout: 4 bits
// is in range but unsupported and gives kBadBits, while 30 bits is out of range and gives
// ZERR_BAD_VALUE.
constexpr ZERR kBadPosition = -15, kNotCapable = -33, kBadSize = -95, kBadBits = -147, kBadSamples = -148,
               kBadFormat = -32395, kBadRotation = -32398, kReadOnly = -11;

TEST(IplImage, NewImageDefaults) {
  Image image;
  const std::pair<DWORD, DWORD> defaults[] = {
      {IPLI_nWidth, 0},         {IPLI_nHeight, 0},          {IPLI_nPitch, 0},
      {IPLI_nHDpi, 200},        {IPLI_nVDpi, 200},          {IPLI_uNumColors, 256},
      {IPLI_uBitsPerSample, 1}, {IPLI_uSamplesPerPixel, 1}, {IPLI_dwCmpFmt, ZGCOMPREE},
      {IPLI_uRotation, 1},
  };
  for (auto [id, value] : defaults) EXPECT_EQ(get(image, id), value) << "property " << id;
  void* address = nullptr;
  EXPECT_EQ(ipltest::line_address(image, 0, address), ZERR_NOT_FOUND) << "no lines yet";
  EXPECT_EQ(IPLImageGet(image, IPLI_LineTable, 0, &address, sizeof(address)), ZERR_NOT_FOUND);
  EXPECT_EQ(IPLImageOpen(nullptr), ZERR_BAD_POINTER);
}

// Widths on both sides of multiples of 8 and 32, for each pixel type.
TEST(IplImagePitch, Rules) {
  // The pitch argument goes in as well as out: pitch_in is what the variable holds before each
  // call. The result of IPLImageWidthToAlignPitch is compared with aligned, that of
  // IPLImageWidthToPitch with plain.
  struct Case {
    DWORD width, type, bytes, pitch_in;
    DWORD aligned, plain;
  };
  // At 1 bit, 33 pixels need 5 bytes, and the aligned form rounds them up to 8. At 4 bits both
  // forms round to 4 bytes: 9 pixels are 36 bits, so 8 bytes either way. Results are kept to 16
  // bits: 30000 pixels of 3 bytes are 90000, and 90000 - 65536 leaves 24464.
  const Case cases[] = {
      {1, 1, 1, 0, 4, 1},         {7, 1, 1, 0, 4, 1},        {8, 1, 1, 0, 4, 1},
      {9, 1, 1, 0, 4, 2},         {31, 1, 1, 0, 4, 4},       {32, 1, 1, 0, 4, 4},
      {33, 1, 1, 0, 8, 5},        {63, 1, 1, 0, 8, 8},       {64, 1, 1, 0, 8, 8},
      {65, 1, 1, 0, 12, 9},       {100, 1, 1, 0, 16, 13},    {2550, 1, 1, 0, 320, 319},
      {65536, 1, 1, 0, 0, 0x1FFF & 8192},  // kept to 16 bits, the bits above lost
      {1, 4, 1, 0, 4, 4},         {7, 4, 1, 0, 4, 4},        {9, 4, 1, 0, 8, 8},
      {31, 4, 1, 0, 16, 16},      {33, 4, 1, 0, 20, 20},     {100, 4, 1, 0, 52, 52},
      {1, 8, 1, 0, 4, 1},         {7, 8, 1, 0, 8, 7},        {8, 8, 1, 0, 8, 8},
      {9, 8, 1, 0, 12, 9},        {31, 8, 1, 0, 32, 31},     {33, 8, 1, 0, 36, 33},
      {101, 8, 1, 0, 104, 101},   {2550, 8, 1, 0, 2552, 2550},
      {1, 8, 3, 0, 4, 3},         {8, 8, 3, 0, 24, 24},      {9, 8, 3, 0, 28, 27},
      {33, 8, 3, 0, 100, 99},     {100, 8, 3, 0, 300, 300},  {30000, 8, 3, 0, 24464, 24464},
      {100, 24, 3, 101, 104, 101},  // other types round (or keep) the pitch given
      {100, 2, 1, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("width " + std::to_string(c.width) + " type " + std::to_string(c.type) + " bytes " +
                 std::to_string(c.bytes));
    DWORD pitch = c.pitch_in;
    EXPECT_EQ(IPLImageWidthToAlignPitch(c.width, c.type, c.bytes, &pitch), 0);
    EXPECT_EQ(pitch, c.aligned);
    // The first call has overwritten the variable, so it is loaded again. In the row of type 24
    // the second call would otherwise start from 104 and could not show that 101 is kept.
    pitch = c.pitch_in;
    EXPECT_EQ(IPLImageWidthToPitch(c.width, c.type, c.bytes, &pitch), 0);
    EXPECT_EQ(pitch, c.plain);
  }
  EXPECT_EQ(IPLImageWidthToPitch(1, 1, 1, nullptr), ZERR_BAD_POINTER);
  EXPECT_EQ(IPLImageWidthToAlignPitch(1, 1, 1, nullptr), ZERR_BAD_POINTER);
}

// An image's pitch follows its width and pixel layout in whatever order
// they are set.
TEST(IplImagePitch, FollowsWidthAndLayout) {
  struct Case {
    DWORD width, bits, samples, pitch;
  };
  const Case cases[] = {{100, 1, 1, 16}, {100, 8, 3, 300}, {101, 8, 1, 104}, {2550, 1, 1, 320}, {32, 1, 1, 4}};
  for (const Case& c : cases) {
    // One image gets its width while it still has the 1-bit default layout, so later layout
    // changes must recompute the pitch. The other gets its layout at width 0, so the width must do
    // it. Width 100 with 3 samples of 8 bits must reach 300 both ways.
    Image before, after;
    ASSERT_EQ(set(before, IPLI_nWidth, c.width), 0);
    ASSERT_EQ(set(before, IPLI_uBitsPerSample, c.bits), 0);
    ASSERT_EQ(set(before, IPLI_uSamplesPerPixel, c.samples), 0);
    ASSERT_EQ(set(after, IPLI_uBitsPerSample, c.bits), 0);
    ASSERT_EQ(set(after, IPLI_uSamplesPerPixel, c.samples), 0);
    ASSERT_EQ(set(after, IPLI_nWidth, c.width), 0);
    EXPECT_EQ(get(before, IPLI_nPitch), c.pitch) << c.width;
    EXPECT_EQ(get(after, IPLI_nPitch), c.pitch) << c.width;
  }
}

TEST(IplImageProperties, SetRules) {
  // The last field is what a read gives after the attempt: for a refused value the default of a
  // new image, for an accepted one the value as stored, which differs from the value passed when
  // zero dpi becomes 200.
  struct Case {
    const char* what;
    DWORD id, value;
    ZERR status;
    DWORD stored;
  };
  const Case cases[] = {
      {"zero dpi means the default", IPLI_nHDpi, 0, 0, 200},
      {"zero dpi means the default", IPLI_nVDpi, 0, 0, 200},
      {"any other dpi", IPLI_nHDpi, 600, 0, 600},
      {"bits in range but unsupported", IPLI_uBitsPerSample, 4, kBadBits, 1},
      {"bits out of range", IPLI_uBitsPerSample, 30, ZERR_BAD_VALUE, 1},
      {"bits out of range", IPLI_uBitsPerSample, 0, ZERR_BAD_VALUE, 1},
      {"8 bits", IPLI_uBitsPerSample, 8, 0, 8},
      {"samples in range but unsupported", IPLI_uSamplesPerPixel, 2, kBadSamples, 1},
      {"samples out of range", IPLI_uSamplesPerPixel, 4, ZERR_BAD_VALUE, 1},
      {"3 samples", IPLI_uSamplesPerPixel, 3, 0, 3},
      {"colours above 256", IPLI_uNumColors, 257, ZERR_BAD_VALUE, 256},
      {"no colours", IPLI_uNumColors, 0, 0, 0},
      {"pitch is computed", IPLI_nPitch, 8, kReadOnly, 0},
      {"not a rotation code", IPLI_uRotation, 3, kBadRotation, 1},
      {"not a rotation code", IPLI_uRotation, 0, kBadRotation, 1},
      {"the rotation it has", IPLI_uRotation, 1, 0, 1},
      {"an image without lines has nothing to turn", IPLI_uRotation, 2, ZERR_NOT_FOUND, 1},
      {"any format before lines exist", IPLI_dwCmpFmt, ZGCOMPG4, 0, ZGCOMPG4},
      {"raw", IPLI_dwCmpFmt, ZGCOMPRAW, 0, ZGCOMPRAW},
  };
  for (const Case& c : cases) {
    // Each row needs its own image, because the expected values after a refusal are those of an
    // image nothing has changed yet.
    Image image;
    EXPECT_EQ(set(image, c.id, c.value), c.status) << c.what;
    EXPECT_EQ(get(image, c.id), c.stored) << c.what;
  }
  Image image;
  void* none = nullptr;
  EXPECT_EQ(IPLImageSet(image, IPLI_LineAddress, 0, 0, sizeof(none)), kReadOnly);
  EXPECT_EQ(IPLImageSet(image, IPLI_LineTable, 0, 0, sizeof(none)), kReadOnly);
  EXPECT_EQ(set(image, 999, 1), ZERR_BAD_ID);
  EXPECT_EQ(IPLImageSet(image, IPLI_nWidth, 1, 5, 4), -158) << "a single value has no element 1";
  EXPECT_EQ(IPLImageSet(image, IPLI_nWidth, 0, 5, 0), ZERR_PARAM_SIZE);
  // A narrower value counts its own bytes only.
  EXPECT_EQ(IPLImageSet(image, IPLI_nHDpi, 0, 0x10000, 2), 0);
  // The two low bytes of 0x10000 are 0, and zero dpi means the default, so 200 comes back.
  // Counting all four bytes would have stored 65536.
  EXPECT_EQ(get(image, IPLI_nHDpi), 200u);
  // The description of an entry: the allowed formats.
  DWORD allowed = 0;
  // Element -1 asks for the mask of formats instead of the current one. ZGCOMPG4 is not in the
  // mask, although an image without lines accepts it as its format.
  EXPECT_EQ(IPLImageGet(image, IPLI_dwCmpFmt, -1, &allowed, 4), 0);
  EXPECT_EQ(allowed, DWORD{ZGCOMPRAW | ZGCOMPREE | ZGCOMPPACKDIB});
}

TEST(IplImageProperties, Palette) {
  Image image;
  // Two colours of 4 bytes make the palette 8 bytes long. That is the size both calls below
  // measure against, so 7 is one byte short for reading and for writing.
  ASSERT_EQ(set(image, IPLI_uNumColors, 2), 0);
  const uint8_t palette[8] = {0, 0, 0, 0, 0xFF, 0xFE, 0xFD, 0};
  // The value parameter carries the address of the entries here, which is why a value of 0 further
  // down is refused as a bad pointer.
  EXPECT_EQ(IPLImageSet(image, IPLI_Palette, 0, reinterpret_cast<DWORD_PTR>(palette), sizeof(palette)), 0);
  uint8_t out[12];
  // The fill marks the 4 bytes past the two entries: byte 8 must still be 0xAA although the call
  // was told of 12 bytes of room.
  std::memset(out, 0xAA, sizeof(out));
  EXPECT_EQ(IPLImageGet(image, IPLI_Palette, 0, out, sizeof(out)), 0);
  EXPECT_EQ(std::memcmp(out, palette, 8), 0);
  EXPECT_EQ(out[8], 0xAA) << "only uNumColors entries";
  EXPECT_EQ(IPLImageGet(image, IPLI_Palette, 0, out, 7), ZERR_BUFFER_SMALL);
  EXPECT_EQ(IPLImageSet(image, IPLI_Palette, 0, reinterpret_cast<DWORD_PTR>(palette), 7), ZERR_BUFFER_SMALL);
  EXPECT_EQ(IPLImageSet(image, IPLI_Palette, 0, 0, 8), ZERR_BAD_POINTER);
  EXPECT_EQ(IPLImageGet(image, IPLI_Palette, 0, nullptr, 8), ZERR_BAD_POINTER);
}

// The line table is sized by width and height: they, and the pixel layout,
// stay while lines exist. Setting the value it already has is harmless.
TEST(IplImageProperties, GeometryStaysWhileLinesExist) {
  Image image;
  shape(image, 64, 4, ZGCOMPRAW);
  // This creates the storage, and from here on the geometry is fixed. Without it the sets below
  // would be accepted, as they are on an image without lines.
  ASSERT_EQ(IPLImageAllocate(image, 0), 0);
  const std::pair<DWORD, DWORD> changes[] = {
      {IPLI_nWidth, 65}, {IPLI_nHeight, 5}, {IPLI_uBitsPerSample, 8}, {IPLI_uSamplesPerPixel, 3}};
  for (auto [id, value] : changes) EXPECT_EQ(set(image, id, value), ZERR_EXISTS) << id;
  EXPECT_EQ(set(image, IPLI_nWidth, 64), 0);
  EXPECT_EQ(set(image, IPLI_nHeight, 4), 0);
  EXPECT_EQ(get(image, IPLI_nWidth), 64u);
  EXPECT_EQ(get(image, IPLI_nHeight), 4u);
  // 64 pixels of 1 bit are 8 bytes. An unchanged pitch shows that the refused width and layout
  // were not partly applied.
  EXPECT_EQ(get(image, IPLI_nPitch), 8u);
  EXPECT_EQ(set(image, IPLI_nHDpi, 300), 0) << "the resolution does not size anything";
}

TEST(IplImageAllocate, Refusals) {
  struct Case {
    const char* what;
    DWORD width, height, format, bits, samples, options;
    ZERR status;
  };
  // A pitch of 0 is not the only sign of a width that is too large. Kept to 16 bits, 65568 would
  // leave 32, a plausible width with a pitch of 4, and 30000 colour pixels give 24464, fewer bytes
  // than a line needs; both must still be refused.
  const Case cases[] = {
      {"no width", 0, 10, ZGCOMPRAW, 1, 1, 0, kBadSize},
      {"no height", 10, 0, ZGCOMPRAW, 1, 1, 0, kBadSize},
      {"a blank REE image", 10, 10, ZGCOMPREE, 1, 1, IPL_IMAGE_BLANK, kNotCapable},
      {"a coded format", 10, 10, ZGCOMPG4, 1, 1, 0, kBadFormat},
      {"no format", 10, 10, 0, 1, 1, 0, kBadFormat},
      {"gray REE", 10, 10, ZGCOMPREE, 8, 1, 0, kBadBits},
      {"three 1-bit samples", 10, 10, ZGCOMPRAW, 1, 3, 0, kBadSamples},
      {"a width the pitch wraps", 65536, 2, ZGCOMPRAW, 1, 1, 0, kBadSize},
      {"a colour width the pitch wraps", 30000, 2, ZGCOMPPACKDIB, 8, 3, 0, kBadSize},
      {"REE columns are 16 bits", 65536 + 32, 2, ZGCOMPREE, 1, 1, 0, kBadSize},
      {"a height no memory holds", 10, 0xFFFFFFF0, ZGCOMPRAW, 1, 1, 0, ZERR_NO_MEMORY},
      {"a bitmap no memory holds", 30000, 0x100000, ZGCOMPPACKDIB, 8, 1, 0, ZERR_NO_MEMORY},
  };
  Image first;  // the image table is built once, before the count
  // Each image of the loop is gone before the count is compared, so an equal count means that
  // neither the objects nor any part of their storage remained.
  const DWORD tokens = zwin_handle_count();
  for (const Case& c : cases) {
    Image image;
    shape(image, c.width, c.height, c.format, c.bits, c.samples);
    EXPECT_EQ(IPLImageAllocate(image, c.options), c.status) << c.what;
    void* line = nullptr;
    EXPECT_EQ(ipltest::line_address(image, 0, line), ZERR_NOT_FOUND) << c.what;
  }
  EXPECT_EQ(zwin_handle_count(), tokens) << "nothing is left behind";

  Image image;
  shape(image, 10, 2, ZGCOMPRAW);
  ASSERT_EQ(IPLImageAllocate(image, 0), 0);
  // A second allocation is refused rather than replacing the lines the image already has.
  EXPECT_EQ(IPLImageAllocate(image, 0), ZERR_EXISTS);
  EXPECT_EQ(IPLImageAllocate(0x777, 0), ZERR_BAD_HANDLE);
}

// Any allocation of the storage may fail, early (the line table) or late
// (a chunk of the blank fill, the bitmap): the image then has no lines and
// nothing is kept.
TEST(IplImageAllocate, MemoryShortageKeepsNothing) {
  // 300 x 2000: pitch 40, a line table of 16080 bytes, chunks of 16392, a
  // bitmap of 81064. Blocks above the limit fail.
  struct Case {
    DWORD format;
    SIZE_T limit;
    ZERR status;
  };
  // The limits fall between the block sizes above. 16100 lets the line table of 16080 bytes
  // through but not a chunk of 16392, so a blank raw image fails late while a REE image, which
  // needs only the table here, succeeds. 20000 admits the chunks but not the bitmap of 81064.
  const Case cases[] = {
      {ZGCOMPRAW, 1, ZERR_NO_MEMORY},         {ZGCOMPRAW, 1000, ZERR_NO_MEMORY},
      {ZGCOMPRAW, 16100, ZERR_NO_MEMORY},     {ZGCOMPRAW, 20000, 0},
      {ZGCOMPREE, 100, ZERR_NO_MEMORY},       {ZGCOMPREE, 16100, 0},
      {ZGCOMPPACKDIB, 1000, ZERR_NO_MEMORY},  {ZGCOMPPACKDIB, 20000, ZERR_NO_MEMORY},
      {ZGCOMPPACKDIB, 100000, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("format " + std::to_string(c.format) + " limit " + std::to_string(c.limit));
    // A blank REE image is refused with kNotCapable whatever the memory. The other formats ask for
    // the blank fill so that raw chunks are allocated within this call and can fail there.
    const DWORD options = c.format == ZGCOMPREE ? 0 : DWORD{IPL_IMAGE_BLANK};
    Image image;
    shape(image, 300, 2000, c.format);
    // Counted after the image is open, so its own block is included and only storage left over
    // from the failed allocation would change the number.
    const DWORD tokens = zwin_handle_count();
    zwin_test_fail_global_alloc_above(c.limit);
    const ZERR status = IPLImageAllocate(image, options);
    // The limit is process-wide test state. It is lifted before the assertion, which would leave
    // the test on a mismatch and carry the limit into later tests.
    zwin_test_fail_global_alloc_above(0);
    ASSERT_EQ(status, c.status);
    if (status != 0) {
      void* line = nullptr;
      EXPECT_EQ(ipltest::line_address(image, 0, line), ZERR_NOT_FOUND);
      EXPECT_EQ(zwin_handle_count(), tokens);
      // The same image must now allocate normally. A line table kept from the failed attempt would
      // make this ZERR_EXISTS.
      EXPECT_EQ(IPLImageAllocate(image, options), 0);
    }
  }
}

}  // namespace
