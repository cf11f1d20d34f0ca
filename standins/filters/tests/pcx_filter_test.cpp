/*
 * Drives the "PCX" storage filter through the image calls and judges it by status codes, byte
 * counts and what is left on disk. The fixture names and creates an image, a test then sets the
 * layout, stores pixel bytes and closes. Good files are decoded again by a separate reader and
 * compared pixel by pixel. Refused or incomplete images must leave no file behind.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "filter_support.h"
#include "pcx_reader.h"

namespace {

using ftest::Bytes;
using ftest::Image;

class PcxFilter : public testing::Test {
 protected:
  // Removes any leftover first, because CreateImage answers ZERR_EXISTS when the file is already
  // there. The checks are EXPECT, since ASSERT cannot be used in a function that returns a value;
  // a failure here does not stop the calling test.
  Image created(const std::string& path) {
    std::filesystem::remove(path);
    Image image(filters.storage("PCX"));
    EXPECT_EQ(image.set_name(path), 0);
    EXPECT_EQ(CreateImage(image), 0);
    return image;
  }
  ftest::Filters filters;
};

TEST_F(PcxFilter, AnswersTheGrayWriterId) {
  ASSERT_NE(filters.storage("PCX"), nullptr) << filters.problems["PCX"];
  Image image(filters.storage("PCX"));
  EXPECT_EQ(image.get(IMGATTR_FILTERID), DWORD{STGFLT_ID_GRAYWRITER});
}

// Lines of every kind of run: long runs past 63, values with the two top
// bits set (which need a count byte even alone), odd widths with their pad
// byte, pitches wider than a line, and lines stored in odd pieces.
TEST_F(PcxFilter, WritesGrayPagesThatReadBack) {
  // A pitch of 0 means lines packed at the width. The 200 pixel line needs several runs, as one
  // holds at most 63: 63 + 63 + 63 + 11.
  struct Case {
    const char* what;
    DWORD width, height, pitch, flags;
    uint8_t (*pixel)(DWORD x, DWORD y);
  } cases[] = {
      {"one white line of 200", 200, 1, 0, 0, [](DWORD, DWORD) -> uint8_t { return 255; }},
      {"odd width, all values", 257, 3, 0, 0, [](DWORD x, DWORD y) { return uint8_t(x + y); }},
      {"runs of 1 to 70 of high values", 301, 5, 0, 0,
       [](DWORD x, DWORD y) { return uint8_t(0xC0 + (x * x / 70 + y) % 64); }},
      {"wider pitch", 13, 40, 16, 0, [](DWORD x, DWORD y) { return uint8_t(x * 37 + y / 7); }},
      {"single pixel", 1, 1, 0, 0, [](DWORD, DWORD) -> uint8_t { return 0xC1; }},
      {"negated lines", 9, 4, 0, 0x1, [](DWORD x, DWORD y) { return uint8_t(x * 20 + y); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = ftest::temp_file("out.pcx");
    const DWORD pitch = c.pitch != 0 ? c.pitch : c.width;
    // The 0x5A filler stays in the gap after each line, three bytes for width 13 and pitch 16, so
    // taking gap bytes for pixels would show up as a mismatch.
    Bytes lines(size_t{pitch} * c.height, 0x5A);
    for (DWORD y = 0; y < c.height; ++y)
      for (DWORD x = 0; x < c.width; ++x) lines[size_t{y} * pitch + x] = c.pixel(x, y);
    {
      Image image = created(path);
      ftest::set_layout(image, {c.width, c.height, 8, 1, 0x10, c.flags, c.pitch, 0, 300});
      ASSERT_EQ(ftest::store_all(image, lines, {}, 7), 0);
      ASSERT_EQ(CloseImage(image), 0);
    }
    const ztest::GrayPicture got = ztest::read_pcx_gray(path);
    ASSERT_EQ(got.problem, "");
    ASSERT_EQ(got.width, c.width);
    ASSERT_EQ(got.height, c.height);
    for (DWORD y = 0; y < c.height; ++y)
      for (DWORD x = 0; x < c.width; ++x) {
        // The complement is computed as int, so the cast is needed to get back to a byte: 20
        // becomes 235.
        const uint8_t expect = (c.flags & 0x1) ? uint8_t(~c.pixel(x, y)) : c.pixel(x, y);
        ASSERT_EQ(got.pixels[size_t{y} * c.width + x], expect) << x << "," << y;
      }
    const Bytes file = ftest::read_bytes(path);
    // Header plus palette block; this also keeps the subtraction from the file size below from
    // wrapping.
    ASSERT_GE(file.size(), 128u + 769u);
    // Low byte first: 300 is stored as 0x2C, 0x01.
    EXPECT_EQ(file[12] | file[13] << 8, 300) << "resolution in the header";
    EXPECT_EQ(file[file.size() - 769], 12) << "palette marker";
  }
}

TEST_F(PcxFilter, RefusesWhatItCannotWrite) {
  struct Case {
    const char* what;
    ftest::Layout layout;
    ZERR status;
  } cases[] = {
      {"coded data", {8, 4, 8, 1, 0x8, 0}, -32395},
      {"bitonal", {8, 4, 1, 1, 0x10, 0}, -147},
      {"colour", {8, 4, 8, 3, 0x10, 0}, -148},
      {"no width", {0, 4, 8, 1, 0x10, 0}, ZERR_BAD_PARAM},
      {"pitch shorter than a line", {20, 4, 8, 1, 0x10, 0, 19}, ZERR_BAD_PARAM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = ftest::temp_file("refused.pcx");
    Image image = created(path);
    ftest::set_layout(image, c.layout);
    // Starts nonzero so that the 0 expected below must have been written by the call.
    DWORD written = 9;
    EXPECT_EQ(ImageDataStore(image, Bytes(8, 0).data(), 8, &written, 0), c.status);
    EXPECT_EQ(written, 0u);
    // A refused layout surfaces at the store, not at creation, and the close after it still
    // succeeds.
    EXPECT_EQ(CloseImage(image), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
  // It writes only.
  const std::string path = ftest::temp_file("kept.pcx");
  ftest::write_bytes(path, Bytes(200, 0));
  Image image(filters.storage("PCX"));
  ASSERT_EQ(image.set_name(path), 0);
  EXPECT_EQ(OpenImage(image), ZERR_NOT_CAPABLE);
  EXPECT_EQ(CreateImage(image), ZERR_EXISTS);
  // Neither failed call may have touched the existing file.
  EXPECT_EQ(ftest::read_bytes(path), Bytes(200, 0));
}

TEST_F(PcxFilter, UnfinishedImagesLeaveNoFile) {
  const std::string path = ftest::temp_file("part.pcx");
  Image image = created(path);
  EXPECT_EQ(CloseImage(image), 0) << "nothing stored: nothing kept";
  EXPECT_FALSE(std::filesystem::exists(path));

  // The same image is created again without a new name, so the name must outlast the close.
  ASSERT_EQ(CreateImage(image), 0);
  ftest::set_layout(image, {8, 4, 8, 1, 0x10, 0});
  DWORD written = 0;
  EXPECT_EQ(ImageDataStore(image, Bytes(16, 7).data(), 16, &written, 0), 0);
  EXPECT_EQ(CloseImage(image), ZERR_WRITE) << "two of four lines";
  EXPECT_FALSE(std::filesystem::exists(path));

  ASSERT_EQ(CreateImage(image), 0);
  // The layout set before the previous close still applies. Of 40 bytes only 8 * 4 = 32 are taken,
  // which completes the image, so the close succeeds despite the status.
  EXPECT_EQ(ImageDataStore(image, Bytes(40, 7).data(), 40, &written, 0), ZERR_END_OF_IMAGE) << "more than the image";
  EXPECT_EQ(written, 32u);
  EXPECT_EQ(CloseImage(image), 0);
  EXPECT_EQ(ztest::read_pcx_gray(path).pixels, Bytes(32, 7));
}

}  // namespace
