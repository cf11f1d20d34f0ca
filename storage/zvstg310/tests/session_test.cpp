// Sessions: open and close, the handle check every entry makes, the shared
// settings table and the settings of a session that has no filters yet.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "stg_support.h"
#include "win/handles.h"
#include "zcl/settings.h"

namespace {

using stgtest::Session;

// The handle count is taken before the open, so the comparison after the close shows that every
// handle the session added has gone, not merely that its token is refused.
TEST(StorageSession, OpenGivesALiveTokenAndCloseEndsIt) {
  const DWORD before = zwin_handle_count();
  ZVStorageHandle s = 0xDEAD;
  ASSERT_EQ(STG_Open(&s), 0);
  EXPECT_NE(s, 0u);
  EXPECT_EQ(STG_ValidateHandle(s), 0);
  EXPECT_EQ(STG_Close(s), 0);
  EXPECT_EQ(STG_ValidateHandle(s), ZERR_BAD_HANDLE);
  EXPECT_EQ(STG_Close(s), ZERR_BAD_HANDLE) << "a closed session is closed once";
  EXPECT_EQ(zwin_handle_count(), before) << "the session, its table and its image-library objects are gone";
  EXPECT_EQ(STG_Open(nullptr), ZERR_BAD_HANDLE);
}

// The first open pays for the session and the shared table, later opens for a session alone, and
// the handle count makes that visible. Session a closes first, so b's read shows that the table
// does not belong to the session that built it.
TEST(StorageSession, LastCloseDestroysTheSharedTableAndTheNextOpenBuildsIt) {
  const DWORD before = zwin_handle_count();
  ZVStorageHandle a = 0, b = 0;
  ASSERT_EQ(STG_Open(&a), 0);
  const DWORD with_one = zwin_handle_count();
  ASSERT_EQ(STG_Open(&b), 0);
  // The left side is what the second open added, the right side what the first added. If the first
  // took 20 handles and the second 3, 3 < 20 passes; a second table would make the two equal. The
  // counts are unsigned, so a count that fell would wrap to a huge number and fail too.
  EXPECT_LT(zwin_handle_count() - with_one, with_one - before) << "the second session shares the table";
  EXPECT_EQ(STG_Close(a), 0);
  char name[32] = "";
  EXPECT_EQ(STG_GetSetting(b, STG_SET_szLabel, ZCLSET_IDX_NAME, sizeof name, name), 0) << "table still there";
  EXPECT_STREQ(name, "szLabel");
  EXPECT_EQ(STG_Close(b), 0);
  EXPECT_EQ(zwin_handle_count(), before);
  ASSERT_EQ(STG_Open(&a), 0);
  EXPECT_EQ(STG_GetSetting(a, STG_SET_szLabel, ZCLSET_IDX_NAME, sizeof name, name), 0) << "built again";
  EXPECT_EQ(STG_Close(a), 0);
}

// The remaining arguments differ from entry to entry, and some name files or pages that do not
// exist. An entry that looked at those before the token could return another code, so the test
// also fixes the handle check as the first one to report.
TEST(StorageSession, EveryEntryRefusesATokenThatIsNoSession) {
  int value = 0;
  // A live handle of another kind, with a plain int behind it. An entry that asked only whether
  // the handle exists would take &value for a session, which is why value is checked at the end.
  // It is registered before the session below is opened and stays registered, so it cannot share
  // that session's token.
  const HANDLE foreign = zwin_handle_register(ZWIN_KIND_LIBRARY_FIRST + 0x7D, &value);
  ZVStorageHandle closed = 0;
  ASSERT_EQ(STG_Open(&closed), 0);
  ASSERT_EQ(STG_Close(closed), 0);
  DWORD n = 0;
  BOOL flag = FALSE;
  char text[16] = "";
  DocDesc doc = 0;
  ImageDesc image = 0;
  // The lambdas hold the out variables by reference and share them, which works because a refused
  // call has no result to keep. A failure prints the index in this list, counted from 0, so entry
  // 0 is STG_Close.
  const std::vector<std::function<ZERR(ZVStorageHandle)>> entries = {
      [&](ZVStorageHandle s) { return STG_Close(s); },
      [&](ZVStorageHandle s) { return STG_Refresh(s); },
      [&](ZVStorageHandle s) { return STG_ValidateHandle(s); },
      [&](ZVStorageHandle s) { return STG_GetSetting(s, 2, 0, 4, &n); },
      [&](ZVStorageHandle s) { return STG_SetSetting(s, 2, 0, 4, 0); },
      [&](ZVStorageHandle s) { return STG_ImageOpen(s, "a.tif", &image); },
      [&](ZVStorageHandle s) { return STG_ImageCreate(s, nullptr, "MEM", FALSE, &image); },
      [&](ZVStorageHandle s) { return STG_ImageClose(s, 1); },
      [&](ZVStorageHandle s) { return STG_ImageRemove(s, 1); },
      [&](ZVStorageHandle s) { return STG_ImageCopy(s, 1, 2); },
      [&](ZVStorageHandle s) { return STG_ImageMove(s, 1, 2); },
      [&](ZVStorageHandle s) { return STG_DocOpen(s, "a.tif", &n, &doc); },
      [&](ZVStorageHandle s) { return STG_DocCreate(s, "a.tif", "MTIFF", TRUE, &n, &doc); },
      [&](ZVStorageHandle s) { return STG_DocClose(s, 1); },
      [&](ZVStorageHandle s) { return STG_DocRemove(s, 1); },
      [&](ZVStorageHandle s) { return STG_DocPack(s, 1); },
      [&](ZVStorageHandle s) { return STG_DocPageCount(s, 1, &n); },
      [&](ZVStorageHandle s) { return STG_DocOpenImage(s, 1, 1, &image); },
      [&](ZVStorageHandle s) { return STG_DocCreateImage(s, 1, 1, FALSE, &image); },
      [&](ZVStorageHandle s) { return STG_DocCloseImage(s, 1, 1); },
      [&](ZVStorageHandle s) { return STG_DocRemoveImage(s, 1, 1); },
      [&](ZVStorageHandle s) { return STG_DocAsImageOpen(s, "a.tif", 1, &n, &doc, &image); },
      [&](ZVStorageHandle s) { return STG_DocAsImageClose(s, 1, 1); },
      [&](ZVStorageHandle s) { return STG_GetPageCount(s, "a.tif", &n); },
      [&](ZVStorageHandle s) { return STG_CreateDoc(s, "a.tif", 1, 0, &doc, &image, &n); },
      [&](ZVStorageHandle s) { return STG_GetImageAttribute(s, "a.tif", 1, &flag); },
      [&](ZVStorageHandle s) { return STG_GetImageAttributeEx(s, "a.tif", 1, 10, &n); },
      [&](ZVStorageHandle s) { return STG_GetCompressionFormat(s, "a.tif", &n); },
      [&](ZVStorageHandle s) { return STG_GetImageStrAttribute(s, "a.tif", 1, sizeof text, text); },
  };
  // Four kinds of bad token: null, a number not handed out here, a handle of a foreign kind and a
  // session already closed.
  for (ZVStorageHandle bad : {ZVStorageHandle{0}, ZVStorageHandle{0x12345}, foreign, closed}) {
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i](bad), ZERR_BAD_HANDLE) << "entry " << i << " with token " << bad;
    }
  }
  EXPECT_EQ(value, 0) << "the foreign object was never written";
  // The registered object is a local variable, so its handle has to go before the function
  // returns, and under the same kind it was registered with.
  zwin_handle_unregister(foreign, ZWIN_KIND_LIBRARY_FIRST + 0x7D);
}

// No refresh() runs here, so no filters are loaded: the filter count is 0 and the dialog text
// empty. The three INI names are those the Session constructor stored.
TEST(StorageSession, SettingsOfANewSession) {
  Session s;
  ZERR status = 0;
  // 13 bytes hold the 12 characters of the name and its terminator exactly.
  EXPECT_EQ(s.text(STG_SET_szIniFilename, 13, &status), "Zivra200.ini");
  EXPECT_EQ(status, 0);
  EXPECT_EQ(s.text(STG_SET_szStgSection, 128), "WIN32 Storage Filters");
  EXPECT_EQ(s.text(STG_SET_szDocSection, 128), "WIN32 Document Filters");
  EXPECT_EQ(s.text(STG_SET_szFileOpenDlgFilter, 255), "");
  EXPECT_EQ(s.number(STG_SET_uActiveFilterMax), 0u);
  EXPECT_EQ(s.number(STG_SET_dwCopyOptions, &status), 4u) << "the image library's default";
  EXPECT_EQ(status, 0);
  EXPECT_EQ(s.set(STG_SET_dwCopyOptions, 0x10), 0);
  EXPECT_EQ(s.number(STG_SET_dwCopyOptions), 0x10u);
}

// Each wrong argument has its own code, so a caller can tell a null buffer, a bad id or size, a
// read-only setting and an unknown id apart.
TEST(StorageSession, SettingCallsCheckTheirArguments) {
  Session s;
  DWORD value = 0;
  struct Case {
    const char* what;
    ZERR got;
    ZERR want;
  };
  // The calls run while this array is filled, in the order of the rows and before the first
  // comparison. The last row therefore leaves its cut name in the session for the check after the
  // loop.
  const Case cases[] = {
      {"get without a buffer", STG_GetSetting(s, 2, 0, 4, nullptr), ZERR_NULL},
      {"get of id 0", STG_GetSetting(s, 0, 0, 4, &value), ZERR_BAD_PARAM},
      {"get of size 0", STG_GetSetting(s, 2, 0, 0, &value), ZERR_BAD_PARAM},
      {"set of id 0", STG_SetSetting(s, 0, 0, 4, 1), ZERR_BAD_PARAM},
      {"set of size 0", STG_SetSetting(s, 16, 0, 0, 1), ZERR_BAD_PARAM},
      {"set of a read-only count", STG_SetSetting(s, STG_SET_uActiveFilterMax, 0, 4, 1), ZERR_READ_ONLY},
      {"set of the read-only dialog text", s.set_text(STG_SET_szFileOpenDlgFilter, "x"), ZERR_READ_ONLY},
      {"get of an unknown id", STG_GetSetting(s, 19, 0, 4, &value), ZERR_BAD_ID},
      {"an INI name cut to 12 characters", s.set_text(STG_SET_szIniFilename, "Zivra2000.ini"), ZERR_BUFFER_SMALL},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.want) << c.what;
  // "Zivra2000.ini" has 13 characters and needs 14 bytes with its terminator. The setting keeps
  // the first 12, so the call reports ZERR_BUFFER_SMALL and yet changes the stored name.
  EXPECT_EQ(s.text(STG_SET_szIniFilename, 13), "Zivra2000.in") << "a cut name is stored cut";
}

}  // namespace
