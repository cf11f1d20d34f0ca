// Handles of the scanner database and the checks every call makes: bad and
// stale handles, a missing database file, null pointers and negative ids.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "tilda_fixture.h"
#include "zcl/memory.h"

namespace tildatest {
namespace {

using TildaHandle = TildaTest;

// Every look-up of the database, called with valid arguments.
struct Lookup {
  const char* name;
  std::function<ZERR(TILHandle)> call;
};

std::vector<Lookup> lookups() {
  static char text[128];
  static char other[64];
  static LONG ids[16];
  static LONG a, b;
  static INT length, count;
  static BOOL flag;
  return {
      {"GetMakeIds", [](TILHandle h) { return TIL_GetMakeIds(h, ids, 16, &count); }},
      {"GetMakeDescriptions", [](TILHandle h) { return TIL_GetMakeDescriptions(h, text, 128, &length, &count); }},
      {"GetMakeName", [](TILHandle h) { return TIL_GetMakeName(h, 1, text, 64, &length); }},
      {"GetMakeDescription", [](TILHandle h) { return TIL_GetMakeDescription(h, 1, text, 64, &count); }},
      {"GetMakeIdFromName", [](TILHandle h) { return TIL_GetMakeIdFromName(h, "Basalt", &a); }},
      {"GetMakeIdFromDescription", [](TILHandle h) { return TIL_GetMakeIdFromDescription(h, "Atlas Scan", &a); }},
      {"GetModelIds", [](TILHandle h) { return TIL_GetModelIds(h, 1, ids, 16, &count); }},
      {"GetModelDescriptions",
       [](TILHandle h) { return TIL_GetModelDescriptions(h, 1, text, 64, &length, &count); }},
      {"GetModelName", [](TILHandle h) { return TIL_GetModelName(h, 1, 1, text, 64, &length); }},
      {"GetModelDescription", [](TILHandle h) { return TIL_GetModelDescription(h, 1, 1, text, 64, &length); }},
      {"GetModelIdFromName", [](TILHandle h) { return TIL_GetModelIdFromName(h, 1, "BX-4000", &a); }},
      {"GetModelIdFromDescription",
       [](TILHandle h) { return TIL_GetModelIdFromDescription(h, 1, "BX-4000 Duplex", &a); }},
      {"GetTypeIdFromName", [](TILHandle h) { return TIL_GetTypeIdFromName(h, 1, "BX-4000", &a); }},
      {"GetLoaderMakeAndModel", [](TILHandle h) { return TIL_GetLoaderMakeAndModel(h, 1, 1, text, 64, other, 64); }},
      {"GetLoaderMakeAndModelId", [](TILHandle h) { return TIL_GetLoaderMakeAndModelId(h, 1, 1, &a, &b); }},
      {"GetEngineType", [](TILHandle h) { return TIL_GetEngineType(h, 1, 1, &a); }},
      {"GetCableId", [](TILHandle h) { return TIL_GetCableId(h, 1, 1, &a); }},
      {"Get2BoardStatus", [](TILHandle h) { return TIL_Get2BoardStatus(h, "BX-4000 Duplex", &flag); }},
      {"GetScanOption", [](TILHandle h) { return TIL_GetScanOption(h, "Basalt", "BX-4000", text, 64, &length); }},
      {"GetLoadScript", [](TILHandle h) { return TIL_GetLoadScript(h, "Basalt", "BX-4000", text, 64, &length); }},
      {"GetScsiMakeName", [](TILHandle h) { return TIL_GetScsiMakeName(h, "CORVID", text, 64, &length); }},
      {"GetScsiModelName", [](TILHandle h) { return TIL_GetScsiModelName(h, "CV-20 DESKTOP", text, 64, &length); }},
      {"GetSchedulerSettings",
       [](TILHandle h) {
         return TIL_GetSchedulerSettings(h, "CORVID", "CV20", text, 64, &length, other, 64, &count, 1);
       }},
  };
}

TEST_F(TildaHandle, EveryLookupSucceedsOnTheFixture) {
  for (const Lookup& lookup : lookups()) {
    EXPECT_EQ(lookup.call(handle_), ZERR_OK) << lookup.name;
  }
}

TEST_F(TildaHandle, EveryLookupRefusesBadHandles) {
  TILHandle stale = 0;
  ASSERT_EQ(TIL_Create(&stale), ZERR_OK);
  ASSERT_EQ(TIL_Destroy(stale), ZERR_OK);
  // A live token of another kind.
  LONG other = 0;
  const HANDLE foreign = zwin_handle_register(ZWIN_KIND_LIBRARY_FIRST + 0x7E, &other);
  for (const Lookup& lookup : lookups()) {
    EXPECT_EQ(lookup.call(0), ZERR_BAD_HANDLE) << lookup.name;
    EXPECT_EQ(lookup.call(stale), ZERR_BAD_HANDLE) << lookup.name;
    EXPECT_EQ(lookup.call(foreign), ZERR_BAD_HANDLE) << lookup.name;
    EXPECT_EQ(lookup.call(0x7FFFF), ZERR_BAD_HANDLE) << lookup.name;
  }
  zwin_handle_unregister(foreign, ZWIN_KIND_LIBRARY_FIRST + 0x7E);
  EXPECT_EQ(TIL_Destroy(stale), ZERR_BAD_HANDLE);
  EXPECT_EQ(TIL_Destroy(0), ZERR_BAD_HANDLE);
  EXPECT_EQ(TIL_SetDriverPath(stale, kDriverDir), ZERR_BAD_HANDLE);
}

TEST_F(TildaHandle, EveryLookupReportsAMissingDatabase) {
  ASSERT_EQ(TIL_SetDriverPath(handle_, "C:\\ZIVRA\\NOWHERE"), ZERR_OK);
  for (const Lookup& lookup : lookups()) {
    EXPECT_EQ(lookup.call(handle_), ZERR_FILE_NOT_FOUND) << lookup.name;
  }
  TILHandle fresh = 0;
  ASSERT_EQ(TIL_Create(&fresh), ZERR_OK);
  for (const Lookup& lookup : lookups()) {
    EXPECT_EQ(lookup.call(fresh), ZERR_FILE_NOT_FOUND) << lookup.name;
  }
  EXPECT_EQ(TIL_Destroy(fresh), ZERR_OK);
}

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

  const std::pair<const char*, ZERR> ids[] = {
      {"make name", TIL_GetMakeName(0, -1, text, 8, &length)},
      {"model ids", TIL_GetModelIds(0, -5, &id, 1, &length)},
      {"model description", TIL_GetModelDescription(0, 1, -1, text, 8, &length)},
      {"engine", TIL_GetEngineType(0, -1, 1, &id)},
  };
  for (const auto& [name, status] : ids) {
    EXPECT_EQ(status, ZERR_BAD_ID) << name;
  }
  EXPECT_EQ(TIL_GetMakeName(handle_, 1, text, 0, &length), ZERR_PARAM_SIZE);
  EXPECT_EQ(TIL_GetScsiModelName(handle_, "x", text, -1, &length), ZERR_PARAM_SIZE);
}

TEST_F(TildaHandle, DriverPathsUpToTheirRoom) {
  // 242 characters and "\BPDRIVER.DAT" are the 255 the handle holds.
  const std::string longest = "C:\\" + std::string(239, 'd');
  EXPECT_EQ(TIL_SetDriverPath(handle_, longest.c_str()), ZERR_OK);
  EXPECT_EQ(TIL_SetDriverPath(handle_, (longest + "d").c_str()), ZERR_PARAM_SIZE);
  // The longest path stays set: the database is not there.
  LONG id = 0;
  EXPECT_EQ(TIL_GetMakeIdFromName(handle_, "Basalt", &id), ZERR_FILE_NOT_FOUND);
  // Forward slashes and letter case do not matter to the path.
  EXPECT_EQ(TIL_SetDriverPath(handle_, "c:/zivra/drivers"), ZERR_OK);
  EXPECT_EQ(TIL_GetMakeIdFromName(handle_, "Basalt", &id), ZERR_OK);
  EXPECT_EQ(id, 1);
}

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
