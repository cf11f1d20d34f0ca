// The image tree of a page: bags per processing step, sides, chains set
// aside and brought back, images replaced, and the scan values it answers.

#include <algorithm>
#include <string>

#include "fake_images.h"
#include "store_fixture.h"

namespace {

using zastest::alive;
using zastest::parent_of;
using zastest::refs;
using zastest::StoreTest;

// The first two are groups and the last three attributes within them. Front and back name the bags
// of one side each, and kValue those of the side that is current. Plain settings are kept under
// kValue too.
constexpr const char* kCurrent = "Current.ImageStore";
constexpr const char* kPersistent = "Current.Persistent_ImageStore";
constexpr const char* kValue = "Attribute.Value";
constexpr const char* kFront = "Attribute.Front_Side";
constexpr const char* kBack = "Attribute.Back_Side";

// The bags of a page hang below the root's UI bag and are linked as children, so a bag inherits
// from the bags before it and the root's release destroys them all.
class ImageTree : public StoreTest {
 protected:
  // A root with its UI bag, for one or two sides.
  ZASStore root(bool duplex) {
    // The helper checks with EXPECT because the ASSERT macros return without a value and cannot be
    // used in a function that returns one.
    ZASStore r = make(), ui = make();
    EXPECT_EQ(ZAS_SetSettingAttrStoreChild(r, "ui.bag", kValue, ui), 0);
    // From here the UI bag lives through the root alone and adds nothing to its count, so a root's
    // count of 1 is the test's own reference.
    EXPECT_EQ(ZAS_Release(ui), 0);
    if (duplex) {
      EXPECT_EQ(ZAS_SetSettingDword(r, "scan_duplex", kValue, 1), 0);
    }
    // Kept for the tests that check what hangs directly under the UI bag. It belongs to the root
    // made last.
    ui_ = ui;
    return r;
  }
  // The store a root names, without keeping a reference.
  static ZASStore named(ZASStore from, const char* group, const char* attribute) {
    ZASStore s = 0;
    // The read added a reference, which is given back at once so that the counts the tests compare
    // stay undisturbed. The check for 0 is needed besides the status, as negative error codes pass
    // the comparison too.
    if (ZAS_GetSettingAttrStore(from, group, attribute, &s) <= ZAS_FOUND_IN_ANCESTOR && s != 0) ZAS_Release(s);
    return s;
  }
  // The side is relative: TRUE appends to the side that is current, FALSE to the other one.
  static ZASStore append(ZASStore r, BOOL side = TRUE) {
    ZASStore bag = 0;
    EXPECT_EQ(ZAS_UtilAppendNewCurrentBag(r, side, &bag), 0);
    // The call hands out a reference along with the bag. Kept, it would stop the tree from being
    // built anew for the next page.
    EXPECT_EQ(ZAS_Release(bag), 0);  // the tree owns it
    return bag;
  }
  // Holds no reference, so it is good only while its root lives.
  ZASStore ui_ = 0;
};

TEST_F(ImageTree, OneSideKeepsEveryPointerOnTheSameBags) {
  ZASStore r = root(false);
  ASSERT_EQ(ZAS_UtilReInitImageTree(r), 0);
  // The current bag q hangs under the persistent bag p, and p under the UI bag. With one side, the
  // front and back names lead to these same two bags.
  const ZASStore q = named(r, kCurrent, kValue), p = named(r, kPersistent, kValue);
  ASSERT_NE(q, 0u);
  EXPECT_EQ(named(r, kCurrent, kFront), q);
  EXPECT_EQ(named(r, kCurrent, kBack), q);
  EXPECT_EQ(named(r, kPersistent, kFront), p);
  EXPECT_EQ(named(r, kPersistent, kBack), p);
  EXPECT_EQ(parent_of(q), p);
  EXPECT_EQ(parent_of(p), ui_);
  EXPECT_EQ(refs(q), 0);  // held by the tree alone
  ZASStore bag = 0;
  // Asking for the other side gives the same bag as well, since there is only one chain. The
  // caller owns the reference it gets and releases it.
  EXPECT_EQ(ZAS_UtilGetCurrentBag(r, FALSE, &bag), ZAS_FOUND);
  EXPECT_EQ(bag, q);
  EXPECT_EQ(ZAS_Release(bag), 0);
  EXPECT_EQ(ZAS_UtilGetPersistentBag(r, TRUE, &bag), ZAS_FOUND);
  EXPECT_EQ(bag, p);
  EXPECT_EQ(ZAS_Release(bag), 0);
}

TEST_F(ImageTree, TwoSidesHaveTheirOwnChains) {
  ZASStore r = root(true);
  ASSERT_EQ(ZAS_UtilReInitImageTree(r), 0);
  const ZASStore front = named(r, kCurrent, kFront), back = named(r, kCurrent, kBack);
  ASSERT_NE(front, back);
  EXPECT_EQ(named(r, kCurrent, kValue), front);
  // The back has its own persistent bag between its current bag and the UI bag, so the two chains
  // meet only there.
  EXPECT_EQ(parent_of(parent_of(back)), ui_);
  BOOL isFront = FALSE;
  EXPECT_EQ(ZAS_UtilIsCurrentFront(r, &isFront), 0);
  EXPECT_TRUE(isFront);

  // An append to the other side moves that side's pointer and leaves the current one on the front.
  const ZASStore appended = append(r, FALSE);  // the other side: the back
  EXPECT_EQ(parent_of(appended), back);
  EXPECT_EQ(named(r, kCurrent, kBack), appended);
  EXPECT_EQ(named(r, kCurrent, kValue), front);

  // Here the side is absolute, FALSE for the back, unlike in an append. The current pointer moves
  // to the newest bag of that side, not to its first.
  ASSERT_EQ(ZAS_UtilSetSide(r, FALSE), 0);
  EXPECT_EQ(named(r, kCurrent, kValue), appended);
  EXPECT_EQ(ZAS_UtilIsCurrentFront(r, &isFront), 0);
  EXPECT_FALSE(isFront);
  // TRUE now means the back, as the side was switched, and so the new bag goes below the one
  // appended before.
  const ZASStore next = append(r, TRUE);  // now the current side is the back
  EXPECT_EQ(parent_of(next), appended);
  EXPECT_EQ(named(r, kCurrent, kValue), next);
}

TEST_F(ImageTree, ABagSeesTheValuesOfTheBagsBeforeIt) {
  ZASStore r = root(false);
  ZASStore bag = 0;
  // An append needs the chain that ZAS_UtilReInitImageTree builds. Without it there is no bag to
  // hang the new one under.
  EXPECT_EQ(ZAS_UtilAppendNewCurrentBag(r, TRUE, &bag), ZAS_NOT_FOUND);  // no tree yet
  ASSERT_EQ(ZAS_UtilReInitImageTree(r), 0);
  ASSERT_EQ(ZAS_SetSettingDword(named(r, kCurrent, kValue), "scan_zoom_percent", kValue, 150), 0);
  // The new bag has no zoom of its own and finds the 150 in the bag above it.
  const ZASStore later = append(r);
  DWORD zoom = 0;
  EXPECT_EQ(ZAS_GetSettingDword(later, "scan_zoom_percent", kValue, &zoom), ZAS_FOUND_IN_ANCESTOR);
  EXPECT_EQ(zoom, 150u);
}

TEST_F(ImageTree, ANewPageDestroysTheLastPagesChains) {
  for (bool duplex : {false, true}) {
    SCOPED_TRACE(duplex);
    ZASStore r = root(duplex);
    ASSERT_EQ(ZAS_UtilReInitImageTree(r), 0);
    const ZASStore p = named(r, kPersistent, kValue);
    const ZASStore b1 = append(r), b2 = append(r);
    // With two sides this bag is on a chain that the appends above did not touch, and it has to go
    // as well.
    const ZASStore back = named(r, kCurrent, kBack);
    ASSERT_EQ(ZAS_UtilReInitImageTree(r), 0);
    EXPECT_FALSE(alive(p));
    EXPECT_FALSE(alive(b1));
    EXPECT_FALSE(alive(b2));
    EXPECT_FALSE(alive(back));
    EXPECT_TRUE(alive(named(r, kCurrent, kValue)));
    // The old chains have left no count behind on the root, and the new ones add none.
    EXPECT_EQ(refs(r), 1);
  }
}

// A caller's reference keeps the old chain from being destroyed, and with it the new page from
// starting. Once it is given back, the same call succeeds.
TEST_F(ImageTree, ABagStillHeldStopsTheNewPage) {
  ZASStore r = root(false);
  ASSERT_EQ(ZAS_UtilReInitImageTree(r), 0);
  ZASStore held = 0;
  ASSERT_EQ(ZAS_UtilGetCurrentBag(r, TRUE, &held), 0);
  EXPECT_EQ(ZAS_UtilReInitImageTree(r), ZERR_GENERAL);
  EXPECT_TRUE(alive(held));
  ASSERT_EQ(ZAS_Release(held), 0);
  EXPECT_EQ(ZAS_UtilReInitImageTree(r), 0);
}

TEST_F(ImageTree, AChainSetAsideComesBack) {
  ZASStore r = root(false);
  ASSERT_EQ(ZAS_UtilReInitImageTree(r), 0);
  const ZASStore q = named(r, kCurrent, kValue);
  const ZASStore b1 = append(r), b2 = append(r);
  // Set on the last bag only, to show later whether that very bag is out of sight and then back.
  ASSERT_EQ(ZAS_SetSettingDword(b2, "late", kValue, 2), 0);

  // The second argument is the anchor: what hangs below it, b1 with b2, is put aside, and a new
  // bag takes its place as the current one.
  ASSERT_EQ(ZAS_UtilSaveCurrentImageTree(r, q), 0);
  const ZASStore fresh = named(r, kCurrent, kValue);
  EXPECT_EQ(parent_of(fresh), q);
  EXPECT_EQ(parent_of(b1), q);  // set aside, still in the tree
  DWORD value = 0;
  // The new bag is a sibling of b1 and not its descendant, so it inherits from q but sees nothing
  // of the chain set aside.
  EXPECT_EQ(ZAS_GetSettingDword(fresh, "late", kValue, &value), ZAS_NOT_FOUND);

  // The bag passed is the start of the chain to drop, and the saved chain is looked up at its
  // parent, q. Afterwards q names b1 as its next bag, while the root names b2, the end of the
  // chain.
  ASSERT_EQ(ZAS_UtilRestoreSavedImageTree(r, fresh), 0);
  EXPECT_FALSE(alive(fresh));
  EXPECT_EQ(named(r, kCurrent, kValue), b2);
  EXPECT_EQ(named(q, kCurrent, kValue), b1);
  EXPECT_EQ(ZAS_GetSettingDword(named(r, kCurrent, kValue), "late", kValue, &value), ZAS_FOUND);
  ZASStore saved = 0;
  EXPECT_EQ(ZAS_GetSettingAttrStore(q, "Current.Saved_ImageStore", kValue, &saved), ZAS_NOT_FOUND);

  // Nothing set aside now: the chain stays.
  EXPECT_EQ(ZAS_UtilRestoreSavedImageTree(r, b1), -149);
  EXPECT_TRUE(alive(b1));
  EXPECT_EQ(ZAS_UtilRestoreSavedImageTree(r, r), ZERR_BAD_PARAM);  // no parent
}

TEST_F(ImageTree, OnlyOneChainIsSetAside) {
  ZASStore r = root(false);
  ASSERT_EQ(ZAS_UtilReInitImageTree(r), 0);
  const ZASStore q = named(r, kCurrent, kValue);
  const ZASStore first = append(r);
  ASSERT_EQ(ZAS_UtilSaveCurrentImageTree(r, q), 0);
  const ZASStore second = named(r, kCurrent, kValue);
  // Makes the second chain two bags long before it is discarded.
  append(r);
  // The place for a saved chain is taken by the first one, which is kept. The chain current now is
  // destroyed instead of replacing it.
  ASSERT_EQ(ZAS_UtilSaveCurrentImageTree(r, q), 0);
  EXPECT_TRUE(alive(first));
  EXPECT_FALSE(alive(second));
  // An anchor below which nothing hangs changes nothing.
  const ZASStore current = named(r, kCurrent, kValue);
  // The current bag is the end of its chain, so there is nothing to put aside and no new bag is
  // made.
  ASSERT_EQ(ZAS_UtilSaveCurrentImageTree(r, current), 0);
  EXPECT_EQ(named(r, kCurrent, kValue), current);
}

// The image of the current bag, and whether a new image replaces it.
struct ImageCase {
  const char* name;
  // Bits and samples make up the layout. Both have to match, so going from 1 to 3 samples keeps
  // the old image even at the same 8 bits.
  DWORD oldBits, oldSamples;
  // A cached image is kept whatever the layout of the next one.
  BOOL oldCached;
  DWORD newBits, newSamples;
  bool deleted;
};

TEST_F(ImageTree, ANewImageReplacesAnUncachedOneOfTheSameLayout) {
  const ImageCase cases[] = {
      {"1-bit after 1-bit", 1, 1, FALSE, 1, 1, true},
      {"1-bit after 8-bit", 8, 1, FALSE, 1, 1, false},
      {"colour after gray", 8, 1, FALSE, 8, 3, false},
      {"after a cached image", 1, 1, TRUE, 1, 1, false},
  };
  for (const ImageCase& c : cases) {
    SCOPED_TRACE(c.name);
    zastest::FakeImages images;
    images.define(0x71, c.oldBits, c.oldSamples);
    images.define(0x72, c.newBits, c.newSamples);
    ZASStore r = root(false);
    ASSERT_EQ(ZAS_UtilReInitImageTree(r), 0);
    ASSERT_EQ(ZAS_UtilUpdateStoredImages(r, 0x71, c.oldCached), 0);
    const ZASStore first = named(r, kCurrent, kValue);
    // Each of these two updates appends a bag for its image, and the second also decides whether
    // the first image is deleted right away.
    ASSERT_EQ(ZAS_UtilUpdateStoredImages(r, 0x72, FALSE), 0);
    EXPECT_EQ(images.deleted(), c.deleted ? std::vector<HANDLE>{0x71} : std::vector<HANDLE>{});
    HANDLE image = 0;
    EXPECT_EQ(ZAS_GetSettingImage(named(r, kCurrent, kValue), "Image", kValue, &image), ZAS_FOUND);
    EXPECT_EQ(image, 0x72u);
    // The earlier bag stays in the chain even when its image is gone, since later bags inherit its
    // other values.
    EXPECT_EQ(parent_of(named(r, kCurrent, kValue)), first);
    // Clears the list of deletions, so the count below covers only what the root's release
    // deletes: the new image alone, or both if the first one was kept.
    images.forget();
    ASSERT_EQ(ZAS_Release(r), 0);  // the tree's images go with it
    EXPECT_EQ(images.deleted().size(), c.deleted ? 1u : 2u);
  }
}

TEST_F(ImageTree, TheSameImageAgainIsKept) {
  zastest::FakeImages images;
  images.define(0x71, 1, 1);
  ZASStore r = root(false);
  ASSERT_EQ(ZAS_UtilReInitImageTree(r), 0);
  ASSERT_EQ(ZAS_UtilUpdateStoredImages(r, 0x71, FALSE), 0);
  ASSERT_EQ(ZAS_UtilUpdateStoredImages(r, 0x71, FALSE), 0);
  EXPECT_TRUE(images.deleted().empty());
  // An image whose layout cannot be read fails the update.
  EXPECT_EQ(ZAS_UtilUpdateStoredImages(r, 0x99, FALSE), ZERR_BAD_HANDLE);
}

// The same descriptor handed over again (a step that left the page as it
// was) has one owner: the new bag sees it through its parent, and the tree
// deletes it once. A later replacement leaves it whole for the bag that
// holds it.
TEST_F(ImageTree, TheSameImageAgainHasOneOwner) {
  zastest::FakeImages images;
  images.define(0x71, 1, 1);
  images.define(0x72, 1, 1);
  for (BOOL cached : {FALSE, TRUE}) {
    SCOPED_TRACE(cached);
    // Drops the deletions of the round before. The definitions of both images stay in use for the
    // second round.
    images.forget();
    ZASStore r = root(false);
    ASSERT_EQ(ZAS_UtilReInitImageTree(r), 0);
    ASSERT_EQ(ZAS_UtilUpdateStoredImages(r, 0x71, cached), 0);
    const ZASStore first = named(r, kCurrent, kValue);
    ASSERT_EQ(ZAS_UtilUpdateStoredImages(r, 0x71, cached), 0);
    HANDLE image = 0;
    // Found in an ancestor, which shows that the new bag did not store the handle again. A second
    // copy would make the tree delete the image twice.
    EXPECT_EQ(ZAS_GetSettingImage(named(r, kCurrent, kValue), "Image", kValue, &image), ZAS_FOUND_IN_ANCESTOR);
    EXPECT_EQ(image, 0x71u);
    // Layout and caching would allow 0x71 to be deleted in the uncached round. It is kept because
    // the current bag only inherits it and does not hold it.
    ASSERT_EQ(ZAS_UtilUpdateStoredImages(r, 0x72, FALSE), 0);
    EXPECT_TRUE(images.deleted().empty()) << "the first bag still holds the page";
    EXPECT_EQ(ZAS_GetSettingImage(first, "Image", kValue, &image), ZAS_FOUND);
    EXPECT_EQ(image, 0x71u);
    ASSERT_EQ(ZAS_Release(r), 0);
    std::vector<HANDLE> deleted = images.deleted();
    // The order in which the tree deletes its images is not part of the check.
    std::sort(deleted.begin(), deleted.end());
    EXPECT_EQ(deleted, (std::vector<HANDLE>{0x71, 0x72})) << "each deleted once";
  }
}

// The zoom and wanted resolution of the current bag, the board's
// resolutions, and the code and percent to scan at.
struct DpiCase {
  // One bit for each resolution on offer. A successful row returns one of the bits in its mask as
  // the code, for example 0x20 or 0x8 out of 0x28, depending on zoom and wanted resolution.
  DWORD mask;
  DWORD zoom, dpi;  // 0: absent
  // -57 is for a mask with nothing usable: none of its bits set, or only bits above the low eight,
  // as in 0xF00.
  ZERR status;
  // The percent may go above 100, as in the row with 267, where the mask leaves a single choice.
  // In the failing rows both stay at the 0 they started with.
  DWORD code, percent;
};

TEST_F(ImageTree, TheBoardResolutionForAZoom) {
  const DpiCase cases[] = {
      {0x28, 150, 200, 0, 0x20, 67},  {0xFF, 0, 0, 0, 0x8, 100},     {0x1, 0, 0, 0, 0x1, 267},
      {0xFF, 400, 300, 0, 0x80, 50},  {0x28, 50, 300, 0, 0x8, 150},  {0x0, 0, 0, -57, 0, 0},
      {0xF00, 0, 0, -57, 0, 0},       {0x14, 110, 200, 0, 0x10, 83},
  };
  ZASStore r = root(false);
  ASSERT_EQ(ZAS_UtilReInitImageTree(r), 0);
  const ZASStore bag = named(r, kCurrent, kValue);
  for (const DpiCase& c : cases) {
    SCOPED_TRACE(c.mask);
    // The same bag serves all rows, so the settings of the row before have to go first. The
    // results are not checked, because the keys may well be absent.
    ZAS_DeleteSetting(bag, "scan_zoom_percent", kValue);
    ZAS_DeleteSetting(bag, "Destination.Vertical_DPI", kValue);
    if (c.zoom) {
      ASSERT_EQ(ZAS_SetSettingDword(bag, "scan_zoom_percent", kValue, c.zoom), 0);
    }
    if (c.dpi) {
      ASSERT_EQ(ZAS_SetSettingDword(bag, "Destination.Vertical_DPI", kValue, c.dpi), 0);
    }
    DWORD code = 0, percent = 0;
    EXPECT_EQ(ZAS_UtilGetZoomedACBDPI(r, c.mask, &code, &percent), c.status);
    EXPECT_EQ(code, c.code);
    EXPECT_EQ(percent, c.percent);
  }
  DWORD code = 0;
  EXPECT_EQ(ZAS_UtilGetZoomedACBDPI(r, 0xFF, &code, nullptr), ZERR_BAD_POINTER);
}

TEST_F(ImageTree, TheBatchAttributeName) {
  ZASStore r = root(true);
  ASSERT_EQ(ZAS_UtilReInitImageTree(r), 0);
  const ZASStore bag = named(r, kCurrent, kValue);
  char name[64] = "";
  // Without a resolution and a scan width no name can be built, though a missing scanner name is
  // no error.
  EXPECT_EQ(ZAS_UtilGenerateBatchAttributeName(r, name, sizeof name), ZAS_NOT_FOUND);
  // This value sits on the persistent bag and the width on the current one. The name needs both,
  // so the lookup has to go through the ancestors.
  ASSERT_EQ(ZAS_SetSettingDword(named(r, kPersistent, kValue), "Source.Horizontal_DPI", kValue, 300), 0);
  ASSERT_EQ(ZAS_SetSettingDword(bag, "scanner_scan_width", kValue, 2550), 0);
  EXPECT_EQ(ZAS_UtilGenerateBatchAttributeName(r, name, sizeof name), 0);
  // The parts are scanner, resolution, width and side, joined with dots, with "GenericScanner"
  // standing in while no scanner name is set.
  EXPECT_STREQ(name, "GenericScanner.300.2550.front");

  ASSERT_EQ(ZAS_SetSettingString(bag, "scanner_name", kValue, "X"), 0);
  ASSERT_EQ(ZAS_UtilSetSide(r, FALSE), 0);
  // The current bag is now the back's, which inherits none of this.
  EXPECT_EQ(ZAS_UtilGenerateBatchAttributeName(r, name, sizeof name), ZAS_NOT_FOUND);
  ASSERT_EQ(ZAS_UtilSetSide(r, TRUE), 0);
  EXPECT_EQ(ZAS_UtilGenerateBatchAttributeName(r, name, sizeof name), 0);
  EXPECT_STREQ(name, "X.300.2550.front");
  // Five characters and the terminator fit into 6 bytes, so the name is cut to "X.300" and the
  // call reports it.
  EXPECT_EQ(ZAS_UtilGenerateBatchAttributeName(r, name, 6), ZERR_BUFFER_SMALL);
  EXPECT_STREQ(name, "X.300");
  // A width of five digits is refused, while the four digits of 2550 were accepted. It is not a
  // matter of room, as the buffer has 64 bytes.
  ASSERT_EQ(ZAS_SetSettingDword(bag, "scanner_scan_width", kValue, 12345), 0);
  EXPECT_EQ(ZAS_UtilGenerateBatchAttributeName(r, name, sizeof name), ZERR_GENERAL);
  EXPECT_EQ(ZAS_UtilGenerateBatchAttributeName(r, nullptr, 10), ZERR_BAD_POINTER);
}

TEST_F(ImageTree, TheBlackBackgroundFlag) {
  ZASStore bare = make();
  // Neither TRUE nor FALSE, so the check below shows that the call writes FALSE even when it
  // returns not found.
  BOOL flag = 5;
  EXPECT_EQ(ZAS_UtilGetScannerIsBlackBackground(bare, &flag), ZAS_NOT_FOUND);
  EXPECT_EQ(flag, FALSE);

  ZASStore r = root(false), defaults = make();
  // A plain value and not a child: the defaults bag lives by its own reference and does not count
  // for the root.
  ASSERT_EQ(ZAS_SetSettingAttrStore(r, "defaults.bag", kValue, defaults), 0);
  // With its bags in place the root answers FALSE and success, although the flag has not been set
  // anywhere yet.
  EXPECT_EQ(ZAS_UtilGetScannerIsBlackBackground(r, &flag), 0);
  EXPECT_EQ(flag, FALSE);
  ASSERT_EQ(ZAS_UtilSetScannerIsBlackBackground(r, TRUE), 0);
  EXPECT_EQ(ZAS_UtilGetScannerIsBlackBackground(r, &flag), 0);
  EXPECT_EQ(flag, TRUE);
  DWORD crop = 0;
  // Setting the flag also writes auto_crop_capable into the UI bag, so the two settings change
  // together.
  EXPECT_EQ(ZAS_GetSettingDword(ui_, "auto_crop_capable", kValue, &crop), ZAS_FOUND);
  EXPECT_EQ(crop, 1u);
  // The default goes into the defaults bag. A root that has none, like the bare store below, gets
  // a not-found status.
  ASSERT_EQ(ZAS_UtilSetScannerIsBlackBackgroundDefault(r, TRUE), 0);
  EXPECT_EQ(ZAS_GetSettingDword(defaults, "scanner_is_black_background", kValue, &crop), ZAS_FOUND);
  EXPECT_EQ(ZAS_UtilSetScannerIsBlackBackgroundDefault(bare, TRUE), ZAS_NOT_FOUND);
}

TEST_F(ImageTree, BadRootsAndOutPointers) {
  ZASStore bag = 0;
  BOOL flag = 0;
  EXPECT_EQ(ZAS_UtilGetCurrentBag(0, TRUE, &bag), ZERR_BAD_HANDLE);
  EXPECT_EQ(ZAS_UtilReInitImageTree(0x4242), ZERR_BAD_HANDLE);
  EXPECT_EQ(ZAS_UtilIsCurrentFront(0, &flag), ZERR_BAD_HANDLE);
  ZASStore r = root(false);
  // The root is valid here and has no tree yet, so the null pointer is reported ahead of the
  // missing bags.
  EXPECT_EQ(ZAS_UtilGetCurrentBag(r, TRUE, nullptr), ZERR_BAD_POINTER);
  EXPECT_EQ(ZAS_UtilAppendNewCurrentBag(r, TRUE, nullptr), ZERR_BAD_POINTER);
  EXPECT_EQ(ZAS_UtilIsCurrentFront(r, nullptr), ZERR_BAD_POINTER);
  // Exactly one of the current and front bags set is an inconsistent root.
  ASSERT_EQ(ZAS_SetSettingAttrStore(r, kCurrent, kValue, ui_), 0);
  EXPECT_EQ(ZAS_UtilIsCurrentFront(r, &flag), -31);
}

}  // namespace
