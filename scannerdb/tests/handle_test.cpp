// Handles of the scanner database and the checks every call makes: bad and
// stale handles, a missing database file, null pointers and negative ids.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>
#include <filesystem>
#include <string>

#include "tilda_fixture.h"
#include "tilda_lookups.h"
#include "win/profile.h"
#include "zcl/memory.h"

namespace tildatest {
namespace {

using TildaHandle = TildaTest;

// This is the baseline for the tests below: since each look-up works on the fixture as it stands,
// a failure there comes from the handle or file that the test changed.
TEST_F(TildaHandle, EveryLookupSucceedsOnTheFixture) {
  for (const Lookup& lookup : lookups()) {
    EXPECT_EQ(lookup.call(handle_), ZERR_OK) << lookup.name;
  }
}

// Four kinds of bad handle go through each look-up: zero, one already destroyed, a live one of
// another kind, and a number this test got from no call.
TEST_F(TildaHandle, EveryLookupRefusesBadHandles) {
  TILHandle stale = 0;
  ASSERT_EQ(TIL_Create(&stale), ZERR_OK);
  ASSERT_EQ(TIL_Destroy(stale), ZERR_OK);
  // A live token of another kind.
  LONG other = 0;
  // The token must stay registered during the loop. It shows that a look-up checks the kind of a
  // handle and not just whether it is live.
  const HANDLE foreign = zwin_handle_register(ZWIN_KIND_LIBRARY_FIRST + 0x7E, &other);
  for (const Lookup& lookup : lookups()) {
    EXPECT_EQ(lookup.call(0), ZERR_BAD_HANDLE) << lookup.name;
    EXPECT_EQ(lookup.call(stale), ZERR_BAD_HANDLE) << lookup.name;
    EXPECT_EQ(lookup.call(foreign), ZERR_BAD_HANDLE) << lookup.name;
    EXPECT_EQ(lookup.call(0x7FFFF), ZERR_BAD_HANDLE) << lookup.name;
  }
  // Unregistering names the same kind as registering did, and keeps the foreign token out of the
  // handle counts that other tests compare.
  zwin_handle_unregister(foreign, ZWIN_KIND_LIBRARY_FIRST + 0x7E);
  EXPECT_EQ(TIL_Destroy(stale), ZERR_BAD_HANDLE);
  EXPECT_EQ(TIL_Destroy(0), ZERR_BAD_HANDLE);
  EXPECT_EQ(TIL_SetDriverPath(stale, kDriverDir), ZERR_BAD_HANDLE);
}

// Setting a path does not look for the database, so a directory without one is accepted and the
// look-ups report it.
TEST_F(TildaHandle, EveryLookupReportsAMissingDatabase) {
  ASSERT_EQ(TIL_SetDriverPath(handle_, "C:\\ZIVRA\\NOWHERE"), ZERR_OK);
  for (const Lookup& lookup : lookups()) {
    EXPECT_EQ(lookup.call(handle_), ZERR_FILE_NOT_FOUND) << lookup.name;
  }
  // A new handle that was given no driver path answers in the same way as one with a wrong path.
  TILHandle fresh = 0;
  ASSERT_EQ(TIL_Create(&fresh), ZERR_OK);
  for (const Lookup& lookup : lookups()) {
    EXPECT_EQ(lookup.call(fresh), ZERR_FILE_NOT_FOUND) << lookup.name;
  }
  EXPECT_EQ(TIL_Destroy(fresh), ZERR_OK);
}

// The database is looked at by each call, or once by the calls of a profile
// read batch (one action of a control): its coming and going is seen by the
// next call, or after the batch.
TEST_F(TildaHandle, TheDatabaseIsLookedAtOncePerBatch) {
  const std::string native = ztest::native(kDatabase);
  const auto make_id = [this] {
    LONG id = 0;
    return TIL_GetMakeIdFromName(handle_, "Zephyr", &id);
  };
  // The second timespec is the modification time, so the file looks about a minute old rather than
  // just written. A failed ASSERT in here leaves the lambda, not the test.
  const auto install_old = [&native] {
    install(fixture_text());
    const timespec long_ago[2] = {{::time(nullptr) - 60, 0}, {::time(nullptr) - 60, 5}};
    ASSERT_EQ(::utimensat(AT_FDCWD, native.c_str(), long_ago, 0), 0);
  };
  std::filesystem::remove(native);
  EXPECT_EQ(make_id(), ZERR_FILE_NOT_FOUND);
  install_old();
  EXPECT_EQ(make_id(), ZERR_OK) << "installed since";
  {
    // The batch lasts until the end of this block. The call on the next line looks at the file,
    // and its finding holds for the call after the removal.
    zwin::ProfileReadBatch batch;
    EXPECT_EQ(make_id(), ZERR_OK);
    std::filesystem::remove(native);
    EXPECT_EQ(make_id(), ZERR_OK) << "removed behind the batch's back";
  }
  EXPECT_EQ(make_id(), ZERR_FILE_NOT_FOUND);
  {
    // The same rule for a missing file: the first call finds nothing, so the file installed after
    // it stays unseen until the block ends.
    zwin::ProfileReadBatch batch;
    EXPECT_EQ(make_id(), ZERR_FILE_NOT_FOUND);
    install_old();
    EXPECT_EQ(make_id(), ZERR_FILE_NOT_FOUND) << "missing for the whole batch";
  }
  EXPECT_EQ(make_id(), ZERR_OK);
}

// The calls run while the tables are being built, and the loops then compare the stored statuses.
// With handle 0 a late pointer check would show up as ZERR_BAD_HANDLE.
TEST_F(TildaHandle, ArgumentsAreCheckedBeforeTheHandle) {
  char text[8];
  LONG id = 0;
  INT length = 0;
  const std::pair<const char*, ZERR> rows[] = {
      {"ids", TIL_GetMakeIds(0, nullptr, 4, &length)},
      {"count", TIL_GetMakeIds(0, &id, 1, nullptr)},
      {"descriptions", TIL_GetMakeDescriptions(0, nullptr, 8, &length, &length)},
      {"name", TIL_GetMakeIdFromName(0, nullptr, &id)},
      {"id out", TIL_GetMakeIdFromDescription(0, "x", nullptr)},
      {"model name", TIL_GetModelName(0, 1, 1, text, 8, nullptr)},
      {"2 boards", TIL_Get2BoardStatus(0, "x", nullptr)},
      {"scan option", TIL_GetScanOption(0, nullptr, "x", text, 8, &length)},
      {"scsi", TIL_GetScsiMakeName(0, nullptr, text, 8, &length)},
      {"cable", TIL_GetCableId(0, 1, 1, nullptr)},
      {"driver path", TIL_SetDriverPath(handle_, nullptr)},
      {"create", TIL_Create(nullptr)},
  };
  for (const auto& [name, status] : rows) {
    EXPECT_EQ(status, ZERR_BAD_POINTER) << name;
  }

  // Pointers and sizes are good in these rows, so the negative id is the first thing left to
  // refuse, still ahead of handle 0.
  const std::pair<const char*, ZERR> ids[] = {
      {"make name", TIL_GetMakeName(0, -1, text, 8, &length)},
      {"model ids", TIL_GetModelIds(0, -5, &id, 1, &length)},
      {"model description", TIL_GetModelDescription(0, 1, -1, text, 8, &length)},
      {"engine", TIL_GetEngineType(0, -1, 1, &id)},
  };
  for (const auto& [name, status] : ids) {
    EXPECT_EQ(status, ZERR_BAD_ID) << name;
  }
  // A size of 0 leaves no room even for the NUL, and a negative size is refused with the same
  // status.
  EXPECT_EQ(TIL_GetMakeName(handle_, 1, text, 0, &length), ZERR_PARAM_SIZE);
  EXPECT_EQ(TIL_GetScsiModelName(handle_, "x", text, -1, &length), ZERR_PARAM_SIZE);
}

TEST_F(TildaHandle, DriverPathsUpToTheirRoom) {
  // 242 characters and "\BPDRIVER.DAT" are the 255 the handle holds.
  const std::string longest = "C:\\" + std::string(239, 'd');
  // The drive prefix of 3 and 239 letters make 242 characters, and the file name with its
  // backslash adds 13, which gives 255. One more letter would need 256.
  EXPECT_EQ(TIL_SetDriverPath(handle_, longest.c_str()), ZERR_OK);
  EXPECT_EQ(TIL_SetDriverPath(handle_, (longest + "d").c_str()), ZERR_PARAM_SIZE);
  // The longest path stays set: the database is not there.
  LONG id = 0;
  // ZERR_FILE_NOT_FOUND shows that the refused call changed nothing: had it cleared the path or
  // restored the fixture's, this could not be told from the long path by the status of a success.
  EXPECT_EQ(TIL_GetMakeIdFromName(handle_, "Basalt", &id), ZERR_FILE_NOT_FOUND);
  // Forward slashes and letter case do not matter to the path.
  EXPECT_EQ(TIL_SetDriverPath(handle_, "c:/zivra/drivers"), ZERR_OK);
  EXPECT_EQ(TIL_GetMakeIdFromName(handle_, "Basalt", &id), ZERR_OK);
  EXPECT_EQ(id, 1);
}

// Counts are compared with the one taken at the start, so handles that were live before the test
// do not matter. Each TIL_Create adds one and each TIL_Destroy takes one away.
TEST(TildaHandleLife, HandlesAreIndependentAndGoAway) {
  const DWORD before = zwin_handle_count();
  TILHandle first = 0, second = 0;
  ASSERT_EQ(TIL_Create(&first), ZERR_OK);
  ASSERT_EQ(TIL_Create(&second), ZERR_OK);
  EXPECT_NE(first, second);
  EXPECT_EQ(zwin_handle_count(), before + 2);
  EXPECT_EQ(TIL_Destroy(first), ZERR_OK);
  EXPECT_EQ(TIL_Destroy(second), ZERR_OK);
  EXPECT_EQ(zwin_handle_count(), before);
}

}  // namespace
}  // namespace tildatest
