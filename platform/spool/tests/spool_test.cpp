// The print spooler: configured printers, their records and capabilities,
// printer DCs and the pages of their jobs.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "png_pages.h"
#include "win/error.h"
#include "win/handles.h"
#include "win/path.h"
#include "win/profile.h"
#include "win/spool.h"
#include "win/ui/device.h"
#include "win/ui/gdi.h"

namespace {

using zwin::spool::PrinterConfig;

// These numbers come back in the tests below, so changing one means changing the expectations too.
// The order of the lists counts as well: the first resolution, paper and bin (100 x 100, 1 and 1)
// are what the default record must hold.
PrinterConfig mono_printer() {
  PrinterConfig p;
  p.name = "Office Laser";
  p.driver = "LASERDRV";
  p.port = "LPT2:";
  // The oblong pair comes third because Capabilities looks for it at indexes 4 and 5 of a flat
  // array that holds x, then y, for each pair.
  p.resolutions = {{100, 100}, {200, 200}, {100, 200}};
  p.papers = {1, 5, 9, 999};  // 999 is no paper the drivers know
  p.bins = {1, 2, 4};
  p.duplex = true;
  p.landscape = 270;
  p.copies = 9;
  // Margins are in hundredths of an inch: at 200 dots per inch, 25 becomes an offset of 50 pixels
  // and 50 becomes 100.
  p.margin_x = 25;
  p.margin_y = 50;
  return p;
}

// Driver and port are left at the defaults of PrinterConfig, which the tests expect to be ZIVRAPRN
// and LPT1:. Having colour, it gives a 24-bit DC where the laser gives a 1-bit one.
PrinterConfig colour_printer() {
  PrinterConfig p;
  p.name = "Colour Jet";
  p.resolutions = {{50, 50}};
  p.color = true;
  p.papers = {11};
  p.landscape = 0;
  return p;
}

// Installs both printers before each test. Nothing here removes them, so when the tests share a
// process, installing a name a second time has to succeed.
class Spool : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(zwin::spool::install_printer(mono_printer()));
    ASSERT_TRUE(zwin::spool::install_printer(colour_printer()));
  }
  // Fetches a printer's record in the usual two calls: mode 0 asks for the size, then the block is
  // filled. Without an input record the result is the printer's defaults; with one it is what the
  // driver makes of the merge. The size includes 8 driver bytes behind the DEVMODEA, so a plain
  // DEVMODEA would be too small to receive it.
  static std::vector<BYTE> record(HANDLE printer, const DEVMODEA* in = nullptr) {
    const LONG size = DocumentPropertiesA(0, printer, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(size, static_cast<LONG>(sizeof(DEVMODEA) + 8));
    std::vector<BYTE> block(size);
    const DWORD mode = DM_OUT_BUFFER | (in != nullptr ? DM_IN_BUFFER : 0);
    EXPECT_EQ(DocumentPropertiesA(0, printer, nullptr, reinterpret_cast<DEVMODEA*>(block.data()),
                                  const_cast<DEVMODEA*>(in), mode),
              IDOK);
    return block;
  }
  // The reference points into the vector's own bytes, so the block must outlive it. That is why
  // the callers keep the block in a named variable.
  static const DEVMODEA& as_record(const std::vector<BYTE>& block) {
    return *reinterpret_cast<const DEVMODEA*>(block.data());
  }
};

TEST_F(Spool, InstalledPrintersAreAnnouncedInWinIni) {
  char text[128] = {};
  GetProfileStringA("PrinterPorts", "Office Laser", "", text, sizeof text);
  EXPECT_STREQ(text, "LASERDRV,LPT2:,15,45");
  GetProfileStringA("Devices", "Colour Jet", "", text, sizeof text);
  EXPECT_STREQ(text, "ZIVRAPRN,LPT1:");
}

TEST_F(Spool, OpenPrinterByNameWithoutRegardToCase) {
  HANDLE printer = 0;
  char name[] = "office LASER";
  ASSERT_TRUE(OpenPrinterA(name, &printer, nullptr));
  EXPECT_EQ(zwin_handle_kind(printer), static_cast<uint32_t>(ZWIN_KIND_PRINTER));
  EXPECT_TRUE(ClosePrinter(printer));
  // The first close ended the handle, so a second one has to fail.
  EXPECT_FALSE(ClosePrinter(printer));
  char unknown[] = "Nowhere";
  EXPECT_FALSE(OpenPrinterA(unknown, &printer, nullptr));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PRINTER_NAME));
  // The variable still held the closed handle from above, so zero here shows that a failed open
  // clears the caller's handle.
  EXPECT_EQ(printer, 0u);
  EXPECT_EQ(DocumentPropertiesA(0, HANDLE(0x1234), nullptr, nullptr, nullptr, 0), -1);
}

// Each case merges one changed field into the default record and looks at what comes back. A value
// the printer cannot take does not fail the call; it is replaced by the default or, for copies,
// held to the maximum.
TEST_F(Spool, DefaultRecordAndWhatTheDriverKeepsOfAMerge) {
  HANDLE printer = 0;
  char name[] = "Office Laser";
  ASSERT_TRUE(OpenPrinterA(name, &printer, nullptr));
  const std::vector<BYTE> defaults = record(printer);
  const DEVMODEA& d = as_record(defaults);
  EXPECT_STREQ(reinterpret_cast<const char*>(d.dmDeviceName), "Office Laser");
  EXPECT_EQ(d.dmSize, sizeof(DEVMODEA));
  EXPECT_EQ(d.dmDriverExtra, 8);
  EXPECT_EQ(d.dmPaperSize, 1);
  EXPECT_EQ(d.dmPrintQuality, 100);
  EXPECT_EQ(d.dmYResolution, 100);
  EXPECT_EQ(d.dmColor, DMCOLOR_MONOCHROME);
  EXPECT_EQ(d.dmDefaultSource, 1);

  // One row of the table: fields becomes dmFields, change edits the input, and field is a member
  // pointer, so a single loop can compare whichever SHORT the row is about with kept.
  struct Case {
    const char* what;
    DWORD fields;
    void (*change)(DEVMODEA&);
    SHORT DEVMODEA::*field;
    SHORT kept;
  };
  const Case cases[] = {
      {"listed paper", DM_PAPERSIZE, [](DEVMODEA& m) { m.dmPaperSize = 9; }, &DEVMODEA::dmPaperSize, 9},
      {"paper not listed", DM_PAPERSIZE, [](DEVMODEA& m) { m.dmPaperSize = 8; }, &DEVMODEA::dmPaperSize, 1},
      {"paper without a size", DM_PAPERSIZE, [](DEVMODEA& m) { m.dmPaperSize = 999; }, &DEVMODEA::dmPaperSize, 1},
      {"field not named", 0, [](DEVMODEA& m) { m.dmPaperSize = 9; }, &DEVMODEA::dmPaperSize, 1},
      {"colour on monochrome", DM_COLOR, [](DEVMODEA& m) { m.dmColor = DMCOLOR_COLOR; }, &DEVMODEA::dmColor, 1},
      {"duplex", DM_DUPLEX, [](DEVMODEA& m) { m.dmDuplex = DMDUP_HORIZONTAL; }, &DEVMODEA::dmDuplex, 3},
      {"duplex out of range", DM_DUPLEX, [](DEVMODEA& m) { m.dmDuplex = 4; }, &DEVMODEA::dmDuplex, 1},
      {"landscape", DM_ORIENTATION, [](DEVMODEA& m) { m.dmOrientation = 2; }, &DEVMODEA::dmOrientation, 2},
      {"bin", DM_DEFAULTSOURCE, [](DEVMODEA& m) { m.dmDefaultSource = 4; }, &DEVMODEA::dmDefaultSource, 4},
      {"bin not listed", DM_DEFAULTSOURCE, [](DEVMODEA& m) { m.dmDefaultSource = 3; }, &DEVMODEA::dmDefaultSource, 1},
      {"copies held", DM_COPIES, [](DEVMODEA& m) { m.dmCopies = 50; }, &DEVMODEA::dmCopies, 9},
      {"resolution", DM_PRINTQUALITY, [](DEVMODEA& m) { m.dmPrintQuality = 200; }, &DEVMODEA::dmPrintQuality, 200},
      {"resolution not listed", DM_PRINTQUALITY, [](DEVMODEA& m) { m.dmPrintQuality = 150; },
       &DEVMODEA::dmPrintQuality, 100},
      {"oblong resolution", DM_PRINTQUALITY | DM_YRESOLUTION,
       [](DEVMODEA& m) { m.dmPrintQuality = 100, m.dmYResolution = 200; }, &DEVMODEA::dmYResolution, 200},
      {"high quality", DM_PRINTQUALITY, [](DEVMODEA& m) { m.dmPrintQuality = DMRES_HIGH; }, &DEVMODEA::dmPrintQuality,
       DMRES_HIGH},
  };
  for (const Case& c : cases) {
    // Every case starts from a fresh copy of the defaults, so no change carries over. With "field
    // not named", paper 9 is set but dmFields is 0, so the default 1 stays; with "copies held", 50
    // comes back as 9.
    DEVMODEA in = d;
    in.dmFields = c.fields;
    c.change(in);
    const std::vector<BYTE> merged = record(printer, &in);
    EXPECT_EQ(as_record(merged).*c.field, c.kept) << c.what;
  }
  EXPECT_TRUE(ClosePrinter(printer));
}

TEST_F(Spool, RecordsOfBadSizeAreRefused) {
  HANDLE printer = 0;
  char name[] = "Office Laser";
  ASSERT_TRUE(OpenPrinterA(name, &printer, nullptr));
  std::vector<BYTE> out(sizeof(DEVMODEA) + 8);
  auto* o = reinterpret_cast<DEVMODEA*>(out.data());
  // A record that claims more than a DEVMODE or less than its fields.
  for (WORD size : {WORD(0), WORD(40), WORD(sizeof(DEVMODEA) + 1), WORD(0xFFFF)}) {
    DEVMODEA in{};
    // dmFields starts at byte 40, after the 32-byte device name and four WORDs, so a size of 40
    // stops just short of it. The size one above the structure tests the upper limit.
    in.dmSize = size;
    in.dmFields = DM_PAPERSIZE;
    in.dmPaperSize = 9;
    EXPECT_EQ(DocumentPropertiesA(0, printer, nullptr, o, &in, DM_OUT_BUFFER | DM_IN_BUFFER), -1) << size;
  }
  // An older, shorter record is read only as far as it goes.
  DEVMODEA old{};
  old.dmSize = offsetof(DEVMODEA, dmFormName);  // the fields through dmCollate
  old.dmFields = DM_PAPERSIZE;
  old.dmPaperSize = 5;
  EXPECT_EQ(DocumentPropertiesA(0, printer, nullptr, o, &old, DM_OUT_BUFFER | DM_IN_BUFFER), IDOK);
  EXPECT_EQ(o->dmPaperSize, 5);
  // Asking for output without a buffer is an error, unlike the size query with mode 0.
  EXPECT_EQ(DocumentPropertiesA(0, printer, nullptr, nullptr, nullptr, DM_OUT_BUFFER), -1);
  EXPECT_TRUE(ClosePrinter(printer));
}

// Lists are asked for in two ways: a null buffer returns only the count, a real one is filled and
// the count returned again. Single values come back as the result itself.
TEST_F(Spool, Capabilities) {
  const char* name = "Office Laser";
  // Four papers are configured but three are reported, since 999 has no known size.
  EXPECT_EQ(DeviceCapabilitiesA(name, nullptr, DC_PAPERS, nullptr, nullptr), 3);
  WORD papers[3] = {};
  EXPECT_EQ(DeviceCapabilitiesA(name, nullptr, DC_PAPERS, reinterpret_cast<LPSTR>(papers), nullptr), 3);
  EXPECT_EQ(papers[0], 1);
  EXPECT_EQ(papers[1], 5);
  EXPECT_EQ(papers[2], 9);
  POINT sizes[3] = {};
  EXPECT_EQ(DeviceCapabilitiesA(name, nullptr, DC_PAPERSIZE, reinterpret_cast<LPSTR>(sizes), nullptr), 3);
  // Sizes are in tenths of a millimetre and follow the order of DC_PAPERS, so index 2 is paper 9,
  // A4.
  EXPECT_EQ(sizes[2].x, 2100);
  EXPECT_EQ(sizes[2].y, 2970);
  // Two LONGs for each resolution: the call returns 3 pairs, not 6 numbers.
  LONG resolutions[6] = {};
  EXPECT_EQ(DeviceCapabilitiesA(name, nullptr, DC_ENUMRESOLUTIONS, reinterpret_cast<LPSTR>(resolutions), nullptr),
            3);
  EXPECT_EQ(resolutions[4], 100);
  EXPECT_EQ(resolutions[5], 200);
  WORD bins[3] = {};
  EXPECT_EQ(DeviceCapabilitiesA(name, nullptr, DC_BINS, reinterpret_cast<LPSTR>(bins), nullptr), 3);
  EXPECT_EQ(bins[2], 4);
  EXPECT_EQ(DeviceCapabilitiesA(name, nullptr, DC_DUPLEX, nullptr, nullptr), 1);
  EXPECT_EQ(DeviceCapabilitiesA(name, nullptr, DC_ORIENTATION, nullptr, nullptr), 270);
  EXPECT_EQ(DeviceCapabilitiesA(name, nullptr, DC_COPIES, nullptr, nullptr), 9);
  EXPECT_EQ(DeviceCapabilitiesA(name, nullptr, DC_FIELDS, nullptr, nullptr) & DM_COLOR, 0);
  EXPECT_NE(DeviceCapabilitiesA("Colour Jet", nullptr, DC_FIELDS, nullptr, nullptr) & DM_COLOR, 0);
  EXPECT_EQ(DeviceCapabilitiesA("Nowhere", nullptr, DC_PAPERS, nullptr, nullptr), -1);
  EXPECT_EQ(DeviceCapabilitiesA(name, nullptr, 9999, nullptr, nullptr), -1);
}

TEST_F(Spool, PrinterDcAnswersThePaperAndThePrintableArea) {
  DEVMODEA in{};
  in.dmSize = sizeof in;
  in.dmFields = DM_PRINTQUALITY | DM_PAPERSIZE;
  in.dmPrintQuality = 200;
  in.dmPaperSize = 9;  // A4: 2100 x 2970 tenths of a millimetre
  const HDC dc = CreateDCA("LASERDRV", "Office Laser", "LPT2:", &in);
  ASSERT_NE(dc, 0u);
  EXPECT_EQ(GetDeviceCaps(dc, TECHNOLOGY), DT_RASPRINTER);
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 200);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 1);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 1654);   // 2100 * 200 / 254, rounded
  // 2970 * 200 / 254 is 2338.6, rounded up.
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALHEIGHT), 2339);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 50);   // a quarter inch
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETY), 100);  // half an inch
  // The margin is taken off both sides: 2 * 50 across and, below, 2 * 100 down.
  EXPECT_EQ(GetDeviceCaps(dc, HORZRES), 1654 - 100);
  EXPECT_EQ(GetDeviceCaps(dc, VERTRES), 2339 - 200);
  // Landscape turns the paper and its margins.
  DEVMODEA turn{};
  turn.dmSize = sizeof turn;
  turn.dmFields = DM_ORIENTATION;
  turn.dmOrientation = DMORIENT_LANDSCAPE;
  EXPECT_EQ(ResetDCA(dc, &turn), dc);
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALWIDTH), 2339);
  // The offset across is now the 100 that was the offset down.
  EXPECT_EQ(GetDeviceCaps(dc, PHYSICALOFFSETX), 100);
  // The new record names only the orientation, so the 200 dots per inch chosen when the DC was
  // made must survive the reset.
  EXPECT_EQ(GetDeviceCaps(dc, LOGPIXELSX), 200);
  // An information context answers the same without a page to draw on.
  const HDC ic = CreateICA("LASERDRV", "Office Laser", "LPT2:", &in);
  ASSERT_NE(ic, 0u);
  // Built from the first record, which is still portrait, so the turn of the other DC does not
  // show here.
  EXPECT_EQ(GetDeviceCaps(ic, HORZRES), 1654 - 100);
  EXPECT_TRUE(DeleteDC(ic));
  EXPECT_EQ(CreateDCA("LASERDRV", "Nowhere", "LPT2:", nullptr), 0u);
  EXPECT_EQ(ResetDCA(dc, nullptr), 0u);
  EXPECT_TRUE(DeleteDC(dc));
}

// A job of two pages, each drawn and written as a PNG picture.
TEST_F(Spool, JobPagesArePngPictures) {
  const HDC dc = CreateDCA("ZIVRAPRN", "Colour Jet", "LPT1:", nullptr);
  ASSERT_NE(dc, 0u);
  const int width = GetDeviceCaps(dc, HORZRES), height = GetDeviceCaps(dc, VERTRES);
  EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 24);
  EXPECT_EQ(StartPage(dc), SP_ERROR);  // no job yet
  DOCINFOA info{sizeof info, "Two pages", nullptr, nullptr, 0};
  const int job = StartDocA(dc, &info);
  ASSERT_GT(job, 0);
  EXPECT_EQ(StartDocA(dc, &info), SP_ERROR);
  EXPECT_EQ(EndPage(dc), SP_ERROR);  // no page started
  for (int page = 0; page < 2; ++page) {
    ASSERT_GT(StartPage(dc), 0);
    EXPECT_EQ(StartPage(dc), SP_ERROR);
    // FillRect leaves out the right and bottom edges: pixel (29, 24) is the last one painted and
    // (30, 20) is still white paper.
    const RECT box{10, 20, 30, 25};
    // A different colour for each page shows up pages written in the wrong order, and red against
    // blue shows up swapped colour bytes.
    HBRUSH red = CreateSolidBrush(page == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    FillRect(dc, &box, red);
    DeleteObject(red);
    ASSERT_GT(EndPage(dc), 0);
  }
  EXPECT_GT(EndDoc(dc), 0);
  const std::string folder = zwin::spool::job_folder(job);
  for (int page = 0; page < 2; ++page) {
    zwin::ui::Picture picture;
    ASSERT_TRUE(spooltest::read_png(folder + (page == 0 ? "/PAGE0001.PNG" : "/PAGE0002.PNG"), &picture));
    EXPECT_EQ(picture.width, width);
    EXPECT_EQ(picture.height, height);
    EXPECT_EQ(picture.pixel(10, 20), page == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255));
    EXPECT_EQ(picture.pixel(30, 20), RGB(255, 255, 255));
    EXPECT_EQ(picture.pixel(29, 24), page == 0 ? RGB(255, 0, 0) : RGB(0, 0, 255));
  }
  char text[64] = {};
  GetPrivateProfileStringA("Job", "State", "", text, sizeof text, (folder + "/JOB.INI").c_str());
  EXPECT_STREQ(text, "Done");
  EXPECT_EQ(GetPrivateProfileIntA("Job", "Pages", 0, (folder + "/JOB.INI").c_str()), 2u);
  GetPrivateProfileStringA("Job", "Document", "", text, sizeof text, (folder + "/JOB.INI").c_str());
  EXPECT_STREQ(text, "Two pages");
  // The next job gets the next number.
  const int next = StartDocA(dc, &info);
  EXPECT_EQ(next, job + 1);
  // Aborting removes the job's folder, whereas EndDoc leaves it with its pages and JOB.INI.
  EXPECT_GT(AbortDoc(dc), 0);
  EXPECT_FALSE(std::filesystem::exists(zwin::spool::job_folder(next)));
  EXPECT_TRUE(DeleteDC(dc));
}

TEST_F(Spool, OneBitPageAndAUserWhoCancels) {
  const HDC dc = CreateDCA("LASERDRV", "Office Laser", "LPT2:", nullptr);
  ASSERT_NE(dc, 0u);
  DOCINFOA info{sizeof info, "Cancelled", nullptr, nullptr, 0};
  const int job = StartDocA(dc, &info);
  ASSERT_GT(job, 0);
  ASSERT_GT(StartPage(dc), 0);
  // Blackens columns 0 to 7 and rows 0 to 3, so (7, 3) is the last black pixel and (8, 3) the
  // first white one.
  PatBlt(dc, 0, 0, 8, 4, BLACKNESS);
  ASSERT_GT(EndPage(dc), 0);
  zwin::ui::Picture picture;
  // The page is read while the job is still open, so EndPage itself must have written the whole
  // file.
  ASSERT_TRUE(spooltest::read_png(zwin::spool::job_folder(job) + "/PAGE0001.PNG", &picture));
  EXPECT_EQ(picture.pixel(7, 3), RGB(0, 0, 0));
  EXPECT_EQ(picture.pixel(8, 3), RGB(255, 255, 255));
  // A page ResetDC cannot change.
  ASSERT_GT(StartPage(dc), 0);
  // The record is well formed and names no field, so the refusal below comes from the started page
  // and not from a bad setting.
  DEVMODEA in{};
  in.dmSize = sizeof in;
  EXPECT_EQ(ResetDCA(dc, &in), 0u);
  // Returns how many jobs were cancelled and matches the printer's name without regard to case.
  // The program learns of it only at its next EndPage, which then writes no picture.
  EXPECT_EQ(zwin_spool_cancel_jobs("OFFICE LASER"), 1);
  EXPECT_EQ(EndPage(dc), SP_USERABORT);
  EXPECT_EQ(EndPage(dc), SP_USERABORT);  // the page stays started
  EXPECT_FALSE(std::filesystem::exists(zwin::spool::job_folder(job) + "/PAGE0002.PNG"));
  // The job can still be ended with its page open, and JOB.INI then records it as cancelled, not
  // done.
  EXPECT_GT(EndDoc(dc), 0);
  char text[64] = {};
  GetPrivateProfileStringA("Job", "State", "", text, sizeof text, (zwin::spool::job_folder(job) + "/JOB.INI").c_str());
  EXPECT_STREQ(text, "Cancelled");
  // The job has ended, so nothing is left to cancel.
  EXPECT_EQ(zwin_spool_cancel_jobs("Office Laser"), 0);
  EXPECT_TRUE(DeleteDC(dc));
}

}  // namespace
