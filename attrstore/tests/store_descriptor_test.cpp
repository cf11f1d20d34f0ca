// IMAGE values with real image descriptors of the filter dispatcher: the
// store deletes the ones it owns, and only those.

#include <vector>

#include "filterhub.h"
#include "store_fixture.h"

namespace {

using zastest::StoreTest;

// A filter with private data of its own that counts its destroy messages.
int destroyed = 0;
DWORD WINAPI CountingFilter(LPVOID data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status) {
  if (message == STGMSG_GETDATASIZE) return 16;
  if (message == STGMSG_DESTROY) ++destroyed;
  return DefStorageProc(data, message, wParam, lParam, status);
}

class StoreDescriptors : public StoreTest {
 protected:
  void SetUp() override { destroyed = 0; }
  // A descriptor of that sample layout.
  static ImageDesc image(DWORD bits = 1, DWORD samples = 1) {
    ZERR status = 0;
    ImageDesc d = CreateImageDesc(CountingFilter, &status);
    EXPECT_EQ(status, 0);
    SetImageAttr(d, 26, bits, &status);
    SetImageAttr(d, 25, samples, &status);
    return d;
  }
  static bool live(ImageDesc d) {
    ZERR status = 0;
    GetImageAttr(d, 26, &status);
    return status == ZERR_OK;
  }
};

// What happens to descriptor A held under a key, by what is done next.
struct OwnCase {
  const char* name;
  void (*next)(ZASStore store, ImageDesc a, ImageDesc b);
  bool aLive, bLive;  // after the step, before the store goes
};

TEST_F(StoreDescriptors, TheStoreDeletesTheDescriptorsItOwns) {
  const OwnCase cases[] = {
      {"deleted", [](ZASStore s, ImageDesc, ImageDesc) { ZAS_DeleteSetting(s, "Image", "v"); }, false, true},
      {"replaced", [](ZASStore s, ImageDesc, ImageDesc b) { ZAS_SetSettingImage(s, "Image", "v", b); }, false, true},
      {"set again", [](ZASStore s, ImageDesc a, ImageDesc) { ZAS_SetSettingImage(s, "Image", "v", a); }, true, true},
      {"overwritten by a number",
       [](ZASStore s, ImageDesc, ImageDesc) { ZAS_SetSettingDword(s, "Image", "v", 1); }, false, true},
      {"store destroyed", [](ZASStore s, ImageDesc, ImageDesc) { ZAS_Release(s); }, false, true},
  };
  for (const OwnCase& c : cases) {
    SCOPED_TRACE(c.name);
    ZASStore store = make();
    const ImageDesc a = image(), b = image();
    ASSERT_EQ(ZAS_SetSettingImage(store, "Image", "v", a), 0);
    c.next(store, a, b);
    EXPECT_EQ(live(a), c.aLive);
    EXPECT_EQ(live(b), c.bLive);
    if (zastest::alive(store)) {
      ASSERT_EQ(ZAS_Release(store), 0);
    }
    EXPECT_FALSE(live(a));  // gone with the store at the latest
    if (live(b)) {
      EXPECT_EQ(DeleteImageDesc(b), 0);  // b stayed the caller's
    }
  }
  EXPECT_EQ(destroyed, 10);  // every descriptor exactly once
}

TEST_F(StoreDescriptors, ANumberReadFromAFileIsNotTheStoresToDelete) {
  ZASStore store = make();
  const ImageDesc a = image();
  ASSERT_EQ(ZAS_SetSettingImage(store, "Image", "Attribute.Value", a), 0);
  ASSERT_EQ(ZAS_Serialize(store, "images.ini"), 0);
  ZASStore back = make();
  ASSERT_EQ(ZAS_Deserialize(back, "images.ini"), 0);
  ImageDesc read = 0;
  EXPECT_EQ(ZAS_GetSettingImage(back, "Image", "Attribute.Value", &read), ZAS_FOUND);
  EXPECT_EQ(read, a);
  ASSERT_EQ(ZAS_Release(back), 0);
  EXPECT_TRUE(live(a));
  ASSERT_EQ(ZAS_Release(store), 0);
  EXPECT_FALSE(live(a));
}

TEST_F(StoreDescriptors, AnImageOfTheSameLayoutReplacesTheOldInTheTree) {
  for (DWORD oldBits : {1u, 8u}) {
    SCOPED_TRACE(oldBits);
    ZASStore root = make(), ui = make();
    ASSERT_EQ(ZAS_SetSettingAttrStoreChild(root, "ui.bag", "Attribute.Value", ui), 0);
    ASSERT_EQ(ZAS_Release(ui), 0);
    ASSERT_EQ(ZAS_UtilReInitImageTree(root), 0);
    const ImageDesc first = image(oldBits), second = image(1);
    ASSERT_EQ(ZAS_UtilUpdateStoredImages(root, first, FALSE), 0);
    ASSERT_EQ(ZAS_UtilUpdateStoredImages(root, second, FALSE), 0);
    EXPECT_EQ(live(first), oldBits != 1);
    EXPECT_TRUE(live(second));
    ASSERT_EQ(ZAS_Release(root), 0);
    EXPECT_FALSE(live(first));
    EXPECT_FALSE(live(second));
  }
  // A descriptor that is gone cannot be measured: the update fails.
  ZASStore root = make(), ui = make();
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(root, "ui.bag", "Attribute.Value", ui), 0);
  ASSERT_EQ(ZAS_UtilReInitImageTree(root), 0);
  const ImageDesc kept = image(), gone = image();
  ASSERT_EQ(ZAS_UtilUpdateStoredImages(root, kept, FALSE), 0);
  ASSERT_EQ(DeleteImageDesc(gone), 0);
  EXPECT_EQ(ZAS_UtilUpdateStoredImages(root, gone, FALSE), ZERR_BAD_HANDLE);
}

}  // namespace
