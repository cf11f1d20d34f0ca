// Selecting the active source, and the scanner make and model through the
// scanner database.

#include <stdlib.h>

#include "acb_stub_fixture.h"
#include "services/statuses.h"
#include "session_fixture.h"

namespace zrqtest {
namespace {

using ActiveSourceTest = SessionTest;

TEST_F(ActiveSourceTest, ABoardSourceTakesItsBoardsAndScanner) {
  HANDLE s = open();
  ASSERT_EQ(set_text(s, ZVS_szActiveSource, "desk"), ZERR_OK);
  ZVSession& r = record(s);
  EXPECT_STREQ(r.szActiveSource, "desk");  // the name as given
  EXPECT_STREQ(r.board[0].szName, "ENGINE0");
  EXPECT_STREQ(r.board[1].szName, "");
  EXPECT_STREQ(r.szMakeToken, "Basalt");
  EXPECT_STREQ(r.szMakeDesc, "Basalt Imaging");
  EXPECT_STREQ(r.szModelToken, "BX-4000");
  EXPECT_STREQ(r.szModelDesc, "BX-4000 Duplex");
  EXPECT_EQ(r.dwfActiveSourceType, 0x100u);
  EXPECT_EQ(r.bActiveSourceIsZPM, FALSE);
  EXPECT_STREQ(r.szActiveSchedIniFile, "sched.ini");
  EXPECT_STREQ(r.szActiveSchedIniSection, "CHAIN");
  EXPECT_STREQ(r.szActiveSchedName, "SCHEDMOD.ZPM");
  EXPECT_EQ(r.activeSourceIndex, 0);
}

TEST_F(ActiveSourceTest, AnEmptyNamePutsTheDefaultsBack) {
  install("Soft");
  HANDLE s = open();
  ASSERT_EQ(set_text(s, ZVS_szActiveSource, ""), ZERR_OK);
  ZVSession& r = record(s);
  EXPECT_STREQ(r.szActiveSchedName, "SCHEDMOD.ZPM");
  EXPECT_STREQ(r.szActiveSchedIniFile, "zpm.ini");
  EXPECT_STREQ(r.szActiveSchedIniSection, "SCHEDMOD_ZPM");
  EXPECT_STREQ(r.szActiveSourceZPMName, "");
  EXPECT_EQ(r.activeSourceIndex, -999);
  EXPECT_EQ(r.bActiveSourceIsZPM, FALSE);
}

TEST_F(ActiveSourceTest, RefusedSelections) {
  HANDLE s = open();
  EXPECT_EQ(set_text(s, ZVS_szActiveSource, "Nobody"), -201);
  EXPECT_EQ(ZVSetSetting(s, ZVS_szActiveSource, 0, 80), ZERR_BAD_POINTER);
  record(s).bReserved = TRUE;
  EXPECT_EQ(set_text(s, ZVS_szActiveSource, "Soft"), -41);
  record(s).bReserved = FALSE;
  EXPECT_EQ(text(s, ZVS_szActiveSource), "");
}

TEST_F(ActiveSourceTest, MakeAndModelRoundTripThroughTheDatabase) {
  HANDLE s = open();
  ASSERT_EQ(set_text(s, ZVS_szMakeDesc, "Corvid Document Systems"), ZERR_OK);
  EXPECT_EQ(text(s, ZVS_szMakeToken), "Corvid");
  ASSERT_EQ(set_text(s, ZVS_szModelDesc, "CV-20 Desktop"), ZERR_OK);
  EXPECT_EQ(text(s, ZVS_szModelToken), "CV-20");
  ASSERT_EQ(set_text(s, ZVS_szMakeToken, "Basalt"), ZERR_OK);
  EXPECT_EQ(text(s, ZVS_szMakeDesc), "Basalt Imaging");
  ASSERT_EQ(set_text(s, ZVS_szModelToken, "BX-6000"), ZERR_OK);
  EXPECT_EQ(text(s, ZVS_szModelDesc), "BX-6000 Production");
  // A token the database does not know stays written.
  EXPECT_NE(set_text(s, ZVS_szModelToken, "BX-9"), ZERR_OK);
  EXPECT_EQ(text(s, ZVS_szModelToken), "BX-9");
  EXPECT_EQ(set_text(s, ZVS_szMakeDesc, nullptr), ZERR_BAD_POINTER);
  ASSERT_EQ(set_text(s, ZVS_szMakeDesc, ""), ZERR_OK);
  EXPECT_EQ(text(s, ZVS_szMakeToken), "");
  EXPECT_EQ(set_text(s, ZVS_szModelToken, "anything"), ZERR_OK);  // no make: no lookup
}

// The board libraries here are the test stand-ins with one configured engine,
// so the check does not reach a real board (whose first open loads the kernel
// host and its driver for the rest of the process).
TEST_F(ActiveSourceTest, BoardNamesMustBeConfiguredEngines) {
  HANDLE s = open();
  install_board_stubs(AccessStub::kNone, false);  // no record can be read
  EXPECT_EQ(set_text(s, ZVS_board0_szName, "ENGINE0"), ZERR_BAD_VALUE);
  install_board_stubs(AccessStub::kFull, true);
  ::setenv("ACB_STUB_BOARDS", "ENGINE0,6,300,10", 1);
  ASSERT_EQ(set_text(s, ZVS_board0_szName, ""), ZERR_OK);
  EXPECT_EQ(set_text(s, ZVS_board0_szName, "ENGINE7"), kZrqBadEngine);  // past the last record
  EXPECT_EQ(text(s, ZVS_board0_szName), "");
  EXPECT_EQ(set_text(s, ZVS_board0_szName, "ENGINE0"), ZERR_OK);
  EXPECT_EQ(text(s, ZVS_board0_szName), "ENGINE0");
  ::unsetenv("ACB_STUB_BOARDS");
  remove_board_stubs();
}

}  // namespace
}  // namespace zrqtest
