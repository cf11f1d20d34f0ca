// The scan object and entry over the board module TRN31032 on a simulated
// board, as a host drives them: the sheets in the scanner's feeder come back
// as rows (gray inverted) or as the Group 4 stream (bit-reversed), two-sided
// sheets side by side, and a board that is not there keeps its status.

#include <tiffio.h>
#include <windows.h>

#include <cstring>
#include <map>

#include "acbboard/board.h"
#include "entry_fixture.h"
#include "win/kernel/host.h"

namespace {

using AcbOpenEntry = DWORD(WINAPI*)(LPCSTR, DWORD*);
using AcbBoardEntry = DWORD(WINAPI*)(DWORD);

template <typename Entry>
Entry entry(HMODULE library, const char* name) {
  return reinterpret_cast<Entry>(reinterpret_cast<void (*)()>(GetProcAddress(library, name)));
}

constexpr int kDpi = 300;
constexpr int kWidth = 2550, kHeight = 3300;  // a letter sheet at 300 dpi

// A sheet as a netpbm file holds it, and its pixels.
struct Sheet {
  int samples;  // 1 bitonal (bits = 1), 1 gray, 3 colour (8 bits each)
  bool bitonal;
  std::vector<BYTE> rows;  // the file's rows, packed as the file packs them

  size_t row_bytes() const { return bitonal ? (kWidth + 7) / 8 : static_cast<size_t>(kWidth) * samples; }
  std::string file() const {
    const char* magic = bitonal ? "P4" : samples == 3 ? "P6" : "P5";
    std::string text = std::string(magic) + "\n" + std::to_string(kWidth) + " " + std::to_string(kHeight) +
                       (bitonal ? "\n" : "\n255\n");
    return text + std::string(rows.begin(), rows.end());
  }
};

// Bars, steps and a diagonal, different for each seed, so a page taken
// for another or shifted by a row shows.
Sheet make_sheet(int samples, bool bitonal, int seed) {
  Sheet s{samples, bitonal, {}};
  s.rows.resize(s.row_bytes() * kHeight);
  for (int y = 0; y < kHeight; ++y) {
    BYTE* row = &s.rows[s.row_bytes() * static_cast<size_t>(y)];
    for (int x = 0; x < kWidth; ++x) {
      if (bitonal) {
        const bool black = ((x / (20 + seed)) + (y / 30)) % 3 == 0 || (x + seed * 7) % 997 == y % 997;
        if (black) row[x / 8] |= static_cast<BYTE>(0x80 >> (x % 8));
      } else {
        for (int c = 0; c < samples; ++c) row[x * samples + c] = static_cast<BYTE>((x / 3 + y * (c + 1) + seed) & 0xFF);
      }
    }
  }
  return s;
}

class BoardScan : public isistest::EntryTest {
 protected:
  void SetUp() override {
    EntryTest::SetUp();
    if (HasFatalFailure()) return;
    acbboard::register_board_model();
    // The module's scanner database and defaults, and the source "Isis" that names it.
    ztest::write_file("C:\\ZIVRA\\DRIVERS\\BPDRIVER.DAT",
                      ztest::read_file(std::string(TILDA_TEST_FIXTURES) + "/BPDRIVER.DAT"));
    ztest::write_file(isistest::windows_file("Zivra200.ini"),
                      "[Defaults]\r\nDirectory=C:\\ZIVRA\\DRIVERS\r\nZPMPath=" + ztest::output_dir() +
                          "\r\nFilterPath=" + ztest::output_dir() +
                          "\r\n[Sources32_200]\r\nIsis=mod1|TRN31032.ZPM|engine1;Corvid;CV-20;|Corvid|CV-20\r\n");
    default_source("Isis");
    ::remove(isistest::windows_file("ZvrParams.ini").c_str());
    // The board libraries and the driver image from the output folder.
    ::setenv("ZIVRA_MODULE_PATH", ztest::output_dir().c_str(), 1);
  }
  void TearDown() override {
    driver_.reset();
    if (acb_ != 0) {
      entry<AcbBoardEntry>(acb_, "AcbClose")(1);
      FreeLibrary(acb_);
    }
    zwin::kernel::unload_service("acb");
    zwin::kernel::configure_bus({});  // the next test's board, or none
    ::unsetenv("ZIVRA_MODULE_PATH");
    EntryTest::TearDown();
  }

  // The sheets (and backs) as files of the feeder's folder.
  std::string feeder(const std::vector<Sheet>& sides, bool backs) {
    const std::string folder = "C:\\PAGES\\" + std::to_string(++feeders_);
    for (size_t i = 0; i < sides.size(); ++i) {
      const size_t sheet = backs ? i / 2 + 1 : i + 1;
      const char* ext = sides[i].bitonal ? ".pbm" : sides[i].samples == 3 ? ".ppm" : ".pgm";
      const std::string name = "sheet-00" + std::to_string(sheet) + (backs && i % 2 == 1 ? "-back" : "") + ext;
      ztest::write_file(folder + "\\" + name, sides[i].file());
    }
    return ztest::native(folder);
  }
  // One board on the bus with its OS running, the scanner's feeder filled,
  // as the board's loader leaves it.
  void board(const std::string& pages, bool backs) {
    zwin::kernel::pci::SlotConfig slot;
    slot.vector = 59;
    slot.properties = {{"PromKind", "0"},        {"Os", "1"},
                       {"Primitives", "1"},      {"BoardModel", "11"},
                       {"Scanner", "attribute"}, {"ScannerMake", "Corvid"},
                       {"ScannerModel", "CV-20"}, {"ScannerDatabase", ACB_SCANNER_DB},
                       {"ScannerPages", pages},  {"ScannerItems", "1=1"},
                       {"MemorySize", "0x4000000"}};
    if (backs) slot.properties["ScannerBackSide"] = "1";
    zwin::kernel::configure_bus({slot});
    acb_ = LoadLibraryA("AcbWin32.Dll");
    ASSERT_NE(acb_, HMODULE{0});
    DWORD index = 0;
    ASSERT_EQ(entry<AcbOpenEntry>(acb_, "AcbOpen")("engine1", &index), 0u);
    ASSERT_EQ(entry<AcbBoardEntry>(acb_, "AcbResetACBOS")(1), 0u);
    ASSERT_EQ(entry<AcbBoardEntry>(acb_, "AcbInitACBOS")(1), 0u);
  }
  // The session open with the sheet's kind of page; 1 rows, 4 the stream.
  isishost::DriverInstance& session(const Sheet& kind, LONG compression, LONG scanType = 2) {
    isishost::DriverInstance& d = opened(false);
    LONG dpi[2] = {kDpi, 1};
    EXPECT_EQ(d.send(SCAN_PARM_SET_RATIONAL, pix_value(PARM_XRESOLUTION), dpi), 0);
    EXPECT_EQ(set(d, PARM_SAMPLESPERPIXEL, kind.samples), 0);
    EXPECT_EQ(set(d, PARM_BITSPERSAMPLE, kind.bitonal ? 1 : 8), 0);
    EXPECT_EQ(set(d, PARM_COMPRESSION, compression), 0);
    EXPECT_EQ(set(d, PARM_DETECTPAGESIZE, 1), 0);
    EXPECT_EQ(set(d, PARM_SCANTYPE, scanType), 0);
    EXPECT_EQ(set(d, PARM_SCANAHEAD, scanType == 4 ? 1 : 0), 0);
    EXPECT_EQ(d.send(SCAN_DRV_NSTACK, 0, &stack_), 0);
    return d;
  }
  static LONG set(isishost::DriverInstance& d, WORD tag, LONG value) {
    return d.send(SCAN_PARM_SET_LONG, pix_value(tag), static_cast<DWORD_PTR>(static_cast<DWORD>(value)));
  }
  static LONG tag(isishost::DriverInstance& d, WORD t) {
    LONG v = 0;
    d.send(SCAN_PARM_GET_LONG, pix_value(t), &v);
    return v;
  }
  LONG start_page(isishost::DriverInstance& d) { return d.send(SCAN_DRV_NPAGE, 0, &page_); }
  // SCAN_DRV_STACK's code, with the answer it wrote.
  SHORT stack(isishost::DriverInstance& d, DWORD* answer) {
    *answer = 99;
    return pix_code(d.send(SCAN_DRV_STACK, 1, answer));
  }

  // The stream of a page in chunks until the end of its zone: the last
  // chunk comes with a byte count, only the call after it ends the zone.
  std::vector<BYTE> stream(isishost::DriverInstance& d) {
    std::vector<BYTE> bytes, chunk(16384);
    LONG result = 0;
    for (int calls = 0; calls < 10000; ++calls) {
      result = d.send(SCAN_DRV_DATA, chunk.size(), chunk.data());
      if (result < 0) break;
      EXPECT_GT(result, 0) << "a count of 0 before the end";
      bytes.insert(bytes.end(), chunk.begin(), chunk.begin() + result);
    }
    EXPECT_EQ(result, static_cast<LONG>(0xEE560000u));
    EXPECT_EQ(d.send(SCAN_DRV_DATA, chunk.size(), chunk.data()), static_cast<LONG>(0xEE560000u)) << "again";
    return bytes;
  }
  // The rows of a page, `per` rows a call; the call with the last rows ends
  // the zone and every call after it too, with nothing.
  std::vector<BYTE> rows(isishost::DriverInstance& d, size_t rowBytes, size_t per) {
    std::vector<BYTE> all, buffer(rowBytes * per);
    LONG result = 0;
    for (int calls = 0; calls < kHeight + 1; ++calls) {
      result = d.send(SCAN_DRV_DATA, buffer.size(), buffer.data());
      const SHORT code = pix_code(result);
      const size_t got = result >= 0 ? static_cast<size_t>(result) : buffer.size();
      if (result >= 0) {
        EXPECT_EQ(got, buffer.size()) << "whole rows while rows remain";
      }
      if (code == PIX_ERR_END_OF_ZONE) {
        // The rows of the last call are there though its count is the end's code.
        const size_t left = kHeight * rowBytes - all.size();
        EXPECT_GT(left, 0u) << "the end comes with the last rows, not after them";
        EXPECT_LE(left, buffer.size());
        all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(left));
        break;
      }
      if (result < 0) break;
      all.insert(all.end(), buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(got));
    }
    EXPECT_EQ(pix_code(result), PIX_ERR_END_OF_ZONE);
    EXPECT_EQ(d.send(SCAN_DRV_DATA, buffer.size(), buffer.data()), static_cast<LONG>(0xEE560000u)) << "again";
    return all;
  }

  // A Group 4 strip (first bit in the high bit of each byte) as rows.
  static std::vector<BYTE> decode_g4(const std::vector<BYTE>& strip, int width, int height) {
    const std::string path = ztest::native("C:\\PAGES\\strip.tif");
    TIFF* out = TIFFOpen(path.c_str(), "w");
    EXPECT_NE(out, nullptr);
    if (out == nullptr) return {};
    TIFFSetField(out, TIFFTAG_IMAGEWIDTH, static_cast<uint32_t>(width));
    TIFFSetField(out, TIFFTAG_IMAGELENGTH, static_cast<uint32_t>(height));
    TIFFSetField(out, TIFFTAG_BITSPERSAMPLE, 1);
    TIFFSetField(out, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(out, TIFFTAG_COMPRESSION, COMPRESSION_CCITTFAX4);
    TIFFSetField(out, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_MINISWHITE);
    TIFFSetField(out, TIFFTAG_FILLORDER, FILLORDER_MSB2LSB);
    TIFFSetField(out, TIFFTAG_ROWSPERSTRIP, static_cast<uint32_t>(height));
    TIFFWriteRawStrip(out, 0, const_cast<BYTE*>(strip.data()), static_cast<tmsize_t>(strip.size()));
    TIFFClose(out);
    std::vector<BYTE> rows;
    TIFF* in = TIFFOpen(path.c_str(), "r");
    EXPECT_NE(in, nullptr);
    if (in == nullptr) return rows;
    const size_t rowBytes = (static_cast<size_t>(width) + 7) / 8;
    rows.resize(rowBytes * static_cast<size_t>(height));
    for (int y = 0; y < height; ++y) {
      if (TIFFReadScanline(in, &rows[rowBytes * static_cast<size_t>(y)], static_cast<uint32_t>(y)) < 0) break;
    }
    TIFFClose(in);
    return rows;
  }

  HMODULE acb_ = 0;
  int feeders_ = 0;
  PixLink stack_{}, page_{};
};

TEST_F(BoardScan, AGroup4PageIsTheSheetInTheHostsBitOrder) {
  const Sheet sheet = make_sheet(1, true, 1);
  board(feeder({sheet}, false), false);
  if (HasFatalFailure()) return;
  isishost::DriverInstance& d = session(sheet, 4);
  ASSERT_EQ(start_page(d), 0);
  EXPECT_EQ(tag(d, PARM_IMAGEWIDTH), kWidth);
  EXPECT_EQ(tag(d, PARM_IMAGELENGTH), kHeight);
  const std::vector<BYTE> strip = stream(d);
  EXPECT_EQ(registry_text("Last RA61Error"), "-296353792 (0xee560000) [-4522,0]");
  ASSERT_FALSE(strip.empty());
  EXPECT_TRUE(decode_g4(strip, kWidth, kHeight) == sheet.rows) << "the stream decodes to the sheet";
  EXPECT_EQ(d.send(SCAN_DRV_EPAGE), 0);
  // This scanner cannot sense paper: the stack cannot tell, the page start can.
  DWORD answer = 0;
  EXPECT_EQ(stack(d, &answer), PIX_ERR_CANT_TELL_PAPER);
  EXPECT_EQ(answer, 0u);
  EXPECT_EQ(pix_code(start_page(d)), PIX_ERR_NO_PAPER);
  EXPECT_EQ(d.send(SCAN_DRV_ESTACK), 0);
}

struct RowsCase {
  const char* name;
  int samples;
  bool bitonal;
  size_t rowsPerCall;
};

// Bitonal and colour rows are the sheet's; gray rows come inverted
// (0 white), colour as red, green and blue of each pixel.
TEST_F(BoardScan, RowsAreTheSheetsRows) {
  const RowsCase cases[] = {
      {"bitonal, a row a call", 1, true, 1},
      {"bitonal, the last call holds fewer rows than asked", 1, true, 7},
      {"gray", 1, false, 12},  // a count is 16 bits: at most 32,767 bytes a call
      {"colour", 3, false, 4},
  };
  for (const RowsCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Sheet sheet = make_sheet(c.samples, c.bitonal, 2);
    board(feeder({sheet}, false), false);
    if (HasFatalFailure()) return;
    isishost::DriverInstance& d = session(sheet, 1);
    ASSERT_EQ(start_page(d), 0);
    BYTE small[4];
    ASSERT_LT(sizeof small, sheet.row_bytes());
    EXPECT_EQ(d.send(SCAN_DRV_DATA, sizeof small, small), 0) << "less than a row gives nothing";
    std::vector<BYTE> want = sheet.rows;
    if (!c.bitonal && c.samples == 1) {
      for (BYTE& b : want) b = static_cast<BYTE>(255 - b);
    }
    EXPECT_TRUE(rows(d, sheet.row_bytes(), c.rowsPerCall) == want);
    EXPECT_EQ(d.send(SCAN_DRV_EPAGE), 0);
    EXPECT_EQ(d.send(SCAN_DRV_ESTACK), 0);
    driver_.reset();
    entry<AcbBoardEntry>(acb_, "AcbClose")(1);
    FreeLibrary(acb_);
    acb_ = 0;
    zwin::kernel::unload_service("acb");
  }
}

// Two-sided sheets scanned ahead: each sheet's front, then its back, then
// the next sheet, until the feeder is empty.
TEST_F(BoardScan, TwoSidedSheetsComeSideBySide) {
  const std::vector<Sheet> sides = {make_sheet(1, true, 3), make_sheet(1, true, 4), make_sheet(1, true, 5),
                                    make_sheet(1, true, 6)};
  board(feeder(sides, true), true);
  if (HasFatalFailure()) return;
  isishost::DriverInstance& d = session(sides[0], 4, 4);
  for (size_t i = 0; i < sides.size(); ++i) {
    SCOPED_TRACE(i);
    ASSERT_EQ(start_page(d), 0);
    EXPECT_TRUE(decode_g4(stream(d), kWidth, kHeight) == sides[i].rows);
    ASSERT_EQ(d.send(SCAN_DRV_EPAGE), 0);
  }
  EXPECT_EQ(pix_code(start_page(d)), PIX_ERR_NO_PAPER);
  EXPECT_EQ(d.send(SCAN_DRV_ESTACK), 0);
}

// A page ended before its end stops the scan; the next page start scans
// the next sheet whole.
TEST_F(BoardScan, APageEndedEarlyLeavesTheNextSheetWhole) {
  const std::vector<Sheet> sheets = {make_sheet(1, true, 7), make_sheet(1, true, 8)};
  board(feeder(sheets, false), false);
  if (HasFatalFailure()) return;
  isishost::DriverInstance& d = session(sheets[0], 4);
  ASSERT_EQ(start_page(d), 0);
  BYTE some[256];
  EXPECT_EQ(d.send(SCAN_DRV_DATA, sizeof some, some), static_cast<LONG>(sizeof some));
  ASSERT_EQ(d.send(SCAN_DRV_EPAGE), 0);
  EXPECT_EQ(pix_code(d.send(SCAN_DRV_DATA, sizeof some, some)), PIX_ERR_CANCELLED) << "the page is gone";
  ASSERT_EQ(start_page(d), 0);
  EXPECT_TRUE(decode_g4(stream(d), kWidth, kHeight) == sheets[1].rows);
  EXPECT_EQ(d.send(SCAN_DRV_EPAGE), 0);
}

// Without the board the module cannot open its session: the driver starts
// without one, answers -4400 to what needs it and keeps the module's status.
TEST_F(BoardScan, NoBoardNoSession) {
  isishost::DriverInstance& d = driver(false);
  EXPECT_EQ(d.send(SCAN_DRV_INITIALIZE), 0);
  EXPECT_EQ(d.send(SCAN_DRV_SPAGE), static_cast<LONG>(0xEED00000u));
  LONG v = 0;
  EXPECT_EQ(d.send(SCAN_PARM_GET_LONG, pix_value(PARM_BITSPERSAMPLE), &v), static_cast<LONG>(0xEED00000u));
  const std::string status = registry_text("Last ZERR");
  EXPECT_FALSE(status.empty());
  EXPECT_NE(status.rfind("0 ", 0), 0u);
}

}  // namespace
