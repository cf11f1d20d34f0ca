// The scanner stand-in's paper: page files it reads, pages fitted to the
// session, and the board's coders checked against libtiff's and libjpeg's
// decoders.

#include <gtest/gtest.h>
#include <jpeglib.h>
#include <png.h>
#include <sys/stat.h>
#include <tiffio.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "acbboard/page_coding.h"
#include "acbboard/page_stack.h"
#include "acbboard/scanner.h"
#include "acbboard/tasks.h"
#include "memory_tiff.h"

namespace {

using namespace acbboard;

std::vector<uint8_t> bytes_of(const std::string& s) { return {s.begin(), s.end()}; }

// Gray value of a pixel (bitonal: 0 black, 255 white).
int gray(const PageImage& p, uint32_t x, uint32_t y) {
  // y is widened before the multiplication, so the byte offset of a line far down a large page
  // does not wrap at 32 bits.
  const uint8_t* line = p.data.data() + size_t{y} * p.stride;
  // The highest bit of a byte is its leftmost pixel, and a set bit is black. Pixel 9 is read from
  // byte 1 shifted right by 6, so a byte 1 of 0x40 makes it black and gives 0.
  if (p.bits == 1) return (line[x >> 3] >> (7 - (x & 7))) & 1 ? 0 : 255;
  // A colour page is judged by the first sample of each pixel alone; tests that care about the
  // other samples look at the data directly.
  return line[size_t{x} * p.samples];
}

// Goes line by line, left to right, and stops at the page's width, so two pages with different
// strides or padding compare equal when their pixels do.
std::vector<int> grays(const PageImage& p) {
  std::vector<int> out;
  for (uint32_t y = 0; y < p.height; ++y)
    for (uint32_t x = 0; x < p.width; ++x) out.push_back(gray(p, x, y));
  return out;
}

// A folder on disk that lives as long as the object. The process number in its name keeps test
// programs running side by side apart, but two Folders alive at once in one process would share a
// path, and making the second would empty the first. The tests here therefore hold one at a time.
class Folder {
 public:
  Folder() : path_(std::filesystem::path(testing::TempDir()) / ("pages-" + std::to_string(getpid()))) {
    // A run that ended before its destructor may have left files under the same process number;
    // they would add sheets to the counts, so they go first.
    std::filesystem::remove_all(path_);
    std::filesystem::create_directories(path_);
  }
  ~Folder() { std::filesystem::remove_all(path_); }
  // Writes the bytes under the given name, replacing what was there, and returns the full path.
  // The stream is a temporary that closes at the end of its statement, so the file is complete on
  // disk before the caller gets the path.
  std::string file(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::string p = (path_ / name).string();
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    return p;
  }
  std::string path() const { return path_.string(); }

 private:
  std::filesystem::path path_;
};

TEST(PageFiles, PnmKinds) {
  struct Case {
    const char* what;
    std::string bytes;
    uint16_t bits, samples;
    std::vector<int> grays;  // first sample of each pixel
  };
  // The bitonal cases spell the same picture twice: 0xA0 is 1010 0000, whose first three bits give
  // black, white, black, and 0x40 gives white, black, white. With a maxval of 15 the samples are
  // stretched to the full range, so 15 reads as 255.
  const Case cases[] = {
      {"P1", "P1\n# a comment\n3 2\n1 0 1\n0 1 0\n", 1, 1, {0, 255, 0, 255, 0, 255}},
      {"P4", std::string("P4 3 2\n") + char(0xA0) + char(0x40), 1, 1, {0, 255, 0, 255, 0, 255}},
      {"P2 with maxval 15", "P2 2 1 15\n0 15\n", 8, 1, {0, 255}},
      {"P5", std::string("P5 2 1 255\n") + char(7) + char(200), 8, 1, {7, 200}},
      {"P3", "P3 1 1 255 10 20 30\n", 8, 3, {10}},
      {"P6", std::string("P6 1 1 255\n") + char(40) + char(50) + char(60), 8, 3, {40}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<PageImage> p = read_page_bytes(bytes_of(c.bytes));
    // Stops here when nothing was read, since the checks below look into the page.
    ASSERT_TRUE(p);
    EXPECT_EQ(p->bits, c.bits);
    EXPECT_EQ(p->samples, c.samples);
    EXPECT_EQ(grays(*p), c.grays);
  }
}

TEST(PageFiles, DamagedFilesReadAsNothing) {
  // Each entry breaks one rule of its format, or has no known format at all. A 2 by 1 P5 needs two
  // raster bytes, P1 takes no digit but 0 and 1, and a width of 0 is refused even though no raster
  // would be needed for it.
  const std::string cases[] = {
      "",
      "P5",
      "P5 2 1 255\n\x07",        // one byte of two
      "P5 2 1 0\n\x07\x08",      // maxval 0
      "P5 2 1 256\n\x07\x08",    // maxval above 255
      "P2 2 1 15\n0 16\n",       // a value above maxval
      "P1 2 1\n1 2\n",
      "P4 100000 100000\n",      // larger than any page
      "P6 0 5 255\n",
      "II*\0garbage",
      "\x89PNG\r\n\x1a\nbroken",
      "just text",
  };
  for (const std::string& c : cases) {
    SCOPED_TRACE(c);
    EXPECT_FALSE(read_page_bytes(bytes_of(c)));
  }
}

// Encodes an 8-bit PNG in memory. The pixels are lines packed without padding, and height must not
// be 0 because the line length is found by dividing by it.
std::vector<uint8_t> png_bytes(uint32_t width, uint32_t height, int color_type, const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> out;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png_create_info_struct(png);
  png_set_write_fn(
      png, &out,
      [](png_structp p, png_bytep data, png_size_t n) {
        // libpng takes a plain function pointer, so the lambda cannot capture the output vector;
        // it gets it back through the io pointer handed over with the callback.
        auto* o = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(p));
        o->insert(o->end(), data, data + n);
      },
      nullptr);
  png_set_IHDR(png, info, width, height, 8, color_type, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
               PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  // Taking the line length from the amount of data spares working out the samples of each colour
  // type: one RGBA pixel is 4 bytes over 1 line, so 4 bytes a line.
  const size_t row = pixels.size() / height;
  for (uint32_t y = 0; y < height; ++y) png_write_row(png, pixels.data() + y * row);
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

TEST(PageFiles, PngGrayAndColourWithAlpha) {
  std::optional<PageImage> g = read_page_bytes(png_bytes(2, 1, PNG_COLOR_TYPE_GRAY, {0, 180}));
  ASSERT_TRUE(g);
  EXPECT_EQ(g->samples, 1);
  EXPECT_EQ(grays(*g), (std::vector<int>{0, 180}));
  std::optional<PageImage> c = read_page_bytes(png_bytes(1, 1, PNG_COLOR_TYPE_RGBA, {10, 20, 30, 128}));
  ASSERT_TRUE(c);
  EXPECT_EQ(c->samples, 3);
  // The alpha sample is dropped and not blended in: at alpha 128 over white, the first sample
  // would have come out near 132 instead of 10.
  EXPECT_EQ(c->data, (std::vector<uint8_t>{10, 20, 30}));
}

std::vector<uint8_t> tiff_bytes(uint32_t width, uint32_t height, uint16_t bits, uint16_t photometric,
                                uint16_t compression, const std::vector<uint8_t>& lines) {
  // The picture goes in as a single strip of one-sample pixels, so the lines must be packed to
  // whole bytes, with none of the padding that a PageImage line carries.
  MemoryTiff file;
  TIFF* t = file.open("w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, bits);
  TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, photometric);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
  TIFFWriteEncodedStrip(t, 0, const_cast<uint8_t*>(lines.data()), static_cast<tmsize_t>(lines.size()));
  // Closing writes the TIFF's directory, so the bytes may be taken from the memory file only after
  // this.
  TIFFClose(t);
  return file.bytes();
}

TEST(PageFiles, TiffBitonalAndGrayInAFolder) {
  Folder folder;
  // 10 pixels wide: black, white, then black; a second line all white.
  folder.file("a.tif", tiff_bytes(10, 2, 1, PHOTOMETRIC_MINISWHITE, COMPRESSION_CCITTFAX4, {0xA0, 0x40, 0, 0}));
  folder.file("b.tif", tiff_bytes(2, 1, 8, PHOTOMETRIC_MINISBLACK, COMPRESSION_NONE, {0, 99}));
  folder.file("c.pgm", bytes_of("P2 1 1 255 5\n"));
  folder.file("d.txt", bytes_of("not a page"));
  std::optional<PageImage> a = read_page_file(folder.path() + "/a.tif");
  ASSERT_TRUE(a);
  // Ten pixels fill 2 bytes, and the page pads each line to 4. The file's first line, 0xA0 0x40,
  // sets bits 0, 2 and 9, which are the three black pixels expected below.
  EXPECT_EQ(a->stride, 4u);
  EXPECT_EQ(grays(*a), (std::vector<int>{0, 255, 0, 255, 255, 255, 255, 255, 255, 0, 255, 255, 255, 255, 255, 255,
                                         255, 255, 255, 255}));
  EXPECT_EQ(a->data[1], 0x40);
  EXPECT_EQ(a->data[2], 0) << "the padding is clear";

  // The same folder is stacked both ways. The count returned is of page files, so it is 3 in both
  // cases, with d.txt left out; taken in pairs, those files make two sheets, a with b on its back
  // and c alone.
  PageStack singles;
  EXPECT_EQ(singles.add_folder(folder.path(), false), 3u);
  EXPECT_EQ(singles.remaining(), 3u);
  PageStack pairs;
  EXPECT_EQ(pairs.add_folder(folder.path(), true), 3u);
  Sheet sheet;
  ASSERT_EQ(pairs.feed(&sheet), FeedResult::kSheet);
  ASSERT_TRUE(sheet.back);
  EXPECT_EQ(grays(*sheet.back), (std::vector<int>{0, 99}));
  ASSERT_EQ(pairs.feed(&sheet), FeedResult::kSheet);
  // An odd file at the end has no partner and comes as a sheet without a back.
  EXPECT_FALSE(sheet.back);
  EXPECT_EQ(pairs.feed(&sheet), FeedResult::kEmpty);
}

// A folder of sheets where some have a back: "<sheet>-back" follows the
// front of that name, though "-" sorts before "."; a back without its front
// is a sheet of its own, and files that are not paper (not named as a page
// and not starting as one) are passed over.
TEST(PageFiles, FolderSheetsWithNamedBacks) {
  Folder folder;
  // One pixel with a maxval of 255 keeps its value unscaled, so the gray value read back tells
  // which file a side came from.
  const auto page = [&](const std::string& name, int value) {
    folder.file(name, bytes_of("P2 1 1 255 " + std::to_string(value) + "\n"));
  };
  page("s1.pgm", 10);
  page("s1-back.pgm", 11);
  page("s2.pgm", 20);
  page("s3-back.pgm", 31);
  page("s4.pgm", 40);
  page("s4-back.pgm", 41);
  folder.file("s4.codes", bytes_of("ZV-004-F\n"));
  folder.file("s5.txt", bytes_of("not a page"));
  std::filesystem::create_directory(folder.path() + "/s6");
  PageStack stack;
  // Six files count as pages: s1, s2 and s4, and the backs of s1, s3 and s4. The codes file, the
  // text file and the subfolder s6 do not.
  EXPECT_EQ(stack.add_folder_with_backs(folder.path()), 6u);
  struct Expected {
    int front;
    std::optional<int> back;
  };
  const Expected expected[] = {{10, 11}, {20, std::nullopt}, {31, std::nullopt}, {40, 41}};
  for (const Expected& e : expected) {
    SCOPED_TRACE(e.front);
    Sheet sheet;
    ASSERT_EQ(stack.feed(&sheet), FeedResult::kSheet);
    EXPECT_EQ(grays(sheet.front), std::vector<int>{e.front});
    // Must hold before the back is looked into, as a missing back would otherwise be dereferenced
    // below.
    ASSERT_EQ(sheet.back.has_value(), e.back.has_value());
    if (e.back) {
      EXPECT_EQ(grays(*sheet.back), std::vector<int>{*e.back});
    }
  }
  Sheet sheet;
  EXPECT_EQ(stack.feed(&sheet), FeedResult::kEmpty);
  PageStack none;
  // A folder that does not exist adds nothing and is not an error to the caller.
  EXPECT_EQ(none.add_folder_with_backs(folder.path() + "/no-such-folder"), 0u);
  EXPECT_EQ(none.remaining(), 0u);
}

// Files are read when the feeder takes their sheet: a file rewritten after
// the stack was filled gives its new page.
TEST(PageFiles, SheetsAreReadWhenFed) {
  Folder folder;
  folder.file("s1.pgm", bytes_of("P2 1 1 255 10\n"));
  PageStack stack;
  ASSERT_EQ(stack.add_folder_with_backs(folder.path()), 1u);
  // A stack that had kept the bytes it saw while being filled would still give 10 at the feed
  // below.
  folder.file("s1.pgm", bytes_of("P2 1 1 255 11\n"));
  Sheet sheet;
  ASSERT_EQ(stack.feed(&sheet), FeedResult::kSheet);
  EXPECT_EQ(grays(sheet.front), std::vector<int>{11});
  EXPECT_EQ(stack.feed(&sheet), FeedResult::kEmpty);
}

// A sheet whose front or back does not read when the feeder takes it, be
// it named as a page in the folder or spoilt after the stack was filled,
// misfeeds as a jam does: the sheet is lost, never passed over nor given a
// blank back, and the feed names the sheet, the file and why. The sheet
// before it came whole; the stack goes on after it as after a jam.
TEST(PageStack, ASheetThatDoesNotReadMisfeeds) {
  // Says when the second sheet's file is spoilt: before the stack looks through the folder, or
  // once the stack has already counted it as good.
  enum When { kInTheFolder, kAfterFilling };
  struct Case {
    const char* what;
    const char* file;  // of the second sheet: "s2.pgm", or "s2-back.pgm"
    When when;
    std::function<void(const std::string& path)> spoil;
    std::string why;
  };
  const auto write = [](const std::string& text) {
    // The text is captured by value because the returned function is kept in the case table and
    // runs long after this call's parameter is gone.
    return [text](const std::string& path) { std::ofstream(path, std::ios::binary) << text; };
  };
  const auto remove = [](const std::string& path) { std::filesystem::remove(path); };
  const auto folder_in_place = [](const std::string& path) {
    std::filesystem::remove(path);
    std::filesystem::create_directory(path);
  };
  const auto broken_link = [](const std::string& path) {
    std::filesystem::remove(path);
    // The link points at a name that does not exist. Opening it follows the link and fails just as
    // for a removed file, so both cases expect the same reason.
    std::filesystem::create_symlink(path + ".gone", path);
  };
  const auto pipe_in_place = [](const std::string& path) {
    std::filesystem::remove(path);
    // Opening a pipe for reading waits for a writer, and none comes here, so the feeder has to
    // tell the kind of file before it opens it or the test would hang. A failed assertion in this
    // lambda leaves the lambda alone, not the whole test.
    ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0);
  };
  const std::string not_a_page = "is not a TIFF, PNG or PNM page";
  // Starts with a space because the kind of file is put in front of it, as in "is a PNM" or "is a
  // TIFF".
  const std::string damaged = " file that does not read as a page: damaged, or of a kind the feeder does not take";
  // The damaged TIFF gives its length of 11 explicitly, since a string made from the bare literal
  // would end at the zero byte and lose the rest.
  const Case cases[] = {
      {"a front that is no page", "s2.pgm", kInTheFolder, write("not a page"), not_a_page},
      {"a back that is no page", "s2-back.pgm", kInTheFolder, write("not a page"), not_a_page},
      {"an empty front", "s2.pgm", kInTheFolder, write(""), "is empty"},
      {"a front past its maximum", "s2.pgm", kAfterFilling, write("P2 1 1 255 999\n"), "is a PNM" + damaged},
      {"a back cut short", "s2-back.pgm", kAfterFilling, write("P2 1 1"), "is a PNM" + damaged},
      {"a damaged TIFF back", "s2-back.pgm", kInTheFolder, write(std::string("II*\0garbage", 11)),
       "is a TIFF" + damaged},
      {"a front removed", "s2.pgm", kAfterFilling, remove, "cannot be opened: No such file or directory"},
      {"a back removed", "s2-back.pgm", kAfterFilling, remove, "cannot be opened: No such file or directory"},
      {"a front that is a broken link", "s2.pgm", kInTheFolder, broken_link,
       "cannot be opened: No such file or directory"},
      {"a front that is a folder", "s2.pgm", kInTheFolder, folder_in_place, "is a folder"},
      {"a back made a folder", "s2-back.pgm", kAfterFilling, folder_in_place, "is a folder"},
      {"a front that is a pipe", "s2.pgm", kInTheFolder, pipe_in_place, "is not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Folder folder;
    folder.file("s1.pgm", bytes_of("P2 1 1 255 10\n"));
    folder.file("s2.pgm", bytes_of("P2 1 1 255 20\n"));
    folder.file("s2-back.pgm", bytes_of("P2 1 1 255 21\n"));
    folder.file("s3.pgm", bytes_of("P2 1 1 255 30\n"));
    const std::string spoilt = folder.path() + "/" + c.file;
    if (c.when == kInTheFolder) c.spoil(spoilt);
    PageStack stack;
    // The count is 4 whichever way the sheet was spoilt beforehand: an empty file, a broken link,
    // a folder or a pipe named as a page still holds its place in the stack, so that its loss is
    // reported when it is fed.
    ASSERT_EQ(stack.add_folder_with_backs(folder.path()), 4u);
    if (c.when == kAfterFilling) c.spoil(spoilt);
    Sheet sheet;
    std::string why;
    ASSERT_EQ(stack.feed(&sheet, &why), FeedResult::kSheet);
    EXPECT_EQ(grays(sheet.front), std::vector<int>{10});
    EXPECT_FALSE(sheet.back);
    EXPECT_EQ(stack.feed(&sheet, &why), FeedResult::kMisfeed);
    // Sheets are numbered from 1 in the message, and the path is that of the side that failed,
    // front or back.
    EXPECT_EQ(why, "sheet 2: " + spoilt + " " + c.why);
    // The failed sheet is used up whole, its good side included, so the next feed gives s3 and not
    // what was left of s2.
    ASSERT_EQ(stack.feed(&sheet, &why), FeedResult::kSheet);
    EXPECT_EQ(grays(sheet.front), std::vector<int>{30});
    EXPECT_EQ(stack.feed(&sheet), FeedResult::kEmpty);
  }
}

// A PBM file is read straight into its page, into memory a page used
// before: the page is the one its bytes give, padding included, whatever
// that memory held; a PBM cut short, or one whose header is too long for a
// first look, reads as its bytes do.
TEST(PageFiles, PbmFilesReadIntoUsedMemory) {
  Folder folder;
  struct Case {
    const char* what;
    uint32_t width, height;
    std::string header;  // empty: "P4\n<w> <h>\n"
    size_t cut = 0;      // bytes taken off the end
  };
  // The widths fall on and beside byte and four-byte limits, where line padding changes: 13 pixels
  // take 2 bytes, 33 take 5. In the last case the raster is 5 bytes by 9 lines, so cutting 45
  // leaves just the header.
  const Case cases[] = {
      {"one pixel", 1, 1, ""},
      {"a byte wide", 8, 3, ""},
      {"odd width", 13, 5, ""},
      {"a word wide", 32, 4, ""},
      {"a word and a bit", 33, 4, ""},
      {"a letter line", 2550, 7, ""},
      {"more lines than one read takes", 13, 2100, ""},
      {"more lines, cut short", 13, 2100, "", 5},
      {"comments", 21, 6, "P4\n# made by hand\n21 # wide\n6\n"},
      {"a header longer than the first look", 21, 6, "P4\n#" + std::string(300, 'x') + "\n21 6\n"},
      {"cut short", 40, 9, "", 3},
      {"no raster", 40, 9, "", 45},
  };
  // A fixed seed gives the same rasters on each run, so a failing case can be repeated.
  std::mt19937 random(4);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string bytes = c.header.empty() ? "P4\n" + std::to_string(c.width) + " " + std::to_string(c.height) + "\n"
                                         : c.header;
    // Whole random bytes also fill the spare bits at the end of a line: at 13 pixels, the low 3
    // bits of each second byte are noise that the two readers must treat alike.
    for (size_t i = 0; i < size_t{(c.width + 7) / 8} * c.height; ++i) bytes.push_back(char(random()));
    bytes.resize(bytes.size() - c.cut);
    const std::string path = folder.file("page.pbm", bytes_of(bytes));
    // Memory of the same size as the page's, full of ones, given back first.
    PageImage used = blank_page(page_stride(c.width, 1, 1), c.height, 8, 1);
    std::fill(used.data.begin(), used.data.end(), 0xFF);
    // Gives the buffer of ones back for reuse, so that the read below can be handed it. Any byte
    // the reader then fails to set would show up as 0xFF.
    recycle_page(std::move(used));
    const std::optional<PageImage> read = read_page_file(path);
    // Reading the same bytes from memory sets the standard, so the test need not say for itself
    // which cut files still count as pages, just that both ways agree.
    const std::optional<PageImage> want = read_page_bytes(bytes_of(bytes));
    ASSERT_EQ(read.has_value(), want.has_value());
    if (!want) continue;
    EXPECT_EQ(read->width, c.width);
    EXPECT_EQ(read->height, c.height);
    EXPECT_EQ(read->stride, want->stride);
    // Compares the buffers whole and not pixel by pixel, so stale bytes in the padding fail the
    // test too.
    EXPECT_EQ(read->data, want->data);
  }
}

// Page memory of every size around the huge-page sizes large buffers are
// rounded to: a page has exactly its bytes, all of them its own (written
// whole, then the same memory given to the next page).
TEST(PageFiles, PageMemoryOfEverySize) {
  constexpr uint32_t kMegabyte = 1u << 20;
  const uint32_t widths[] = {kMegabyte - 1, kMegabyte, 2 * kMegabyte - 32, 2 * kMegabyte - 31, 2 * kMegabyte,
                             5 * kMegabyte + 3};
  for (const uint32_t width : widths) {
    SCOPED_TRACE(width);
    PageImage page = blank_page(width, 1, 8, 1);
    ASSERT_EQ(page.data.size(), width);
    EXPECT_EQ(std::count(page.data.begin(), page.data.end(), 255), std::ptrdiff_t{width});
    // Overwrites the white page with another value before giving it back. If the next page took
    // this memory without being painted white again, its count of 255 would fall short.
    std::fill(page.data.begin(), page.data.end(), 7);
    recycle_page(std::move(page));
    PageImage again = blank_page(width, 1, 8, 1);
    ASSERT_EQ(again.data.size(), width);
    EXPECT_EQ(std::count(again.data.begin(), again.data.end(), 255), std::ptrdiff_t{width});
    recycle_page(std::move(again));
  }
}

TEST(PageFiles, PagesFitTheSession) {
  PageImage g = blank_page(2, 2, 8, 1);
  g.data = {0, 127, 128, 255};
  g.skew = 12;
  // Doubles the width and goes down to one bit. The cut between black and white lies between 127
  // and 128, so the top line turns all black and the bottom line all white, each source pixel
  // appearing twice.
  PageImage b = fit_page(g, 4, 2, 1, 1);
  EXPECT_EQ(grays(b), (std::vector<int>{0, 0, 0, 0, 255, 255, 255, 255}));
  EXPECT_EQ(b.skew, 12);
  PageImage c = fit_page(g, 2, 2, 8, 3);
  // Gray to colour repeats the value in each sample: pixel 1 fills bytes 3 to 5, of which the
  // first and last are checked.
  EXPECT_EQ(c.data[3], 127);
  EXPECT_EQ(c.data[5], 127);
  PageImage same = generated_page(3, 64, 32, 1, 1);
  // A page that already has the session's shape comes back with its bytes unchanged.
  EXPECT_EQ(fit_page(same, 64, 32, 1, 1).data, same.data);
}

// Decodes fax data with libtiff's own decoder.
std::vector<uint8_t> fax_lines(const std::vector<uint8_t>& data, uint32_t width, uint32_t height, uint16_t compression,
                               uint32_t options) {
  MemoryTiff file;
  TIFF* t = file.open("w");
  TIFFSetField(t, TIFFTAG_IMAGEWIDTH, width);
  TIFFSetField(t, TIFFTAG_IMAGELENGTH, height);
  TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, 1);
  TIFFSetField(t, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
  TIFFSetField(t, TIFFTAG_COMPRESSION, compression);
  // This tag belongs to the Group 3 codec, so libtiff knows it only once that compression has been
  // set on the file.
  if (compression == COMPRESSION_CCITTFAX3) TIFFSetField(t, TIFFTAG_GROUP3OPTIONS, options);
  TIFFSetField(t, TIFFTAG_ROWSPERSTRIP, height);
  // The data is already coded, so it goes in raw; an encoded write would compress it a second
  // time.
  TIFFWriteRawStrip(t, 0, const_cast<uint8_t*>(data.data()), static_cast<tmsize_t>(data.size()));
  TIFFClose(t);
  MemoryTiff in(file.bytes());
  // The file is opened afresh for reading so that the strip now passes through libtiff's decoder.
  // What comes out is packed to whole bytes, 125 a line for 1000 pixels.
  t = in.open("r");
  std::vector<uint8_t> lines(size_t{(width + 7) / 8} * height);
  TIFFReadEncodedStrip(t, 0, lines.data(), static_cast<tmsize_t>(lines.size()));
  TIFFClose(t);
  return lines;
}

TEST(PageCoding, FaxCodingsDecodeToThePage) {
  const PageImage page = generated_page(7, 1000, 300, 1, 1);  // 1000 pixels: lines of 125 bytes, stride 128
  // The page's lines without their 3 bytes of padding, to match the packed lines the decoder
  // gives.
  std::vector<uint8_t> expected;
  for (uint32_t y = 0; y < page.height; ++y)
    expected.insert(expected.end(), page.data.begin() + y * page.stride, page.data.begin() + y * page.stride + 125);
  struct Case {
    FaxCoding coding;
    uint16_t compression;
    uint32_t options;
  };
  const Case cases[] = {{FaxCoding::kG3OneD, COMPRESSION_CCITTFAX3, 0},
                        {FaxCoding::kG3TwoD, COMPRESSION_CCITTFAX3, GROUP3OPT_2DENCODING},
                        {FaxCoding::kG4, COMPRESSION_CCITTFAX4, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.coding));
    std::vector<uint8_t> data;
    ASSERT_TRUE(encode_fax(page, c.coding, &data));
    // The packed page is 125 by 300, or 37500 bytes, so each coding must come out below 9375.
    EXPECT_LT(data.size(), expected.size() / 4);
    EXPECT_EQ(fax_lines(data, page.width, page.height, c.compression, c.options), expected);
    if (c.coding == FaxCoding::kG3OneD) {
      // Ends with the return-to-control: six end-of-line codes.
      const std::vector<uint8_t> rtc{0x00, 0x10, 0x01, 0x00, 0x10, 0x01, 0x00, 0x10, 0x01};
      // Six codes of 12 bits, eleven zeros and a one, make 72 bits or 9 bytes. Each pair of codes
      // gives 00 10 01, so the match also needs the first of them to start on a byte boundary.
      EXPECT_TRUE(std::equal(rtc.begin(), rtc.end(), data.end() - 9));
    }
  }
  std::optional<PageImage> back = decode_g4([&] {
    std::vector<uint8_t> d;
    encode_fax(page, FaxCoding::kG4, &d);
    return d;
  }(), page.width, page.height);
  ASSERT_TRUE(back);
  // The board's own decoder must restore the full stride, padding included, and not just the
  // pixels.
  EXPECT_EQ(back->data, page.data);
  // A gray page has no fax coding. The output pointer is null, so the refusal has to come before
  // anything is written through it.
  EXPECT_FALSE(encode_fax(generated_page(1, 8, 8, 8, 1), FaxCoding::kG4, nullptr));
  EXPECT_FALSE(decode_g4({0xFF, 0xFF, 0xFF}, 0, 10));
}

TEST(PageCoding, JpegDecodesToThePage) {
  for (uint16_t samples : {1, 3}) {
    SCOPED_TRACE(samples);
    const PageImage page = generated_page(2, 200, 120, 8, samples);
    std::vector<uint8_t> data;
    ASSERT_TRUE(encode_jpeg(page, 90, &data));
    jpeg_decompress_struct info{};
    jpeg_error_mgr error{};
    info.err = jpeg_std_error(&error);
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data.data(), data.size());
    ASSERT_EQ(jpeg_read_header(&info, TRUE), JPEG_HEADER_OK);
    jpeg_start_decompress(&info);
    EXPECT_EQ(info.output_width, 200u);
    EXPECT_EQ(info.output_height, 120u);
    EXPECT_EQ(info.output_components, samples);
    std::vector<uint8_t> line(200 * samples);
    double error_sum = 0;
    while (info.output_scanline < info.output_height) {
      // Taken before the read, because jpeg_read_scanlines moves output_scanline on to the next
      // line.
      const uint32_t y = info.output_scanline;
      JSAMPROW row = line.data();
      jpeg_read_scanlines(&info, &row, 1);
      for (size_t i = 0; i < line.size(); ++i) error_sum += std::abs(int(line[i]) - int(page.data[y * page.stride + i]));
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    // JPEG loses detail, so the bytes cannot be compared for equality; the mean difference per
    // sample must stay below 6 of 255 levels.
    EXPECT_LT(error_sum / (200.0 * 120 * samples), 6.0) << "close to the page";
  }
  EXPECT_FALSE(encode_jpeg(generated_page(1, 8, 8, 1, 1), 80, nullptr));
}

TEST(PageStack, FeedsInOrderWithJamAndStop) {
  PageStack stack;
  for (uint32_t n = 0; n < 3; ++n) stack.add({generated_page(n, 32, 8, 1, 1), std::nullopt});
  // Counted from 0, so this is the second of the three sheets.
  stack.jam_at_sheet(1);
  Sheet s;
  EXPECT_EQ(stack.feed(&s), FeedResult::kSheet);
  EXPECT_EQ(s.front.data, generated_page(0, 32, 8, 1, 1).data);
  EXPECT_EQ(stack.feed(&s), FeedResult::kJam);
  stack.press_stop();
  // The stop is reported once and takes no sheet. The jam before it did use up sheet 1, which is
  // why the next feed gives page 2.
  EXPECT_EQ(stack.feed(&s), FeedResult::kStopped);
  EXPECT_EQ(stack.feed(&s), FeedResult::kSheet);
  EXPECT_EQ(s.front.data, generated_page(2, 32, 8, 1, 1).data);
  EXPECT_EQ(stack.feed(&s), FeedResult::kEmpty);
  // The jammed sheet counts as fed along with the two that came through; the stop and the empty
  // feed add nothing.
  EXPECT_EQ(stack.fed(), 3u);
}

}  // namespace

namespace {

TEST(ScanShape, FromTheScannersSettings) {
  struct Case {
    uint32_t dpi_code, paper, bits, samples;
    acbboard::ScanShape shape;
  };
  // Sizes are paper inches times dpi: letter at 300 is 8.5 by 11 inches, so 2550 by 3300, and A4
  // at 200, taken as 8.27 by 11.69 inches, is 1654 by 2338. Four samples asked for come back as
  // three.
  const Case cases[] = {
      {0x20, 0x1, 1, 1, {300, 1, 1, 2550, 3300}},   // letter, bitonal
      {0x08, 0x4, 8, 1, {200, 8, 1, 1654, 2338}},   // A4 gray
      {0x80, 0x2, 8, 4, {600, 8, 3, 5100, 8400}},   // legal colour
      {0x00, 0x0, 4, 1, {300, 8, 1, 2550, 3300}},   // no code: 300 dpi letter; 4 bits come as 8
  };
  acbboard::ScannerProfile profile;
  // One scanner serves all the cases and keeps its settings between them, so each case sets all
  // four items anew.
  acbboard::ScannerStandIn scanner(profile);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.dpi_code);
    for (auto [item, value] : {std::pair<uint16_t, uint32_t>{1, c.dpi_code}, {2, c.paper}, {351, c.bits}, {352, c.samples}}) {
      // Reads the item, changes its value and writes it back, which leaves its other fields as the
      // scanner had them.
      acbboard::ScannerItem i = scanner.item(item);
      i.value = value;
      scanner.set_item(item, i);
    }
    const acbboard::ScanShape s = acbboard::shape_from_scanner(scanner);
    EXPECT_EQ(s.dpi, c.shape.dpi);
    EXPECT_EQ(s.bits, c.shape.bits);
    EXPECT_EQ(s.samples, c.shape.samples);
    EXPECT_EQ(s.width, c.shape.width);
    EXPECT_EQ(s.height, c.shape.height);
  }
}

}  // namespace
