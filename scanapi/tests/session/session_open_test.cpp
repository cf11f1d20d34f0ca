// Opening and closing sessions, the handle check, the version and the page
// data of the last page.

#include <cstring>

#include "session_fixture.h"
#include "session/session_modules.h"

namespace zrqtest {
namespace {

using SessionOpenTest = SessionTest;

TEST_F(SessionOpenTest, NullOutPointerIsABadHandle) { EXPECT_EQ(ZVOpen(nullptr), ZERR_BAD_HANDLE); }

// The default source: none, one that names no source, one whose section is
// missing (its type cannot be read, so it is not found), one that is found
// but cannot be selected (its scanner make is unknown), a software source
// and a board source with a scanner of the database.
struct DefaultSourceCase {
  const char* defaultSource;
  bool opens;
  const char* active;
};

TEST_F(SessionOpenTest, DefaultSourceDecidesTheActiveSource) {
  const DefaultSourceCase cases[] = {
      {"", true, ""},
      {"Nobody", true, ""},
      {"Gone", true, ""},
      {"Broken", false, nullptr},
      {"soft", true, "Soft"},
      {"Desk", true, "Desk"},
  };
  for (const DefaultSourceCase& c : cases) {
    SCOPED_TRACE(c.defaultSource);
    install(c.defaultSource);
    HANDLE s = 0xDEAD;
    const ZERR status = ZVOpen(&s);
    ASSERT_EQ(status == ZERR_OK, c.opens) << status;
    if (!c.opens) {
      EXPECT_EQ(s, 0u);
      EXPECT_EQ(zwin_handle_count(), baseline_);
      continue;
    }
    EXPECT_EQ(text(s, ZVS_szActiveSource), c.active);
    EXPECT_EQ(ZVClose(s), ZERR_OK);
    EXPECT_EQ(zwin_handle_count(), baseline_);
  }
}

TEST_F(SessionOpenTest, ASoftwareSourceTakesItsModuleAndSections) {
  install("Soft");
  HANDLE s = open();
  ZVSession& r = record(s);
  EXPECT_STREQ(r.szActiveSourceZPMName, "SWSOURCE.ZPM");
  EXPECT_STREQ(r.szActiveSourceIniFile, "swsource.ini");
  EXPECT_STREQ(r.szActiveSourceIniSection, "SOFT SOURCE");  // the "|SOURCE|" section wins
  EXPECT_STREQ(r.szActiveSchedIniSection, "CHAIN");
  EXPECT_STREQ(r.szActiveEngineDesc, "Software source");
  EXPECT_EQ(r.bActiveSourceIsZPM, TRUE);
  EXPECT_EQ(r.dwfActiveSourceType, 0x1100u);
  EXPECT_EQ(r.activeSourceIndex, 1);
}

// The software road as a board open takes it: the source module and the
// scheduler with its chain; closing the session releases all of it.
TEST_F(SessionOpenTest, CloseReleasesTheSoftwareRoad) {
  install("Soft");
  chain_file({"TESTDSKW.ZPM", "TESTROT.ZPM"});
  HANDLE s = open();
  ZVSession& r = record(s);
  ASSERT_EQ(zrq::modules::create_source(r), ZERR_OK);
  ASSERT_EQ(zrq::modules::create_scheduler(r), ZERR_OK);
  r.bBoardOpen = TRUE;
  EXPECT_NE(r.hSweng, 0u);
  EXPECT_NE(r.hDeskew, 0u);
  EXPECT_NE(r.hRotate, 0u);
  close(s);
  EXPECT_EQ(ZVBoardValidateHandle(s), ZERR_BAD_HANDLE);
}

TEST_F(SessionOpenTest, DefaultsTextsComeFromTheMainIni) {
  HANDLE s = open();
  EXPECT_EQ(text(s, ZVS_szFont), "");  // no Font key: empty, not the table's default
  EXPECT_EQ(text(s, ZVS_szDir), "C:\\ZIVRA\\DRIVERS");
  EXPECT_EQ(record(s).activeSourceIndex, -999);
}

TEST_F(SessionOpenTest, BadHandlesAreRefused) {
  HANDLE s = open();
  EXPECT_EQ(ZVBoardValidateHandle(s), ZERR_OK);
  EXPECT_EQ(ZVBoardValidateHandle(0), ZERR_BAD_HANDLE);
  EXPECT_EQ(ZVBoardValidateHandle(record(s).hSourceConfig), ZERR_BAD_HANDLE);
  EXPECT_EQ(ZVClose(record(s).hSourceConfig), ZERR_BAD_HANDLE);
  EXPECT_EQ(ZVClose(0x12345), ZERR_BAD_HANDLE);
}

TEST_F(SessionOpenTest, VersionRecord) {
  ZVVersion v;
  std::memset(&v, 0x55, sizeof v);
  EXPECT_EQ(ZVGetVersion(&v), ZERR_OK);
  EXPECT_EQ(v.version, 0x031E);
  EXPECT_STREQ(v.name, "Scan API");
  EXPECT_EQ(v.name[9], 0x55);  // the rest stays as the caller had it
  EXPECT_EQ(v.reserved, 0);
}

TEST_F(SessionOpenTest, PageDataOfTheLastPage) {
  HANDLE s = open();
  BYTE out[kPageRecordSize] = {};
  EXPECT_EQ(ZVDataQueryExt(s, 5, out), -110);
  ZVSession& r = record(s);
  r.bBoardOpen = TRUE;
  EXPECT_EQ(ZVDataQueryExt(s, 5, nullptr), ZERR_BAD_POINTER);
  EXPECT_EQ(ZVDataQueryExt(0, 5, out), ZERR_BAD_HANDLE);
  // A kind-6 record that names a list of two records on the board.
  ZVPageSlot& slot = r.pages[1];
  slot.record[0] = 0x42;
  const DWORD boardList = 0x8000;
  std::memcpy(slot.record + kPageRecordListAddress, &boardList, 4);
  ZERR status = ZERR_OK;
  slot.list = static_cast<BYTE*>(ZCLAlloc(2 * kPageListRecordSize, ZCL_ALLOC_ZEROINIT, &status));
  slot.listCount = 2;
  EXPECT_EQ(ZVDataQueryExt(s, 7, out), ZERR_OK);  // any kind but 5 reads kind 6
  EXPECT_EQ(out[0], 0x42);
  DWORD token = 0;
  WORD count = 0;
  std::memcpy(&token, out + kPageRecordListAddress, 4);
  std::memcpy(&count, out + kPageRecordListCount, 2);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(zwin_handle_resolve(token, ZWIN_KIND_POINTER), slot.list);
  EXPECT_EQ(ZVDataQueryExt(s, 6, out), ZERR_OK);
  DWORD again = 0;
  std::memcpy(&again, out + kPageRecordListAddress, 4);
  EXPECT_EQ(again, token);  // the same copy keeps its token
  EXPECT_EQ(ZVDataQueryExt(s, 5, out), ZERR_OK);
  EXPECT_EQ(out[0], 0);
  r.bBoardOpen = FALSE;
}

}  // namespace
}  // namespace zrqtest
