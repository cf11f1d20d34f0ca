/*
 * Checks the GlobalAlloc family: the flags and sizes it reports, lock counting, reallocation,
 * discarding, the way from a pointer back to its handle, and behaviour under threads and forced
 * failures. A handle names a block and GlobalLock turns it into an address, so most tests
 * allocate, lock, look at the bytes, unlock and free. Fixed and movable blocks follow different
 * rules, and many cases exist to set the two apart. The failure tests use hooks that make
 * allocations fail by count or by size.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <vector>

#include "win/error.h"
#include "win/handles.h"
#include "win/memory.h"
#include "win/testing.h"

namespace {

// Returns true for n = 0, since there is no byte to object to.
bool all_zero(const void* p, size_t n) {
  const auto* b = static_cast<const unsigned char*>(p);
  for (size_t i = 0; i < n; ++i) {
    if (b[i] != 0) return false;
  }
  return true;
}

// GlobalFlags reports only the discardable, shared and discarded bits and the lock count, so zero
// filling and being movable do not show. A movable block of 0 bytes starts out discarded, while a
// fixed one of 0 bytes does not.
TEST(MemoryAlloc, FlagsReportedPerKindOfBlock) {
  struct Case {
    UINT flags;
    SIZE_T bytes;
    UINT expected_flags;
    SIZE_T expected_size;
  } cases[] = {
      {GMEM_FIXED, 16, 0, 16},
      {GPTR, 16, 0, 16},
      {GHND, 16, 0, 16},
      {GMEM_MOVEABLE | GMEM_DISCARDABLE, 8, GMEM_DISCARDABLE, 8},
      {GMEM_FIXED | GMEM_DISCARDABLE, 8, 0, 8},  // only movable blocks can be discarded
      {GMEM_MOVEABLE | GMEM_DDESHARE, 8, GMEM_DDESHARE, 8},
      {GMEM_MOVEABLE, 0, GMEM_DISCARDED, 0},
      {GMEM_FIXED, 0, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " bytes " << c.bytes);
    HGLOBAL h = GlobalAlloc(c.flags, c.bytes);
    ASSERT_NE(h, 0u);
    EXPECT_EQ(zwin_handle_kind(h), ZWIN_KIND_GLOBAL);
    EXPECT_EQ(GlobalFlags(h), c.expected_flags);
    EXPECT_EQ(GlobalSize(h), c.expected_size);
    // GlobalFree returns 0 on success and the handle itself on failure.
    EXPECT_EQ(GlobalFree(h), 0u);
  }
}

TEST(MemoryAlloc, ZeroInitFillsTheBlock) {
  // Dirty the heap first so a reused chunk would show through.
  for (int i = 0; i < 8; ++i) {
    HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4096);
    std::memset(GlobalLock(h), 0xA5, 4096);
    GlobalUnlock(h);
    GlobalFree(h);
  }
  // Both flag sets ask for zero filling, one for a movable block and one for a fixed block.
  for (UINT flags : {UINT{GHND}, UINT{GPTR}}) {
    HGLOBAL h = GlobalAlloc(flags, 4096);
    void* p = GlobalLock(h);
    ASSERT_NE(p, nullptr);
    EXPECT_TRUE(all_zero(p, 4096));
    GlobalUnlock(h);
    GlobalFree(h);
  }
}

// GMEM_MODIFY has a meaning only for reallocation, so GlobalAlloc must turn it down instead of
// ignoring it.
TEST(MemoryAlloc, RefusesBadFlagsAndSizes) {
  SetLastError(0);
  EXPECT_EQ(GlobalAlloc(GMEM_MODIFY, 16), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(GlobalAlloc(0x80000000u, 16), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_PARAMETER));
  // The largest SIZE_T is the edge case: adding even one byte to it wraps round to 0, so a size
  // has to be checked before anything is added.
  for (SIZE_T huge : {SIZE_T{0x80000000u}, ~SIZE_T{0}}) {
    SetLastError(0);
    EXPECT_EQ(GlobalAlloc(GHND, huge), 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  }
}

// Three locks give the same address and a count of 3. Two unlocks return TRUE because locks
// remain; the third returns FALSE because the count reached 0.
TEST(MemoryLock, MovableBlocksCountNestedLocks) {
  HGLOBAL h = GlobalAlloc(GHND, 64);
  void* first = GlobalLock(h);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(GlobalLock(h), first);
  EXPECT_EQ(GlobalLock(h), first);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 3u);
  EXPECT_TRUE(GlobalUnlock(h));
  EXPECT_TRUE(GlobalUnlock(h));
  // FALSE has two meanings, so the last error must tell them apart: NO_ERROR for the unlock that
  // reached 0, ERROR_NOT_LOCKED for one too many. The planted value shows that the first case
  // really resets it.
  SetLastError(12345);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR)) << "no error may be left pending once unlocked";
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_LOCKED));
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 0u);
  GlobalFree(h);
}

// The flags have one byte for the count and show at most 255, but the block keeps the true number.
// After 300 locks, 299 unlocks still return TRUE and the 300th returns FALSE.
TEST(MemoryLock, CountSaturatesInTheFlagsByte) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 4);
  for (int i = 0; i < 300; ++i) GlobalLock(h);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 255u);
  for (int i = 0; i < 299; ++i) EXPECT_TRUE(GlobalUnlock(h));
  EXPECT_FALSE(GlobalUnlock(h));
  GlobalFree(h);
}

// A fixed block keeps its address, so locking it changes nothing, and its unlock returns FALSE
// with NO_ERROR however often it was locked.
TEST(MemoryLock, FixedBlocksNeverCount) {
  HGLOBAL h = GlobalAlloc(GMEM_FIXED, 32);
  void* p = GlobalLock(h);
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(GlobalLock(h), p);
  EXPECT_EQ(GlobalFlags(h), 0u);
  SetLastError(777);
  EXPECT_FALSE(GlobalUnlock(h));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(NO_ERROR));
  GlobalFree(h);
}

// A block may move if it is movable and unlocked, or if the call passes GMEM_MOVEABLE. Otherwise
// it must stay where it is, so shrinking works and growing from 100 bytes to 1 MB fails.
TEST(MemoryReAlloc, MovesOnlyWhereAllowed) {
  struct Case {
    const char* name;
    UINT alloc_flags;
    bool locked;
    SIZE_T new_size;
    UINT flags;
    bool succeeds;
    bool stays_in_place;
  } cases[] = {
      {"movable unlocked grows", GMEM_MOVEABLE, false, 1 << 20, 0, true, false},
      {"movable locked cannot move", GMEM_MOVEABLE, true, 1 << 20, 0, false, true},
      {"movable locked may move when asked", GMEM_MOVEABLE, true, 1 << 20, GMEM_MOVEABLE, true, false},
      {"movable locked shrinks in place", GMEM_MOVEABLE, true, 10, 0, true, true},
      {"fixed cannot grow in place", GMEM_FIXED, false, 1 << 20, 0, false, true},
      {"fixed may move when asked", GMEM_FIXED, false, 1 << 20, GMEM_MOVEABLE, true, false},
      {"fixed shrinks in place", GMEM_FIXED, false, 10, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HGLOBAL h = GlobalAlloc(c.alloc_flags, 100);
    auto* p = static_cast<unsigned char*>(GlobalLock(h));
    // Each byte holds its own index, so a lost or shifted byte can be named later.
    for (int i = 0; i < 100; ++i) p[i] = static_cast<unsigned char>(i);
    if (!c.locked) GlobalUnlock(h);
    // Taken after the optional unlock, so the comparison after a failure covers the lock count
    // too.
    UINT flags_before = GlobalFlags(h);

    SetLastError(0);
    HGLOBAL result = GlobalReAlloc(h, c.new_size, c.flags);
    if (!c.succeeds) {
      EXPECT_EQ(result, 0u);
      EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
      EXPECT_EQ(GlobalSize(h), 100u) << "a failed reallocation leaves the block as it was";
      EXPECT_EQ(GlobalFlags(h), flags_before);
    } else {
      EXPECT_EQ(result, h) << "the handle survives a reallocation";
      EXPECT_EQ(GlobalSize(h), c.new_size);
    }
    auto* q = static_cast<unsigned char*>(GlobalLock(h));
    // Where a block is allowed to move, its address is not compared, since moving is permitted but
    // not required.
    if (c.stays_in_place) {
      EXPECT_EQ(q, p);
    }
    // Shrinking to 10 leaves 10 bytes to compare. After growth or a failed call all 100 must
    // match.
    size_t kept = std::min<size_t>(100, GlobalSize(h));
    for (size_t i = 0; i < kept; ++i) ASSERT_EQ(q[i], i) << "content kept at " << i;
    EXPECT_EQ(GlobalHandle(q), h);
    GlobalFree(h);
  }
}

// After the shrink to 8, bytes 8 to 15 may still hold 0x7E. Growth must clear from the current
// size, 8, and not from the original 16.
TEST(MemoryReAlloc, ZeroInitClearsOnlyTheNewBytes) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE, 16);
  std::memset(GlobalLock(h), 0x7E, 16);
  GlobalUnlock(h);
  ASSERT_EQ(GlobalReAlloc(h, 8, 0), h);  // shrink in place, then grow back inside the block
  ASSERT_EQ(GlobalReAlloc(h, 4096, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  auto* p = static_cast<unsigned char*>(GlobalLock(h));
  for (int i = 0; i < 8; ++i) EXPECT_EQ(p[i], 0x7E);
  EXPECT_TRUE(all_zero(p + 8, 4096 - 8));
  GlobalUnlock(h);
  GlobalFree(h);
}

TEST(MemoryReAlloc, DiscardAndRestore) {
  HGLOBAL h = GlobalAlloc(GMEM_MOVEABLE | GMEM_DISCARDABLE, 64);
  void* p = GlobalLock(h);
  // A locked block is not discarded.
  EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), 0u);
  EXPECT_EQ(GlobalFlags(h) & GMEM_DISCARDED, 0u);
  GlobalUnlock(h);

  // Size 0 with GMEM_MOVEABLE discards the contents but keeps the handle, and it works now that
  // the lock is gone.
  ASSERT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
  EXPECT_EQ(GlobalFlags(h), UINT{GMEM_DISCARDABLE | GMEM_DISCARDED});
  EXPECT_EQ(GlobalSize(h), 0u);
  // The old address is only looked up, not read, and it must no longer lead to a block.
  EXPECT_EQ(GlobalHandle(p), 0u);
  SetLastError(0);
  EXPECT_EQ(GlobalLock(h), nullptr);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISCARDED));

  // The same handle gets fresh memory. Its size was 0, so all 32 bytes are new and must be zero.
  ASSERT_EQ(GlobalReAlloc(h, 32, GMEM_MOVEABLE | GMEM_ZEROINIT), h);
  EXPECT_EQ(GlobalFlags(h) & GMEM_DISCARDED, 0u);
  EXPECT_EQ(GlobalSize(h), 32u);
  void* q = GlobalLock(h);
  ASSERT_NE(q, nullptr);
  EXPECT_TRUE(all_zero(q, 32));
  EXPECT_EQ(GlobalHandle(q), h);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalFree(h), 0u);
}

// The order of steps matters: the block refuses to be discardable while fixed, becomes movable,
// and then accepts the same flag.
TEST(MemoryReAlloc, ModifyChangesFlagsOnly) {
  HGLOBAL h = GlobalAlloc(GMEM_FIXED, 16);
  ASSERT_EQ(GlobalReAlloc(h, 999, GMEM_MODIFY | GMEM_DISCARDABLE), h);
  EXPECT_EQ(GlobalFlags(h), 0u) << "a fixed block cannot be made discardable";
  EXPECT_EQ(GlobalSize(h), 16u) << "the size is ignored with GMEM_MODIFY";
  ASSERT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY | GMEM_MOVEABLE), h);
  GlobalLock(h);
  EXPECT_EQ(GlobalFlags(h), 1u) << "now movable, so locks count";
  ASSERT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY | GMEM_DISCARDABLE), h);
  // The lock taken above is still counted, so the flags hold the new bit and a count of 1.
  EXPECT_EQ(GlobalFlags(h), UINT{GMEM_DISCARDABLE | 1});
  GlobalFree(h);
}

TEST(MemoryHandle, PointerLeadsBackToItsBlock) {
  HGLOBAL fixed = GlobalAlloc(GPTR, 10);
  HGLOBAL movable = GlobalAlloc(GHND, 10);
  auto* pf = static_cast<char*>(GlobalLock(fixed));
  auto* pm = static_cast<char*>(GlobalLock(movable));
  EXPECT_EQ(GlobalHandle(pf), fixed);
  EXPECT_EQ(GlobalHandle(pm), movable);
  SetLastError(0);
  EXPECT_EQ(GlobalHandle(pm + 1), 0u) << "only the block's own address";
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(GlobalHandle(nullptr), 0u);
  int on_stack = 0;
  EXPECT_EQ(GlobalHandle(&on_stack), 0u);
  // Freeing the block must also remove its address from the lookup.
  GlobalFree(fixed);
  EXPECT_EQ(GlobalHandle(pf), 0u);
  GlobalFree(movable);
}

// Tries each function on handles that name no global block: one freed, one that belongs to another
// kind of object, and some made-up numbers.
TEST(MemoryHandle, DeadAndForeignHandlesFailCleanly) {
  HGLOBAL freed = GlobalAlloc(GHND, 8);
  GlobalFree(freed);
  int object = 0;
  HANDLE foreign = zwin_handle_register(ZWIN_KIND_LIBRARY_FIRST + 99, &object);
  for (HGLOBAL h : {freed, foreign, HGLOBAL{0xFFFFFFFFu}, HGLOBAL{0x12345678u}, HGLOBAL{1}}) {
    SCOPED_TRACE(h);
    SetLastError(0);
    EXPECT_EQ(GlobalLock(h), nullptr);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_FALSE(GlobalUnlock(h));
    EXPECT_EQ(GlobalSize(h), 0u);
    // The planted 7 shows that a failed call sets the size to 0 instead of leaving it alone.
    SIZE_T size = 7;
    SetLastError(0);
    EXPECT_EQ(zwin_global_address(h, &size), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
    EXPECT_EQ(GlobalFlags(h), UINT{GMEM_INVALID_HANDLE});
    EXPECT_EQ(GlobalReAlloc(h, 64, GMEM_MOVEABLE), 0u);
    EXPECT_EQ(GlobalReAlloc(h, 0, GMEM_MODIFY | GMEM_MOVEABLE), 0u);
    SetLastError(0);
    EXPECT_EQ(GlobalFree(h), h);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  }
  EXPECT_EQ(zwin_handle_resolve(foreign, ZWIN_KIND_LIBRARY_FIRST + 99), &object) << "a foreign object is left alone";
  zwin_handle_unregister(foreign, ZWIN_KIND_LIBRARY_FIRST + 99);
  // 0 is the one value for which the returned handle and the sign of success are the same.
  EXPECT_EQ(GlobalFree(0), 0u);
}

TEST(MemoryAddress, ReadsWithoutCountingLocks) {
  HGLOBAL h = GlobalAlloc(GHND, 40);
  void* locked = GlobalLock(h);
  SIZE_T size = 0;
  EXPECT_EQ(zwin_global_address(h, &size), locked);
  EXPECT_EQ(size, 40u);
  EXPECT_EQ(zwin_global_address(h, nullptr), locked);
  EXPECT_EQ(GlobalFlags(h) & GMEM_LOCKCOUNT, 1u) << "the read leaves the count alone";
  GlobalUnlock(h);
  // Discarding needs the lock count at 0, hence the unlock just before.
  ASSERT_EQ(GlobalReAlloc(h, 0, GMEM_MOVEABLE), h);
  SetLastError(0);
  EXPECT_EQ(zwin_global_address(h, &size), nullptr);
  EXPECT_EQ(size, 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_DISCARDED));
  GlobalFree(h);
}

// A reader holding a token that another thread frees, while that thread's
// new blocks reuse the freed records, sees either the old block whole or
// nothing, never another block's address.
TEST(MemoryConcurrency, AddressReadsRaceWithFreesSafely) {
  constexpr int kRounds = 20000;
  // The newest token with its block's size; every block's size differs
  // from the one before, whose record it may reuse.
  std::atomic<uint64_t> current{0};
  std::atomic<bool> done{false};
  std::thread writer([&] {
    for (int i = 0; i < kRounds; ++i) {
      // Sizes run from 8 to 39 and then start again at 8, so neighbouring blocks always differ in
      // size.
      const SIZE_T bytes = 8 + i % 32;
      HGLOBAL h = GlobalAlloc(GHND, bytes);
      // Handle and size travel in one 64-bit value, so a reader can never pair one block's handle
      // with another's size. It is published before the free, so that reads can fall on either
      // side of it.
      current.store(uint64_t{h} << 32 | bytes);
      GlobalFree(h);
    }
    done.store(true);
  });
  while (!done.load()) {
    const uint64_t now = current.load();
    SIZE_T size = 0;
    // A null address is a valid outcome, because the block may have been freed since its token was
    // loaded.
    if (zwin_global_address(static_cast<HGLOBAL>(now >> 32), &size) == nullptr) continue;
    ASSERT_EQ(size, now & 0xFFFFFFFF) << "an address read belongs to its own block";
  }
  writer.join();
}

// With a count of 2 the next two allocations fail, movable or fixed, and the third works again
// without a reset.
TEST(MemoryFailure, InjectedCountFailsTheNextAllocations) {
  zwin_test_fail_global_alloc(2);
  EXPECT_EQ(GlobalAlloc(GHND, 8), 0u);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_NOT_ENOUGH_MEMORY));
  HGLOBAL h = GlobalAlloc(GMEM_FIXED, 8);
  EXPECT_EQ(h, 0u);
  h = GlobalAlloc(GHND, 8);
  EXPECT_NE(h, 0u);
  GlobalFree(h);
}

// The limit itself is still allowed: 1000 bytes succeed and 1001 fail. Growing an existing block
// is held to the same limit, and a refusal leaves its size and contents as they were.
TEST(MemoryFailure, InjectedLimitFailsLargeAllocationsAndGrowth) {
  zwin_test_fail_global_alloc_above(1000);
  EXPECT_EQ(GlobalAlloc(GHND, 1001), 0u);
  HGLOBAL h = GlobalAlloc(GHND, 1000);
  ASSERT_NE(h, 0u);
  std::memset(GlobalLock(h), 3, 1000);
  GlobalUnlock(h);
  EXPECT_EQ(GlobalReAlloc(h, 5000, GMEM_MOVEABLE), 0u);
  EXPECT_EQ(GlobalSize(h), 1000u);
  EXPECT_EQ(static_cast<unsigned char*>(GlobalLock(h))[999], 3);
  GlobalUnlock(h);
  // 0 lifts the limit, and the growth refused above now succeeds.
  zwin_test_fail_global_alloc_above(0);
  EXPECT_EQ(GlobalReAlloc(h, 5000, GMEM_MOVEABLE), h);
  GlobalFree(h);
}

// Each thread marks its blocks with its own number and checks the mark after a reallocation that
// may move them, so a block handed to two threads at once can show up as a wrong byte.
TEST(MemoryConcurrency, ThreadsShareTheHeap) {
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < 2000; ++i) {
        HGLOBAL h = GlobalAlloc(GHND, 16 + i % 64);
        auto* p = static_cast<unsigned char*>(GlobalLock(h));
        ASSERT_NE(p, nullptr);
        p[0] = static_cast<unsigned char>(t);
        ASSERT_EQ(GlobalHandle(p), h);
        GlobalUnlock(h);
        ASSERT_EQ(GlobalReAlloc(h, 200, GMEM_MOVEABLE), h);
        ASSERT_EQ(static_cast<unsigned char*>(GlobalLock(h))[0], t);
        GlobalUnlock(h);
        ASSERT_EQ(GlobalFree(h), 0u);
      }
    });
  }
  for (auto& th : threads) th.join();
}

}  // namespace
