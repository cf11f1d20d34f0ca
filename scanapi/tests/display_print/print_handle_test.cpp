// Print handles: the printer listing, reserving and what the printer can do,
// the settings and their record, the document and page sequence, and pages
// printed on the spooler's printers, judged from the PNG files of the job.

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <string>

#include "display_pages.h"
#include "ipl/copy.h"
#include "ipl/display.h"
#include "ipl/settings.h"
#include "ipl/storage.h"
#include "png_pages.h"
#include "print/print_handle.h"
#include "test_files.h"
#include "win/memory.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/spool.h"
#include "zrq/testing.h"
#include "zrq310.h"

namespace {

using zwin::spool::PrinterConfig;

// Letter paper at 100 dpi with quarter-inch margins: a printable area of
// 800 x 1050 pixels.
PrinterConfig page_printer(const std::string& name, bool colour) {
  PrinterConfig p;
  p.name = name;
  p.driver = "PAGEDRV";
  p.port = "LPT1:";
  p.resolutions = {{100, 100}};
  p.color = colour;
  p.papers = {1, 9};
  p.bins = {1, 2};
  p.copies = 5;
  return p;
}

class PrintHandle : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int stock = WHITE_BRUSH; stock <= DC_PEN; ++stock) GetStockObject(stock);
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini", "[Defaults]\r\nFilterPath=" + zwin::module_directory_native() + "\r\n");
    ASSERT_TRUE(zwin::spool::install_printer(page_printer("Mono Page", false)));
    ASSERT_TRUE(zwin::spool::install_printer(page_printer("Colour Page", true)));
    PrinterConfig fine;
    fine.name = "Fine Laser";
    fine.driver = "FINEDRV";
    fine.port = "LPT2:";
    fine.resolutions = {{300, 300}, {600, 600}, {300, 600}};
    fine.papers = {1, 5, 9};
    fine.duplex = true;
    fine.landscape = 270;
    fine.copies = 20;
    ASSERT_TRUE(zwin::spool::install_printer(fine));
    WriteProfileStringA("windows", "device", "Fine Laser,FINEDRV,LPT2:");
  }
  void TearDown() override {
    zrq_test_printer_report(nullptr, nullptr);
    for (HANDLE h : handles_) EXPECT_EQ(ZVPrintClose(h), ZERR_OK);
    EXPECT_EQ(zrq::print::shared_table(), 0u);
  }
  HANDLE open() {
    HANDLE h = 0;
    EXPECT_EQ(ZVPrintOpen(&h), ZERR_OK);
    if (h != 0) handles_.push_back(h);
    return h;
  }
  HANDLE reserved(const char* printer) {
    HANDLE h = open();
    EXPECT_EQ(ZVSetSetting(h, ZVP_szDevice, reinterpret_cast<DWORD_PTR>(printer), 80), ZERR_OK);
    EXPECT_EQ(ZVPrinterReserve(h), ZERR_OK);
    return h;
  }
  static DWORD value(HANDLE h, DWORD id) {
    DWORD v = 0xDEAD;
    EXPECT_EQ(ZVGetSetting(h, id, &v, sizeof v), ZERR_OK) << std::hex << id;
    return v;
  }
  static DWORD cap(HANDLE h, DWORD id) {
    DWORD v = 0xDEAD;
    EXPECT_EQ(ZVGetCap(h, id, &v, sizeof v), ZERR_OK) << std::hex << id;
    return v;
  }
  // Prints the page as a document of its own and reads the job's page back.
  static void print_page(HANDLE h, ImageDesc page, zwin::ui::Picture* printed) {
    ASSERT_EQ(ZVPrinterDocStart(h), ZERR_OK);
    ASSERT_EQ(ZVPrinterPageStart(h), ZERR_OK);
    ASSERT_EQ(ZVPrint(page, h, nullptr, 0, 0, 0), ZERR_OK);
    ASSERT_EQ(ZVPrinterPageEnd(h), ZERR_OK);
    ASSERT_EQ(ZVPrinterDocEnd(h), ZERR_OK);
    ASSERT_TRUE(spooltest::read_png(last_job() + "/PAGE0001.PNG", printed));
  }
  // The newest job folder of the spool.
  static std::string last_job() {
    std::string last;
    for (const auto& e : std::filesystem::directory_iterator(zwin::windows_directory_native() + "/SPOOL/PRINTERS")) {
      if (e.path().string() > last) last = e.path().string();
    }
    return last;
  }

  std::vector<HANDLE> handles_;
};

TEST_F(PrintHandle, TwentyFivePrintersListTheFirstNineteen) {
  for (int i = 0; i < 22; ++i) {
    WriteProfileStringA("PrinterPorts", ("Extra " + std::to_string(i)).c_str(), "XDRV,LPT3:,15,45");
  }
  HANDLE h = open();
  EXPECT_EQ(value(h, ZVP_uActivePrinterMax), 19u);
  char name[80] = "not empty";
  ASSERT_EQ(ZRQ_Get(h, ZVP_szPrinterCap, 0, sizeof name, name), ZERR_OK);
  EXPECT_STREQ(name, "");
  ASSERT_EQ(ZRQ_Get(h, ZVP_szPrinterCap, 1, sizeof name, name), ZERR_OK);
  EXPECT_STREQ(name, "Mono Page");
  ASSERT_EQ(ZRQ_Get(h, ZVP_szPrinterCap, 19, sizeof name, name), ZERR_OK);
  EXPECT_STREQ(name, "Extra 15");
  char device[80] = {};
  ASSERT_EQ(ZVGetSetting(h, ZVP_szDefaultPrinter, device, sizeof device), ZERR_OK);
  EXPECT_STREQ(device, "Fine Laser");
  ASSERT_EQ(ZVGetSetting(h, ZVP_szDevice, device, sizeof device), ZERR_OK);
  EXPECT_STREQ(device, "");
  // The 20th listed printer is not there to choose.
  EXPECT_EQ(ZVSetSetting(h, ZVP_szDevice, reinterpret_cast<DWORD_PTR>("Extra 16"), 80), ZERR_BAD_VALUE);
}

TEST_F(PrintHandle, ListingFailuresCloseTheHalfMadeHandle) {
  const struct {
    const char* value;
    ZERR status;
  } cases[] = {
      {"ONLYDRIVER", ZERR_BAD_PARAM},
      {",LPT1:", ZERR_BAD_PARAM},
      {"ADRIVERNAMETOOLONG,LPT1:", ZERR_BUFFER_SMALL},
  };
  for (const auto& c : cases) {
    WriteProfileStringA("PrinterPorts", "Broken", c.value);
    HANDLE h = 0;
    EXPECT_EQ(ZVPrintOpen(&h), c.status) << c.value;
    EXPECT_EQ(h, 0u);
    EXPECT_EQ(zrq::print::shared_table(), 0u);
  }
  EXPECT_EQ(ZVPrintOpen(nullptr), ZERR_BAD_POINTER);
}

TEST_F(PrintHandle, SettingsThatNeedAReservedPrinter) {
  HANDLE h = open();
  BYTE clip[20] = {};
  EXPECT_EQ(ZVGetSetting(h, ZVP_ucPaperSize, clip, sizeof clip), -112);
  DWORD v = 0;
  EXPECT_EQ(ZVGetSetting(h, ZVP_dwfSize, &v, sizeof v), ZERR_INVALID_STATE);
  EXPECT_EQ(ZVSetSetting(h, ZVP_bColor, 0, 4), -112);
  EXPECT_EQ(value(h, ZVP_bReserved), 0u);
  EXPECT_EQ(ZVPrinterReserve(h), -29);  // no printer chosen
  EXPECT_EQ(ZVPrinterUnreserve(h), -112);
  EXPECT_EQ(ZVPrinterDocStart(h), -112);
  EXPECT_EQ(ZVSetSetting(h, ZVP_szDevice, 0, 80), ZERR_BAD_POINTER);
  EXPECT_EQ(ZVSetSetting(h, ZVP_szDevice, reinterpret_cast<DWORD_PTR>("Nowhere"), 80), ZERR_BAD_VALUE);
  EXPECT_EQ(ZVGetSetting(h, ZVP_dwfSize, nullptr, 4), ZERR_BAD_POINTER);
  EXPECT_EQ(ZVGetSetting(h, ZVP_dwfSize, &v, 0), ZERR_BAD_VALUE);
  EXPECT_EQ(ZVSetSetting(h, 0, 1, 4), ZERR_BAD_VALUE);
  // The size bounds the name read: 9 characters choose "Mono Page".
  ASSERT_EQ(ZVSetSetting(h, ZVP_szDevice, reinterpret_cast<DWORD_PTR>("Mono PageXYZ"), 9), ZERR_OK);
  char device[80] = {};
  ASSERT_EQ(ZVGetSetting(h, ZVP_szDevice, device, sizeof device), ZERR_OK);
  EXPECT_STREQ(device, "Mono Page");
}

TEST_F(PrintHandle, ReservingProbesWhatThePrinterCanDo) {
  HANDLE h = reserved("fine laser");
  EXPECT_EQ(value(h, ZVP_bReserved), 1u);
  EXPECT_EQ(ZVPrinterReserve(h), -41);
  // 300 x 300 and 600 x 600 count; 300 x 600 is not square.
  EXPECT_EQ(cap(h, ZVP_dwfDpi), 0x20u | 0x80u);
  EXPECT_EQ(value(h, ZVP_dwfDpi), 0x20u);
  EXPECT_EQ(cap(h, ZVP_dwfSize), 0x80u | 0x8000u | 0x10u);
  EXPECT_EQ(value(h, ZVP_dwfSize), 0x80u);
  EXPECT_EQ(cap(h, ZVP_ufDuplex), 0x7u);
  EXPECT_EQ(cap(h, ZVP_ufOrient), 0x5u);
  EXPECT_EQ(cap(h, ZVP_bColor), 0u);
  EXPECT_EQ(value(h, ZVP_uCopiesMax), 20u);
  EXPECT_EQ(value(h, ZVP_uCopies), 1u);
  EXPECT_NE(value(h, ZVP_hPrintDC), 0u);
  char device[80] = {};
  ASSERT_EQ(ZVGetSetting(h, ZVP_szDevice, device, sizeof device), ZERR_OK);
  EXPECT_STREQ(device, "Fine Laser");
  // Letter at 300 dpi with quarter-inch margins.
  LONG printable[4] = {};
  ASSERT_EQ(ZVGetSetting(h, ZVP_rcPrintable, printable, sizeof printable), ZERR_OK);
  EXPECT_EQ(printable[0], 75);
  EXPECT_EQ(printable[1], 75);
  EXPECT_EQ(printable[2], 2550 - 75);
  EXPECT_EQ(printable[3], 3300 - 75);
  ZRQUnitRect paper{};
  ASSERT_EQ(ZVGetSetting(h, ZVP_ucPaperSize, &paper, sizeof paper), ZERR_OK);
  EXPECT_EQ(paper.unit, 2);
  EXPECT_EQ(paper.c3, 2159);
  EXPECT_EQ(paper.c4, 2794);
  // A change of resolution or orientation reaches the printer's context.
  ASSERT_EQ(ZVSetSetting(h, ZVP_dwfDpi, 0x80, 4), ZERR_OK);
  EXPECT_EQ(GetDeviceCaps(static_cast<HDC>(value(h, ZVP_hPrintDC)), LOGPIXELSX), 600);
  EXPECT_EQ(ZVSetSetting(h, ZVP_dwfDpi, 0x8, 4), ZERR_NOT_CAPABLE);
  ASSERT_EQ(ZVSetSetting(h, ZVP_ufOrient, 0x4, 4), ZERR_OK);
  EXPECT_EQ(value(h, ZVP_ufOrient), 0x4u);
  ASSERT_EQ(ZVGetSetting(h, ZVP_ucPaperSize, &paper, sizeof paper), ZERR_OK);
  EXPECT_EQ(paper.c3, 2794);
  ASSERT_EQ(ZVPrinterUnreserve(h), ZERR_OK);
  EXPECT_EQ(value(h, ZVP_bReserved), 0u);
}

// What a test has a printer report stands in place of the driver's answers
// on every read-back, for that printer only, until the report ends.
TEST_F(PrintHandle, PrinterReportForTests) {
  ZRQTestPrinterReport report{};
  report.fields = ZRQ_TEST_SRC_CAP | ZRQ_TEST_DST | ZRQ_TEST_DST_CAP | ZRQ_TEST_DUPLEX | ZRQ_TEST_PRINTABLE;
  report.ufSrcCap = 0x9;
  report.ufDst = 0;
  report.ufDstCap = 0x300;
  report.ufDuplex = 0x6;
  const LONG wide[4] = {10, 20, 40010, 50020};
  std::copy(std::begin(wide), std::end(wide), report.rcPrintable);
  zrq_test_printer_report("MONO PAGE", &report);
  HANDLE h = reserved("Mono Page");
  HANDLE other = reserved("Colour Page");
  auto printable = [](HANDLE handle) {
    std::array<LONG, 4> r{};
    EXPECT_EQ(ZVGetSetting(handle, ZVP_rcPrintable, r.data(), 16), ZERR_OK);
    return r;
  };
  auto expect_reported = [&](const char* when) {
    EXPECT_EQ(cap(h, ZVP_ufSrc), 0x9u) << when;
    EXPECT_EQ(value(h, ZVP_ufDst), 0u) << when;
    EXPECT_EQ(cap(h, ZVP_ufDst), 0x300u) << when;
    EXPECT_EQ(value(h, ZVP_ufDuplex), 0x6u) << when;
    EXPECT_EQ(cap(h, ZVP_ufDuplex), 0x1u) << when;  // not reported: the probe's
    EXPECT_EQ(printable(h), (std::array<LONG, 4>{10, 20, 40010, 50020})) << when;
  };
  expect_reported("reserved");
  // A change read back from the driver still reports the same words.
  ASSERT_EQ(ZVSetSetting(h, ZVP_dwfSize, 0x10, 4), ZERR_OK);
  expect_reported("after a change");
  // The reported capabilities bound what the settings take.
  EXPECT_EQ(ZVSetSetting(h, ZVP_ufDst, 0x200, 4), ZERR_OK);
  EXPECT_EQ(ZVSetSetting(h, ZVP_ufDst, 0x400, 4), ZERR_NOT_CAPABLE);
  EXPECT_EQ(ZVSetSetting(h, ZVP_ufSrc, 0x8, 4), ZERR_OK);
  // Another printer answers as its driver does.
  EXPECT_EQ(cap(other, ZVP_ufSrc), 0x3u);
  EXPECT_EQ(value(other, ZVP_ufDst), 256u);
  EXPECT_EQ(printable(other), (std::array<LONG, 4>{25, 25, 825, 1075}));
  // Once the report ends, the printer reserved again is its driver's.
  zrq_test_printer_report("Mono Page", nullptr);
  ASSERT_EQ(ZVPrinterReset(h), ZERR_OK);
  EXPECT_EQ(cap(h, ZVP_ufSrc), 0x3u);
  EXPECT_EQ(value(h, ZVP_ufDst), 256u);
  EXPECT_EQ(value(h, ZVP_ufDuplex), 0x1u);
  EXPECT_EQ(printable(h), (std::array<LONG, 4>{25, 25, 802, 1144}));  // the A4 kept over the reset
}

TEST_F(PrintHandle, CopiesAndThePrinterChoice) {
  HANDLE h = reserved("Fine Laser");
  EXPECT_EQ(ZVSetSetting(h, ZVP_uCopies, 0, 4), ZERR_BAD_VALUE);
  EXPECT_EQ(ZVSetSetting(h, ZVP_uCopies, 21, 4), ZERR_BAD_VALUE);
  ASSERT_EQ(ZVSetSetting(h, ZVP_uCopies, 20, 4), ZERR_OK);
  ASSERT_EQ(ZVSetSetting(h, ZVP_dwfDpi, 0x80, 4), ZERR_OK);
  const DWORD dc = value(h, ZVP_hPrintDC);
  // The same name (in any case) changes nothing: the context stays.
  ASSERT_EQ(ZVSetSetting(h, ZVP_szDevice, reinterpret_cast<DWORD_PTR>("FINE LASER"), 80), ZERR_OK);
  EXPECT_EQ(value(h, ZVP_hPrintDC), dc);
  // A reset reserves again and keeps the settings.
  ASSERT_EQ(ZVPrinterReset(h), ZERR_OK);
  EXPECT_NE(value(h, ZVP_hPrintDC), dc);
  EXPECT_EQ(value(h, ZVP_dwfDpi), 0x80u);
  ASSERT_EQ(ZVPrinterDocStart(h), ZERR_OK);
  EXPECT_EQ(value(h, ZVP_uCopies), 20u);
  // Another printer while a document runs would leave the document behind.
  EXPECT_EQ(ZVSetSetting(h, ZVP_szDevice, reinterpret_cast<DWORD_PTR>("Mono Page"), 80), -110);
  EXPECT_EQ(ZVPrinterReset(h), -110);
  ASSERT_EQ(ZVPrinterDocEnd(h), ZERR_OK);
  ASSERT_EQ(ZVSetSetting(h, ZVP_szDevice, reinterpret_cast<DWORD_PTR>("Mono Page"), 80), ZERR_OK);
  EXPECT_EQ(value(h, ZVP_bReserved), 1u);
  EXPECT_EQ(GetDeviceCaps(static_cast<HDC>(value(h, ZVP_hPrintDC)), LOGPIXELSX), 100);
  EXPECT_EQ(value(h, ZVP_uCopies), 1u);  // more than the new printer makes: its own count
}

TEST_F(PrintHandle, TheRecordAsAGlobalBlock) {
  HANDLE h = reserved("Fine Laser");
  HGLOBAL block = 0;
  EXPECT_EQ(ZVGetSetting(h, ZVP_hDevMode, &block, 2), ZERR_PARAM_SIZE);
  ASSERT_EQ(ZVGetSetting(h, ZVP_hDevMode, &block, sizeof block), ZERR_OK);
  ASSERT_NE(block, 0u);
  EXPECT_EQ(GlobalSize(block), sizeof(DEVMODEA) + 8);
  auto* record = static_cast<DEVMODEA*>(GlobalLock(block));
  EXPECT_STREQ(reinterpret_cast<const char*>(record->dmDeviceName), "Fine Laser");
  record->dmFields = DM_PAPERSIZE;
  record->dmPaperSize = 5;  // legal
  GlobalUnlock(block);
  ASSERT_EQ(ZVSetSetting(h, ZVP_hDevMode, block, 4), ZERR_OK);  // the block is freed
  EXPECT_EQ(value(h, ZVP_dwfSize), 0x8000u);

  // Blocks whose record claims more than they hold, or more than the
  // driver keeps, or names another printer, are refused and freed.
  const struct {
    SIZE_T block;
    WORD size;
    WORD extra;
    const char* name;
  } bad[] = {
      {sizeof(DEVMODEA), sizeof(DEVMODEA), 8, "Fine Laser"},
      {sizeof(DEVMODEA) + 8, sizeof(DEVMODEA), 0x4000, "Fine Laser"},
      {4096, sizeof(DEVMODEA) + 64, 0, "Fine Laser"},
      {sizeof(DEVMODEA) + 8, 20, 0, "Fine Laser"},
      {sizeof(DEVMODEA) + 8, sizeof(DEVMODEA), 8, "Mono Page"},
      {16, sizeof(DEVMODEA), 8, "Fine"},
  };
  for (const auto& b : bad) {
    HGLOBAL g = GlobalAlloc(GMEM_MOVEABLE | GMEM_ZEROINIT, b.block);
    auto* bytes = static_cast<BYTE*>(GlobalLock(g));
    DEVMODEA head{};
    std::strncpy(reinterpret_cast<char*>(head.dmDeviceName), b.name, CCHDEVICENAME - 1);
    head.dmSize = b.size;
    head.dmDriverExtra = b.extra;
    head.dmFields = DM_PAPERSIZE;
    head.dmPaperSize = 9;
    std::memcpy(bytes, &head, std::min(b.block, sizeof head));
    GlobalUnlock(g);
    EXPECT_EQ(ZVSetSetting(h, ZVP_hDevMode, g, 4), ZERR_BAD_PARAM) << b.block << " " << b.size;
    EXPECT_EQ(GlobalSize(g), 0u);  // freed
  }
  EXPECT_EQ(value(h, ZVP_dwfSize), 0x8000u);
  EXPECT_EQ(ZVSetSetting(h, ZVP_hDevMode, 0, 4), ZERR_BAD_HANDLE);
}

TEST_F(PrintHandle, DocumentAndPageSequence) {
  HANDLE h = reserved("Mono Page");
  ASSERT_EQ(ZVSetSetting(h, ZVP_szDocName, reinterpret_cast<DWORD_PTR>("Sequence"), 32), ZERR_OK);
  EXPECT_EQ(ZVPrinterPageStart(h), -110);
  EXPECT_EQ(ZVPrinterDocEnd(h), -110);
  ASSERT_EQ(ZVPrinterDocStart(h), ZERR_OK);
  EXPECT_EQ(value(h, ZVP_bBusy), 1u);
  EXPECT_EQ(ZVPrinterDocStart(h), -110);
  EXPECT_EQ(ZVPrinterPageEnd(h), -110);
  EXPECT_EQ(ZVPrint(0, h, nullptr, 0, 0, 0), ZERR_NOT_FOUND);
  ASSERT_EQ(ZVPrinterPageStart(h), ZERR_OK);
  EXPECT_EQ(ZVPrinterPageStart(h), -110);
  // The user deletes the job from the printer's queue.
  EXPECT_EQ(zwin_spool_cancel_jobs("Mono Page"), 1);
  EXPECT_EQ(ZVPrinterPageEnd(h), -53);
  EXPECT_EQ(ZVPrinterPageStart(h), -110);  // the page is still started
  ASSERT_EQ(ZVPrinterAbort(h), ZERR_OK);
  EXPECT_EQ(value(h, ZVP_bBusy), 0u);
  EXPECT_EQ(value(h, ZVP_bReserved), 1u);
  ASSERT_EQ(ZVPrinterDocStart(h), ZERR_OK);
  ASSERT_EQ(ZVPrinterPageStart(h), ZERR_OK);
  ASSERT_EQ(ZVPrinterPageEnd(h), ZERR_OK);
  ASSERT_EQ(ZVPrinterDocEnd(h), ZERR_OK);
  const std::string job = last_job();
  char text[64] = {};
  GetPrivateProfileStringA("Job", "Document", "", text, sizeof text, (job + "/JOB.INI").c_str());
  EXPECT_STREQ(text, "Sequence");
  EXPECT_EQ(GetPrivateProfileIntA("Job", "Pages", 0, (job + "/JOB.INI").c_str()), 1u);
  // Closing a handle with a document running ends it.
  ASSERT_EQ(ZVPrinterDocStart(h), ZERR_OK);
}

// A document whose end the spooler cannot record fails, and is ended.
TEST_F(PrintHandle, DocumentEndTheSpoolerCannotRecordFails) {
  HANDLE h = reserved("Mono Page");
  ASSERT_EQ(ZVPrinterDocStart(h), ZERR_OK);
  ASSERT_EQ(ZVPrinterPageStart(h), ZERR_OK);
  ASSERT_EQ(ZVPrinterPageEnd(h), ZERR_OK);
  // A folder in the place of the job's record: no record can replace it.
  const std::string record = last_job() + "/JOB.INI";
  std::filesystem::remove(record);
  ASSERT_TRUE(std::filesystem::create_directory(record));
  EXPECT_EQ(ZVPrinterDocEnd(h), -129);
  EXPECT_EQ(value(h, ZVP_bBusy), 0u);
  EXPECT_EQ(ZVPrinterDocEnd(h), -110);
  EXPECT_EQ(ZVPrinterDocStart(h), ZERR_OK);
}

// A page end that failed can be tried again once its cause is gone (a
// read-only record, a page whose picture could not be written): the page
// stays started until its end succeeds, counts once, and the next page
// follows it. Meanwhile no image is drawn on it: with only its record owed
// the page is printed already, and the image would be lost.
TEST_F(PrintHandle, APageEndThatFailedCanBeTriedAgain) {
  namespace fs = std::filesystem;
  const disptest::Pixels ink = disptest::Pixels::make(8, 8, 1, 1, [](DWORD, DWORD, uint8_t* p) { *p = 1; });
  disptest::MemoryPage image(ink);
  const struct {
    const char* file;
    bool folder;  // a folder in the file's place, else the file made read-only
  } cases[] = {{"JOB.INI", false}, {"PAGE0001.PNG", true}};
  HANDLE h = reserved("Mono Page");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    ASSERT_EQ(ZVPrinterDocStart(h), ZERR_OK);
    const std::string job = last_job();
    const fs::path blocked = job + "/" + c.file;
    ASSERT_EQ(ZVPrinterPageStart(h), ZERR_OK);
    if (c.folder) {
      ASSERT_TRUE(fs::create_directory(blocked));
    } else {
      fs::permissions(blocked, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                      fs::perm_options::remove);
    }
    EXPECT_EQ(ZVPrinterPageEnd(h), -129);
    EXPECT_EQ(ZVPrinterPageStart(h), -110);  // the page is still started
    EXPECT_EQ(ZVPrint(image.get(), h, nullptr, 0, 0, 0), -110);
    if (c.folder) {
      ASSERT_TRUE(fs::remove(blocked));
    } else {
      fs::permissions(blocked, fs::perms::owner_write, fs::perm_options::add);
    }
    EXPECT_EQ(ZVPrinterPageEnd(h), ZERR_OK);
    EXPECT_EQ(ZVPrinterPageStart(h), ZERR_OK);
    EXPECT_EQ(ZVPrint(image.get(), h, nullptr, 0, 0, 0), ZERR_OK);
    EXPECT_EQ(ZVPrinterPageEnd(h), ZERR_OK);
    ASSERT_EQ(ZVPrinterDocEnd(h), ZERR_OK);
    EXPECT_EQ(GetPrivateProfileIntA("Job", "Pages", 0, (job + "/JOB.INI").c_str()), 2u);
    EXPECT_TRUE(fs::exists(job + "/PAGE0002.PNG"));
    EXPECT_FALSE(fs::exists(job + "/PAGE0003.PNG"));
  }
}

// A page half the printable area's size, fitted to it, is drawn at twice its
// size: every printed pixel is the image's pixel at half its position.
TEST_F(PrintHandle, PrintedPageIsTheImageScaledToThePrintableArea) {
  using namespace disptest;
  HANDLE h = reserved("Mono Page");
  LONG printable[4] = {};
  ASSERT_EQ(ZVGetSetting(h, ZVP_rcPrintable, printable, sizeof printable), ZERR_OK);
  const LONG width = printable[2] - printable[0], height = printable[3] - printable[1];
  ASSERT_EQ(width, 800);
  ASSERT_EQ(height, 1050);
  const Pixels pixels = Pixels::make(400, 525, 1, 1, [](DWORD x, DWORD y, uint8_t* p) {
    *p = ((x / 7 + y / 5) % 3 == 0) || (x * x + y * 3) % 11 == 0;
  });
  MemoryPage page(pixels);
  zwin::ui::Picture printed;
  ASSERT_NO_FATAL_FAILURE(print_page(h, page.get(), &printed));
  ASSERT_EQ(printed.width, width);
  ASSERT_EQ(printed.height, height);
  int wrong = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const bool black = *pixels.at(x / 2, y / 2) != 0;
      wrong += (printed.pixel(x, y) == RGB(0, 0, 0)) != black;
    }
  }
  EXPECT_EQ(wrong, 0);
}

// On a printer without colour a 24-bit page goes as a bitonal copy: the
// printed page is what the library shows of such a copy, not a dither of
// the colour page.
TEST_F(PrintHandle, ColourPageOnAMonochromePrinterPrintsABitonalCopy) {
  using namespace disptest;
  HANDLE h = reserved("Mono Page");
  EXPECT_EQ(value(h, ZVP_bColor), 0u);
  EXPECT_EQ(value(h, ZVP_bGray), 0u);
  const Pixels colour = Pixels::make(400, 525, 8, 3, [](DWORD x, DWORD y, uint8_t* p) {
    const uint8_t level = x < 100 ? 0 : x < 200 ? 90 : x < 300 ? 170 : 255;
    p[0] = level;
    p[1] = static_cast<uint8_t>(level ^ (y & 0x10));
    p[2] = level;
  });
  MemoryPage page(colour);
  zwin::ui::Picture printed;
  ASSERT_NO_FATAL_FAILURE(print_page(h, page.get(), &printed));

  // The reference: the library's bitonal copy of the page, shown fitted on a
  // one-bit device of the printable area's size.
  Settings settings;
  settings.set(IPLS_dwCopyOptions, 0x20);
  ImageDesc copy = 0;
  ZERR s = 0;
  ASSERT_EQ(IPLStorageCreateDescrip(0, STGFLT_ID_MEMORY, &copy, IPL_STG_BY_ID), ZERR_OK);
  SetImageAttr(copy, IMGATTR_COMPFORMAT, ZGCOMPREE, &s);
  ASSERT_EQ(IPLImageCopy(page.get(), copy, settings), ZERR_OK);
  EXPECT_EQ(GetImageAttr(copy, 26, &s), 1);
  settings.set(IPLS_bFitWindow, 1);
  Device device(800, 1050, 1, DT_RASPRINTER);
  const RECT area{0, 0, 800, 1050};
  ASSERT_EQ(IPLImageDisplay(copy, settings, nullptr, device.dc(), 0, 0, &area, nullptr, 0, 0, 0), ZERR_OK);
  const zwin::ui::Picture reference = device.picture();
  DeleteImageDesc(copy);
  int wrong = 0;
  for (int y = 0; y < 1050; ++y) {
    for (int x = 0; x < 800; ++x) wrong += printed.pixel(x, y) != reference.pixel(x, y);
  }
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(printed.pixel(10, 10), RGB(0, 0, 0));
  EXPECT_EQ(printed.pixel(790, 10), RGB(255, 255, 255));
}

}  // namespace

namespace {

// A gray printer (bGray) gets an 8-bit gray copy of a colour page: the
// colour printer's page then holds grays only.
TEST_F(PrintHandle, ColourPageOnAGrayPrinterPrintsGrays) {
  using namespace disptest;
  HANDLE h = reserved("Colour Page");
  EXPECT_EQ(value(h, ZVP_bColor), 1u);
  ASSERT_EQ(ZVSetSetting(h, ZVP_bGray, 1, 4), ZERR_OK);
  const Pixels colour = Pixels::make(400, 525, 8, 3, [](DWORD x, DWORD y, uint8_t* p) {
    p[0] = static_cast<uint8_t>(x);
    p[1] = static_cast<uint8_t>(y);
    p[2] = static_cast<uint8_t>(255 - x / 2);
  });
  MemoryPage page(colour);
  zwin::ui::Picture printed;
  ASSERT_NO_FATAL_FAILURE(print_page(h, page.get(), &printed));
  int coloured = 0, dark = 0;
  for (int y = 0; y < printed.height; y += 3) {
    for (int x = 0; x < printed.width; x += 3) {
      const COLORREF c = printed.pixel(x, y);
      coloured += GetRValue(c) != GetGValue(c) || GetGValue(c) != GetBValue(c);
      dark += GetRValue(c) < 200;
    }
  }
  EXPECT_EQ(coloured, 0);
  EXPECT_GT(dark, 1000);
}

}  // namespace
