/*
 * Checks the table that hands out tokens for object pointers. Registering gives a token for a
 * pointer and a kind, resolving gives the pointer back only for that same kind, and unregistering
 * returns it and ends the token. The tests share one table in the process, so each ends the tokens
 * it registers and counts are compared with an earlier count.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>
#include <vector>

#include "win/handles.h"

namespace {

constexpr uint32_t kKindA = ZWIN_KIND_LIBRARY_FIRST + 7;
constexpr uint32_t kKindB = ZWIN_KIND_LIBRARY_FIRST + 8;

TEST(HandleTable, ResolvesOnlyWithItsKind) {
  int object = 42;
  HANDLE h = zwin_handle_register(kKindA, &object);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(zwin_handle_resolve(h, kKindA), &object);
  EXPECT_EQ(zwin_handle_resolve(h, kKindB), nullptr);
  EXPECT_EQ(zwin_handle_resolve(h, ZWIN_KIND_NONE), nullptr);
  EXPECT_EQ(zwin_handle_kind(h), kKindA);
  EXPECT_EQ(zwin_handle_unregister(h, kKindA), &object);
}

TEST(HandleTable, FreedAndMadeUpTokensResolveToNothing) {
  int object = 1;
  HANDLE h = zwin_handle_register(kKindA, &object);
  ASSERT_EQ(zwin_handle_unregister(h, kKindA), &object);
  EXPECT_EQ(zwin_handle_resolve(h, kKindA), nullptr);
  EXPECT_EQ(zwin_handle_unregister(h, kKindA), nullptr);
  EXPECT_EQ(zwin_handle_kind(h), ZWIN_KIND_NONE);
  // The last value is the ended token with bit 20 flipped, so its low twenty bits still match a
  // token that was once given out.
  for (HANDLE bogus : {0u, 0xFFFFFFFFu, 0x12345678u, 0x00000001u, 0xFFF00001u, h ^ 0x00100000u}) {
    EXPECT_EQ(zwin_handle_resolve(bogus, kKindA), nullptr) << bogus;
  }
}

TEST(HandleTable, StaleTokenNeverAliasesAReusedSlot) {
  int first = 1;
  HANDLE stale = zwin_handle_register(kKindA, &first);
  zwin_handle_unregister(stale, kKindA);
  // Churn enough handles that the slot is reused.
  std::vector<int> objects(5000);
  std::vector<HANDLE> live;
  // Each token ends before the next is made, so slots come free again and again. All are of the
  // stale token's kind, so a mismatch of kinds can't be what keeps it from resolving.
  for (int& o : objects) {
    HANDLE h = zwin_handle_register(kKindA, &o);
    EXPECT_NE(h, stale);
    EXPECT_EQ(zwin_handle_resolve(stale, kKindA), nullptr);
    zwin_handle_unregister(h, kKindA);
  }
}

TEST(HandleTable, TokensAreUniqueAndNeverReserved) {
  std::vector<int> objects(3000);
  std::set<HANDLE> seen;
  std::vector<HANDLE> tokens;
  for (int& o : objects) {
    HANDLE h = zwin_handle_register(kKindB, &o);
    EXPECT_NE(h, 0u);
    EXPECT_NE(h, 0xFFFFFFFFu);
    EXPECT_TRUE(seen.insert(h).second);
    tokens.push_back(h);
  }
  // Resolved only after all 3000 are registered, so growth of the table must not have lost or
  // mixed up the earlier ones.
  for (size_t i = 0; i < tokens.size(); ++i) EXPECT_EQ(zwin_handle_resolve(tokens[i], kKindB), &objects[i]);
  for (HANDLE h : tokens) zwin_handle_unregister(h, kKindB);
}

TEST(HandleTable, RebindKeepsTheToken) {
  int a = 1, b = 2;
  HANDLE h = zwin_handle_register(kKindA, &a);
  EXPECT_TRUE(zwin_handle_rebind(h, kKindA, &b));
  EXPECT_EQ(zwin_handle_resolve(h, kKindA), &b);
  EXPECT_FALSE(zwin_handle_rebind(h, kKindB, &a));
  zwin_handle_unregister(h, kKindA);
  // An ended token can't be brought back by binding a new object to it.
  EXPECT_FALSE(zwin_handle_rebind(h, kKindA, &a));
}

// A token the process holds for its life still resolves, keeps its kind and
// ends as any other; only the count of tokens a caller may end passes over
// it, whether it is marked once or twice, and for as long as it is held.
TEST(HandleTable, HeldTokensAreLeftOutOfTheCount) {
  int object = 5;
  const DWORD before = zwin_handle_count();
  HANDLE h = zwin_handle_register(kKindA, &object);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(zwin_handle_count(), before + 1);
  EXPECT_TRUE(zwin_handle_hold(h, TRUE));
  // Holding is a mark and not a tally: after two holds, the single release below brings the count
  // back to before + 1.
  EXPECT_TRUE(zwin_handle_hold(h, TRUE));
  EXPECT_EQ(zwin_handle_count(), before);
  EXPECT_EQ(zwin_handle_resolve(h, kKindA), &object);
  EXPECT_EQ(zwin_handle_kind(h), kKindA);
  EXPECT_TRUE(zwin_handle_rebind(h, kKindA, &object));
  EXPECT_TRUE(zwin_handle_hold(h, FALSE));
  EXPECT_EQ(zwin_handle_count(), before + 1) << "owned again";
  EXPECT_TRUE(zwin_handle_hold(h, TRUE));
  EXPECT_EQ(zwin_handle_unregister(h, kKindA), &object);
  EXPECT_EQ(zwin_handle_count(), before) << "a held token that ends leaves the count as it was";
  EXPECT_FALSE(zwin_handle_hold(h, TRUE)) << "an ended token";
  EXPECT_FALSE(zwin_handle_hold(0, TRUE));
  EXPECT_EQ(zwin_handle_count(), before);
}

// Each thread registers the address of its own local, so a slot mixed up between threads shows as
// a wrong pointer. A failed ASSERT leaves only that thread's function, and the joins still run.
TEST(HandleTable, ConcurrentRegisterAndResolve) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([] {
      int object = 0;
      for (int i = 0; i < 2000; ++i) {
        HANDLE h = zwin_handle_register(kKindA, &object);
        ASSERT_EQ(zwin_handle_resolve(h, kKindA), &object);
        ASSERT_EQ(zwin_handle_unregister(h, kKindA), &object);
      }
    });
  }
  for (auto& t : threads) t.join();
}

}  // namespace
