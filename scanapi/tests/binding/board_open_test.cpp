// Board open and close over the stand-in access library: the master and the
// slave with their checks, the firmware versions, the software path, and the
// board closed and opened again around a loader run.

#include "board_session_fixture.h"
#include "zpm310.h"

namespace zrqtest {
namespace {

using BoardOpenTest = BoardSessionTest;

TEST_F(BoardOpenTest, TheMasterBoard) {
  ::setenv("ACB_STUB_PCB_ANSWER_142", "40:3412aaaa", 1);
  ::setenv("ACB_STUB_PCB_ANSWER_202", "40:0200", 1);
  ::setenv("ACB_STUB_PCB_ANSWER_252", "40:0700", 1);
  HANDLE s = board_session();
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  ZVSession& r = record(s);
  EXPECT_TRUE(r.bBoardOpen);
  EXPECT_TRUE(r.bHardware);
  EXPECT_FALSE(r.bSlaveOpen);
  EXPECT_EQ(r.board[0].hdl, 0u);
  EXPECT_EQ(r.board[0].hReplyQueue, 13u);
  EXPECT_EQ(r.board[0].modelCode, 3u);
  EXPECT_EQ(r.board[0].dwMemorySize, 0x1000000u);
  EXPECT_EQ(r.uACBScannerVersion, 0x1234u);
  EXPECT_EQ(r.uACBImagingVersion, 2u);
  EXPECT_EQ(r.uACBSkewVersion, 7u);
  EXPECT_EQ(r.wTimeout, 30u);
  EXPECT_EQ(number(s, ZVS_dwFormat), 8u);
  EXPECT_EQ(number(s, ZVS_dwFormat, -1), 0x35Fu);
  EXPECT_NE(r.hScheduler, 0u);
  EXPECT_EQ(traced_codes(true), (std::vector<std::string>{"0:29", "0:56", "0:142", "0:202", "0:182", "0:462", "0:542", "0:332",
                                               "0:252"}));
  EXPECT_EQ(zrq::acb::use_count(), 1);

  EXPECT_EQ(ZVBoardOpen(s), -111) << "a second open changes nothing";
  EXPECT_TRUE(traced_codes(true).empty());
  EXPECT_EQ(ZVBoardClose(s), ZERR_OK);
  EXPECT_EQ(traced_codes(true), std::vector<std::string>{"0:30"});
  EXPECT_FALSE(r.bBoardOpen);
  EXPECT_EQ(zrq::acb::use_count(), 0);
  EXPECT_NE(r.hScheduler, 0u) << "the scheduler outlives the boards";
  EXPECT_EQ(ZVBoardClose(s), -110);
}

TEST_F(BoardOpenTest, MasterAndSlave) {
  struct Case {
    const char* what;
    unsigned masterModel, slaveModel, masterMemory, slaveMemory;
    bool slaveOpens;
    ZERR status;
    bool slaveOpen;
  };
  const Case cases[] = {
      {"a matching pair", 1, 1, 0x1000000, 0x1000000, true, ZERR_OK, true},
      {"class 2 master, class 5 slave", 3, 12, 0x1000000, 0x2000000, true, ZERR_OK, true},
      {"class 4 master, class 3 slave", 11, 6, 0x1000000, 0x1000000, true, -204, false},
      {"a slave with less memory", 1, 1, 0x2000000, 0x1000000, true, -205, false},
      {"a slave that does not open", 1, 1, 0x1000000, 0x1000000, false, ZERR_OK, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    board_info(0, c.masterModel, c.masterMemory, 0);
    board_info(1, c.slaveModel, 0, c.slaveMemory);
    if (!c.slaveOpens) ::setenv("ACB_STUB_OPEN_FAIL", "ENGINE1", 1);
    HANDLE s = board_session("ENGINE1");
    EXPECT_EQ(ZVBoardOpen(s), c.status);
    EXPECT_EQ(record(s).bSlaveOpen != FALSE, c.slaveOpen);
    EXPECT_EQ(record(s).bBoardOpen != FALSE, c.status == ZERR_OK);
    if (c.status != ZERR_OK) {
      EXPECT_EQ(zrq::acb::use_count(), 0) << "both boards closed again";
      EXPECT_EQ(record(s).hScheduler, 0u);
      EXPECT_EQ(ZVBoardClose(s), -110);
    }
    close(s);
    EXPECT_EQ(zrq::acb::use_count(), 0);
    ::unsetenv("ACB_STUB_OPEN_FAIL");
    traced_codes(true);
  }
}

TEST_F(BoardOpenTest, BoardsThatDoNotOpen) {
  HANDLE s = board_session();
  ::setenv("ACB_STUB_OPEN_FAIL", "ENGINE0", 1);
  EXPECT_EQ(ZVBoardOpen(s), ZRQStatusXlate(0x4000300E, 0));
  EXPECT_FALSE(record(s).bBoardOpen);
  EXPECT_EQ(zrq::acb::use_count(), 0) << "a board that did not open holds no reference";
  ::unsetenv("ACB_STUB_OPEN_FAIL");
  std::strcpy(record(s).board[0].szName, "");
  EXPECT_EQ(ZVBoardOpen(s), -32440);
  // Without the board libraries.
  std::strcpy(record(s).board[0].szName, "ENGINE0");
  install_board_stubs(AccessStub::kFull, false);
  EXPECT_EQ(ZVBoardOpen(s), 0x8204);
  EXPECT_EQ(zrq::acb::use_count(), 0);
  EXPECT_EQ(ZVBoardOpen(static_cast<HANDLE>(77)), ZERR_BAD_HANDLE);
}

TEST_F(BoardOpenTest, TheSoftwarePath) {
  HANDLE fresh = open();
  EXPECT_EQ(ZVBoardClose(fresh), ZERR_BAD_HANDLE) << "no module to close";
  HANDLE s = open();
  ASSERT_EQ(set_text(s, ZVS_szActiveSource, "Soft"), ZERR_OK);
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  EXPECT_FALSE(record(s).bHardware);
  EXPECT_NE(record(s).hSweng, 0u);
  EXPECT_EQ(number(s, ZVS_dwFormat), 16u);
  EXPECT_TRUE(traced_codes(true).empty()) << "no board command";
  EXPECT_EQ(zrq::acb::use_count(), 0);
  EXPECT_EQ(ZVBoardClose(s), ZERR_OK);
  EXPECT_EQ(record(s).hSweng, 0u);
}

TEST_F(BoardOpenTest, ALoaderRunClosesAndReopensTheBoard) {
  ::setenv("ACB_STUB_LOADER_TRACE", ztest::native("C:\\loader-trace.txt").c_str(), 1);
  HANDLE s = board_session();
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  traced_codes(true);
  EXPECT_EQ(ZVBoardLoad(s, nullptr, 0, "LOADOS\r\n", 9, nullptr, 0), ZERR_OK);
  const std::vector<std::string> issued = traced_codes(true);
  ASSERT_GE(issued.size(), 3u);
  EXPECT_EQ(issued[0], "0:30") << "closed before the run";
  EXPECT_EQ(issued[1], "0:29") << "opened again after it";
  EXPECT_TRUE(record(s).bBoardOpen);
  EXPECT_EQ(zrq::acb::use_count(), 1);
}

// The close takes the annotation font off every board that holds it before
// the board closes, and destroys the per-source process module last.
TEST_F(BoardOpenTest, TheCloseTakesTheFontOffAndTheModuleAway) {
  board_info(1, 3, 0x1000000, 0);
  board_info(0, 3, 0x1000000, 0);
  HANDLE s = board_session("ENGINE1");
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  traced();
  ZVSession& r = record(s);
  r.board[0].bFontLoaded = TRUE;
  r.board[0].fontRegistration = 0x55;
  r.board[1].bFontLoaded = FALSE;
  ZPMHandle module = 0;
  ASSERT_EQ(ZPM_ProcessCreate((ztest::output_dir() + "\\TESTROT.ZPM").c_str(), nullptr, &module), ZERR_OK);
  r.hBRX = module;
  ASSERT_EQ(ZVBoardClose(s), ZERR_OK);
  const std::vector<TracedBlock> closing = traced();
  std::vector<std::string> codes;
  for (const TracedBlock& b : closing) codes.push_back(b.board + ":" + b.code);
  EXPECT_EQ(codes, (std::vector<std::string>{"0:339", "0:9", "0:30", "1:30"}));
  ASSERT_EQ(closing.size(), 4u);
  EXPECT_EQ(closing[0].parameters, std::vector<uint32_t>{0x55});
  EXPECT_EQ(closing[1].parameters, (std::vector<uint32_t>{32, 1, 0}));
  EXPECT_FALSE(r.board[0].bFontLoaded);
  EXPECT_EQ(r.hBRX, 0u);
  // A module that will not go is the close's failure, and stays.
  ASSERT_EQ(ZVBoardOpen(s), ZERR_OK);
  r.hBRX = 0x7777;
  EXPECT_NE(ZVBoardClose(s), ZERR_OK);
  EXPECT_EQ(r.hBRX, 0x7777u);
  EXPECT_FALSE(r.bBoardOpen) << "the boards are closed all the same";
  r.hBRX = 0;
}

}  // namespace
}  // namespace zrqtest
