// The entry store: ordered by id, and its iteration statuses.

#include <gtest/gtest.h>

#include "../zcl/settings/settings_store.h"

namespace {

using zcl::settings::Store;
using zcl::settings::ZCLSETEntry;

// Checks that the store keeps entries sorted by id whatever order they are added in, and that its
// built-in cursor gives a distinct status before a reset (-32459) and past the end (-44). A walk
// is reset() followed by next() until it fails, and adding entries does not start one.
ZCLSETEntry entry(DWORD id) {
  ZCLSETEntry e{};
  e.id = id;
  return e;
}

TEST(ZclSettingsStore, IterationStatuses) {
  Store store;
  const ZCLSETEntry* seen = nullptr;
  EXPECT_EQ(store.next(&seen), -32459);  // no reset yet
  for (DWORD id : {0x10010003u, 7u, 0x8001u}) ASSERT_EQ(store.add(entry(id)), 0);
  EXPECT_EQ(store.next(&seen), -32459);
  store.reset();
  for (DWORD id : {7u, 0x8001u, 0x10010003u}) {
    ASSERT_EQ(store.next(&seen), 0);
    EXPECT_EQ(seen->id, id);
  }
  EXPECT_EQ(store.next(&seen), -44);
  EXPECT_EQ(store.next(&seen), -44);
  store.reset();
  ASSERT_EQ(store.next(&seen), 0);
  EXPECT_EQ(seen->id, 7u);
}

TEST(ZclSettingsStore, RemovalDuringAWalkKeepsItsPlace) {
  Store store;
  for (DWORD id : {1u, 2u, 3u, 4u}) ASSERT_EQ(store.add(entry(id)), 0);
  store.reset();
  const ZCLSETEntry* seen = nullptr;
  ASSERT_EQ(store.next(&seen), 0);
  ASSERT_EQ(store.next(&seen), 0);
  ASSERT_EQ(seen->id, 2u);
  // Entry 1 lies before the cursor, so its removal shifts the later entries down. The next step
  // must still give 3 and not skip to 4.
  ASSERT_EQ(store.remove(1), 0);
  ASSERT_EQ(store.next(&seen), 0);
  EXPECT_EQ(seen->id, 3u);
  EXPECT_EQ(store.remove(1), -25);
  EXPECT_EQ(store.add(entry(3)), -25);
  EXPECT_EQ(store.count(), 3u);
  EXPECT_EQ(store.find(2)->id, 2u);
  EXPECT_EQ(store.find(9), nullptr);
  EXPECT_EQ(store.at(2)->id, 4u);
  EXPECT_EQ(store.at(3), nullptr);
}

}  // namespace
