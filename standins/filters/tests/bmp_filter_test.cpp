/*
 * Drives the BMP storage through the image calls and judges it by status codes, delivered bytes
 * and what is left on disk. Reading is checked against PNM references, writing by reading the
 * result back, and refusals by damaged headers, cut files and layouts that cannot be stored.
 * Images come from the filter set held by the shared test class and are named before they are
 * opened or created. Where a test sets a layout, it does so after CreateImage and before the first
 * store.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "filter_support.h"

namespace {

using ftest::Bytes;
using ftest::Image;

class BmpFilter : public testing::Test {
 protected:
  // The image comes back even when the status is not the expected one, since EXPECT does not stop
  // a test; callers that read on check their own results.
  Image open(const std::string& path, ZERR expect = 0) {
    Image image(filters.storage("BMP"));
    EXPECT_EQ(image.set_name(path), 0);
    EXPECT_EQ(OpenImage(image), expect) << path;
    return image;
  }
  // Built anew for each test, and destroyed only after the images local to the test body.
  ftest::Filters filters;
};

// The gray value of pixel x of a delivered line.
uint8_t pixel(const Bytes& line, DWORD x, DWORD bits, DWORD flags, const uint8_t* palette) {
  if (bits == 1) {
    // The leftmost pixel is the top bit of its byte: pixel 10 is bit 5 of byte 1.
    const bool set = (line[x / 8] >> (7 - x % 8)) & 1;
    return (set != ((flags & 0x1) != 0)) ? 0 : 255;  // a set bit is black unless the lines are negated
  }
  // Entries take four bytes, and the first stands for the whole entry, which holds only while the
  // palette is gray.
  return palette[line[x] * 4];
}

TEST_F(BmpFilter, ReadsFixturesAsTopDownLines) {
  struct Case {
    const char* bmp;
    const char* reference;
    // Pitches are lines padded to four bytes: 37 one-bit pixels need 5 bytes and take 8, 37 colour
    // pixels need 111 and take 112.
    DWORD bits, samples, pitch, colours;
  } cases[] = {
      {"bmp/bitonal_37x23.bmp", "bmp/bitonal_37x23.pgm", 1, 1, 8, 2},
      {"bmp/gray_37x23.bmp", "bmp/gray_37x23.pgm", 8, 1, 40, 256},
      {"bmp/gray_13x40.bmp", "bmp/gray_13x40.pgm", 8, 1, 16, 256},
      {"bmp/colour_37x23.bmp", "bmp/colour_37x23.ppm", 8, 3, 112, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bmp);
    const ftest::Pixmap reference = ftest::read_pnm(ftest::fixture(c.reference));
    Image image = open(ftest::fixture(c.bmp));
    EXPECT_EQ(image.get(IMGATTR_WIDTH), reference.width);
    EXPECT_EQ(image.get(IMGATTR_HEIGHT), reference.height);
    EXPECT_EQ(image.get(IMGATTR_BITSPERSAMPLE), c.bits);
    EXPECT_EQ(image.get(IMGATTR_SAMPLESPERPIXEL), c.samples);
    EXPECT_EQ(image.get(IMGATTR_PITCH), c.pitch);
    EXPECT_EQ(image.get(IMGATTR_COMPFORMAT), 0x10u);
    EXPECT_GE(image.get(IMGATTR_PALETTECOUNT), c.colours == 256 ? 2u : c.colours);
    uint8_t palette[1024];
    ZERR status = 0;
    GetImageAttrString(image, IMGATTR_PALETTE, palette, sizeof palette, &status);
    const DWORD flags = image.get(IMGATTR_FORMATFLAGS);
    const ftest::Retrieved got = ftest::retrieve_all(image, 100);
    ASSERT_EQ(got.status, 0);
    // Must hold before lines are cut out below: a short result would put the iterators past its
    // end, so this stops the test.
    ASSERT_EQ(got.bytes.size(), size_t{c.pitch} * reference.height);
    for (DWORD y = 0; y < reference.height; ++y) {
      const Bytes line(got.bytes.begin() + y * c.pitch, got.bytes.begin() + (y + 1) * c.pitch);
      for (DWORD x = 0; x < reference.width; ++x) {
        if (c.samples == 3) {
          for (int s = 0; s < 3; ++s) {
            // Packed bitmap order: blue, green, red.
            ASSERT_EQ(line[x * 3 + s], reference.pixels[(y * reference.width + x) * 3 + 2 - s]) << x << "," << y;
          }
        } else {
          ASSERT_EQ(pixel(line, x, c.bits, flags, palette), reference.pixels[y * reference.width + x]) << x << "," << y;
        }
      }
    }
  }
}

TEST_F(BmpFilter, WritesWhatItReadsBack) {
  struct Case {
    const char* what;
    DWORD width, height, bits, samples, flags, pitch;
  } cases[] = {
      {"bitonal", 61, 17, 1, 1, 0x2, 0},
      {"bitonal, lines bit-reversed", 61, 17, 1, 1, 0x0, 0},
      {"bitonal, set bits white", 9, 3, 1, 1, 0x3, 0},
      {"gray with a wider pitch", 13, 40, 8, 1, 0, 16},
      {"colour", 37, 23, 8, 3, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = ftest::temp_file("out.bmp");
    std::filesystem::remove(path);
    const DWORD row = ftest::line_bytes(c.width, c.bits * c.samples);
    // A 0 in the table means lines of `row` bytes here, while the layout is handed the 0 itself,
    // so the filter has to arrive at the same length.
    const DWORD pitch = c.pitch != 0 ? c.pitch : row;
    Bytes lines(size_t{pitch} * c.height);
    // The i / 7 term keeps the pattern from repeating every 256 bytes, which helps a misplaced
    // line to show. Byte 14 is 518 + 2 = 520, kept as 8.
    for (size_t i = 0; i < lines.size(); ++i) lines[i] = static_cast<uint8_t>(i * 37 + i / 7);
    {
      // The inner scope ends the writing image before the same path is opened for reading.
      Image image(filters.storage("BMP"));
      ASSERT_EQ(image.set_name(path), 0);
      ASSERT_EQ(CreateImage(image), 0);
      ftest::set_layout(image, {c.width, c.height, c.bits, c.samples, 0x10, c.flags, c.pitch, 0, 300});
      ASSERT_EQ(ftest::store_all(image, lines, {}, 50), 0);
      ASSERT_EQ(CloseImage(image), 0);
    }
    Image image = open(path);
    EXPECT_EQ(image.get(IMGATTR_XRES), 300u);
    // Input and output are indexed with separate pitches, as the filter may pad lines that were
    // stored packed.
    const DWORD stored_pitch = image.get(IMGATTR_PITCH);
    const DWORD read_flags = image.get(IMGATTR_FORMATFLAGS);
    const ftest::Retrieved got = ftest::retrieve_all(image);
    ASSERT_EQ(got.status, 0);
    for (DWORD y = 0; y < c.height; ++y) {
      // Only pixel bytes are compared. In the 13-wide gray case the last 3 of 16 input bytes carry
      // the pattern too, but lie past the pixels.
      for (DWORD i = 0; i < row; ++i) {
        uint8_t expect = lines[size_t{y} * pitch + i];
        uint8_t actual = got.bytes[size_t{y} * stored_pitch + i];
        if (c.bits == 1) {
          // Bits past the last pixel are not kept; the order and polarity
          // come back as the filter reports them.
          if ((c.flags & 0x2) == 0) expect = static_cast<uint8_t>(((expect * 0x0202020202ull & 0x010884422010ull) % 1023));
          if ((c.flags & 0x1) != (read_flags & 0x1)) expect = static_cast<uint8_t>(~expect);
          // With 61 pixels, byte 7 holds 61 - 56 = 5 of them and the mask is 0xF8; with 9 pixels,
          // byte 1 holds one and the mask is 0x80. Masking has to follow the inversion above,
          // which would set the cleared bits again.
          const DWORD valid = std::min<DWORD>(8, c.width - i * 8);
          const auto mask = static_cast<uint8_t>(0xFF << (8 - valid));
          expect &= mask;
          actual &= mask;
        }
        ASSERT_EQ(actual, expect) << "line " << y << " byte " << i;
      }
    }
  }
}

// Replacing a file takes an explicit removal: creation is refused while the file exists, and the
// same image object then removes it and creates it again.
TEST_F(BmpFilter, ExistingFileAndTheOverwriteRoad) {
  const std::string path = ftest::temp_file("exists.bmp");
  ftest::write_bytes(path, ftest::read_bytes(ftest::fixture("bmp/gray_13x40.bmp")));
  Image image(filters.storage("BMP"));
  ASSERT_EQ(image.set_name(path), 0);
  EXPECT_EQ(CreateImage(image), ZERR_EXISTS);
  EXPECT_EQ(image.get(IMGATTR_STATE), 0u);
  EXPECT_EQ(RemoveImage(image), 0);
  EXPECT_FALSE(std::filesystem::exists(path));
  EXPECT_EQ(RemoveImage(image), ZERR_FILE_NOT_FOUND);
  ASSERT_EQ(CreateImage(image), 0);
  ftest::set_layout(image, {13, 2, 8, 1, 0x10, 0, 0, 0});
  EXPECT_EQ(ftest::store_all(image, Bytes(26, 7)), 0);
  EXPECT_EQ(CloseImage(image), 0);
  // Headers of 54 bytes, 256 palette entries of 4 bytes and two lines of 13 padded to 16 make 1110
  // bytes.
  EXPECT_EQ(std::filesystem::file_size(path), 54u + 1024u + 2u * 16u);
}

TEST_F(BmpFilter, UnfinishedImagesLeaveNoFile) {
  const std::string path = ftest::temp_file("part.bmp");
  Image image(filters.storage("BMP"));
  ASSERT_EQ(image.set_name(path), 0);
  ASSERT_EQ(CreateImage(image), 0);
  EXPECT_EQ(CloseImage(image), 0) << "nothing stored: nothing kept";
  EXPECT_FALSE(std::filesystem::exists(path));

  ASSERT_EQ(CreateImage(image), 0);
  ftest::set_layout(image, {8, 4, 1, 1, 0x10, 0x2, 0, 0});
  DWORD written = 0;
  // At 8 one-bit pixels a line is one byte, so these two bytes are two lines of the four.
  const uint8_t line[2] = {0xFF, 0x0F};
  EXPECT_EQ(ImageDataStore(image, line, 2, &written, 0), 0);
  EXPECT_EQ(CloseImage(image), ZERR_WRITE) << "two of four lines";
  EXPECT_FALSE(std::filesystem::exists(path));

  ASSERT_EQ(CreateImage(image), 0);
  // The layout set for the attempt before still applies: 8 by 4 pixels are 4 bytes, so 2 of the 6
  // are left over. The end status reports the surplus only; the image is whole, and closing keeps
  // the file.
  EXPECT_EQ(ImageDataStore(image, Bytes(6, 0).data(), 6, &written, 0), ZERR_END_OF_IMAGE) << "more than the image";
  EXPECT_EQ(written, 4u);
  EXPECT_EQ(CloseImage(image), 0);
  EXPECT_TRUE(std::filesystem::exists(path));
}

// A writer (the image copy) seeks a new image to its start before it
// stores the first line.
TEST_F(BmpFilter, ANewImageSeeksToItsStartBeforeTheFirstStore) {
  const std::string path = ftest::temp_file("sought.bmp");
  Image image(filters.storage("BMP"));
  ASSERT_EQ(image.set_name(path), 0);
  ASSERT_EQ(CreateImage(image), 0);
  ftest::set_layout(image, {8, 1, 1, 1, 0x10, 0x2, 0, 0});
  LONG first = 0, second = 0;
  EXPECT_EQ(ImageDataSeek(image, &first, &second, TRUE, 1), 0);
  // Moving off the start is refused, and the store and close below show that the refusal leaves
  // the image usable.
  first = 1;
  EXPECT_EQ(ImageDataSeek(image, &first, &second, TRUE, 1), ZERR_BAD_POSITION) << "only where it stands";
  DWORD written = 0;
  const uint8_t line[1] = {0xF0};
  EXPECT_EQ(ImageDataStore(image, line, 1, &written, STG_END_OF_IMAGE), 0);
  EXPECT_EQ(CloseImage(image), 0);
  EXPECT_TRUE(std::filesystem::exists(path));
}

TEST_F(BmpFilter, RefusedLayouts) {
  struct Case {
    const char* what;
    // Values run as in the round trip above: width, height, bits, samples, compression, flags,
    // pitch. The last case thus asks for 20 gray pixels in 19 bytes.
    ftest::Layout layout;
    ZERR status;
  } cases[] = {
      {"coded data", {8, 4, 1, 1, 0x8, 0}, -32395},
      {"4 bits", {8, 4, 4, 1, 0x10, 0}, -147},
      {"2 samples", {8, 4, 8, 2, 0x10, 0}, -148},
      {"no width", {0, 4, 8, 1, 0x10, 0}, ZERR_BAD_PARAM},
      {"pitch shorter than a line", {20, 4, 8, 1, 0x10, 0, 19}, ZERR_BAD_PARAM},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = ftest::temp_file("refused.bmp");
    Image image(filters.storage("BMP"));
    ASSERT_EQ(image.set_name(path), 0);
    ASSERT_EQ(CreateImage(image), 0);
    ftest::set_layout(image, c.layout);
    // Starts away from 0, so the check below proves that a refused store resets the count.
    DWORD written = 9;
    EXPECT_EQ(ImageDataStore(image, Bytes(8, 0).data(), 8, &written, 0), c.status);
    EXPECT_EQ(written, 0u);
    // Closing reports success, unlike the image cut off after two lines, because no data was ever
    // accepted; the file goes away in both cases.
    EXPECT_EQ(CloseImage(image), 0);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

// Both helpers copy in the machine's byte order, which agrees with the file's fields on
// little-endian hosts.
void put32(Bytes& b, size_t at, uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
void put16(Bytes& b, size_t at, uint16_t v) { std::memcpy(b.data() + at, &v, 2); }

TEST_F(BmpFilter, LyingHeadersAreRefused) {
  const Bytes good = ftest::read_bytes(ftest::fixture("bmp/gray_37x23.bmp"));
  struct Case {
    const char* what;
    size_t at;  // where the lie goes
    int width;  // 2 or 4 bytes
    // Several values lie just past what fits. The fixture's 37-pixel lines take 40 bytes, so 41 is
    // the first width to need 44, and 24 is one line more than it holds.
    uint32_t value;
    ZERR status;
  } cases[] = {
      {"pixel offset beyond the file", 10, 4, 0x10000, -14},
      {"pixel offset inside the header", 10, 4, 20, -14},
      {"header size beyond the file", 14, 4, 0x7FFFFFF0, -14},
      {"header size too small", 14, 4, 12, -14},
      {"width beyond the rows stored", 18, 4, 41, -14},
      {"huge width", 18, 4, 0x7FFFFFFF, -14},
      {"negative width", 18, 4, 0xFFFFFFFF, -14},
      {"zero height", 22, 4, 0, -14},
      {"smallest height", 22, 4, 0x80000000, -14},
      {"more rows than stored", 22, 4, 24, -14},
      {"top-down beyond the file", 22, 4, static_cast<uint32_t>(-24), -14},
      {"colour table larger than the bits allow", 46, 4, 257, -14},
      {"4 bits", 28, 2, 4, -147},
      {"run-length rows", 30, 4, 1, -32395},
      {"not a bitmap", 0, 2, 0x4949, -14},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = good;
    if (c.width == 4) {
      put32(bad, c.at, c.value);
    } else {
      put16(bad, c.at, static_cast<uint16_t>(c.value));
    }
    const std::string path = ftest::temp_file("lying.bmp");
    ftest::write_bytes(path, bad);
    open(path, c.status);
  }
  // With 54 header bytes, 1024 of palette and 23 lines of 40 the file has 1998 bytes, so 1997
  // lacks only the last one and 53 ends just short of the palette. A cut must not exceed the
  // fixture's size, as it is taken from its iterators.
  for (size_t cut : {0, 10, 53, 60, 1000, 1997}) {
    SCOPED_TRACE(testing::Message() << "cut to " << cut);
    const std::string path = ftest::temp_file("cut.bmp");
    ftest::write_bytes(path, Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut)));
    open(path, -14);
  }
  // A top-down bitmap that fits is read.
  Bytes top_down = good;
  // The sign marks the line order: -23 is stored as 0xFFFFFFE9 and describes as many bytes as 23
  // does. Only the amount delivered is checked below, not the order.
  put32(top_down, 22, static_cast<uint32_t>(-23));
  const std::string path = ftest::temp_file("topdown.bmp");
  ftest::write_bytes(path, top_down);
  Image image = open(path);
  EXPECT_EQ(ftest::retrieve_all(image).bytes.size(), 40u * 23u);
}

TEST_F(BmpFilter, MutatedFilesReadOrFailCleanly) {
  // The fixed seed makes a failing round repeatable. Rounds whose file opens draw one number more,
  // so a change in what the filter accepts alters the mutations that follow.
  std::mt19937 rng(20240611);
  const std::vector<Bytes> seeds = {ftest::read_bytes(ftest::fixture("bmp/bitonal_37x23.bmp")),
                                    ftest::read_bytes(ftest::fixture("bmp/gray_37x23.bmp")),
                                    ftest::read_bytes(ftest::fixture("bmp/colour_37x23.bmp"))};
  const std::string path = ftest::temp_file("fuzz.bmp");
  for (int round = 0; round < 600; ++round) {
    Bytes data = seeds[round % seeds.size()];
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t at = rng() % 64 < 48 ? rng() % 64 : rng() % data.size();  // mostly the headers
      switch (rng() % 4) {
        case 0:
          // The position is reduced again because an earlier edit of this round may have shortened
          // the data.
          data[at % data.size()] ^= static_cast<uint8_t>(1u << (rng() % 8));
          break;
        case 1:
          data[at % data.size()] = static_cast<uint8_t>(rng());
          break;
        case 2:
          data[at % data.size()] = rng() % 2 ? 0xFF : 0x00;
          break;
        default:
          // The new size runs from 1 to the present one, so data never grows or becomes empty, and
          // the remainders by its size stay defined.
          data.resize(1 + rng() % data.size());
          break;
      }
    }
    ftest::write_bytes(path, data);
    Image image(filters.storage("BMP"));
    ASSERT_EQ(image.set_name(path), 0);
    // Any refusal will do here; a file that opens must then deliver as many bytes as its
    // attributes promise.
    if (OpenImage(image) != 0) continue;
    const ftest::Retrieved got = ftest::retrieve_all(image, 1 + rng() % 300);
    EXPECT_EQ(got.status, 0);
    // Widened before multiplying, since mutated sides could overflow 32 bits.
    EXPECT_EQ(got.bytes.size(), size_t{image.get(IMGATTR_PITCH)} * image.get(IMGATTR_HEIGHT));
  }
}

}  // namespace
