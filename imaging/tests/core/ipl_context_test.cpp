// The library context: open counting, the allocator, and the generic
// property functions that dispatch on an object's tag.

#include <gtest/gtest.h>
#include <windows.h>

#include <cstring>

#include "ipl/context.h"
#include "ipl/image.h"
#include "ipl/settings.h"
#include "ipl_images.h"
#include "win/handles.h"
#include "win/testing.h"

namespace {

using ipltest::Image;

// The open count and the tables are the process's: each test starts and
// ends with the library closed (ipltest::close_library).
class IplContext : public testing::Test {
 protected:
  void SetUp() override { ipltest::close_library(); }
  void TearDown() override { ipltest::close_library(); }
};

TEST_F(IplContext, OpenAndCloseCount) {
  LONG count = 77;
  EXPECT_EQ(IPLOpen(&count, nullptr), 0);
  EXPECT_EQ(count, 1);
  EXPECT_EQ(IPLOpen(&count, nullptr), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(IPLOpen(nullptr, nullptr), ZERR_BAD_POINTER);  // not counted
  EXPECT_EQ(IPLClose(nullptr, nullptr), 0);
  EXPECT_EQ(IPLClose(nullptr, nullptr), 0);
  EXPECT_EQ(IPLClose(nullptr, nullptr), ZERR_NOT_OPEN);
  EXPECT_EQ(IPLOpen(&count, nullptr), 0);
  EXPECT_EQ(count, 1);
}

// The tables come with the first object of a kind and go with the last
// close; objects still open rebuild them on their next use.
TEST_F(IplContext, LastCloseDestroysTheTables) {
  LONG count = 0;
  ASSERT_EQ(IPLOpen(&count, nullptr), 0);
  ASSERT_EQ(IPLOpen(&count, nullptr), 0);
  const DWORD before = zwin_handle_count();
  HIPLSETTINGS settings = 0;
  ASSERT_EQ(IPLSettingsOpen(&settings), 0);
  Image image;
  // Each kind adds its object's block and its table.
  EXPECT_EQ(zwin_handle_count(), before + 4);

  EXPECT_EQ(IPLClose(nullptr, nullptr), 0);
  EXPECT_EQ(zwin_handle_count(), before + 4);
  EXPECT_EQ(IPLClose(nullptr, nullptr), 0);
  EXPECT_EQ(zwin_handle_count(), before + 2);

  DWORD threshold = 0;
  EXPECT_EQ(IPLSettingsGet(settings, IPLS_uBitonalThreshold, 0, &threshold, 4), 0);
  EXPECT_EQ(threshold, 128u);
  EXPECT_EQ(ipltest::set(image, IPLI_nWidth, 100), 0);
  EXPECT_EQ(ipltest::get(image, IPLI_nPitch), 16u);
  EXPECT_EQ(IPLSettingsClose(settings), 0);
}

TEST_F(IplContext, AllocatorGivesZeroedBlocks) {
  ZERR status = 1;
  auto* block = static_cast<unsigned char*>(IPLAlloc(1000, 0, &status));
  ASSERT_NE(block, nullptr);
  EXPECT_EQ(status, 0);
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(block[i], 0) << i;
  EXPECT_EQ(IPLFree(block), 0);
  EXPECT_EQ(IPLFree(nullptr), 0);

  int local = 0;
  EXPECT_EQ(IPLFree(&local), ZERR_BAD_HANDLE);
  EXPECT_EQ(IPLGlobalFree(&local), ZERR_BAD_HANDLE);
  EXPECT_EQ(IPLGlobalFree(nullptr), 0);

  EXPECT_EQ(IPLAlloc(0, 0, &status), nullptr);
  EXPECT_EQ(status, ZERR_BAD_PARAM);
  EXPECT_EQ(IPLGlobalAlloc(16, 0x8000, &status), nullptr);
  EXPECT_EQ(status, ZERR_BAD_PARAM);

  zwin_test_fail_global_alloc(2);
  EXPECT_EQ(IPLAlloc(64, 0, &status), nullptr);
  EXPECT_EQ(status, ZERR_NO_MEMORY);
  EXPECT_EQ(IPLAlloc(64, 0, nullptr), nullptr) << "the status is optional";

  // A fixed block without zero fill is still locked and freed by address.
  void* fixed = IPLGlobalAlloc(32, GMEM_FIXED, &status);
  ASSERT_NE(fixed, nullptr);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(IPLGlobalFree(fixed), 0);
}

// Only live objects of the library reach a setter; anything else is -16
// without its memory being read as an object.
TEST_F(IplContext, DispatchRefusesWhatIsNoObject) {
  HGLOBAL foreign = GlobalAlloc(GHND, 64);  // a block whose first word is no tag
  HGLOBAL tiny = GlobalAlloc(GHND, 2);      // too short to hold a tag
  HGLOBAL lookalike = GlobalAlloc(GHND, 8);  // the image tag, but no image behind it
  const DWORD tag = IPL_TAG_IMAGE;
  std::memcpy(GlobalLock(lookalike), &tag, sizeof(tag));
  HGLOBAL unknown_tag = GlobalAlloc(GHND, 64);  // a tag of a kind with no objects here
  const DWORD storage = IPL_TAG_STORAGE;
  std::memcpy(GlobalLock(unknown_tag), &storage, sizeof(storage));
  HIPLIMAGE closed = 0;
  ASSERT_EQ(IPLImageOpen(&closed), 0);
  ASSERT_EQ(IPLImageClose(closed), 0);

  const IPLHANDLE handles[] = {0, 0xFFFFFFFF, 0x12345, foreign, tiny, lookalike, unknown_tag, closed};
  for (IPLHANDLE h : handles) {
    SCOPED_TRACE(h);
    DWORD value = 0;
    EXPECT_EQ(IPLSet(h, IPLI_nWidth, 0, 10, 4), ZERR_BAD_HANDLE);
    EXPECT_EQ(IPLGet(h, IPLI_nWidth, 0, &value, 4), ZERR_BAD_HANDLE);
    EXPECT_EQ(IPLImageGet(h, IPLI_nWidth, 0, &value, 4), ZERR_BAD_HANDLE);
    EXPECT_EQ(IPLImageClose(h), ZERR_BAD_HANDLE);
    EXPECT_EQ(IPLSettingsGet(h, IPLS_dwCopyOptions, 0, &value, 4), ZERR_BAD_HANDLE);
    EXPECT_EQ(IPLSettingsClose(h), ZERR_BAD_HANDLE);
  }
  GlobalFree(foreign);
  GlobalFree(tiny);
  GlobalFree(lookalike);
  GlobalFree(unknown_tag);
}

TEST_F(IplContext, DispatchReachesEachKind) {
  Image image;
  HIPLSETTINGS settings = 0;
  ASSERT_EQ(IPLSettingsOpen(&settings), 0);
  DWORD value = 0;
  EXPECT_EQ(IPLSet(image, IPLI_nWidth, 0, 101, 4), 0);
  EXPECT_EQ(IPLGet(image, IPLI_nPitch, 0, &value, 4), 0);
  EXPECT_EQ(value, 16u);
  EXPECT_EQ(IPLSet(settings, IPLS_dwCopyOptions, 0, 9, 4), 0);
  EXPECT_EQ(IPLGet(settings, IPLS_dwCopyOptions, 0, &value, 4), 0);
  EXPECT_EQ(value, 9u);
  // An id the kind does not have.
  EXPECT_EQ(IPLGet(settings, IPLI_nWidth, 0, &value, 4), ZERR_BAD_ID);
  EXPECT_EQ(IPLSettingsClose(settings), 0);
}

TEST_F(IplContext, CopyMovesOneValueBetweenObjects) {
  Image from, to;
  HIPLSETTINGS settings = 0;
  ASSERT_EQ(IPLSettingsOpen(&settings), 0);
  ASSERT_EQ(ipltest::set(from, IPLI_nHeight, 3300), 0);
  ASSERT_EQ(ipltest::set(from, IPLI_nWidth, 2550), 0);

  EXPECT_EQ(IPLCopy(from, to, IPLI_nHeight, 0, 4), 0);
  EXPECT_EQ(ipltest::get(to, IPLI_nHeight), 3300u);
  EXPECT_EQ(IPLCopy(from, to, IPLI_nWidth, 0, 4), 0);
  EXPECT_EQ(ipltest::get(to, IPLI_nPitch), 320u) << "the destination's own rules apply";

  // A size above 4 is refused before anything is read or written.
  EXPECT_EQ(IPLCopy(from, to, IPLI_nHeight, 0, 8), ZERR_BAD_PARAM);
  ASSERT_EQ(ipltest::set(from, IPLI_nHeight, 10), 0);
  EXPECT_EQ(IPLCopy(from, to, IPLI_nHeight, 0, 8), ZERR_BAD_PARAM);
  EXPECT_EQ(ipltest::get(to, IPLI_nHeight), 3300u);

  // Between kinds: the rotation code the two share.
  EXPECT_EQ(IPLCopy(settings, to, IPLI_uRotation, 0, 4), 0);
  // The first failing status: the source's (a bad handle) or the setter's.
  EXPECT_EQ(IPLCopy(0x4242, to, IPLI_nHeight, 0, 4), ZERR_BAD_HANDLE);
  EXPECT_EQ(IPLCopy(from, to, IPLI_nPitch, 0, 4), -11);
  EXPECT_EQ(IPLCopy(from, settings, IPLI_nWidth, 0, 4), ZERR_BAD_ID);
  EXPECT_EQ(IPLSettingsClose(settings), 0);
}

}  // namespace
