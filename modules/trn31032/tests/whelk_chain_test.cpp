// The module file first in the enhancement scheduler's chain, as the
// enhancement product runs it: the scheduler takes it as its board module,
// routes the board's settings to it, and the module behind it works on the
// page the board module scanned.

#include <cstring>
#include <string>

#include "board_fixture.h"
#include "filterhub.h"
#include "ipl/context.h"
#include "zpm310.h"
#include "zpm_messages.h"

namespace {

using namespace trntest;

constexpr DWORD kSourceGroup = 0x100F0000;
constexpr DWORD kSchedulerSource = 0x100C0010;  // the scheduler's hSource
constexpr DWORD kScannerStatus = 0x41C;         // the module's nScannerStatus
constexpr DWORD kTestDigit = 2;                 // what the test deskew module appends to the image handle

class TrnWhelkChainTest : public TrnBoardTest {
 protected:
  void SetUp() override {
    TrnBoardTest::SetUp();
    main_ini("[Defaults]\r\nDirectory=C:\\ZIVRA\\DRIVERS\r\nZPMPath=" + ztest::output_dir() +
             "\r\nFilterPath=" + ztest::output_dir() + "\r\n");
    ztest::write_file("C:\\WINDOWS\\ZpmWhelk.ini",
                      "[WHELK100_ZPM]\r\nbEnable=1\r\nProcessCount=2\r\nProcess1=TRN31032.ZPM\r\n"
                      "Process2=TESTDSKW.ZPM\r\n");
    LONG count = 0;
    ASSERT_EQ(IPLOpen(&count, nullptr), 0);
  }
  void TearDown() override {
    if (scheduler_ != 0) {
      EXPECT_EQ(ZPM_ProcessDestroy(scheduler_), ZERR_OK);
    }
    TrnBoardTest::TearDown();
    IPLClose(nullptr, nullptr);
  }
  ZERR get(ZPMHandle module, DWORD id, DWORD* value) {
    return ZPM_CallProcessProc(module, ZPM_MSG_GET, id, 0, reinterpret_cast<DWORD_PTR>(value), sizeof *value);
  }
  ZERR command(DWORD number) { return ZPM_CallProcessProc(scheduler_, ZPM_MSG_COMMAND, number, 0, 0, 0); }
  // The chain run repeated while the board has no page yet.
  ZERR run_chain() {
    for (int i = 0; i < 1000; ++i) {
      const ZERR status = command(ZPM_CMD_PROCESS);
      if (status != -115) return status;
    }
    return -115;
  }

  ZPMHandle scheduler_ = 0;
};

TEST_F(TrnWhelkChainTest, TheBoardModuleScansThePageTheNextModuleWorksOn) {
  ztest::write_file("C:\\PAGES\\p1.pbm", "P4\n16 16\n" + std::string(32, '\x0F'));
  auto keys = scanner("CV-20");
  keys["ScannerPages"] = ztest::native("C:\\PAGES");
  board(keys);
  if (HasFatalFailure()) return;

  const std::string path = ztest::output_dir() + "/WHELK100.ZPM";
  ASSERT_EQ(ZPM_ProcessCreate(path.c_str(), nullptr, &scheduler_), ZERR_OK);
  const char ini[] = "ZpmWhelk.ini";
  ASSERT_EQ(ZPM_CallProcessProc(scheduler_, ZPM_MSG_SET, ZPM_SET_INI_FILE, 0, reinterpret_cast<DWORD_PTR>(ini),
                                sizeof ini),
            ZERR_OK);
  ASSERT_EQ(command(ZPM_CMD_LOAD), ZERR_OK);
  DWORD source = 0;
  ASSERT_EQ(get(scheduler_, kSchedulerSource, &source), ZERR_OK);
  ASSERT_NE(source, 0u) << "the board module takes the scheduler's board slot";
  char description[80] = {};
  ASSERT_EQ(ZPM_CallProcessProc(source, ZPM_MSG_GET, ZPM_SET_DESCRIPTION, 0, reinterpret_cast<DWORD_PTR>(description),
                                sizeof description),
            ZERR_OK);
  EXPECT_STREQ(description, "Torrent Hardware ZPM");

  // The configuration and the open go through the scheduler.
  char config[128] = "engine1;Corvid;CV-20;";
  ASSERT_EQ(ZPM_CallProcessProc(scheduler_, ZPM_MSG_SET, kSourceGroup | trn::kConfigStr, 0,
                                reinterpret_cast<DWORD_PTR>(config), sizeof config),
            ZERR_OK);
  ASSERT_EQ(command(trn::kCmdOpenWithReset), ZERR_OK);
  // The scanner's status, asked of the whole chain, read through the
  // scheduler's board group: the module's own value.
  ASSERT_EQ(command(trn::kCmdScannerStatus), ZERR_OK);
  DWORD routed = 0xFFFF, own = 0xEEEE;
  ASSERT_EQ(get(scheduler_, kSourceGroup | kScannerStatus, &routed), ZERR_OK);
  ASSERT_EQ(get(source, kScannerStatus, &own), ZERR_OK);
  EXPECT_EQ(routed, own);

  ASSERT_EQ(command(trn::kCmdJobStart), ZERR_OK);
  ASSERT_EQ(run_chain(), ZERR_OK);
  DWORD page = 0, result = 0;
  ASSERT_EQ(get(source, ZPM_SET_IMAGE, &page), ZERR_OK);
  ASSERT_NE(page, 0u) << "the board module made the page";
  ZERR status = ZERR_OK;
  EXPECT_EQ(GetImageAttr(page, IMGATTR_BITSPERSAMPLE, &status), 1u);
  EXPECT_EQ(status, ZERR_OK);
  // The test module appended its digit to the handle it was given: the
  // board module's page.
  ASSERT_EQ(get(scheduler_, ZPM_SET_IMAGE, &result), ZERR_OK);
  EXPECT_EQ(result, page * 10 + kTestDigit);

  EXPECT_EQ(command(trn::kCmdJobEnd), ZERR_OK);
  DeleteImageDesc(page);
  EXPECT_EQ(ZPM_CallProcessProc(source, ZPM_MSG_SET, ZPM_SET_IMAGE, 0, 0, 4), ZERR_OK);
  EXPECT_EQ(command(trn::kCmdClose), ZERR_OK);
}

}  // namespace
