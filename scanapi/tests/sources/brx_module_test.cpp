// The active source's BRX module: created from the source's keys, told the
// session and each page's descriptor, and able to replace a page's image.

#include <stdlib.h>

#include <cstdio>

#include "board_session_fixture.h"
#include "session/brx_module.h"

namespace zrqtest {
namespace {

class BrxModuleTest : public SessionTest {
 protected:
  // The main INI file with the board source "Desk" naming the test module.
  static void install_brx(const std::string& keys) {
    ztest::write_file("C:\\WINDOWS\\Zivra200.ini",
                      main_ini("", ztest::output_dir()) + "\r\n[|SOURCE|Desk]\r\n" + keys);
  }
  HANDLE desk() {
    HANDLE s = open();
    EXPECT_EQ(set_text(s, ZVS_szActiveSource, "Desk"), ZERR_OK);
    return s;
  }
  static std::string hex(unsigned long value) {
    char text[16];
    std::snprintf(text, sizeof text, "%lx", value);
    return text;
  }
  void TearDown() override {
    ::unsetenv("ZVTEST_BRX_REPLACE");
    ::unsetenv("ZVTEST_BRX_REFUSE");
    SessionTest::TearDown();
  }
};

TEST_F(BrxModuleTest, ASourceWithoutOneHasNoEffect) {
  HANDLE s = desk();
  ASSERT_EQ(zrq::brx::create(s, record(s)), ZERR_OK);
  EXPECT_EQ(record(s).hBRX, 0u);
  EXPECT_EQ(zrq::brx::command(s, ZPM_CMD_OPEN_SOURCE), ZERR_OK);
  ZPMHandle image = 0x1234;
  EXPECT_EQ(zrq::brx::process_page(s, &image, 0x55), ZERR_OK);
  EXPECT_EQ(image, 0x1234u);
  EXPECT_EQ(zrq::brx::destroy(s), ZERR_OK);
}

TEST_F(BrxModuleTest, TheModuleLearnsTheSessionAndEachPage) {
  install_brx("BRX=BRXTEST.ZPM\r\nBRXIni=brx.ini\r\nBRXIniSection=AFTER\r\n");
  Trace trace;
  HANDLE s = desk();
  ASSERT_EQ(zrq::brx::create(s, record(s)), ZERR_OK);
  ASSERT_NE(record(s).hBRX, 0u);
  EXPECT_EQ(trace.lines(), (std::vector<std::string>{"brx set 8014 brx.ini", "brx set 8015 AFTER", "brx command 5",
                                                      "brx set 9003 0", "brx set 9001 " + hex(s)}));
  // Only one module per session.
  const DWORD first = record(s).hBRX;
  trace.clear();
  ASSERT_EQ(zrq::brx::create(s, record(s)), ZERR_OK);
  EXPECT_EQ(record(s).hBRX, first);
  EXPECT_TRUE(trace.lines().empty());

  EXPECT_EQ(zrq::brx::command(s, ZPM_CMD_OPEN_SOURCE), ZERR_OK);
  EXPECT_EQ(zrq::brx::command(s, ZPM_CMD_CLOSE_SOURCE), ZERR_OK);
  // The module's replacement image is what goes on to the caller.
  ::setenv("ZVTEST_BRX_REPLACE", "777", 1);
  ZPMHandle image = 0x1234;
  EXPECT_EQ(zrq::brx::process_page(s, &image, 0x55), ZERR_OK);
  EXPECT_EQ(image, 0x777u);
  EXPECT_EQ(trace.lines(), (std::vector<std::string>{"brx command 51", "brx command 52", "brx set 800b 1234",
                                                      "brx command 1", "brx set 9002 55"}));
  trace.clear();
  EXPECT_EQ(zrq::brx::destroy(s), ZERR_OK);
  EXPECT_EQ(record(s).hBRX, 0u);
  EXPECT_EQ(trace.lines(), std::vector<std::string>{"brx destroy"});
}

TEST_F(BrxModuleTest, AModuleThatRefusesTheSessionIsDestroyed) {
  install_brx("BRX=BRXTEST.ZPM\r\n");
  ::setenv("ZVTEST_BRX_REFUSE", "9001", 1);
  Trace trace;
  HANDLE s = desk();
  EXPECT_EQ(zrq::brx::create(s, record(s)), ZERR_BAD_ID);
  EXPECT_EQ(record(s).hBRX, 0u);
  EXPECT_EQ(trace.lines_of("destroy").size(), 1u);
}

TEST_F(BrxModuleTest, BadCalls) {
  install_brx("BRX=NOSUCH.ZPM\r\n");
  HANDLE s = desk();
  EXPECT_NE(zrq::brx::create(s, record(s)), ZERR_OK);  // the module does not load
  EXPECT_EQ(record(s).hBRX, 0u);
  ZPMHandle image = 1;
  EXPECT_EQ(zrq::brx::process_page(s, nullptr, 0x55), ZERR_BAD_POINTER);
  EXPECT_EQ(zrq::brx::process_page(s, &image, 0), ZERR_BAD_HANDLE);
  EXPECT_EQ(zrq::brx::process_page(0, &image, 0x55), ZERR_BAD_HANDLE);
  EXPECT_EQ(zrq::brx::command(0, ZPM_CMD_OPEN_SOURCE), ZERR_BAD_HANDLE);
  EXPECT_EQ(zrq::brx::destroy(0), ZERR_BAD_HANDLE);
}

TEST_F(BrxModuleTest, TheSessionsCloseDestroysIt) {
  install_brx("BRX=BRXTEST.ZPM\r\n");
  Trace trace;
  HANDLE s = desk();
  ASSERT_EQ(zrq::brx::create(s, record(s)), ZERR_OK);
  close(s);  // the fixture's handle check shows nothing stays
  EXPECT_EQ(trace.lines_of("destroy").size(), 1u);
}

using BrxBoardTest = BoardSessionTest;

TEST_F(BrxBoardTest, TheBoardsCloseDestroysIt) {
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini",
                    main_ini("", ztest::output_dir()) + "\r\n[|SOURCE|Desk]\r\nBRX=BRXTEST.ZPM\r\n");
  Trace trace;
  HANDLE s = opened_board(3);
  ASSERT_EQ(zrq::brx::create(s, record(s)), ZERR_OK);
  ASSERT_NE(record(s).hBRX, 0u);
  EXPECT_EQ(ZVBoardClose(s), ZERR_OK);
  EXPECT_EQ(record(s).hBRX, 0u);
  EXPECT_EQ(trace.lines_of("destroy").size(), 1u);
}

}  // namespace
}  // namespace zrqtest
