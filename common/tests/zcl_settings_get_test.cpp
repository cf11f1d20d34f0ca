// Reading settings: values in the caller's width, read statuses, and the
// properties behind negative indexes.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings_fixture.h"

namespace {

using namespace ztest;

// The type decides how a stored value is widened: -5 as a LONG fills 8 bytes with its sign, while
// 0x80000000 as a DWORD gets zeros above it. Only the requested number of bytes is written, so the
// 0xEE filling survives above a narrower read.
TEST_F(ZclSettings, ReadConvertsToTheCallersWidth) {
  struct Case {
    const char* what;
    DWORD type;
    DWORD stored;  // element bytes, little-endian, of the type's width
    DWORD size;
    ZERR status;
    uint64_t expected;  // the out buffer starts as all 0xEE bytes
  } cases[] = {
      {"-5 into 2 bytes", ZCLSET_INT, 0xFFFFFFFB, 2, 0, 0xEEEEEEEEEEEEFFFBull},
      {"70000 into 2 bytes", ZCLSET_INT, 70000, 2, -32506, 0xEEEEEEEEEEEEEEEEull},
      {"0xFFFF0000 into 2 bytes", ZCLSET_UINT, 0xFFFF0000, 2, 0, 0xEEEEEEEEEEEE0000ull},
      {"-5 into 8 bytes", ZCLSET_LONG, 0xFFFFFFFB, 8, 0, 0xFFFFFFFFFFFFFFFBull},
      {"unsigned into 8 bytes", ZCLSET_DWORD, 0x80000000, 8, 0, 0x0000000080000000ull},
      {"word into 4 bytes", ZCLSET_WORD, 0x8001, 4, 0, 0xEEEEEEEE00008001ull},
      {"7 into 1 byte", ZCLSET_UINT, 7, 1, 0, 0xEEEEEEEEEEEEEE07ull},
  };
  DWORD id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // A new id for each case makes get find this case's entry and not an earlier one. The cases
    // can share one place in the object because the next line overwrites it.
    ASSERT_EQ(add({.id = id, .type = c.type, .valueOffset = kOther}), 0);
    put<DWORD>(kOther, c.stored);
    uint64_t out = 0xEEEEEEEEEEEEEEEEull;
    EXPECT_EQ(get(id, &out, c.size), c.status);
    EXPECT_EQ(out, c.expected);
    ++id;
  }
}

TEST_F(ZclSettings, ReadStatuses) {
  // Twelve bytes hold three 4-byte elements, so index 2 is the last valid one and index 3 gives
  // -158.
  ASSERT_EQ(add({.id = 1, .totalSize = 12}), 0);
  // A value offset of 0 means the entry has no storage in the object, and reading it gives -1.
  ASSERT_EQ(add({.id = 2, .valueOffset = 0}), 0);
  ASSERT_EQ(add({.id = 3, .flags = ZCLSET_F_NOREAD}), 0);
  // With a total size of 0, element 0 can still be read, and only index 1 is out of range.
  ASSERT_EQ(add({.id = 4, .totalSize = 0}), 0);
  put<DWORD>(kValue + 8, 42);
  struct Case {
    const char* what;
    DWORD id;
    LONG index;
    // When false, a null pointer is passed in place of the object; the next field does the same
    // for the output.
    bool object;
    bool out;
    DWORD size;
    ZERR status;
  } cases[] = {
      {"element 2 of 3", 1, 2, true, true, 4, 0},
      {"element 3 of 3", 1, 3, true, true, 4, -158},
      {"element 0 of none", 4, 0, true, true, 4, 0},
      {"element 1 of none", 4, 1, true, true, 4, -158},
      {"unknown id", 9, 0, true, true, 4, -25},
      {"null out", 1, 0, true, false, 4, -32502},
      {"size 0", 1, 0, true, true, 0, -32506},
      {"null object", 1, 0, false, true, 4, -32502},
      {"no storage", 2, 0, true, true, 4, -1},
      {"not readable", 3, 0, true, true, 4, -12},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    DWORD out = 0;
    EXPECT_EQ(ZCLSETGet(table_, c.object ? object_.data() : nullptr, c.id, c.index, c.size, 0, 0,
                        c.out ? &out : nullptr, nullptr),
              c.status);
  }
  DWORD out = 0;
  // Index 2 lands 8 bytes into the value, where the 42 was put.
  ASSERT_EQ(get(1, &out, 4, 2), 0);
  EXPECT_EQ(out, 42u);
}

// Properties of entries read through negative indexes. The object holds the
// capability word 0x0C, second word 0x55, minimum field 9, maximum field 90.
TEST_F(ZclSettings, NegativeIndexReads) {
  // Index -1 needs a flag or bit type: a bit answers 1 or 0 by testing its mask against the
  // capability, so with 0x0C mask 4 gives 1 and mask 1 gives 0. Limits come from the entry itself,
  // unless MINFIELD or MAXFIELD turns the number into an offset into the object, where 0 means
  // there is none. The count is total size divided by element size, rounded down, so 35 / 10 gives
  // 3, and a width of 0 gives 0 instead of a division by zero.
  struct Case {
    const char* what;
    EntryDef entry;
    LONG index;
    DWORD size;
    ZERR status;
    DWORD expected;
  } cases[] = {
      {"capability word", {.type = ZCLSET_FLAGS, .capOffset = kCap}, -1, 4, 0, 0x0C},
      {"16-bit capability word", {.type = ZCLSET_FLAGS16, .capOffset = kCap}, -1, 4, 0, 0x0C},
      {"fixed capability",
       {.flags = ZCLSET_F_FIXEDCAP, .capability = 7, .type = ZCLSET_FLAGSET},
       -1,
       4,
       0,
       7},
      {"fixed capability of an integer",
       {.flags = ZCLSET_F_FIXEDCAP, .capability = 7},
       -1,
       4,
       -33,
       0},
      {"integer with a capability word", {.capOffset = kCap}, -1, 4, -33, 0},
      {"flag set without capability", {.type = ZCLSET_FLAGS}, -1, 4, -33, 0},
      {"bit within the capability",
       {.bitMask = 4, .type = ZCLSET_BIT, .capOffset = kCap},
       -1,
       4,
       0,
       1},
      {"bit outside the capability",
       {.bitMask = 1, .type = ZCLSET_BIT, .capOffset = kCap},
       -1,
       4,
       0,
       0},
      {"second word", {.secondOffset = kSecond}, -2, 4, 0, 0x55},
      {"no second word", {}, -2, 4, -33, 0},
      {"minimum word", {.minimum = -100}, -3, 4, 0, static_cast<DWORD>(-100)},
      {"maximum word", {.maximum = 1000, .type = ZCLSET_WORD}, -4, 4, 0, 1000},
      {"minimum of a boolean", {.minimum = 3, .type = ZCLSET_BOOL}, -3, 4, -33, 0},
      {"minimum field", {.flags = ZCLSET_F_MINFIELD, .minimum = kMin}, -3, 4, 0, 9},
      {"maximum field", {.flags = ZCLSET_F_MAXFIELD, .maximum = kMax}, -4, 4, 0, 90},
      {"minimum field at offset 0", {.flags = ZCLSET_F_MINFIELD}, -3, 4, -33, 0},
      {"count", {.elementSize = 4, .totalSize = 12}, -5, 4, 0, 3},
      {"count of a string",
       {.type = ZCLSET_STRING, .elementSize = 10, .totalSize = 35},
       -5,
       4,
       0,
       3},
      {"count of zero-width elements",
       {.type = ZCLSET_BINARY, .elementSize = 0, .totalSize = 8},
       -5,
       4,
       0,
       0},
      {"count into 2 bytes", {}, -5, 2, -32506, 0},
      {"type", {.type = ZCLSET_BIT16}, -7, 4, 0, ZCLSET_BIT16},
      {"element size", {.type = ZCLSET_STRING, .elementSize = 21}, -8, 4, 0, 21},
      {"reserved", {}, -9, 4, 0, 0},
      {"flags", {.flags = 0x2811}, -10, 4, 0, 0x2811},
      {"validate", {}, -12, 4, -33, 0},
      {"below -12", {}, -13, 4, -33, 0},
      {"far below", {}, -1000, 4, -33, 0},
  };
  DWORD id = 1;
  // Taken by value because the id is filled in here, while the table of cases leaves it unset.
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    c.entry.id = id++;
    ASSERT_EQ(add(c.entry), 0);
    object_.fill(0);
    put<DWORD>(kCap, 0x0C);
    put<DWORD>(kSecond, 0x55);
    put<DWORD>(kMin, 9);
    put<DWORD>(kMax, 90);
    // Starting at 0 lets the refused cases, which expect 0, show that nothing was written.
    DWORD out = 0;
    EXPECT_EQ(get(c.entry.id, &out, c.size, c.index), c.status);
    EXPECT_EQ(out, c.expected);
  }
}

// The null object is noticed before the property is looked up: this entry has no second word, yet
// -2 gives -32502 and not -33. The type at -7 comes from the table alone, so it needs no object.
TEST_F(ZclSettings, PropertiesThatNeedAnObject) {
  ASSERT_EQ(add({.id = 1, .type = ZCLSET_FLAGS, .capOffset = kCap}), 0);
  for (LONG index : {-1, -2, -3, -4, -5}) {
    SCOPED_TRACE(index);
    DWORD out = 0;
    EXPECT_EQ(ZCLSETGet(table_, nullptr, 1, index, 4, 0, 0, &out, nullptr), -32502);
  }
  DWORD type = 0;
  EXPECT_EQ(ZCLSETGet(table_, nullptr, 1, -7, 4, 0, 0, &type, nullptr), 0);
  EXPECT_EQ(type, static_cast<DWORD>(ZCLSET_FLAGS));
}

TEST_F(ZclSettings, NameQuery) {
  ASSERT_EQ(add({.id = 1, .name = "wTimeout"}), 0);
  ASSERT_EQ(add({.id = 2}), 0);
  char name[16];
  EXPECT_EQ(get(1, name, sizeof name, -6), 0);
  EXPECT_STREQ(name, "wTimeout");
  // Five bytes hold four characters and the terminator, so the name is cut but still a valid
  // string.
  EXPECT_EQ(get(1, name, 5, -6), -27);
  EXPECT_STREQ(name, "wTim");
  EXPECT_EQ(get(1, name, 0, -6), -32506);
  // An entry added without a name answers like other absent properties.
  EXPECT_EQ(get(2, name, sizeof name, -6), -33);
}

TEST_F(ZclSettings, ListElementGivesItsDataAddress) {
  // Room for two pointers makes this a list of two elements, of which only index 1 is set.
  ASSERT_EQ(add({.id = 1, .type = ZCLSET_LIST, .totalSize = 2 * sizeof(void*)}), 0);
  const char data[] = "page list";
  ASSERT_EQ(set(1, ptr(data), sizeof data, 1), 0);
  // Starts as a non-null address, so the null read from the unset element 0 must have been written
  // by the call. It is never followed.
  const char* seen = reinterpret_cast<const char*>(1);
  EXPECT_EQ(get(1, &seen, sizeof seen, 0), 0);
  EXPECT_EQ(seen, nullptr);
  ASSERT_EQ(get(1, &seen, sizeof seen, 1), 0);
  ASSERT_NE(seen, nullptr);
  EXPECT_STREQ(seen, "page list");
  DWORD count = 0;
  // The four bytes in front of the data hold its length, here 10 with the terminator. They also
  // show that the address is not that of the test's own array.
  std::memcpy(&count, seen - 4, 4);
  EXPECT_EQ(count, sizeof data);
  DWORD narrow = 0;
  // An address is not shortened to fit: where pointers take eight bytes, a 4-byte output is
  // refused.
  EXPECT_EQ(get(1, &narrow, 4, 1), -32506);
  // Comes after the last read through seen, which points at data kept for the object.
  EXPECT_EQ(ZCLSETTableCleanup(table_, object_.data()), 0);
}

}  // namespace
