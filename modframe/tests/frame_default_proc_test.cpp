// The default handler called directly with a private instance, as modules
// call it, and the attribute store an instance is handed.

#include "zpm_test_support.h"

namespace {

using namespace zpmtest;

constexpr DWORD kSelfId = 0x7FFF;  // the test module's own address

void* instance_of(ZPMHandle module) {
  void* instance = nullptr;
  EXPECT_EQ(ZPM_CallProcessProc(module, ZPM_MSG_GET, kSelfId, 0, ptr(&instance), sizeof instance), 0);
  return instance;
}

TEST(FrameDefaultProc, OnlyALiveInstanceIsServed) {
  ZPMHandle module = create("TESTPAGE.ZPM");
  void* instance = instance_of(module);
  DWORD value = 0;
  EXPECT_EQ(ZPM_DefProcessProc(instance, ZPM_MSG_GET, ZPM_SET_MAX_SETTINGS, 0, ptr(&value), 4), 0);
  EXPECT_EQ(value, 10u);
  EXPECT_EQ(ZPM_DefProcessProc(instance, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, 0, 0, 0), ZERR_UNSUPPORTED);
  EXPECT_EQ(ZPM_DefProcessProc(instance, ZPM_MSG_DIALOG, 0, 0, 0, 0), ZERR_UNSUPPORTED);

  // A stray address is never read: it is not in the list of instances.
  DWORD local[64] = {};
  EXPECT_EQ(ZPM_DefProcessProc(local + 32, ZPM_MSG_GET, ZPM_SET_MAX_SETTINGS, 0, ptr(&value), 4), ZERR_BAD_HANDLE);
  EXPECT_EQ(ZPM_DefProcessProc(nullptr, ZPM_MSG_COMMAND, ZPM_CMD_SAVE, 0, 0, 0), ZERR_BAD_HANDLE);
  // Size and create are the module's own answers.
  EXPECT_EQ(ZPM_DefProcessProc(nullptr, ZPM_MSG_PRIVATE_SIZE, 0, 0, ptr(&value), 4), 0);
  EXPECT_EQ(ZPM_DefProcessProc(nullptr, ZPM_MSG_CREATE, 0, 0, 0, 4), 0);

  EXPECT_EQ(ZPM_ProcessDestroy(module), 0);
  EXPECT_EQ(ZPM_DefProcessProc(instance, ZPM_MSG_GET, ZPM_SET_MAX_SETTINGS, 0, ptr(&value), 4), ZERR_BAD_HANDLE);
}

TEST(FrameDefaultProc, StoreReferencesAreCounted) {
  ZPMHandle module = create("TESTPAGE.ZPM");
  ZASStore first = 0, second = 0;
  ASSERT_EQ(ZAS_Create(&first), 0);
  ASSERT_EQ(ZAS_Create(&second), 0);
  ASSERT_EQ(ZAS_AddRef(first), 0);  // one for the module, one kept here

  ASSERT_EQ(set_dword(module, ZPM_SET_ATTRIBUTE_STORE, first), 0);
  EXPECT_EQ(dword_of(module, ZPM_SET_ATTRIBUTE_STORE), first);  // the caller now holds one more
  EXPECT_EQ(dword_of(module, ZPM_SET_ATTRIBUTE_STORE), first);
  ASSERT_EQ(ZAS_Release(first), 0);
  ASSERT_EQ(ZAS_Release(first), 0);

  // Replacing the store gives up the module's reference to the old one.
  ASSERT_EQ(set_dword(module, ZPM_SET_ATTRIBUTE_STORE, second), 0);
  EXPECT_EQ(drain(first), 1);  // only the one kept here was left

  // A set that fails releases nothing.
  EXPECT_EQ(ZPM_CallProcessProc(module, ZPM_MSG_SET, ZPM_SET_ATTRIBUTE_STORE, 0, second, 0), ZERR_PARAM_SIZE);
  ASSERT_EQ(ZAS_AddRef(second), 0);
  EXPECT_EQ(ZPM_ProcessDestroy(module), 0);  // releases the module's reference
  EXPECT_EQ(drain(second), 1);
}

TEST(FrameDefaultProc, AStoreIsReleasedWithAnInstanceWithoutTable) {
  ::setenv("ZVTEST_NO_TABLE", "1", 1);
  ZPMHandle module = create("TESTPAGE.ZPM");
  ::unsetenv("ZVTEST_NO_TABLE");
  ZASStore store = 0;
  ASSERT_EQ(ZAS_Create(&store), 0);
  ASSERT_EQ(ZAS_AddRef(store), 0);
  ASSERT_EQ(set_dword(module, ZPM_SET_ATTRIBUTE_STORE, store), 0);
  EXPECT_EQ(ZPM_ProcessDestroy(module), 0);
  EXPECT_EQ(drain(store), 1);
}

}  // namespace
