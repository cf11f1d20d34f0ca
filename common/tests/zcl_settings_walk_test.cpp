// Whole-object operations: defaults, release of list blocks, copies.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings_fixture.h"

namespace {

using namespace ztest;

// The nine entries are packed from byte 1 to byte 66 with no gaps, so most fields sit at unaligned
// offsets and a default of the wrong width shows up in a neighbouring check. Each entry exercises
// another type or flag, and one Initialize call has to serve them all.
TEST_F(ZclSettings, InitializeWritesEveryDefault) {
  static const BYTE kBlock[4] = {9, 8, 7, 6};
  ASSERT_EQ(add({.id = 1, .defaultValue = static_cast<DWORD_PTR>(-5), .valueOffset = 1}), 0);
  // Six bytes of two-byte words make three elements, at offsets 5, 7 and 9. The single default 7
  // is repeated into each of them.
  ASSERT_EQ(
      add({.id = 2, .defaultValue = 7, .type = ZCLSET_WORD, .valueOffset = 5, .totalSize = 6}), 0);
  // Two string elements of 6 bytes, at 11 and 17. The default is passed as an address, and the
  // text is copied into both elements.
  ASSERT_EQ(add({.id = 3,
                 .defaultValue = ptr("abc"),
                 .type = ZCLSET_STRING,
                 .elementSize = 6,
                 .valueOffset = 11,
                 .totalSize = 12}),
            0);
  // The block is also given by address. Its bytes 9, 8, 7, 6 read back below as the little-endian
  // DWORD 0x06070809.
  ASSERT_EQ(add({.id = 4,
                 .defaultValue = ptr(kBlock),
                 .type = ZCLSET_BINARY,
                 .elementSize = 4,
                 .valueOffset = 23,
                 .totalSize = 4}),
            0);
  ASSERT_EQ(add({.id = 5,
                 .flags = ZCLSET_F_READONLY | ZCLSET_F_NORANGE,
                 .group = 1,
                 .defaultValue = 3,
                 .valueOffset = 27}),
            0);
  ASSERT_EQ(add({.id = 6,
                 .capability = 1,
                 .defaultValue = 1,
                 .type = ZCLSET_BOOL,
                 .valueOffset = 31,
                 .capOffset = 35}),
            0);
  // A bit entry owns just its mask within the word at 39. The default 1 means "set the bit", so
  // 0x10 is merged into the word rather than the number 1 being stored.
  ASSERT_EQ(add({.id = 7,
                 .bitMask = 0x10,
                 .capability = 1,
                 .defaultValue = 1,
                 .type = ZCLSET_BIT,
                 .valueOffset = 39,
                 .capOffset = 43}),
            0);
  // With the MINFIELD and MAXFIELD flags, minimum and maximum are not limits but offsets of two
  // range fields in the object, 47 and 51. Initialize puts initialMinimum 10 and initialMaximum 30
  // there, and the default 20 lies between them. The secondInit value 0x44 goes to secondOffset
  // 59.
  ASSERT_EQ(add({.id = 8,
                 .flags = ZCLSET_F_MINFIELD | ZCLSET_F_MAXFIELD,
                 .minimum = 47,
                 .maximum = 51,
                 .secondInit = 0x44,
                 .defaultValue = 20,
                 .valueOffset = 55,
                 .secondOffset = 59,
                 .initialMinimum = 10,
                 .initialMaximum = 30}),
            0);
  // The flag keeps Initialize away from this field, so the fill pattern must survive although a
  // default of 1 is given.
  ASSERT_EQ(add({.id = 9, .flags = ZCLSET_F_NOINIT, .defaultValue = 1, .valueOffset = 63}), 0);
  // A nonzero fill tells a field that was skipped from one that was set to zero.
  object_.fill(0xEE);
  // This has to come after the fill, which would overwrite it. The word starts as 0x3 and must end
  // as 0x3 | 0x10 = 0x13.
  put<DWORD>(39, 0x3);  // other bits of the shared word stay

  ASSERT_EQ(ZCLSETTableInitialize(table_, object_.data()), 0);
  EXPECT_EQ(field<LONG>(1), -5);
  for (DWORD i = 0; i < 3; ++i) EXPECT_EQ(field<WORD>(5 + 2 * i), 7);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&object_[11])), "abc");
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(&object_[17])), "abc");
  EXPECT_EQ(field<DWORD>(23), 0x06070809u);
  EXPECT_EQ(field<LONG>(27), 3);  // read-only and of group 1: defaults still apply
  EXPECT_EQ(field<DWORD>(31), 1u);
  EXPECT_EQ(field<DWORD>(35), 1u);
  EXPECT_EQ(field<DWORD>(39), 0x13u);
  EXPECT_EQ(field<DWORD>(43), 0x10u);  // a bit's capability word holds its mask
  EXPECT_EQ(field<LONG>(47), 10);
  EXPECT_EQ(field<LONG>(51), 30);
  EXPECT_EQ(field<LONG>(55), 20);
  EXPECT_EQ(field<DWORD>(59), 0x44u);
  EXPECT_EQ(field<DWORD>(63), 0xEEEEEEEEu);
}

// A list field holds a pointer to an allocated block, not the data itself. The pointer leads to
// the text, and the four bytes before it hold the length, so each of the two slots is checked
// through its pointer and through that count.
TEST_F(ZclSettings, InitializeOfListsAllocatesTheirDefault) {
  ASSERT_EQ(add({.id = 1,
                 .defaultValue = ptr("xyz 12"),
                 .type = ZCLSET_LIST,
                 .totalSize = 2 * sizeof(void*)}),
            0);
  // A list without a default is accepted and leaves a null pointer in its slot. String and binary
  // entries without one make Initialize fail with -32502.
  ASSERT_EQ(add({.id = 2, .type = ZCLSET_LIST, .valueOffset = kOther, .totalSize = sizeof(void*)}),
            0);
  ASSERT_EQ(ZCLSETTableInitialize(table_, object_.data()), 0);
  for (LONG i = 0; i < 2; ++i) {
    const char* data = nullptr;
    ASSERT_EQ(get(1, &data, sizeof data, i), 0);
    ASSERT_NE(data, nullptr);
    EXPECT_STREQ(data, "xyz 12");
    DWORD count = 0;
    // The count includes the terminator: "xyz 12" has 6 characters, so 7 is stored.
    std::memcpy(&count, data - 4, 4);
    EXPECT_EQ(count, 7u);
  }
  EXPECT_EQ(field<void*>(kOther), nullptr);
  // A second Initialize replaces the blocks (ASan reports any left behind).
  ASSERT_EQ(ZCLSETTableInitialize(table_, object_.data()), 0);
  // The blocks from the second Initialize still belong to the object, so the test must release
  // them before it ends.
  EXPECT_EQ(ZCLSETTableCleanup(table_, object_.data()), 0);
}

// A default that its own entry refuses fails the whole call; the entries
// before it are done, those after it are not.
TEST_F(ZclSettings, InitializeStopsAtARefusedDefault) {
  // Each case describes the middle one of three entries. Statuses tell the causes apart: -26 for a
  // value outside minimum and maximum, -33 for a conflict with the capability, -32502 for a
  // default address that is null. For example, the flags default 4 is refused because bit 2 is not
  // in the capability mask 0x3.
  struct Case {
    const char* what;
    EntryDef entry;
    ZERR status;
  } cases[] = {
      {"outside the range", {.flags = 0, .minimum = 1, .maximum = 9, .defaultValue = 10}, -26},
      {"outside the capability",
       {.capability = 0x3, .defaultValue = 4, .type = ZCLSET_FLAGS, .capOffset = kCap},
       -33},
      {"boolean without capability",
       {.capability = 0, .defaultValue = 1, .type = ZCLSET_BOOL, .capOffset = kCap},
       -33},
      {"string without default", {.type = ZCLSET_STRING, .elementSize = 8, .totalSize = 8}, -32502},
      {"block without default", {.type = ZCLSET_BINARY, .elementSize = 8, .totalSize = 8}, -32502},
      {"capability word on an integer", {.capOffset = kCap}, -33},
  };
  // The case is taken by value because its entry id is filled in below.
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    // Each case builds its own table, so entries of the case before it play no part.
    renew_table();
    ASSERT_EQ(add({.id = 1, .defaultValue = 11, .valueOffset = 1}), 0);
    c.entry.id = 2;
    ASSERT_EQ(add(c.entry), 0);
    ASSERT_EQ(add({.id = 3, .defaultValue = 33, .valueOffset = kOther}), 0);
    // Zero is not the default of entry 1 or entry 3. The value 11 at offset 1 therefore proves
    // that entry 1 was reached, and 0 at kOther proves that entry 3 was not.
    object_.fill(0);
    EXPECT_EQ(ZCLSETTableInitialize(table_, object_.data()), c.status);
    EXPECT_EQ(field<LONG>(1), 11);
    EXPECT_EQ(field<LONG>(kOther), 0);
  }
  // A null object gives the same status as a null default, so -32502 alone does not tell a caller
  // which of the two was wrong.
  EXPECT_EQ(ZCLSETTableInitialize(table_, nullptr), -32502);
}

// Cleanup frees every list block, whatever the entry's group or capability
// word; LeakSanitizer reports any it misses.
TEST_F(ZclSettings, CleanupFreesEveryListBlock) {
  // Three pointer slots, of which just 0 and 2 are filled below. Slot 1 and the list of entry 3
  // receive no block, so the walk also has to pass over empty slots.
  ASSERT_EQ(add({.id = 1, .type = ZCLSET_LIST, .totalSize = 3 * sizeof(void*)}), 0);
  ASSERT_EQ(add({.id = 2,
                 .group = 1,
                 .type = ZCLSET_LIST,
                 .valueOffset = kOther,
                 .totalSize = sizeof(void*)}),
            0);
  ASSERT_EQ(add({.id = 3, .type = ZCLSET_LIST, .valueOffset = 0, .totalSize = sizeof(void*)}), 0);
  // The size counts the terminator, so one character takes 2 bytes, and the last argument picks
  // the slot.
  ASSERT_EQ(set(1, ptr("a"), 2, 0), 0);
  ASSERT_EQ(set(1, ptr("c"), 2, 2), 0);
  ASSERT_EQ(set(2, ptr("group one"), 10), 0);
  EXPECT_EQ(ZCLSETTableCleanup(table_, object_.data()), 0);
  // Cleanup must also null the pointers it freed. The second Cleanup below depends on that, as it
  // would otherwise free the same blocks again.
  for (DWORD offset :
       {kValue, kValue + DWORD{sizeof(void*)}, kValue + 2 * DWORD{sizeof(void*)}, kOther}) {
    EXPECT_EQ(field<void*>(offset), nullptr);
  }
  EXPECT_EQ(ZCLSETTableCleanup(table_, object_.data()), 0);
  EXPECT_EQ(ZCLSETTableCleanup(table_, nullptr), -32502);
}

// Adds a destination buffer beside the fixture's object, so that a test can prepare both sides,
// copy through the table and compare the raw bytes. Source and destination share one table and
// therefore the same offsets.
class ZclSettingsCopy : public ZclSettings {
 protected:
  std::array<BYTE, 256> copy_{};
  ZERR data_copy(DWORD include = 0, DWORD exclude = 0xFFFFFFFFu) {
    return ZCLSETTableDataCopy(table_, object_.data(), copy_.data(), include, exclude);
  }
  // Goes through memcpy because the offsets need not suit the alignment of T; offset 1, for
  // instance, is read as a LONG.
  template <class T>
  T copy_at(DWORD offset) const {
    T value;
    std::memcpy(&value, copy_.data() + offset, sizeof(T));
    return value;
  }
  void put_copy(DWORD offset, DWORD value) { std::memcpy(copy_.data() + offset, &value, 4); }
};

// Entries 1 to 5 cover bytes 1 to 37 without a gap, so one comparison of 37 bytes checks them all,
// including the capability word at 30 and the second word at 34. The bit entry at 38 is compared
// apart, since its result mixes source and destination.
TEST_F(ZclSettingsCopy, CopiesValuesAndCapabilityWords) {
  ASSERT_EQ(add({.id = 1, .valueOffset = 1}), 0);
  ASSERT_EQ(add({.id = 2, .type = ZCLSET_WORD, .valueOffset = 5, .totalSize = 4}), 0);
  ASSERT_EQ(
      add({.id = 3, .type = ZCLSET_STRING, .elementSize = 6, .valueOffset = 9, .totalSize = 12}),
      0);
  ASSERT_EQ(
      add({.id = 4, .type = ZCLSET_BINARY, .elementSize = 5, .valueOffset = 21, .totalSize = 5}),
      0);
  ASSERT_EQ(
      add({.id = 5, .type = ZCLSET_FLAGS, .valueOffset = 26, .capOffset = 30, .secondOffset = 34}),
      0);
  ASSERT_EQ(add({.id = 6, .bitMask = 0x2, .type = ZCLSET_BIT, .valueOffset = 38, .capOffset = 42}),
            0);
  ASSERT_EQ(add({.id = 7, .flags = ZCLSET_F_NOCOPY, .valueOffset = 46}), 0);
  ASSERT_EQ(add({.id = 8, .group = 4, .valueOffset = 50}), 0);  // fails the caller's test
  put<LONG>(1, -123456);
  put<WORD>(5, 0x1234);
  put<WORD>(7, 0x5678);
  // Two elements of 6 bytes: "first" with its terminator, then "sec" padded with zeros. The
  // explicit length is needed because the text contains zero bytes.
  std::memcpy(&object_[9], "first\0sec\0\0\0", 12);
  std::memcpy(&object_[21], "\x01\x02\x03\x04\x05", 5);
  put<DWORD>(26, 0x6);
  put<DWORD>(30, 0xE);
  put<DWORD>(34, 0x77);
  put<DWORD>(38, 0x2);
  put<DWORD>(42, 0x2);
  put<LONG>(46, 46);
  put<LONG>(50, 50);
  copy_.fill(0);
  // The source has 0x2 and the destination 0x1, so copying the masked bit alone gives 0x3. A copy
  // of the whole word would give 0x2.
  put_copy(38, 0x1);  // a bit copy keeps the destination's other bits

  // With both masks 0, entries of group 0 pass and the entry of group 4 is left out without an
  // error. The zeros at 46 and 50 show that neither the NOCOPY entry nor the group 4 entry was
  // written.
  ASSERT_EQ(data_copy(0, 0), 0);
  EXPECT_EQ(std::memcmp(&object_[1], &copy_[1], 37), 0);
  EXPECT_EQ(copy_at<DWORD>(38), 0x3u);
  EXPECT_EQ(copy_at<DWORD>(42), 0x2u);
  EXPECT_EQ(copy_at<LONG>(46), 0);
  EXPECT_EQ(copy_at<LONG>(50), 0);
}

// The element copy itself runs with include 0 and exclude 0: an entry of a
// group other than 0 stops the copy even when the caller's masks let it in.
TEST_F(ZclSettingsCopy, StopsAtTheFirstFailure) {
  // The tested entry stands between two plain ones. A group 1 entry is let in when include has its
  // bit or exclude is all ones, and then fails with -130; kept out by the masks or skipped by
  // ZCLSET_F_NOCOPY, it is no failure. A list is refused with -32508, since a plain copy of its
  // pointer would leave two objects holding one block.
  struct Case {
    const char* what;
    EntryDef entry;
    DWORD include, exclude;
    ZERR status;
  } cases[] = {
      {"group 1 let in by include", {.group = 1}, 1, 0, -130},
      {"group 1 let in by exclude", {.group = 1}, 0, 0xFFFFFFFFu, -130},
      {"group 1 kept out", {.group = 1}, 0, 0, 0},
      {"group 1 skipped by flag", {.flags = ZCLSET_F_NOCOPY, .group = 1}, 1, 0, 0},
      {"list", {.type = ZCLSET_LIST, .totalSize = sizeof(void*)}, 0, 0, -32508},
      {"not readable", {.flags = ZCLSET_F_NOREAD}, 0, 0, -12},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    renew_table();
    ASSERT_EQ(add({.id = 1, .valueOffset = 1}), 0);
    c.entry.id = 2;
    c.entry.valueOffset = kValue;
    ASSERT_EQ(add(c.entry), 0);
    ASSERT_EQ(add({.id = 3, .valueOffset = kOther}), 0);
    object_.fill(0);
    put<LONG>(1, 1);
    put<LONG>(kOther, 3);
    copy_.fill(0);
    EXPECT_EQ(data_copy(c.include, c.exclude), c.status);
    EXPECT_EQ(copy_at<LONG>(1), 1);
    // Entry 3 is copied just when entry 2 did not fail. Entry 1 is there in both cases, so a
    // failed copy leaves the destination partly written.
    EXPECT_EQ(copy_at<LONG>(kOther), c.status == 0 ? 3 : 0);
  }
  EXPECT_EQ(ZCLSETTableDataCopy(table_, nullptr, copy_.data(), 0, 0), -32502);
  EXPECT_EQ(ZCLSETTableDataCopy(table_, object_.data(), nullptr, 0, 0), -32502);
}

}  // namespace
