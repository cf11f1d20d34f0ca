// References and links of stores: counts that travel up the tree, children
// that live as long as their parents, and the loop check.

#include "store_fixture.h"

namespace {

using zastest::alive;
using zastest::parent_of;
using zastest::refs;
using zastest::StoreTest;

// A store's count is its own references plus the counts of the stores linked below it, and the
// numbers expected in these tests are such sums.
class StoreRefs : public StoreTest {};

TEST_F(StoreRefs, CreateGivesOneReferenceAndReleaseDestroys) {
  ZASStore store = make();
  EXPECT_EQ(refs(store), 1);
  EXPECT_EQ(parent_of(store), 0u);
  // The second reference shows that only the release that brings the count to 0 destroys the
  // store: 1, 2, then 1 and still alive, then 0 and gone.
  ASSERT_EQ(ZAS_AddRef(store), 0);
  EXPECT_EQ(ZAS_Release(store), 0);
  EXPECT_TRUE(alive(store));
  EXPECT_EQ(ZAS_Release(store), 0);
  EXPECT_FALSE(alive(store));
}

TEST_F(StoreRefs, LinkingAddsTheChildsCountToEveryAncestor) {
  ZASStore top = make(), middle = make(), child = make();
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(top, "g", "m", middle), 0);
  EXPECT_EQ(refs(top), 2);
  ASSERT_EQ(ZAS_AddRef(child), 0);  // child holds 2 before it is linked
  // The link carries over the count the child already has, not a flat one: middle goes from 1 to 1
  // + 2 = 3, and top, which counts all of middle, from 2 to 4.
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(middle, "g", "c", child), 0);
  EXPECT_EQ(parent_of(child), middle);
  EXPECT_EQ(refs(child), 2);
  EXPECT_EQ(refs(middle), 3);
  EXPECT_EQ(refs(top), 4);

  // One more reference on the child adds one at all three levels, and the release further down
  // takes it off at all three again.
  ASSERT_EQ(ZAS_AddRef(child), 0);
  EXPECT_EQ(refs(child), 3);
  EXPECT_EQ(refs(middle), 4);
  EXPECT_EQ(refs(top), 5);

  ASSERT_EQ(ZAS_Release(child), 0);
  EXPECT_EQ(refs(child), 2);
  EXPECT_EQ(refs(middle), 3);
  EXPECT_EQ(refs(top), 4);
}

TEST_F(StoreRefs, ChildrenLiveUntilTheirParentIsDestroyed) {
  ZASStore parent = make(), child = make(), grandchild = make();
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(parent, "g", "c", child), 0);
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(child, "g", "c", grandchild), 0);
  // With both links made the counts are parent 3, child 2 and grandchild 1. This release gives 2,
  // 1 and 0, the next gives 1, 0 and 0, so two stores live on with no reference of their own.
  ASSERT_EQ(ZAS_Release(grandchild), 0);
  ASSERT_EQ(ZAS_Release(child), 0);
  EXPECT_TRUE(alive(child));
  EXPECT_TRUE(alive(grandchild));
  EXPECT_EQ(ZAS_Release(child), ZERR_BAD_PARAM);  // its count is 0 already
  // The refused release must not travel up the tree, or it would use up the one reference the
  // parent still has.
  EXPECT_EQ(refs(parent), 1);

  // This takes the root of the tree to 0, and the destruction then runs down through the child to
  // the grandchild.
  ASSERT_EQ(ZAS_Release(parent), 0);
  EXPECT_FALSE(alive(parent));
  EXPECT_FALSE(alive(child));
  EXPECT_FALSE(alive(grandchild));
}

TEST_F(StoreRefs, LastReleaseOfAChildFreesTheWholeTree) {
  ZASStore parent = make(), child = make();
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(parent, "g", "c", child), 0);
  // Linking made the parent's count 2, so giving back its own reference leaves 1.
  ASSERT_EQ(ZAS_Release(parent), 0);
  EXPECT_TRUE(alive(parent));  // the child's reference counts for it
  // The release takes the child to 0 and, on its way up, the parent too. A root at 0 goes with all
  // that hangs below it.
  ASSERT_EQ(ZAS_Release(child), 0);
  EXPECT_FALSE(alive(parent));
  EXPECT_FALSE(alive(child));
}

TEST_F(StoreRefs, AReferencedChildStopsItsParentsDestruction) {
  ZASStore parent = make(), child = make();
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(parent, "g", "c", child), 0);
  // Deleting the key would destroy the child, which still has the reference from its creation, so
  // the call is refused as a whole and changes nothing.
  EXPECT_EQ(ZAS_DeleteSetting(parent, "g", "c"), ZERR_GENERAL);
  DWORD type = 0;
  EXPECT_EQ(ZAS_GetSettingType(parent, "g", "c", &type), ZAS_FOUND);  // the key stays

  // At count 0 the child is held by its key alone, and the same delete now succeeds and takes the
  // child with it.
  ASSERT_EQ(ZAS_Release(child), 0);
  EXPECT_EQ(ZAS_DeleteSetting(parent, "g", "c"), 0);
  EXPECT_FALSE(alive(child));
  EXPECT_EQ(refs(parent), 1);
}

TEST_F(StoreRefs, LinkingUnderADescendantIsALoop) {
  ZASStore a = make(), b = make(), c = make();
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(a, "g", "n", b), 0);
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(b, "g", "n", c), 0);
  // Linked as a over b over c, the counts are 3, 2 and 1. They are kept here to show that a
  // refused link changes none of them.
  const int32_t before[] = {refs(a), refs(b), refs(c)};

  // The loop check covers a direct parent, a more distant ancestor and the store itself.
  EXPECT_EQ(ZAS_SetSettingAttrStoreChild(b, "g", "back", a), -82);
  EXPECT_EQ(ZAS_SetSettingAttrStoreChild(c, "g", "back", a), -82);
  EXPECT_EQ(ZAS_SetSettingAttrStoreChild(a, "g", "self", a), -82);
  EXPECT_EQ(parent_of(a), 0u);
  EXPECT_EQ(refs(a), before[0]);
  EXPECT_EQ(refs(b), before[1]);
  EXPECT_EQ(refs(c), before[2]);
  // The value itself stays stored.
  DWORD held = 0;
  // The error refuses the link only. The key is written all the same and reads back as the plain
  // number of the handle, so a caller that gets -82 still has a value under that key.
  EXPECT_EQ(ZAS_GetSettingDword(b, "g", "back", &held), ZAS_FOUND);
  EXPECT_EQ(held, a);
}

TEST_F(StoreRefs, GettingAHeldStoreAddsOneReferenceWhereverItIsFound) {
  ZASStore parent = make(), child = make(), held = make();
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(parent, "bags", "c", child), 0);
  ASSERT_EQ(ZAS_SetSettingAttrStore(parent, "g", "h", held), 0);
  EXPECT_EQ(parent_of(held), 0u);  // a plain value links nothing

  ZASStore got = 0;
  EXPECT_EQ(ZAS_GetSettingAttrStore(child, "g", "h", &got), ZAS_FOUND_IN_ANCESTOR);
  EXPECT_EQ(got, held);
  // One reference is from its creation and one from the read. Storing the handle as a plain value
  // added none, so whoever reads a store has to release it.
  EXPECT_EQ(refs(held), 2);

  // The two readers differ on a miss: the plain one leaves the caller's variable as it was, while
  // the one with confidence sets it to 0.
  got = 0xBAD;
  EXPECT_EQ(ZAS_GetSettingAttrStore(child, "g", "missing", &got), ZAS_NOT_FOUND);
  EXPECT_EQ(got, 0xBADu);
  DWORD confidence = 0;
  EXPECT_EQ(ZAS_GetSettingConfidenceAttrStore(child, "g", "missing", &confidence, &got), ZAS_NOT_FOUND);
  EXPECT_EQ(got, 0u);
}

TEST_F(StoreRefs, AStoreValueGetsItsHoldersPathAndKey) {
  ZASStore root = make(), bag = make(), inner = make();
  // The order matters for the paths checked below: the bag gets its path from the root first, and
  // the inner store's path is then built on the bag's. A plain value gives a path just as a child
  // link does.
  ASSERT_EQ(ZAS_SetSettingAttrStore(root, "Current", "Value", bag), 0);
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(bag, "Next", "Attribute.Value", inner), 0);
  EXPECT_EQ(zas::resolve(bag)->path, zastest::joined({"Root", "Current", "Value"}));
  EXPECT_EQ(zas::resolve(inner)->path, zastest::joined({"Root", "Current", "Value", "Next", "Attribute.Value"}));
}

TEST_F(StoreRefs, OverwritingAChildValueLeavesNoLinkBehind) {
  ZASStore parent = make(), kept = make(), dropped = make();
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(parent, "g", "k", kept), 0);
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(parent, "g", "d", dropped), 0);
  // The count of 2 below is the parent's own reference plus the one on kept. The child without
  // references adds nothing.
  ASSERT_EQ(ZAS_Release(dropped), 0);
  EXPECT_EQ(refs(parent), 2);

  // A referenced child becomes a tree of its own; one without references
  // goes with its value.
  ASSERT_EQ(ZAS_SetSettingDword(parent, "g", "k", 1), 0);
  ASSERT_EQ(ZAS_SetSettingDword(parent, "g", "d", 2), 0);
  EXPECT_EQ(parent_of(kept), 0u);
  EXPECT_EQ(refs(kept), 1);
  EXPECT_FALSE(alive(dropped));
  EXPECT_EQ(refs(parent), 1);

  // The parent is at 1 because detaching kept took that child's reference off it. Had it stayed
  // counted, this release would not destroy the parent.
  ASSERT_EQ(ZAS_Release(parent), 0);
  EXPECT_FALSE(alive(parent));
  ASSERT_EQ(ZAS_AddRef(kept), 0);  // still sound after its old parent went
  EXPECT_EQ(refs(kept), 2);
}

TEST_F(StoreRefs, AChildHeldUnderTwoKeysGoesWithTheLast) {
  ZASStore parent = make(), child = make();
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(parent, "Current", "Value", child), 0);
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(parent, "Saved", "Value", child), 0);
  ASSERT_EQ(ZAS_Release(child), 0);
  // Overwriting one of the two keys must not destroy the child, although its count is 0, because
  // the other key still holds it and it keeps its parent.
  ASSERT_EQ(ZAS_SetSettingDword(parent, "Current", "Value", 0), 0);  // moved, not lost
  EXPECT_TRUE(alive(child));
  EXPECT_EQ(parent_of(child), parent);
  ASSERT_EQ(ZAS_DeleteSetting(parent, "Saved", "Value"), 0);
  EXPECT_FALSE(alive(child));
}

TEST_F(StoreRefs, SettingTheSameChildAgainCountsItOnce) {
  ZASStore parent = make(), child = make();
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(parent, "g", "c", child), 0);
  // Setting the same child under the same key must not add its count a second time. The parent
  // stays at 1 + 1 = 2 instead of reaching 3.
  ASSERT_EQ(ZAS_SetSettingConfidenceAttrStoreChild(parent, "g", "c", 20, child), 0);
  EXPECT_EQ(refs(parent), 2);
  EXPECT_EQ(parent_of(child), parent);
}

TEST_F(StoreRefs, MovingAChildTakesItsReferencesAlong) {
  ZASStore first = make(), second = make(), child = make();
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(first, "g", "c", child), 0);
  // A store has one parent at a time, so the second link takes the child's one reference off the
  // first parent, 2 back to 1, before the second parent counts it.
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(second, "g", "c", child), 0);
  EXPECT_EQ(parent_of(child), second);
  EXPECT_EQ(refs(first), 1);
  EXPECT_EQ(refs(second), 2);
}

}  // namespace
