// The pictures a job makes: each printed page against the image library's
// own drawing of the source, and a page printed to file against the page
// the printer got.

#include <filesystem>

#include "ipl/formats.h"
#include "png_pages.h"
#include "print_fixture.h"
#include "zrq/display.h"
#include "zrq310.h"

namespace zprinttest {
namespace {

namespace fs = std::filesystem;

// A bitonal page as rows of booleans (true black).
using Page = std::vector<std::vector<bool>>;

// Turns printed pages, TIFF pages and the image library's own drawings into one form, rows of
// booleans with true for black, so they can be compared pixel by pixel. The fixture prints both
// pages of a two-page TIFF in each batch. One test compares the spooled PNG files with reference,
// which draws the same source directly with matching display settings. Another prints the same job
// to a file and compares that with the spooled pages, and the last checks that a failed write
// leaves an existing document alone.
Page page_of_png(const std::string& path) {
  zwin::ui::Picture picture;
  EXPECT_TRUE(spooltest::read_png(path, &picture)) << path;
  Page page(picture.height, std::vector<bool>(picture.width));
  for (int y = 0; y < picture.height; ++y)
    for (int x = 0; x < picture.width; ++x) page[y][x] = picture.pixel(x, y) == RGB(0, 0, 0);
  return page;
}

// A page of a TIFF file, with its resolutions.
Page page_of_tiff(const std::string& windows_path, int index, float* xres, float* yres, uint16_t* photo = nullptr) {
  TIFF* tif = TIFFOpen(ztest::native(windows_path).c_str(), "r");
  EXPECT_NE(tif, nullptr);
  // EXPECT_NE records the failure but does not stop the function, so this return keeps the calls
  // below from using a null handle.
  if (tif == nullptr) return {};
  // TIFF directories count from 0, while the PSPage property counts from 1.
  EXPECT_TRUE(TIFFSetDirectory(tif, static_cast<tdir_t>(index)));
  uint32_t w = 0, h = 0;
  uint16_t photometric = PHOTOMETRIC_MINISWHITE, order = FILLORDER_MSB2LSB;
  TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &w);
  TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &h);
  TIFFGetField(tif, TIFFTAG_PHOTOMETRIC, &photometric);
  TIFFGetFieldDefaulted(tif, TIFFTAG_FILLORDER, &order);
  TIFFGetField(tif, TIFFTAG_XRESOLUTION, xres);
  TIFFGetField(tif, TIFFTAG_YRESOLUTION, yres);
  if (photo != nullptr) *photo = photometric;
  Page page(h, std::vector<bool>(w));
  std::vector<uint8_t> row(TIFFScanlineSize(tif));
  for (uint32_t y = 0; y < h; ++y) {
    TIFFReadScanline(tif, row.data(), y, 0);
    for (uint32_t x = 0; x < w; ++x) {
      // Pixels are packed eight to a byte with the leftmost in the highest bit. For x = 10 this
      // takes byte 1 and shifts it right by 5.
      const bool bit = (row[x / 8] >> (7 - x % 8)) & 1;
      // The photometric tag says which bit value is black, so the result is true for black under
      // either meaning.
      page[y][x] = photometric == PHOTOMETRIC_MINISWHITE ? bit : !bit;
    }
  }
  TIFFClose(tif);
  return page;
}

int count_tiff_pages(const std::string& windows_path) {
  TIFF* tif = TIFFOpen(ztest::native(windows_path).c_str(), "r");
  // A file that cannot be opened counts as having no pages, so a missing file shows up as a wrong
  // count.
  if (tif == nullptr) return 0;
  const int n = TIFFNumberOfDirectories(tif);
  TIFFClose(tif);
  return n;
}

size_t black(const Page& p) {
  size_t n = 0;
  for (const auto& row : p)
    for (bool b : row) n += b;
  return n;
}

// Uses the batch method, with handlers that offer page 1, then page 2, and then an empty name to
// end the job. A test that needs one page per job sets DeviceMethod to 0.
class PrintPictures : public PrintForm {
 protected:
  void SetUp() override {
    PrintForm::SetUp();
    install_printers({printer("Office Laser")}, "Office Laser");
    write_tiff("C:\\PAGES\\two.tif", 2, 300, 200, 100);
    ztest::write_file("C:\\OUT\\keep", "");
    create(true);
    ASSERT_EQ(put(u"DeviceMethod", short_value(1)), 0);
    // Some tests run more than one job on the same control, and each has to start again from page
    // 1.
    on("BatchStart", [this] { offered_ = 0; });
    on("PageStart", [this] {
      if (++offered_ > 2) {
        EXPECT_EQ(put(u"PSFileName", text_value("")), 0);
        return;
      }
      EXPECT_EQ(put(u"PSFileName", text_value("C:\\PAGES\\two.tif")), 0);
      EXPECT_EQ(put(u"PSPage", short_value(static_cast<SHORT>(offered_))), 0);
    });
  }
  int offered_ = 0;
  static std::vector<std::string> spooled_pages() {
    std::vector<std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(ztest::native("C:\\WINDOWS\\SPOOL\\PRINTERS"))) {
      if (e.path().extension() == ".PNG") files.push_back(e.path().string());
    }
    std::sort(files.begin(), files.end());
    return files;
  }
  // The image library's drawing of a source page into a white page of the
  // printable area, with the display settings the control was given.
  static Page reference(const char* file, DWORD page, int width, int height, const std::vector<std::pair<DWORD, DWORD>>& settings,
                        const RECT* source_rect, RECT destination) {
    // Draws without the control: it opens the source page, copies it to a memory image, draws that
    // on a white bitmap and reads the pixels back. It opens its own storage and display handles,
    // so no setting of the control reaches it except those passed in.
    HANDLE storage = 0, display = 0;
    EXPECT_EQ(ZVStorageOpen(&storage), 0);
    EXPECT_EQ(ZVDisplayOpen(&display), 0);
    for (auto [id, value] : settings) EXPECT_EQ(ZVSetSetting(display, id, value, 4), 0);
    DWORD pages = 0;
    DocDesc doc = 0;
    ImageDesc opened = 0, memory = 0;
    EXPECT_EQ(ZVStorageDocAsImageOpen(storage, file, page, &pages, &doc, &opened), 0);
    EXPECT_EQ(ZVStorageImageCreate(storage, nullptr, "MEM", FALSE, &memory), 0);
    ZERR s = 0;
    // The memory image is set to hold uncompressed data before the copy fills it.
    SetImageAttr(memory, 143, ZGCOMPRAW, &s);
    EXPECT_EQ(ZVStorageSetSetting(storage, 15, 0, 4, 32), 0);
    EXPECT_EQ(ZVStorageImageCopy(storage, opened, memory), 0);
    // The memory image now holds the page, so the source document can be closed before anything is
    // drawn.
    ZVStorageDocAsImageClose(storage, doc, opened);
    const HDC dc = CreateCompatibleDC(0);
    const HBITMAP bitmap = CreateBitmap(width, height, 1, 1, nullptr);
    const HGDIOBJ old = SelectObject(dc, bitmap);
    // CreateBitmap was given no bits, so the contents are undefined until this fills the page with
    // white.
    PatBlt(dc, 0, 0, width, height, WHITENESS);
    EXPECT_EQ(ZVDisplay(memory, display, source_rect, dc, 0, &destination, &destination, 0, 0, 0), 0);
    Page result(height, std::vector<bool>(width));
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) result[y][x] = GetPixel(dc, x, y) == RGB(0, 0, 0);
    // The bitmap must be selected out of the device context before it is deleted, and the pixels
    // have been read by then.
    SelectObject(dc, old);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ZVStorageImageClose(storage, memory);
    ZVDisplayClose(display);
    ZVStorageClose(storage);
    return result;
  }
};

// Describes one drawing twice: puts are the control's properties, and the other members give the
// same drawing in the library's settings and pixels. The two halves must be changed together.
struct DrawCase {
  const char* what;
  std::vector<std::pair<const char16_t*, VARIANT>> puts;
  std::vector<std::pair<DWORD, DWORD>> display;  // the same on the reference's display handle
  std::optional<RECT> source;                    // the reference's source rectangle (pixels)
  RECT destination;                              // the reference's destination (printer pixels)
};

TEST_F(PrintPictures, EachPrintedPageIsTheLibrarysDrawingOfItsSource) {
  // The control's numbers are not always the library's: Rotation 1 goes with a rotation setting of
  // 2. In the last case the scale is 100 pixels to a unit, so left 0.5 and width 1.0 give source
  // columns 50 to 150, and a destination at left 1.0, top 2.0 starts at 100, 200.
  const DrawCase cases[] = {
      {"as it comes", {}, {}, std::nullopt, {0, 0, 800, 1050}},
      {"fitted to the width",
       {{u"FitWidth", bool_value(true)}},
       {{ZVD_bFitWindow, 0}, {ZVD_bFitWidth, 1}},
       std::nullopt,
       {0, 0, 800, 1050}},
      {"rotated and scaled",
       {{u"Rotation", short_value(1)}, {u"ScaleHorzM", short_value(2)}, {u"ScaleHorzN", short_value(1)}},
       {{ZVD_uRotation, 2}, {ZVD_nHorzScaleM, 2}, {ZVD_nHorzScaleN, 1}},
       std::nullopt,
       {0, 0, 800, 1050}},
      {"rectangles",
       {{u"SourceRectLeft", float_value(0.5f)}, {u"SourceRectWidth", float_value(1.0f)},
        {u"DestRectTop", float_value(2.0f)}, {u"DestRectLeft", float_value(1.0f)}},
       {},
       RECT{50, 0, 150, 200},
       {100, 200, 800, 1050}},
  };
  for (const DrawCase& c : cases) {
    fs::remove_all(ztest::native("C:\\WINDOWS\\SPOOL\\PRINTERS"));
    // A new control for each case keeps the scaling or rectangles of one case out of the next. It
    // also loses the batch method, which is why that is put again below.
    form_->remove("Print1");
    create(true);
    ASSERT_EQ(put(u"DeviceMethod", short_value(1)), 0);
    for (const auto& [name, value] : c.puts) ASSERT_EQ(put(name, value), 0) << c.what;
    ASSERT_EQ(action(1), 0) << c.what;
    const auto pages = spooled_pages();
    ASSERT_EQ(pages.size(), 2u) << c.what;
    for (DWORD n = 1; n <= 2; ++n) {
      // n is the page number in the source, and the sorted spool files start at index 0.
      const Page printed = page_of_png(pages[n - 1]);
      const Page expected = reference("C:\\PAGES\\two.tif", n, 800, 1050, c.display,
                                      c.source ? &*c.source : nullptr, c.destination);
      // Two blank pages would compare as equal, so the reference must contain some black for the
      // match to mean anything.
      EXPECT_GT(black(expected), 0u) << c.what;
      EXPECT_TRUE(printed == expected) << c.what << " page " << n << ": " << black(printed) << " black against "
                                       << black(expected);
    }
  }
}

TEST_F(PrintPictures, APagePrintedToFileIsThePrintedPage) {
  ASSERT_EQ(action(1), 0);
  // The paths of the first job's pages are kept, because the second job writes to the file and is
  // compared with them.
  const auto printed = spooled_pages();
  ASSERT_EQ(printed.size(), 2u);
  ASSERT_EQ(put(u"PrintToFile", bool_value(true)), 0);
  ASSERT_EQ(put(u"IOStgFlt", text_value("mtiff")), 0);
  // With write mode 2 both pages go into the one file that the PageEnd handler names twice, giving
  // a count of 2.
  ASSERT_EQ(put(u"IOWriteMode", short_value(2)), 0);
  on("PageEnd", [this] {
    EXPECT_EQ(put(u"PEFileName", text_value("C:\\OUT\\pages.tif")), 0);
    EXPECT_EQ(put(u"PEBitSex", short_value(1)), 0);
    EXPECT_EQ(put(u"PEColor", short_value(1)), 0);
  });
  // Drops the events of the printer job, so only those of the file job remain recorded.
  events_.clear();
  ASSERT_EQ(action(1), 0);
  EXPECT_TRUE(errors_.empty()) << ::testing::PrintToString(errors_);
  ASSERT_EQ(count_tiff_pages("C:\\OUT\\pages.tif"), 2);
  for (int n = 0; n < 2; ++n) {
    float xres = 0, yres = 0;
    uint16_t photometric = 0;
    const Page written = page_of_tiff("C:\\OUT\\pages.tif", n, &xres, &yres, &photometric);
    // This holds although PEColor changes how the colours are stored, because page_of_tiff reads
    // black according to the photometric tag.
    EXPECT_TRUE(written == page_of_png(printed[n])) << "page " << n + 1;
    EXPECT_EQ(xres, 100.0f);
    EXPECT_EQ(yres, 100.0f);
    // PEColor 1 inverts the stored colour: the file says a set bit is black.
    EXPECT_EQ(photometric, PHOTOMETRIC_MINISBLACK) << "page " << n + 1;
  }
}

TEST_F(PrintPictures, AFailingWriteLeavesTheDocumentAsItWas) {
  // One page per job, so the first job leaves a document of one page and the second tries to add
  // one more.
  ASSERT_EQ(put(u"DeviceMethod", short_value(0)), 0);
  ASSERT_EQ(put(u"PrintToFile", bool_value(true)), 0);
  ASSERT_EQ(put(u"IOStgFlt", text_value("MTIFF")), 0);
  ASSERT_EQ(put(u"IOWriteMode", short_value(2)), 0);
  on("PageEnd", [this] { EXPECT_EQ(put(u"PEFileName", text_value("C:\\OUT\\doc.tif")), 0); });
  ASSERT_EQ(action(1), 0);
  ASSERT_EQ(count_tiff_pages("C:\\OUT\\doc.tif"), 1);
  // JPEG cannot hold a bitonal page: the copy fails after the page was made.
  ASSERT_EQ(put(u"IOCompression", long_value(0x2000)), 0);
  events_.clear();
  // The action still returns 0. The failure appears as an Error event in place of PageDone, and
  // the batch ends as usual.
  ASSERT_EQ(action(1), 0);
  EXPECT_EQ(events_, (std::vector<std::string>{"BatchStart", "PageStart", "PageEnd", "Error", "BatchEnd"}));
  // The count is still 1, so the failed page neither joined the document nor damaged what was
  // there.
  EXPECT_EQ(count_tiff_pages("C:\\OUT\\doc.tif"), 1);
  // The log has to name the library call that failed, which shows the error came from the copy and
  // not from an earlier step.
  EXPECT_NE(error_log().find("Error in ZVStorageImageCopy()"), std::string::npos) << error_log();
}

}  // namespace
}  // namespace zprinttest
