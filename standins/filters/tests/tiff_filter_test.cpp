/*
 * Drives the "TIFF" storage filter through image handles and holds its results against an
 * independent reading of the same files by libtiff and its tools. Source pages come from tiffcp or
 * libtiff, are opened through the filter and retrieved as coded strips or decoded lines; pages
 * stored through the filter are closed first and then read back. The compression format set on a
 * handle decides which of the two forms the data takes. Later tests patch, cut and randomly alter
 * good files and expect either a certain error or a consistent result. Files in the temp directory
 * are reused under the same names, so creating starts by removing what is there.
 */
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cstring>
#include <filesystem>
#include <random>

#include "filter_support.h"
#include "ipl/formats.h"

namespace {

using ftest::Bytes;
using ftest::Image;

// Bit i moves to bit 7 - i, so 0x01 becomes 0x80 and 0xC0 becomes 0x03. Applying it twice gives
// the first value back.
uint8_t reversed(uint8_t b) {
  uint8_t r = 0;
  for (int i = 0; i < 8; ++i) r = static_cast<uint8_t>(r | (((b >> i) & 1) << (7 - i)));
  return r;
}

// The lines with the bits after each line's last pixel cleared.
Bytes tidy(Bytes lines, DWORD width, DWORD bits, DWORD height) {
  // Padding bits carry no pixels and may differ between writer and reader, so both sides of a
  // comparison go through here. A bitonal line of 203 pixels leaves 203 % 8 = 3 bits in its last
  // byte; 0xFF << 5 cut to a byte is 0xE0, which keeps just those three. Lines that end on a byte
  // boundary come back unchanged.
  const DWORD pitch = ftest::line_bytes(width, bits);
  if (width * bits % 8 == 0) return lines;
  const auto mask = static_cast<uint8_t>(0xFF << (8 - width * bits % 8));
  // The buffer must hold at least height * pitch bytes, as the last byte of each line is written
  // without a check of the size.
  for (DWORD y = 0; y < height; ++y) lines[size_t{y} * pitch + pitch - 1] &= mask;
  return lines;
}

// googletest builds a new fixture for each test, so no test sees filters another one has used.
class TiffFilter : public testing::Test {
 protected:
  // The handle comes back even when the open failed, because EXPECT lets the test run on. Callers
  // that pass an error in `expect` are after the status alone and read nothing from the result.
  Image open(const std::string& path, ZERR expect = 0) {
    Image image(filters.storage("TIFF"));
    EXPECT_EQ(image.set_name(path), 0);
    EXPECT_EQ(OpenImage(image), expect) << path;
    return image;
  }
  // A file left from an earlier case has to go first, since CreateImage answers ZERR_EXISTS for an
  // existing path. The layout is set after the create and before the first bytes are stored.
  Image create(const std::string& path, const ftest::Layout& layout) {
    std::filesystem::remove(path);
    Image image(filters.storage("TIFF"));
    EXPECT_EQ(image.set_name(path), 0);
    EXPECT_EQ(CreateImage(image), 0);
    ftest::set_layout(image, layout);
    return image;
  }
  // tiffinfo -D reads the whole file without a complaint.
  static void expect_sound(const std::string& path) {
    // The output is searched as well as the exit status, so a complaint fails the test even when
    // the tool returns 0. Leaving out the first letter matches both "Error" and "error", "Warning"
    // and "warning".
    std::string output;
    EXPECT_EQ(ftest::tiffinfo(path, &output), 0) << output;
    EXPECT_EQ(output.find("rror"), std::string::npos) << output;
    EXPECT_EQ(output.find("arning"), std::string::npos) << output;
  }
  // An uncompressed page of a picture, then tiffcp's copy of it with `options`.
  std::string made_by_tiffcp(const std::string& leaf, const std::vector<std::string>& options, DWORD width,
                             DWORD height, DWORD bits, DWORD samples) {
    // The prefix keeps the uncompressed input apart from the coded result, which takes `leaf`
    // itself. The bit depth is looked at before the samples: 1 bit always gives the bitonal
    // picture, and `samples` only chooses between colour and gray.
    const std::string plain = ftest::temp_file("plain_" + leaf);
    const Bytes lines = bits == 1 ? ftest::bitonal_picture(width, height)
                        : samples == 3 ? ftest::colour_picture(width, height)
                                       : ftest::gray_picture(width, height);
    ftest::write_tiff(plain, width, height, bits, samples, lines,
                      bits == 1 ? PHOTOMETRIC_MINISWHITE : samples == 3 ? PHOTOMETRIC_RGB : PHOTOMETRIC_MINISBLACK);
    const std::string coded = ftest::temp_file(leaf);
    EXPECT_EQ(ftest::tiffcp(options, plain, coded), 0);
    return coded;
  }
  ftest::Filters filters;
};

TEST_F(TiffFilter, RawLinesWrittenPassTiffinfoAndKeepTheirPixels) {
  struct Case {
    const char* what;
    // Without 0x2 a bitonal page's bytes are expected bit-reversed in the file. 0x1 swaps the
    // photometric: bitonal goes from MINISWHITE to MINISBLACK, gray the other way round.
    // `strip_lines` of 0 leaves the strip height unchecked.
    DWORD width, height, bits, samples, flags, strip_lines;
    int photometric;
  } cases[] = {
      {"bitonal", 203, 57, 1, 1, 0x2, 0, PHOTOMETRIC_MINISWHITE},
      {"bitonal, lines bit-reversed", 203, 57, 1, 1, 0x0, 10, PHOTOMETRIC_MINISWHITE},
      {"bitonal, set bits white", 64, 9, 1, 1, 0x3, 0, PHOTOMETRIC_MINISBLACK},
      {"gray", 99, 41, 8, 1, 0x0, 7, PHOTOMETRIC_MINISBLACK},
      {"gray, negated", 99, 41, 8, 1, 0x1, 0, PHOTOMETRIC_MINISWHITE},
      {"colour", 75, 33, 8, 3, 0x0, 0, PHOTOMETRIC_RGB},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = ftest::temp_file("raw.tif");
    Bytes lines = c.bits == 1 ? ftest::bitonal_picture(c.width, c.height)
                  : c.samples == 3 ? ftest::colour_picture(c.width, c.height)
                                   : ftest::gray_picture(c.width, c.height);
    {
      Image image = create(path, {c.width, c.height, c.bits, c.samples, 0x10, c.flags, 0, c.strip_lines, 300});
      // Blocks of 777 bytes do not fit the lines: 777 = 7 * 99 + 84 for gray, so a block ends
      // inside a line and the filter has to carry the rest over.
      ASSERT_EQ(ftest::store_all(image, lines, {}, 777), 0);
      // The page must be closed before tiffinfo and libtiff look at it; a page with lines still
      // owing is only found out at the close.
      ASSERT_EQ(CloseImage(image), 0);
    }
    expect_sound(path);
    const ftest::TiffPage page = ftest::read_tiff(path);
    EXPECT_EQ(page.width, c.width);
    EXPECT_EQ(page.height, c.height);
    EXPECT_EQ(static_cast<int>(page.photometric), c.photometric);
    EXPECT_EQ(page.compression, static_cast<DWORD>(COMPRESSION_NONE));
    if (c.strip_lines != 0) {
      EXPECT_EQ(page.rows_per_strip, c.strip_lines);
    }
    // The expected lines are changed in place on purpose: the comparison with libtiff and the
    // later one with the filter's own reading both use them in the file's bit order.
    if (c.bits == 1 && !(c.flags & 0x2)) {
      for (uint8_t& b : lines) b = reversed(b);
    }
    EXPECT_EQ(tidy(page.lines, c.width, c.bits, c.height), tidy(lines, c.width, c.bits, c.height));

    // And back through the filter: the same lines, the same flags.
    Image image = open(path);
    EXPECT_EQ(image.get(IMGATTR_XRES), 300u);
    EXPECT_EQ(image.get(IMGATTR_COMPFORMAT), 0x10u);
    // 0x1 survives the round trip, while 0x2 is reported for bitonal pages whatever they were
    // stored with. The case stored with 0x0 therefore reads back as 0x2, and its bytes match the
    // reversed lines.
    EXPECT_EQ(image.get(IMGATTR_FORMATFLAGS), (c.flags & 0x1) | (c.bits == 1 ? 0x2u : 0u));
    const ftest::Retrieved got = ftest::retrieve_all(image);
    ASSERT_EQ(got.status, 0);
    EXPECT_EQ(tidy(got.bytes, c.width, c.bits, c.height), tidy(lines, c.width, c.bits, c.height));
  }
}

TEST_F(TiffFilter, G4FromTiffcpComesAsItsStripsByteForByte) {
  const std::string path = made_by_tiffcp("g4.tif", {"-c", "g4", "-r", "16"}, 301, 70, 1, 1);
  const ftest::TiffPage page = ftest::read_tiff(path);
  // 70 lines at 16 a strip make four full strips and one of 6 lines.
  ASSERT_EQ(page.strips.size(), 5u);
  Image image = open(path);
  EXPECT_EQ(image.get(IMGATTR_COMPFORMAT), 0x8u);
  EXPECT_EQ(image.get(IMGATTR_FORMATFLAGS), 0x8u) << "first bit in the top bit, white is 0";
  EXPECT_EQ(image.get(IMGATTR_STRIPLINES), 16u);
  // 301 pixels of one bit need 37.6 bytes, rounded up to 38; there is no padding to a wider
  // boundary.
  EXPECT_EQ(image.get(IMGATTR_PITCH), 38u);
  // Strip ends must not depend on the size of the reads, so the page is read byte by byte, in
  // blocks that straddle the ends, and in blocks larger than a strip is likely to be.
  for (DWORD chunk : {DWORD{1}, DWORD{7}, DWORD{10240}}) {
    SCOPED_TRACE(chunk);
    LONG first = 0, second = 0;
    // Each pass leaves the image at its end; without this seek to 0 the next pass would not start
    // at the first strip.
    ASSERT_EQ(ImageDataSeek(image, &first, &second, FALSE, 0), 0);
    const ftest::Retrieved got = ftest::retrieve_all(image, chunk);
    ASSERT_EQ(got.status, 0);
    Bytes expected;
    std::vector<size_t> ends;
    for (const Bytes& strip : page.strips) {
      expected.insert(expected.end(), strip.begin(), strip.end());
      // An end is the running total of bytes, not the length of its strip: strips of 40 and 25
      // bytes would give 40 and 65.
      ends.push_back(expected.size());
    }
    ends.pop_back();  // the last strip ends the image
    EXPECT_EQ(got.bytes, expected);
    EXPECT_EQ(got.strip_ends, ends);
  }
}

TEST_F(TiffFilter, PagesMoveBetweenFilesWithoutDecoding) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
    // `code` is the compression format the page is moved under, used for the source, the copy and
    // the choice of checks below.
    DWORD bits, samples, code;
  } cases[] = {
      {"G4", {"-c", "g4", "-r", "20"}, 1, 1, 0x8},
      {"G3 1D", {"-c", "g3"}, 1, 1, 0x1},
      {"G3 2D", {"-c", "g3:2d", "-r", "30"}, 1, 1, 0x2},
      {"PackBits bitonal", {"-c", "packbits"}, 1, 1, 0x20},
      {"PackBits gray", {"-c", "packbits", "-r", "9"}, 8, 1, 0x20},
      {"LZW colour", {"-c", "lzw"}, 8, 3, 0x80},
      {"JPEG gray", {"-c", "jpeg", "-r", "16"}, 8, 1, 0x2000},
      {"JPEG colour", {"-c", "jpeg", "-r", "16"}, 8, 3, 0x2000},
      {"JPEG colour kept RGB", {"-c", "jpeg:r", "-r", "16"}, 8, 3, 0x2000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string source_path = made_by_tiffcp("source.tif", c.options, 130, 61, c.bits, c.samples);
    const ftest::TiffPage source_page = ftest::read_tiff(source_path, 0, c.samples == 3);
    // If libtiff decoded nothing, the last comparison could pass with two empty pages, so this has
    // to hold first.
    ASSERT_FALSE(source_page.lines.empty());
    const std::string copy_path = ftest::temp_file("copy.tif");
    {
      Image source = open(source_path);
      // The image library decodes no PackBits or LZW: those pages open as
      // lines, and their strips come when asked for.
      const bool lines_first = c.code == ZGCOMPPACKBITS || c.code == ZGCOMPLZW;
      ASSERT_EQ(source.get(IMGATTR_COMPFORMAT), lines_first ? DWORD{ZGCOMPRAW} : c.code);
      if (lines_first) {
        ASSERT_EQ(source.set(IMGATTR_COMPFORMAT, c.code), 0);
      }
      // Flags and lines per strip are asked for only after the source has been switched to its
      // coded form, because they describe the form chosen at that moment: a page read as lines
      // reports its whole height as one strip.
      Image copy = create(copy_path, {130, 61, c.bits, c.samples, c.code, source.get(IMGATTR_FORMATFLAGS), 0,
                                      source.get(IMGATTR_STRIPLINES), 200});
      DWORD total = 0;
      ASSERT_EQ(ImageDataCopy(source, copy, 0, &total), 0);
      // Closing completes the copy, which the checks after this block read by its path.
      ASSERT_EQ(CloseImage(copy), 0);
      EXPECT_GT(total, 0u);
    }
    expect_sound(copy_path);
    const ftest::TiffPage copy_page = ftest::read_tiff(copy_path, 0, c.samples == 3);
    EXPECT_EQ(copy_page.compression, source_page.compression);
    EXPECT_EQ(copy_page.photometric, source_page.photometric) << "the tags say what the moved data is";
    EXPECT_EQ(copy_page.strips.size(), source_page.strips.size());
    // JPEG strips are left out of the byte comparison; for them the number of strips and the
    // decoded pixels have to agree.
    if (c.code != 0x2000) {
      EXPECT_EQ(copy_page.strips, source_page.strips) << "coded bytes are moved as they are";
    }
    EXPECT_EQ(copy_page.lines, source_page.lines) << "and decode to the same pixels";
  }
}

TEST_F(TiffFilter, ModifiedHuffmanMovesToo) {
  const std::string source_path = ftest::temp_file("mh.tif");
  // MINISBLACK is chosen so that the polarity flag has something to carry. A bitonal page with
  // MINISWHITE would read as 0x8 alone, and a copy that lost the 0x1 would go unnoticed.
  ftest::write_tiff(source_path, 250, 31, 1, 1, ftest::bitonal_picture(250, 31), PHOTOMETRIC_MINISBLACK,
                    COMPRESSION_CCITTRLE);
  const std::string copy_path = ftest::temp_file("mh_copy.tif");
  {
    Image source = open(source_path);
    EXPECT_EQ(source.get(IMGATTR_COMPFORMAT), 0x4u);
    EXPECT_EQ(source.get(IMGATTR_FORMATFLAGS), 0x9u) << "a set bit is white on this page";
    // 0x9 is 0x8 for the bit order of the coded data together with 0x1 for the polarity; the
    // photometric check below depends on the latter.
    Image copy = create(copy_path, {250, 31, 1, 1, 0x4, 0x9});
    ASSERT_EQ(ImageDataCopy(source, copy, 0, nullptr), 0);
    ASSERT_EQ(CloseImage(copy), 0);
  }
  expect_sound(copy_path);
  const ftest::TiffPage source_page = ftest::read_tiff(source_path), copy_page = ftest::read_tiff(copy_path);
  EXPECT_EQ(copy_page.photometric, static_cast<DWORD>(PHOTOMETRIC_MINISBLACK));
  EXPECT_EQ(copy_page.strips, source_page.strips);
  EXPECT_EQ(copy_page.lines, source_page.lines);
}

TEST_F(TiffFilter, DecodedLinesOnRequest) {
  // 23 lines at 5 a strip make five strips, the last of 3 lines. The count returns at the end of
  // the test as four strip ends, since the last strip's end is the end of the image.
  const std::string path = made_by_tiffcp("lzw.tif", {"-c", "lzw", "-r", "5"}, 50, 23, 8, 1);
  const ftest::TiffPage page = ftest::read_tiff(path);
  Image image = open(path);
  // Only the page's own coding or plain lines can be asked for. The refused request in between
  // does not stop the next one from being accepted.
  ASSERT_EQ(image.set(IMGATTR_COMPFORMAT, 0x80), 0);
  EXPECT_EQ(image.set(IMGATTR_COMPFORMAT, 0x8), ZERR_BAD_PARAM) << "not this page's coding";
  ASSERT_EQ(image.set(IMGATTR_COMPFORMAT, 0x10), 0);
  EXPECT_EQ(image.get(IMGATTR_STRIPLINES), 23u) << "lines come as one stream";
  const ftest::Retrieved lines = ftest::retrieve_all(image, 333);
  ASSERT_EQ(lines.status, 0);
  EXPECT_EQ(lines.bytes, page.lines);
  EXPECT_TRUE(lines.strip_ends.empty());

  // By line: the third line's bytes.
  LONG first = 2, second = 0;
  ASSERT_EQ(ImageDataSeek(image, &first, &second, TRUE, 50), 0);
  EXPECT_EQ(first, 2);
  uint8_t line[50];
  DWORD got = 0;
  ASSERT_EQ(ImageDataRetrieve(image, line, 50, &got), 0);
  EXPECT_EQ(Bytes(line, line + 50), Bytes(page.lines.begin() + 100, page.lines.begin() + 150));

  // Changing the format also starts the data over: the read that follows has no seek before it,
  // yet it delivers the page from its first strip although a line was just taken from the middle.
  ASSERT_EQ(image.set(IMGATTR_COMPFORMAT, 0x80), 0);
  EXPECT_EQ(ftest::retrieve_all(image).strip_ends.size(), 4u) << "back to the coded strips";
}

// A reader takes small reads from a window read ahead of them: pages of many
// small strips spread over several windows (uncompressed and LZW, strips
// straddling a window's end, the directory after them all) read the same
// lines in order, and again after a jump back to an early strip. The second
// page's reader takes over the window the first one left on closing.
TEST_F(TiffFilter, ManySmallStripsAcrossTheReadWindow) {
  struct Case {
    const char* what;
    std::vector<std::string> options;
  } cases[] = {{"uncompressed", {"-c", "none", "-r", "3"}}, {"LZW", {"-c", "lzw", "-r", "2"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // 301 bytes a line: strips of 903 and 602 bytes, which do not divide 64 KB.
    const std::string path = made_by_tiffcp("strips.tif", c.options, 301 * 8, 700, 8, 1);
    // Guards the test itself: were the file smaller than three windows of 64 KB, 196608 bytes, the
    // reads might not cross enough window ends to show anything.
    ASSERT_GT(std::filesystem::file_size(path), 3u * 64 * 1024);
    const ftest::TiffPage page = ftest::read_tiff(path);
    Image image = open(path);
    ASSERT_EQ(image.set(IMGATTR_COMPFORMAT, 0x10), 0);
    // 5000 bytes are two lines and 184 bytes more, so the blocks drift against both lines and
    // strips.
    const ftest::Retrieved lines = ftest::retrieve_all(image, 5000);
    ASSERT_EQ(lines.status, 0);
    EXPECT_EQ(lines.bytes, page.lines);
    const DWORD pitch = 301 * 8;
    // The order jumps far ahead, back, ahead and back to the start, so data kept from the previous
    // read cannot serve the next by luck.
    for (LONG y : {650, 7, 400, 0}) {
      LONG first = y, second = 0;
      ASSERT_EQ(ImageDataSeek(image, &first, &second, TRUE, pitch), 0);
      Bytes line(pitch);
      DWORD got = 0;
      ASSERT_EQ(ImageDataRetrieve(image, line.data(), pitch, &got), 0);
      EXPECT_EQ(line, Bytes(page.lines.begin() + y * pitch, page.lines.begin() + (y + 1) * pitch)) << y;
    }
  }
}

// The fill order says nothing about JPEG data: its bytes keep their order.
TEST_F(TiffFilter, JpegDataIgnoresTheFillOrder) {
  // 61 lines a strip on a page of 61 lines put all the coded data into one strip, so the front
  // strip is the whole page. It is read before the tag changes, which makes it the reference.
  const std::string source_path = made_by_tiffcp("fill2.tif", {"-c", "jpeg", "-r", "61"}, 130, 61, 8, 1);
  const Bytes stored = ftest::read_tiff(source_path).strips.front();
  // Only the tag is altered: the directory is written anew while the strip's bytes stay as tiffcp
  // left them. If the filter followed the tag and mirrored the bits, the comparison at the end
  // would fail.
  TIFF* tif = TIFFOpen(source_path.c_str(), "r+");
  ASSERT_NE(tif, nullptr);
  TIFFSetField(tif, TIFFTAG_FILLORDER, FILLORDER_LSB2MSB);
  TIFFRewriteDirectory(tif);
  TIFFClose(tif);
  Image source = open(source_path);
  EXPECT_EQ(source.get(IMGATTR_FORMATFLAGS) & 0x8, 0x8u);
  const Bytes got = ftest::retrieve_all(source).bytes;
  ASSERT_GE(got.size(), 2u);
  // Only the tail is compared, so the check does not rest on how the retrieved stream begins.
  EXPECT_EQ(Bytes(got.end() - 64, got.end()), Bytes(stored.end() - 64, stored.end()));
}

// A JPEG page's strips as tiffcp wrote them, stored again under other
// tables (none when `tables` is null).
void rewrite_jpeg_tables(const std::string& from, const std::string& to, const Bytes* tables) {
  // Raw strips go from file to file without passing an encoder, so nothing but the tables differs.
  // Depth, samples and photometric are fixed, which limits this to 8-bit gray pages.
  const ftest::TiffPage page = ftest::read_tiff(from);
  TIFF* out = TIFFOpen(to.c_str(), "w");
  ASSERT_NE(out, nullptr);
  TIFFSetField(out, TIFFTAG_IMAGEWIDTH, page.width);
  TIFFSetField(out, TIFFTAG_IMAGELENGTH, page.height);
  TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISBLACK);
  TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_JPEG);
  TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, page.rows_per_strip);
  // TIFFSetField takes variable arguments and cannot convert them, so the count has to be passed
  // as exactly the 32-bit type the tag expects.
  if (tables != nullptr) TIFFSetField(out, TIFFTAG_JPEGTABLES, static_cast<uint32_t>(tables->size()), tables->data());
  for (size_t i = 0; i < page.strips.size(); ++i) {
    // The page is const and TIFFWriteRawStrip wants a pointer to writable data, hence the copy.
    Bytes strip = page.strips[i];
    TIFFWriteRawStrip(out, static_cast<uint32_t>(i), strip.data(), static_cast<tmsize_t>(strip.size()));
  }
  TIFFClose(out);
}

TEST_F(TiffFilter, JpegPagesWithBrokenTablesAreRefused) {
  const std::string source_path = made_by_tiffcp("tables.tif", {"-c", "jpeg", "-r", "16"}, 130, 61, 8, 1);
  Bytes tables;
  {
    TIFF* tif = TIFFOpen(source_path.c_str(), "r");
    ASSERT_NE(tif, nullptr);
    uint32_t count = 0;
    void* data = nullptr;
    ASSERT_TRUE(TIFFGetField(tif, TIFFTAG_JPEGTABLES, &count, &data));
    // The pointer from TIFFGetField belongs to libtiff and dies with TIFFClose, so the bytes are
    // copied out before.
    tables.assign(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + count);
    TIFFClose(tif);
  }
  // The last 40 bytes go and the end marker FF D9 is put back. The stream still ends as it should,
  // so the damage can only be found by following the lengths inside it; `no_end` is the opposite,
  // whole but for the two marker bytes.
  Bytes cut(tables.begin(), tables.end() - 40);
  cut.insert(cut.end(), {0xFF, 0xD9});
  const Bytes no_end(tables.begin(), tables.end() - 2);
  struct Case {
    const char* what;
    const Bytes* tables;
    ZERR status;
  } cases[] = {
      {"whole tables", &tables, 0},
      {"tables cut short", &cut, ZERR_BAD_DATA},
      {"tables without their end", &no_end, ZERR_BAD_DATA},
      {"no tables for abbreviated strips", nullptr, ZERR_BAD_DATA},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string path = ftest::temp_file("rewritten.tif");
    rewrite_jpeg_tables(source_path, path, c.tables);
    // The tables are judged when the page is opened: the error is expected here, before any data
    // is asked for.
    Image image = open(path, c.status);
  }
}

TEST_F(TiffFilter, OtherCompressionsComeAsLines) {
  const std::string path = made_by_tiffcp("zip.tif", {"-c", "zip"}, 40, 12, 8, 3);
  Image image = open(path);
  EXPECT_EQ(image.get(IMGATTR_COMPFORMAT), 0x10u);
  // A format that is not the page's own is refused here too, and the refusal leaves the page
  // readable as lines.
  EXPECT_EQ(image.set(IMGATTR_COMPFORMAT, 0x80), ZERR_BAD_PARAM);
  EXPECT_EQ(ftest::retrieve_all(image).bytes, ftest::read_tiff(path).lines);
}

TEST_F(TiffFilter, ExistingFileAndTheOverwriteRoad) {
  const std::string path = made_by_tiffcp("exists.tif", {"-c", "g4"}, 16, 4, 1, 1);
  Image image(filters.storage("TIFF"));
  ASSERT_EQ(image.set_name(path), 0);
  // The handle survives the refusal: the same one removes the file and then creates it again.
  EXPECT_EQ(CreateImage(image), ZERR_EXISTS);
  EXPECT_EQ(RemoveImage(image), 0);
  ASSERT_EQ(CreateImage(image), 0);
  ftest::set_layout(image, {16, 4, 1, 1, 0x10, 0x2});
  // 16 pixels of one bit are 2 bytes a line, so four lines take exactly these 8 bytes.
  EXPECT_EQ(ftest::store_all(image, Bytes(8, 0xF0)), 0);
  EXPECT_EQ(CloseImage(image), 0);
  EXPECT_EQ(ftest::read_tiff(path).lines, Bytes(8, 0xF0));
}

TEST_F(TiffFilter, UnfinishedOrRefusedPagesLeaveNoFile) {
  const std::string path = ftest::temp_file("part.tif");
  struct Case {
    const char* what;
    ftest::Layout layout;
    Bytes bytes;
    // Offsets into `bytes` at which a strip ends; what follows the last of them is sent as one
    // more block without an end. Offsets 3 and 6 of 9 bytes thus make three strips, where 4 lines
    // at 2 a strip allow two.
    std::vector<size_t> strips;
    // Two statuses, because a refusal shows at different times: a layout the filter cannot write
    // fails at the first store, and the close then returns 0, while missing lines or a wrong
    // number of strips come out only at the close.
    ZERR store_status;
    ZERR close_status;
  } cases[] = {
      {"nothing stored", {16, 4, 1, 1, 0x10, 0x2}, {}, {}, 0, 0},
      {"half the lines", {16, 4, 1, 1, 0x10, 0x2}, Bytes(4, 1), {}, 0, ZERR_WRITE},
      {"three coded strips for two", {16, 4, 1, 1, 0x8, 0x8, 0, 2}, Bytes(9, 0), {3, 6}, 0, ZERR_BAD_PARAM},
      {"two coded strips without lines per strip", {16, 4, 1, 1, 0x8, 0x8}, Bytes(9, 0), {3}, 0, ZERR_BAD_PARAM},
      {"an empty coded strip before the bytes", {16, 4, 1, 1, 0x8, 0x8}, Bytes(9, 0), {0}, 0, ZERR_BAD_PARAM},
      {"G4 of gray", {16, 4, 8, 1, 0x8, 0x8}, Bytes(9, 0), {}, -147, 0},
      {"inverted coded bytes", {16, 4, 1, 1, 0x8, 0xC}, Bytes(9, 0), {}, ZERR_BAD_PARAM, 0},
      {"a code no TIFF holds", {16, 4, 1, 1, 0x400, 0}, Bytes(9, 0), {}, -32395, 0},
      {"JPEG of bitonal", {16, 4, 1, 1, 0x2000, 0}, Bytes(9, 0), {}, -147, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Image image = create(path, c.layout);
    if (!c.bytes.empty()) {
      // The end of the image is not sent: the page ends with the close.
      size_t at = 0;
      ZERR status = 0;
      // Runs once more than there are strip ends, for the bytes after the last one, and stops at
      // the first refusal. With ends {0} the first block is empty but still carries the
      // end-of-strip flag.
      for (size_t i = 0; i <= c.strips.size() && status == 0; ++i) {
        const size_t end = i < c.strips.size() ? c.strips[i] : c.bytes.size();
        DWORD written = 0;
        status = ImageDataStore(image, c.bytes.data() + at, static_cast<DWORD>(end - at), &written,
                                i < c.strips.size() ? STG_END_OF_STRIP : 0);
        at = end;
      }
      EXPECT_EQ(status, c.store_status);
    }
    EXPECT_EQ(CloseImage(image), c.close_status);
    EXPECT_FALSE(std::filesystem::exists(path));
  }
}

// The classic little-endian directory entry of `tag` in a file.
size_t entry_of(const Bytes& file, uint16_t tag) {
  // Bytes 4 to 7 of the header give the directory's offset; there a 2-byte count is followed by
  // entries of 12 bytes. Nothing is checked against the file's size, so only intact files may be
  // passed. 0 can stand for "not found" because the 8-byte header lies there.
  uint32_t ifd;
  std::memcpy(&ifd, file.data() + 4, 4);
  uint16_t count;
  std::memcpy(&count, file.data() + ifd, 2);
  for (uint16_t i = 0; i < count; ++i) {
    const size_t entry = ifd + 2 + size_t{i} * 12;
    uint16_t t;
    std::memcpy(&t, file.data() + entry, 2);
    if (t == tag) return entry;
  }
  return 0;
}

void patch(Bytes& file, uint16_t tag, uint32_t value) {
  const size_t entry = entry_of(file, tag);
  ASSERT_NE(entry, 0u) << "tag " << tag;
  uint16_t type;
  // Within an entry the type is at byte 2 and the value at byte 8. A width of 70000 does not fit a
  // SHORT, so the type becomes LONG first. This works for a single value held in the entry itself,
  // not for a list stored elsewhere.
  std::memcpy(&type, file.data() + entry + 2, 2);
  if (type == TIFF_SHORT && value > 0xFFFF) {
    type = TIFF_LONG;  // the value needs the wider type
    std::memcpy(file.data() + entry + 2, &type, 2);
  }
  if (type == TIFF_SHORT) {
    const auto v = static_cast<uint16_t>(value);
    std::memcpy(file.data() + entry + 8, &v, 2);
  } else {
    std::memcpy(file.data() + entry + 8, &value, 4);
  }
}

TEST_F(TiffFilter, LyingHeadersAreRefused) {
  const std::string plain = ftest::temp_file("good.tif");
  ftest::write_tiff(plain, 40, 30, 8, 1, ftest::gray_picture(40, 30), PHOTOMETRIC_MINISBLACK);
  const Bytes gray = ftest::read_bytes(plain);
  // 1000 lines a strip put all 40 lines into one strip, so its offset and byte count sit in the
  // directory entries themselves, where `patch` can reach them.
  const Bytes g4 = ftest::read_bytes(made_by_tiffcp("good_g4.tif", {"-c", "g4", "-r", "1000"}, 90, 40, 1, 1));
  struct Case {
    const char* what;
    const Bytes& file;
    uint16_t tag;
    uint32_t value;
    ZERR status;  // 1: any failure (libtiff's own refusal or ours)
  } cases[] = {
      {"strip beyond the file", gray, TIFFTAG_STRIPOFFSETS, 0x100000, -14},
      {"coded strip beyond the file", g4, TIFFTAG_STRIPOFFSETS, 0x100000, -14},
      {"coded strip running past the end", g4, TIFFTAG_STRIPBYTECOUNTS, 5000, -14},
      {"no width", gray, TIFFTAG_IMAGEWIDTH, 0, 1},
      {"width above 65535", g4, TIFFTAG_IMAGEWIDTH, 70000, -14},
      {"height above 65535", gray, TIFFTAG_IMAGELENGTH, 0x7FFFFFFF, 1},
      {"more rows than strips hold", g4, TIFFTAG_ROWSPERSTRIP, 10, -14},
      {"16 bits", gray, TIFFTAG_BITSPERSAMPLE, 16, -147},
      {"4 samples", gray, TIFFTAG_SAMPLESPERPIXEL, 4, 1},
      {"unknown compression", gray, TIFFTAG_COMPRESSION, 60000, -32395},
      {"CMYK", gray, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_SEPARATED, -136},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Bytes bad = c.file;
    // One tag is changed and the rest stays true, so the header contradicts itself: with 10 rows a
    // strip, 40 rows would need four strips, but the file lists one.
    patch(bad, c.tag, c.value);
    const std::string path = ftest::temp_file("lying.tif");
    ftest::write_bytes(path, bad);
    Image image(filters.storage("TIFF"));
    ASSERT_EQ(image.set_name(path), 0);
    const ZERR status = OpenImage(image);
    if (c.status == 1) {
      EXPECT_LT(status, 0);
    } else {
      EXPECT_EQ(status, c.status);
    }
  }
  uint32_t directory;
  std::memcpy(&directory, gray.data() + 4, 4);
  // The cuts leave an empty file, a header one byte short, a bare header, a file of 100 bytes, and
  // a directory that breaks off: after the count and two entries, 2 + 24 = 26 bytes, 4 bytes of
  // the third entry remain.
  for (size_t cut : {size_t{0}, size_t{7}, size_t{8}, size_t{100}, size_t{directory} + 30}) {
    SCOPED_TRACE(testing::Message() << "cut to " << cut);
    const std::string path = ftest::temp_file("cut.tif");
    ftest::write_bytes(path, Bytes(gray.begin(), gray.begin() + static_cast<std::ptrdiff_t>(cut)));
    open(path, -14);
  }
  open(ftest::temp_file("missing.tif"), ZERR_FILE_NOT_FOUND);
  Image second_page(filters.storage("TIFF"));
  second_page.set_name(plain);
  second_page.set(0x7401, 1);
  EXPECT_EQ(OpenImage(second_page), ZERR_NOT_FOUND);
}

TEST_F(TiffFilter, MutatedFilesReadOrFailCleanly) {
  const std::vector<std::string> seeds = {
      made_by_tiffcp("seed_g4.tif", {"-c", "g4", "-r", "8"}, 60, 24, 1, 1),
      made_by_tiffcp("seed_lzw.tif", {"-c", "lzw", "-r", "8"}, 30, 20, 8, 3),
      made_by_tiffcp("seed_jpeg.tif", {"-c", "jpeg", "-r", "8"}, 24, 16, 8, 1),
  };
  std::vector<Bytes> data;
  for (const std::string& s : seeds) data.push_back(ftest::read_bytes(s));
  // A fixed seed makes every run alter the files in the same way, so a failing round can be
  // repeated.
  std::mt19937 rng(77);
  const std::string path = ftest::temp_file("fuzz.tif");
  for (int round = 0; round < 300; ++round) {
    Bytes file = data[round % data.size()];
    const int edits = 1 + static_cast<int>(rng() % 4);
    for (int e = 0; e < edits; ++e) {
      const size_t at = rng() % file.size();
      switch (rng() % 4) {
        case 0:
          file[at] ^= static_cast<uint8_t>(1u << (rng() % 8));
          break;
        case 1:
          file[at] = static_cast<uint8_t>(rng());
          break;
        case 2:
          file[at] = rng() % 2 ? 0xFF : 0x00;
          break;
        default:
          // The new size is between 1 and the old one. It never reaches 0, which the next edit
          // needs, as it takes a remainder by the size.
          file.resize(1 + rng() % file.size());
          break;
      }
    }
    ftest::write_bytes(path, file);
    Image image(filters.storage("TIFF"));
    ASSERT_EQ(image.set_name(path), 0);
    // Refusing an altered file is a good outcome, as is an error while reading. What must not
    // happen is a crash, or a success with the wrong amount of data.
    if (OpenImage(image) != 0) continue;
    const ftest::Retrieved coded = ftest::retrieve_all(image, 1 + rng() % 700);
    // Pages that already open as lines, as the LZW seed does, have been read in that form and need
    // no second pass.
    if (coded.status == 0 && image.get(IMGATTR_COMPFORMAT) != 0x10) {
      EXPECT_EQ(image.set(IMGATTR_COMPFORMAT, 0x10), 0);
      const ftest::Retrieved lines = ftest::retrieve_all(image, 1 + rng() % 700);
      // A decode may fail, but one that reports success has to deliver every line: pitch * height
      // bytes, neither fewer nor more.
      if (lines.status == 0) {
        EXPECT_EQ(lines.bytes.size(), size_t{image.get(IMGATTR_PITCH)} * image.get(IMGATTR_HEIGHT));
      }
    }
  }
}

}  // namespace
