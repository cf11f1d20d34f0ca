// IMAGE values own their descriptors: deleting, replacing or destroying
// them deletes the descriptor, exactly once.

#include <vector>

#include "fake_images.h"
#include "store_fixture.h"

namespace {

using zastest::StoreTest;

// Follows the ownership of image descriptors through set, get, delete, replace and release, with a
// fake dispatcher that records each deletion in order. The descriptors are plain numbers that the
// fake never looks into. Comparing the whole list of deletions catches a missing one, a repeated
// one and a wrong order alike.
class StoreImages : public StoreTest {
 protected:
  zastest::FakeImages images_;
  // Must stay declared after images_, since members are initialized in that order. It refers to
  // the fake's own list, so it also sees the list emptied by forget().
  const std::vector<HANDLE>& deleted = images_.deleted();
};

TEST_F(StoreImages, DeletingTheValueDeletesItsDescriptor) {
  ZASStore store = make();
  ASSERT_EQ(ZAS_SetSettingImage(store, "Image", "Attribute.Value", 0x501), 0);
  HANDLE image = 0;
  EXPECT_EQ(ZAS_GetSettingImage(store, "Image", "Attribute.Value", &image), ZAS_FOUND);
  EXPECT_EQ(image, 0x501u);
  EXPECT_TRUE(deleted.empty());  // reading does not hand ownership over
  EXPECT_EQ(ZAS_DeleteSetting(store, "Image", "Attribute.Value"), 0);
  EXPECT_EQ(deleted, std::vector<HANDLE>{0x501});
}

// What happens to the descriptor 0x501 held under a key when the key is set
// again.
struct ReplaceCase {
  const char* name;
  void (*overwrite)(ZASStore store);
  // Deletions seen after the overwrite and before the store is released.
  std::vector<HANDLE> deletedAtOnce;
  std::vector<HANDLE> deletedWithStore;
};

TEST_F(StoreImages, ReplacingAValue) {
  // Setting the same descriptor again must not delete it, as the new value still holds it. Setting
  // 0 deletes nothing, then or later. The DWORD 0x501 equals the old descriptor but is only a
  // number, so the release leaves it alone.
  const ReplaceCase cases[] = {
      {"another descriptor", [](ZASStore s) { ZAS_SetSettingImage(s, "i", "v", 0x502); }, {0x501}, {0x502}},
      {"the same descriptor", [](ZASStore s) { ZAS_SetSettingConfidenceImage(s, "i", "v", 50, 0x501); }, {}, {0x501}},
      {"no descriptor", [](ZASStore s) { ZAS_SetSettingImage(s, "i", "v", 0); }, {}, {}},
      {"a number", [](ZASStore s) { ZAS_SetSettingDword(s, "i", "v", 0x501); }, {0x501}, {}},
      {"a string", [](ZASStore s) { ZAS_SetSettingString(s, "i", "v", "x"); }, {0x501}, {}},
  };
  for (const ReplaceCase& c : cases) {
    SCOPED_TRACE(c.name);
    images_.forget();
    ZASStore store = make();
    ASSERT_EQ(ZAS_SetSettingImage(store, "i", "v", 0x501), 0);
    c.overwrite(store);
    EXPECT_EQ(deleted, c.deletedAtOnce);
    // Emptied between the two steps so that the second list holds only what the release deletes.
    images_.forget();
    ASSERT_EQ(ZAS_Release(store), 0);
    EXPECT_EQ(deleted, c.deletedWithStore);
  }
}

TEST_F(StoreImages, ANumberSetAsAnotherTypeIsNeverDeleted) {
  ZASStore store = make();
  ASSERT_EQ(ZAS_SetSettingDword(store, "i", "v", 0x777), 0);
  ASSERT_EQ(ZAS_SetSettingImage(store, "i", "v", 0x777), 0);  // now owned
  ASSERT_EQ(ZAS_SetSettingImage(store, "i", "w", 0x888), 0);
  ASSERT_EQ(ZAS_Release(store), 0);
  // The values go in key order, v before w, and 0x777 appears once although it was first a DWORD.
  EXPECT_EQ(deleted, (std::vector<HANDLE>{0x777, 0x888}));
}

TEST_F(StoreImages, DestroyingATreeDeletesTheImagesOfEveryChild) {
  ZASStore parent = make(), child = make();
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(parent, "bags", "c", child), 0);
  ASSERT_EQ(ZAS_SetSettingImage(child, "Image", "Attribute.Value", 0x601), 0);
  ASSERT_EQ(ZAS_SetSettingImage(parent, "Image", "Attribute.Value", 0x600), 0);
  // The child's references count in its ancestors too, so this must go before the parent can reach
  // 0. The parent keeps its own reference, and nothing is destroyed yet.
  ASSERT_EQ(ZAS_Release(child), 0);
  EXPECT_TRUE(deleted.empty());
  ASSERT_EQ(ZAS_Release(parent), 0);
  // Children are freed before the store's own values, hence 0x601 first.
  EXPECT_EQ(deleted, (std::vector<HANDLE>{0x601, 0x600}));
}

}  // namespace
