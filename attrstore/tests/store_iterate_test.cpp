// Walking the groups and attributes of a store in key order.

#include <string>
#include <vector>

#include "store_fixture.h"

namespace {

using zastest::StoreTest;

// Walks stores through the two iterate calls, whose buffer is both cursor and result: an empty
// text starts the walk, each name returned is passed back to get the next, and an empty text with
// status 0 ends it. The helpers collect the names of a full walk, and the tests compare them with
// the expected order or pass cursors that cannot work.
class StoreIterate : public StoreTest {
 protected:
  std::vector<std::string> groups(ZASStore store) {
    std::vector<std::string> seen;
    char buffer[64] = "";
    // Bounds the walk, so a cursor that stops advancing gives a wrong list instead of a hang.
    for (int guard = 0; guard < 100; ++guard) {
      EXPECT_EQ(ZAS_IterateSetting(store, buffer, sizeof buffer), 0);
      if (buffer[0] == '\0') break;
      seen.emplace_back(buffer);
    }
    return seen;
  }
  std::vector<std::string> attributes(ZASStore store, const char* group) {
    std::vector<std::string> seen;
    char buffer[64] = "";
    for (int guard = 0; guard < 100; ++guard) {
      // The group is passed on every call; only the attribute name moves on in the buffer.
      EXPECT_EQ(ZAS_IterateAttribute(store, group, buffer, sizeof buffer), 0);
      if (buffer[0] == '\0') break;
      seen.emplace_back(buffer);
    }
    return seen;
  }
};

TEST_F(StoreIterate, GroupsComeInKeyOrderOnce) {
  ZASStore store = make();
  EXPECT_TRUE(groups(store).empty());
  ASSERT_EQ(ZAS_SetSettingDword(store, "b", "x", 1), 0);
  ASSERT_EQ(ZAS_SetSettingDword(store, "a", "y", 1), 0);
  ASSERT_EQ(ZAS_SetSettingDword(store, "a", "x", 1), 0);
  ASSERT_EQ(ZAS_SetSettingDword(store, "\xE9t\xE9", "x", 1), 0);  // bytes above 0x7F sort last
  ASSERT_EQ(ZAS_SetSettingDword(store, "B", "x", 1), 0);
  // Order is by byte value: B is 0x42, a 0x61, b 0x62 and 0xE9 comes last. Case matters, so B and
  // b are two groups, while a is listed once for its two attributes.
  EXPECT_EQ(groups(store), (std::vector<std::string>{"B", "a", "b", "\xE9t\xE9"}));
}

TEST_F(StoreIterate, GroupsOfTheParentAreNotWalked) {
  ZASStore parent = make(), child = make();
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(parent, "bags", "c", child), 0);
  ASSERT_EQ(ZAS_SetSettingDword(child, "mine", "x", 1), 0);
  // Only the store's own values are walked, so bags, which lives in the parent, does not show up.
  EXPECT_EQ(groups(child), std::vector<std::string>{"mine"});
}

TEST_F(StoreIterate, AttributesOfOneGroupInKeyOrder) {
  ZASStore store = make();
  ASSERT_EQ(ZAS_SetSettingDword(store, "g", "b", 1), 0);
  ASSERT_EQ(ZAS_SetSettingDword(store, "g", "a", 1), 0);
  // Shares its first letter with g, so a match on the prefix alone would let it in. Its key sorts
  // before those of g, because 2 (0x32) is below the separator 0xB3.
  ASSERT_EQ(ZAS_SetSettingDword(store, "g2", "a", 1), 0);
  ASSERT_EQ(ZAS_SetSettingDword(store, "f", "z", 1), 0);
  EXPECT_EQ(attributes(store, "g"), (std::vector<std::string>{"a", "b"}));
  // An unknown group is no error: the first call returns 0 and an empty name.
  EXPECT_EQ(attributes(store, "none"), std::vector<std::string>{});
}

TEST_F(StoreIterate, BadCursorsAndBuffers) {
  ZASStore store = make();
  ASSERT_EQ(ZAS_SetSettingDword(store, "alpha", "a", 1), 0);
  ASSERT_EQ(ZAS_SetSettingDword(store, "beta-group", "a", 1), 0);

  // A cursor must name a group the store has; any other text is refused and does not restart the
  // walk.
  char buffer[16] = "missing";
  EXPECT_EQ(ZAS_IterateSetting(store, buffer, sizeof buffer), ZERR_BAD_PARAM);
  EXPECT_EQ(ZAS_IterateSetting(store, nullptr, 16), ZERR_BAD_PARAM);
  EXPECT_EQ(ZAS_IterateSetting(store, buffer, 0), ZERR_BAD_PARAM);
  // Has no NUL within its 4 bytes, so the search for the end of the cursor must stop at the given
  // size.
  char unterminated[4] = {'a', 'l', 'p', 'h'};
  EXPECT_EQ(ZAS_IterateSetting(store, unterminated, sizeof unterminated), ZERR_BAD_PARAM);

  // The next group cut to a small buffer.
  char small[6] = "alpha";
  // 6 bytes hold 5 characters and the NUL, so beta-group is cut to beta-. That text names no group
  // and cannot serve as the next cursor.
  EXPECT_EQ(ZAS_IterateSetting(store, small, sizeof small), ZERR_BUFFER_SMALL);
  EXPECT_STREQ(small, "beta-");

  char attribute[8] = "nope";
  // The group exists but has no such attribute, which is refused just as an unknown group cursor
  // is.
  EXPECT_EQ(ZAS_IterateAttribute(store, "alpha", attribute, sizeof attribute), ZERR_BAD_PARAM);
  EXPECT_EQ(ZAS_IterateAttribute(store, "", attribute, sizeof attribute), ZERR_BAD_PARAM);
  EXPECT_EQ(ZAS_IterateAttribute(store, nullptr, attribute, sizeof attribute), ZERR_BAD_PARAM);
}

}  // namespace
