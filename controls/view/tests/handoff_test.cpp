// The scan hand-off (the puts a bound scan control makes for each page) and
// printing the page on the default printer.

#include <filesystem>

#include "png_pages.h"
#include "view_fixture.h"
#include "win/profile.h"
#include "win/spool.h"
#include "zrq310.h"

namespace zviewtest {
namespace {

// Gives each test a two-page scan file and a storage handle of its own. A test makes an image in
// memory with scanned(), passes it to the control with hand_over() or a lone PrivateScanHID put,
// and asks alive() whether the control has closed it. From that put on the image is the control's:
// the tests never close one themselves.
class Handoff : public ViewForm {
 protected:
  void SetUp() override {
    ViewForm::SetUp();
    ztest::write_file("C:\\PAGES\\keep", "");
    // The widths differ, so ActualWidth tells which page is showing: 120 for the first, 80 for the
    // second.
    write_tiff("C:\\PAGES\\scan.tif", {{120, 90, 200, 200}, {80, 60, 200, 200}});
    ASSERT_EQ(ZVStorageOpen(&storage_), 0);
  }
  void TearDown() override {
    ZVStorageClose(storage_);
    ViewForm::TearDown();
  }
  // A page of the file copied into memory, as the scan control's display
  // copy of a scanned page is.
  ImageDesc scanned(DWORD page) {
    DWORD pages = 0;
    DocDesc doc = 0;
    ImageDesc file = 0;
    EXPECT_EQ(ZVStorageDocImageOpen(storage_, ztest::native("C:\\PAGES\\scan.tif").c_str(), page, &pages, &doc, &file),
              0);
    ImageDesc memory = 0;
    EXPECT_EQ(ZVStorageImageCreate(storage_, nullptr, "MEM", FALSE, &memory), 0);
    ZERR status = 0;
    SetImageAttr(memory, IMGATTR_COMPFORMAT, 0x10, &status);
    EXPECT_EQ(ZVStorageImageCopy(storage_, file, memory), 0);
    // Only the memory image outlives this call; a document left open here would upset the handle
    // count the first test compares at its end.
    ZVCloseDoc(storage_, &doc, &file);
    return memory;
  }
  // The puts of one hand-off, PrivateAction last.
  LONG hand_over(ImageDesc image, SHORT page) {
    put(u"PrivateFileName", text_value(""));
    put(u"PrivatePageNum", short_value(page));
    put(u"PrivateScanHID", long_value(static_cast<LONG>(image)));
    return put(u"PrivateAction", short_value(1));
  }
  // A closed handle gives an error status, and the width itself is ignored. The answer goes by the
  // handle's value alone, so the tests make the next image while the earlier one is still open,
  // and the two cannot share a value.
  static bool alive(ImageDesc image) {
    ZERR status = 0;
    GetImageAttr(image, IMGATTR_WIDTH, &status);
    return status == 0;
  }

  ZVStorageHandle storage_ = 0;
};

TEST_F(Handoff, TheHandedOverImageIsShownAndClosedWhenTheNextComes) {
  create();
  // What the first display makes for the process's life (the display's
  // palette, the font) is made before the count is taken.
  ASSERT_EQ(show("C:\\PAGES\\scan.tif"), 0);
  ASSERT_EQ(call(u"Clear"), 0);
  const DWORD baseline = zwin_handle_count();
  events_.clear();
  const ImageDesc first = scanned(1);
  // The file has only two pages; 3 is the number handed over, and it comes back as both Page and
  // MultiPageCount.
  ASSERT_EQ(hand_over(first, 3), 0);
  EXPECT_EQ(object().image_, first) << "shown as it was handed over, not copied";
  EXPECT_EQ(get(u"MultiPageCount"), 3);
  EXPECT_EQ(get(u"Page"), 3);
  EXPECT_EQ(get(u"ActualWidth"), 120);
  EXPECT_EQ(count("DisplayChange"), 1u);
  const ImageDesc second = scanned(2);
  ASSERT_EQ(hand_over(second, 4), 0);
  EXPECT_FALSE(alive(first));
  EXPECT_EQ(get(u"ActualWidth"), 80);
  EXPECT_EQ(count("DisplayChange"), 2u);
  // A put that replaces a page never taken closes it.
  const ImageDesc dropped = scanned(1);
  put(u"PrivateScanHID", long_value(static_cast<LONG>(dropped)));
  const ImageDesc kept = scanned(1);
  put(u"PrivateScanHID", long_value(static_cast<LONG>(kept)));
  EXPECT_FALSE(alive(dropped));
  EXPECT_TRUE(alive(kept));
  put(u"PrivateAction", short_value(1));
  EXPECT_FALSE(alive(second));
  EXPECT_EQ(call(u"Clear"), 0);
  EXPECT_FALSE(alive(kept));
  // Each image has been closed along the way: first by the second hand-off, dropped by the put
  // that replaced it, second by the last PrivateAction and kept by Clear. One missed would leave
  // the count above the baseline.
  EXPECT_EQ(zwin_handle_count(), baseline);
}

TEST_F(Handoff, APageNeverTakenIsClosedWithTheControl) {
  create();
  const ImageDesc image = scanned(1);
  put(u"PrivateScanHID", long_value(static_cast<LONG>(image)));
  form_->remove("View1");
  EXPECT_FALSE(alive(image));
}

// --- Printing -------------------------------------------------------------------------

class Printing : public Handoff {
 protected:
  void SetUp() override {
    Handoff::SetUp();
    zwin::spool::PrinterConfig p;
    p.name = "Page Printer";
    p.driver = "PAGEDRV";
    p.port = "LPT1:";
    p.resolutions = {{100, 100}};
    ASSERT_TRUE(zwin::spool::install_printer(p));
    // The default printer is the device entry of the [windows] section, written as name, driver
    // and port. The three must match those installed above.
    WriteProfileStringA("windows", "device", "Page Printer,PAGEDRV,LPT1:");
  }
  static std::vector<std::string> jobs() {
    std::vector<std::string> found;
    const std::filesystem::path folder = ztest::native("C:\\WINDOWS\\SPOOL\\PRINTERS");
    if (!std::filesystem::exists(folder)) return found;
    for (const auto& e : std::filesystem::directory_iterator(folder)) found.push_back(e.path().string());
    // Directory order is unspecified. Sorting makes back() the job last by name, which the callers
    // take for the latest one.
    std::sort(found.begin(), found.end());
    return found;
  }
  // The page as the print handle lays out the image by itself.
  static std::string printed_by_handle(ImageDesc image) {
    HANDLE print = 0;
    EXPECT_EQ(ZVPrintOpen(&print), 0);
    EXPECT_EQ(ZVSetSetting(print, ZVP_szDevice, reinterpret_cast<DWORD_PTR>("Page Printer"), 80), 0);
    EXPECT_EQ(ZVPrinterReserve(print), 0);
    EXPECT_EQ(ZVPrinterDocStart(print), 0);
    EXPECT_EQ(ZVPrinterPageStart(print), 0);
    for (DWORD id : {ZVP_bHorzEmphasis, ZVP_bVertEmphasis, ZVP_ufOrient}) ZVSetSetting(print, id, 1, 4);
    EXPECT_EQ(ZVPrint(image, print, nullptr, 0, 0, 0), 0);
    EXPECT_EQ(ZVPrinterPageEnd(print), 0);
    EXPECT_EQ(ZVPrinterDocEnd(print), 0);
    EXPECT_EQ(ZVPrintClose(print), 0);
    return jobs().back() + "/PAGE0001.PNG";
  }
};

TEST_F(Printing, ThePagePrintsWholeWhateverTheZoomOrRotation) {
  create();
  // The zoom is ScaleM over ScaleN, four times here, and the page is also turned on screen. The
  // printed page must show neither.
  put(u"ScaleN", short_value(1));
  put(u"ScaleM", short_value(4));
  put(u"Rotation", short_value(1));
  ASSERT_EQ(show("C:\\PAGES\\scan.tif"), 0);
  ASSERT_EQ(action(7), 0);
  ASSERT_EQ(jobs().size(), 1u);
  // This path has to be taken before the reference is printed, for back() names that job
  // afterwards.
  const std::string ours = jobs().back() + "/PAGE0001.PNG";
  const std::string reference = printed_by_handle(object().image_);
  zwin::ui::Picture a, b;
  ASSERT_TRUE(spooltest::read_png(ours, &a));
  ASSERT_TRUE(spooltest::read_png(reference, &b));
  EXPECT_EQ(a.width, b.width);
  EXPECT_EQ(a.height, b.height);
  EXPECT_TRUE(a.bgr == b.bgr);
}

TEST_F(Printing, WithoutAPageRaises52AndLeavesNoJob) {
  create();
  EXPECT_EQ(action(7), 52);
  EXPECT_TRUE(jobs().empty());
}

}  // namespace
}  // namespace zviewtest
