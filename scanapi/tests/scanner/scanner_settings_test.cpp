// The scanner settings moved to and from the scanner over the stand-in access
// library: the block of a block scanner and its seven mode values, the items
// of an attribute scanner in their order, paper out, and the second attempt
// after a stale scanner.

#include "board_session_fixture.h"
#include "tasks/board_tables.h"
#include "scanner/scanner_io.h"
#include "zpm310.h"

namespace zrqtest {
namespace {

class ScannerSettingsTest : public BoardSessionTest {
 protected:
  void SetUp() override {
    BoardSessionTest::SetUp();
    // The block: page 2550 x 3300, density 0x210, function 0x4; the pair 0.
    ::setenv("ACB_STUB_PCB_ANSWER_143", ("76:f609e40c;80:20000000;94:1002;100:" + le_hex(0x4)).c_str(), 1);
  }
  HANDLE scanner(unsigned model) {
    HANDLE s = opened_board(model);
    EXPECT_EQ(ZVScannerOpen(s), ZERR_OK);
    traced();
    return s;
  }
  static std::vector<std::string> codes(const std::vector<TracedBlock>& blocks) {
    std::vector<std::string> out;
    for (const TracedBlock& b : blocks) out.push_back(b.code);
    return out;
  }
};

TEST_F(ScannerSettingsTest, ABlockScanner) {
  HANDLE s = scanner(3);
  ZVSession& r = record(s);
  EXPECT_EQ(r.srGet.modes.dpi, 0x20u);
  EXPECT_EQ(r.srGet.modes.density, 0x200) << "normalised";
  EXPECT_EQ(r.uScanMode, 1u) << "from the function word";
  WORD dims[2];
  std::memcpy(dims, r.sDim, 4);
  EXPECT_EQ(dims[0], 2550);
  EXPECT_EQ(dims[1], 3300);

  r.uScanMode = 4;
  r.srGet.modes.source = 2;
  r.srGet.modes.destination = 1;
  ZERR paper = 99;
  EXPECT_EQ(ZVScannerSetSettings(s, &paper), ZERR_OK);
  EXPECT_EQ(paper, 0);
  const std::vector<TracedBlock> set = traced();
  ASSERT_EQ(codes(set), (std::vector<std::string>{"144", "143"}));
  EXPECT_EQ(set[0].parameters, (std::vector<uint32_t>{0x20, 0, 0x10002, 0x2000000, 0, 0x800, 0}));

  r.uScanMode = 3;
  EXPECT_EQ(ZVScannerSetSettings(s, nullptr), -33);
  EXPECT_TRUE(traced().empty());
}

TEST_F(ScannerSettingsTest, PaperOutIsNoFailure) {
  HANDLE s = scanner(3);
  ::setenv("ACB_STUB_PCB_ANSWER_144", "68:0d100330", 1);
  ZERR paper = 0;
  EXPECT_EQ(ZVScannerSetSettings(s, &paper), ZERR_OK);
  EXPECT_EQ(paper, -37);
}

TEST_F(ScannerSettingsTest, AStaleScannerIsReservedAgainOnce) {
  HANDLE s = scanner(3);
  ::setenv("ACB_STUB_PCB_ANSWER_143", "68:03210000", 1);  // status 0x2103
  EXPECT_NE(ZVScannerGetSettings(s, nullptr), ZERR_OK);
  EXPECT_EQ(codes(traced()), (std::vector<std::string>{"143", "151", "148", "143"}));
  EXPECT_TRUE(record(s).bReserveRetry);
  EXPECT_FALSE(record(s).bScanValid);
  // The next get reserves again first.
  ::setenv("ACB_STUB_PCB_ANSWER_143", "76:f609e40c", 1);
  EXPECT_EQ(ZVScannerGetSettings(s, nullptr), ZERR_OK);
  EXPECT_EQ(codes(traced()), (std::vector<std::string>{"151", "148", "143"}));
  EXPECT_FALSE(record(s).bReserveRetry);
}

TEST_F(ScannerSettingsTest, AnAttributeScannerGetsItsItemsInOrder) {
  ::setenv("ACB_STUB_PCB_ANSWER_158", "56:01000000", 1);  // handle 1, no back side, values 0
  HANDLE s = scanner(11);
  ZVSession& r = record(s);
  r.srGet.modes.dpi = 0x20;
  r.srGet.modes.size = 0x2;
  r.srGet.modes.density = 0x10;
  r.srGet.modes.function = 0x40040;
  r.uScanMode = 1;
  EXPECT_EQ(ZVScannerSetSettings(s, nullptr), ZERR_OK);
  std::vector<std::string> writes;
  for (const TracedBlock& i : traced()) {
    ASSERT_EQ(i.code, "158");
    writes.push_back(std::to_string(i.parameters[1] & 0xFFFF) + "/" + std::to_string(i.parameters[1] >> 16) + "=" +
                     std::to_string(i.parameters[2]));
  }
  // Every capability reads 0: the modes, a zero picking rectangle, the
  // document count, apply, and the page size read back.
  EXPECT_EQ(writes, (std::vector<std::string>{"5/1=32", "5/2=2", "5/5=0", "5/6=0", "5/7=0", "5/8=16", "5/9=0",
                                              "5/10=0", "5/11=68", "5/12=0", "5/13=0", "5/110=0", "5/112=0",
                                              "5/111=0", "5/113=0", "5/176=0", "6/0=0", "2/0=0", "1/3=0", "1/4=0"}))
      << "the function word without 0x40000, with the scan mode's 0x4";
  // Right after the close the scanner is not reserved.
  EXPECT_EQ(ZVScannerClose(s), ZERR_OK);
  EXPECT_EQ(ZVScannerSetSettings(s, nullptr), -112);
}

// The ACE option stands in for density, contrast and the scan mode while it
// writes; the session keeps its own values.
TEST_F(ScannerSettingsTest, TheAceOptionWritesItsOwnModes) {
  struct Case {
    const char* what;
    const char* block;  // type 1 and the option board; the contrast capability
    BOOL panel;
    std::vector<std::string> codes;
  };
  const Case cases[] = {
      {"from the option's function and sensitivity", "40:0100;166:0400;76:f609e40c", FALSE, {"144", "143"}},
      {"the scanner's panel, written twice", "40:0100;166:0400;76:f609e40c;122:0002;124:0002;128:08000000", TRUE,
       {"144", "144", "143"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ::setenv("ACB_STUB_PCB_ANSWER_143", c.block, 1);
    HANDLE s = scanner(3);
    ZVSession& r = record(s);
    ASSERT_TRUE(r.bBHAceEnable);
    r.bAcePanel = c.panel;
    r.srGet.modes.density = 0x10;
    r.srGet.modes.contrast = 0x20;
    r.srGet.modes.function = 0x4;
    r.uScanMode = 3;  // no form, but the option does not look at it
    ASSERT_EQ(ZVScannerSetSettings(s, nullptr), ZERR_OK);
    const std::vector<TracedBlock> set = traced();
    ASSERT_EQ(codes(set), c.codes);
    WORD density = 0x200, contrast = 0x200;
    DWORD function = 0x8;
    if (!c.panel) {
      ASSERT_EQ(ZRQAceDensity(r.wBHAceFunction, r.wBHAceSensitivity, &density), ZERR_OK);
      ASSERT_EQ(ZRQAceContrast(r.wBHAceFunction, r.wBHAceSensitivity, &contrast), ZERR_OK);
      ASSERT_EQ(ZRQAceFunction(r.wBHAceFunction, r.wBHAceSensitivity, &function), ZERR_OK);
    }
    EXPECT_EQ(set[0].parameters[3] >> 16, density);
    EXPECT_EQ(set[0].parameters[4] & 0xFFFF, contrast);
    EXPECT_EQ(set[0].parameters[5] & 0xC0C, function & 0xC0C);
    EXPECT_EQ(r.srGet.modes.density, 0x10) << "the session's own values are back";
    EXPECT_EQ(r.srGet.modes.contrast, 0x20);
    EXPECT_EQ(r.srGet.modes.function, 0x4u);
    close(s);
  }
}

// A duplex job through the slave board: the slave's scanner gets the seven
// values first, with the function word's bit 0x8000.
TEST_F(ScannerSettingsTest, TheSlaveTakesTheModesFirst) {
  ::setenv("ACB_STUB_PCB_ANSWER_143", "76:f609e40c;166:0100", 1);  // duplex through a second board
  board_info(1, 3, 0x1000000, 0);
  board_info(0, 3, 0x1000000, 0);
  HANDLE s = board_session("ENGINE1");
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  ASSERT_TRUE(record(s).bSlaveOpen);
  ASSERT_EQ(ZVScannerOpen(s), ZERR_OK);
  traced();
  ZVSession& r = record(s);
  EXPECT_EQ(zrq::scanner::cap(r, ZVS_bDuplex), 1u);
  ASSERT_TRUE(r.board[1].bScanResv);
  r.bDuplex = TRUE;
  ASSERT_EQ(ZVScannerSetSettings(s, nullptr), ZERR_OK);
  const std::vector<TracedBlock> set = traced();
  std::vector<std::string> where;
  for (const TracedBlock& b : set) where.push_back(b.board + ":" + b.code);
  EXPECT_EQ(where, (std::vector<std::string>{"1:144", "0:144", "0:143"}));
  EXPECT_EQ(set[0].parameters, set[1].parameters);
  EXPECT_EQ(set[1].parameters[5] & 0x8010, 0x8000u) << "duplex through the slave, not by the scanner itself";
  // Without duplex both still take the modes, without bit 0x8000.
  r.bDuplex = FALSE;
  ASSERT_EQ(ZVScannerSetSettings(s, nullptr), ZERR_OK);
  const std::vector<TracedBlock> simplex = traced();
  ASSERT_EQ(simplex.size(), 3u);
  EXPECT_EQ(simplex[0].board, "1");
  EXPECT_EQ(simplex[1].parameters[5] & 0x8000, 0u);
}

// The source's BRX module hears of every write of the settings (command 51),
// after the scanner took them.
TEST_F(ScannerSettingsTest, TheBrxModuleHearsOfTheWrite) {
  HANDLE s = scanner(3);
  Trace modules;
  ZPMHandle module = 0;
  ASSERT_EQ(ZPM_ProcessCreate((ztest::output_dir() + "\\SWSOURCE.ZPM").c_str(), nullptr, &module), ZERR_OK);
  record(s).hBRX = module;
  modules.clear();
  ASSERT_EQ(ZVScannerSetSettings(s, nullptr), ZERR_OK);
  EXPECT_EQ(modules.lines_of("command 51").size(), 1u);
  EXPECT_EQ(codes(traced()), (std::vector<std::string>{"144", "143"}));
}

}  // namespace
}  // namespace zrqtest
