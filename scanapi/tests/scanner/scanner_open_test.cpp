// Scanner open and close over the stand-in access library: the make and
// model check of the board's scanner firmware against the scanner database,
// the reservation with its attribute handles, and the release.

#include "board_session_fixture.h"
#include "scanner/scanner_io.h"

namespace zrqtest {
namespace {

using ScannerOpenTest = BoardSessionTest;

TEST_F(ScannerOpenTest, TheBoardsScannerMustBeTheSourcesScanner) {
  struct Case {
    const char* what;
    const char* make;   // the source's tokens, or those of "Desk" (Basalt BX-4000: loader make 3, model 40)
    const char* model;
    const char* status;  // of command 157: make code at 40, model code at 54
    ZERR result;
  };
  const Case cases[] = {
      {"the same make and model", nullptr, nullptr, "40:0300;54:2800", ZERR_OK},
      {"a model one above, for a loader make other than 1", nullptr, nullptr, "40:0300;54:2900", -237},
      // Atlas AS-1: a model of type 11 (loader make 11, model 1).
      {"make 0 from a scanner of type 11", "Atlas", "AS-1", "40:0000;54:0100", ZERR_OK},
      {"another make from a scanner of type 11", "Atlas", "AS-1", "40:0500;54:0100", -236},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::setenv("ACB_STUB_PCB_ANSWER_157", c.status, 1);
    HANDLE s = opened_board(3);
    if (c.make != nullptr) {
      std::strcpy(record(s).szMakeToken, c.make);
      std::strcpy(record(s).szModelToken, c.model);
    }
    EXPECT_EQ(ZVScannerOpen(s), c.result);
    EXPECT_EQ(record(s).bReserved != FALSE, c.result == ZERR_OK);
    close(s);
  }
  // Another make whose model is not of type 11 in the database fails.
  ::setenv("ACB_STUB_PCB_ANSWER_157", "40:0500;54:2800", 1);
  HANDLE s = opened_board(3);
  EXPECT_EQ(ZVScannerOpen(s), -236);
  EXPECT_FALSE(record(s).bReserved);
  // A scanner status that cannot be read is a wrong make.
  ::setenv("ACB_STUB_PCB_STATUS_157", "40001001", 1);
  EXPECT_EQ(ZVScannerOpen(s), -236);
  EXPECT_EQ(traced_codes(), (std::vector<std::string>{"157", "157"}));
}

TEST_F(ScannerOpenTest, ReserveAndRelease) {
  HANDLE s = opened_board(3);  // a block scanner
  EXPECT_EQ(ZVScannerOpen(s), ZERR_OK);
  EXPECT_TRUE(record(s).bReserved);
  EXPECT_TRUE(record(s).board[0].bScanResv);
  // Checked, reserved, the block read, then the settings read and written once.
  EXPECT_EQ(traced_codes(), (std::vector<std::string>{"157", "148", "143", "143", "144", "143"}));
  EXPECT_EQ(ZVScannerOpen(s), -41) << "already open";
  EXPECT_TRUE(traced_codes().empty());
  EXPECT_EQ(ZVScannerClose(s), ZERR_OK);
  EXPECT_EQ(traced_codes(), std::vector<std::string>{"149"});
  EXPECT_FALSE(record(s).bReserved);
  EXPECT_EQ(ZVScannerClose(s), -112) << "not reserved";

  // A scanner that another holds is not reserved.
  ::setenv("ACB_STUB_PCB_ANSWER_148", "44:0100", 1);
  EXPECT_EQ(ZVScannerOpen(s), -41);
  EXPECT_FALSE(record(s).bReserved);
  EXPECT_FALSE(record(s).board[0].bScanResv);
}

// The duplex and scan-mode capabilities follow the scanner's function
// capability (block byte 88; attribute 11 read as a capability).
TEST_F(ScannerOpenTest, CapabilitiesFromTheFunctionWord) {
  struct Case {
    const char* what;
    unsigned model;
    const char* answer;  // of 143 or 158
    DWORD duplex;
    DWORD scanModes;
  };
  const Case cases[] = {
      {"a block scanner of both sides and every mode", 3, "128:4c080000", 2, 0x8007},
      {"a block scanner of one side and the plain mode", 3, "", 0, 2},
      // Every capability reads 0x45 (the Kodak filters need bit 0x1).
      {"an attribute scanner of both sides", 11, "56:01000000;64:45000000", 2, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::setenv(c.model == 11 ? "ACB_STUB_PCB_ANSWER_158" : "ACB_STUB_PCB_ANSWER_143", c.answer, 1);
    HANDLE s = opened_board(c.model);
    ASSERT_EQ(ZVScannerOpen(s), ZERR_OK);
    EXPECT_EQ(number(s, ZVS_bDuplex, -1), c.duplex);
    EXPECT_EQ(number(s, ZVS_bBacksideEnable, -1), c.duplex);
    EXPECT_EQ(number(s, ZVS_uScanMode, -1), c.scanModes);
    EXPECT_TRUE(record(s).bPickRectCap);
    close(s);
  }
}

TEST_F(ScannerOpenTest, AttributeScannersOpenTheirHandles) {
  ::setenv("ACB_STUB_PCB_ANSWER_158", "56:01000000;64:01000000", 1);  // handle 1, a back side
  HANDLE s = opened_board(11);
  EXPECT_EQ(ZVScannerOpen(s), ZERR_OK);
  const std::vector<std::string> opening = traced_codes();
  ASSERT_GE(opening.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(opening.begin(), opening.begin() + 5),
            (std::vector<std::string>{"157", "148", "158 7/0", "158 3/17", "158 8/0"}));
  EXPECT_EQ(record(s).board[0].hScan[0], 1u);
  EXPECT_EQ(record(s).board[0].scanFlags, 1u);
  // The board's close closes the scanner first.
  EXPECT_EQ(ZVBoardClose(s), ZERR_OK);
  EXPECT_EQ(traced_codes(), (std::vector<std::string>{"158 9/0", "158 9/0", "149", "30"}));
  EXPECT_FALSE(record(s).bReserved);
}

TEST_F(ScannerOpenTest, ASoftwareSourceOpensItsModule) {
  Trace modules;
  HANDLE s = open();
  ASSERT_EQ(set_text(s, ZVS_szActiveSource, "Soft"), ZERR_OK);
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  modules.clear();  // the module's creation loaded its settings once already
  EXPECT_EQ(ZVScannerOpen(s), ZERR_OK);
  EXPECT_EQ(modules.lines_of("command 51").size(), 1u);
  EXPECT_EQ(modules.lines_of("command 5").size(), 1u);
  EXPECT_TRUE(record(s).bReserved);
  EXPECT_EQ(ZVScannerClose(s), ZERR_OK);
  EXPECT_EQ(modules.lines_of("command 52").size(), 1u);
  EXPECT_TRUE(traced_codes().empty());
}

// A block scanner's capabilities come from its block: the modes' capability
// half, and the make-specific options from its type, model and board
// functions.
TEST_F(ScannerOpenTest, ABlockScannersOptions) {
  struct Case {
    const char* what;
    unsigned model;
    const char* block;  // the answer of 143: type at 40, model at 54, board functions at 166 (density 0x10)
    DWORD ace, panel, fujitsu, zoom, ricoh;
  };
  const Case cases[] = {
      {"ACE with its panel (contrast capability 0x200)", 3, "40:0100;166:0400;124:0002", 1, 1, 0, 1, 0},
      {"ACE without the panel", 3, "40:0100;166:0400", 1, 0, 0, 1, 0},
      {"the Fujitsu option on a board of class 2", 3, "40:0000;166:0400", 0, 0, 1, 1, 0},
      {"the Fujitsu option on a board of class 3", 6, "40:0000;166:0400", 0, 0, 1, 0, 0},
      {"no option board", 3, "40:0000", 0, 0, 0, 1, 0},
      {"the Ricoh option of model 1", 3, "40:0300;54:0100", 0, 0, 0, 1, 1},
  };
  ::setenv("ACB_STUB_PCB_ANSWER_152", "128:04460000", 1);  // the option's pages are taken ("F")
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::setenv("ACB_STUB_PCB_ANSWER_143", (std::string(c.block) + ";94:1000;108:3f000000").c_str(), 1);
    HANDLE s = opened_board(c.model);
    ASSERT_EQ(ZVScannerOpen(s), ZERR_OK);
    const ZVSession& r = record(s);
    EXPECT_EQ(zrq::scanner::cap(r, ZVS_bBHAceEnable), c.ace);
    EXPECT_EQ(r.bBHAceEnable != 0, c.ace != 0) << "the option follows its capability";
    EXPECT_EQ(zrq::scanner::cap(r, ZVS_bAcePanel), c.panel);
    EXPECT_EQ(zrq::scanner::cap(r, ZVS_bFujitIPCEnable), c.fujitsu);
    EXPECT_EQ(r.bFujitIPCEnable != 0, c.fujitsu != 0);
    EXPECT_EQ(zrq::scanner::cap(r, ZVS_bFujitZoomEnable), c.zoom);
    EXPECT_EQ(zrq::scanner::cap(r, ZVS_bRicohIPEnable), c.ricoh);
    EXPECT_EQ(r.bRicohIPEnable != 0, c.ricoh != 0);
    EXPECT_EQ(zrq::scanner::cap(r, ZVS_srGet_modes_dpi), 0x3Fu) << "the block's capability half";
    EXPECT_EQ(zrq::scanner::cap(r, ZVS_wfScanStop), 3u);
    EXPECT_EQ(zrq::scanner::cap(r, ZVS_bHdwrIPConv), 0u);
    EXPECT_EQ(zrq::scanner::cap(r, ZVS_bPatchTrigger), 0u);
    // The close forgets them.
    ASSERT_EQ(ZVScannerClose(s), ZERR_OK);
    EXPECT_EQ(zrq::scanner::cap(r, ZVS_bBHAceEnable), 0u);
    EXPECT_FALSE(r.bFujitIPCEnable);
    EXPECT_FALSE(r.bPickRectCap);
    close(s);
  }
}

// A software source's formats follow the data types it scans: data type 0x4
// adds G4 (0x8) and the formats every data type allows; a format value with
// 0x8 becomes G4 alone. Its scanner options are cleared.
TEST_F(ScannerOpenTest, ASoftwareSourcesFormats) {
  HANDLE s = open();
  ASSERT_EQ(set_text(s, ZVS_szActiveSource, "Soft"), ZERR_OK);
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  ZVSession& r = record(s);
  const DWORD before = zrq::scanner::cap(r, ZVS_dwFormat);
  zrq::scanner::set_cap(r, ZVS_srGet_modes_data_type, 0x4);
  zrq::scanner::set_cap(r, ZVS_bFujitIPCEnable, 1);
  r.bFujitIPCEnable = TRUE;
  r.dwFormat = 0x18;
  ASSERT_EQ(ZVScannerOpen(s), ZERR_OK);
  EXPECT_EQ(zrq::scanner::cap(r, ZVS_dwFormat), before | 0x10000A8u);
  EXPECT_EQ(r.dwFormat, 0x8u);
  EXPECT_EQ(zrq::scanner::cap(r, ZVS_bFujitIPCEnable), 0u);
  EXPECT_FALSE(r.bFujitIPCEnable);
}

}  // namespace
}  // namespace zrqtest
