// Writing settings: group, capability and range tests, the caller's width,
// strings, blocks and lists, and the property writes of negative indexes.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings_fixture.h"

namespace {

using namespace ztest;

// Checks what a write to a setting accepts, what it stores and which status it gives. Most tests
// add an entry that describes a field of object_, preset that field with a recognisable pattern,
// write through set() or ZCLSETSet, and then read the raw bytes to see that a refused number
// changed nothing. Group, capability and range tests stand between the caller's value and the
// field, and the tables take them one by one. Strings and blocks behave differently, since an
// overlong one is stored cut short along with its error. Negative indexes address an entry's
// properties instead of its value.
constexpr DWORD kAll = 0xFFFFFFFFu;

// Access is granted when the group bits left after removing exclude are all in include: group 3
// with include 1 and exclude 2 leaves 1 and passes. On refusal the reported word matches group XOR
// include, so group 0x10 with include 0x03 gives 0x13, not just the missing bit. Group 0 passes
// with any include shown here.
TEST_F(ZclSettings, GroupTest) {
  struct Case {
    DWORD group, include, exclude;
    ZERR status;
    DWORD groupOut;
  } cases[] = {
      {0, 0, 0, 0, 0},
      {1, 0, 0, -130, 1},
      {1, 1, 0, 0, 0},
      {3, 1, 0, -130, 2},
      {3, 1, 2, 0, 0},
      {3, 0, kAll, 0, 0},
      {0x10, 0x03, 0, -130, 0x13},
      {0x10, 0x13, 0, 0, 0},
      {0, 0xFF, 0, 0, 0},
  };
  DWORD id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "group " << c.group << " include " << c.include << " exclude " << c.exclude);
    ASSERT_EQ(add({.id = id, .group = c.group}), 0);
    put<LONG>(kValue, 0);
    // The preset shows that a granted call also writes the out word, setting it to 0.
    DWORD groupOut = 0xDEAD;
    EXPECT_EQ(ZCLSETSet(table_, object_.data(), id, 0, 4, c.include, c.exclude, 77, &groupOut),
              c.status);
    EXPECT_EQ(groupOut, c.groupOut);
    EXPECT_EQ(field<LONG>(kValue), c.status == 0 ? 77 : 0);
    // Reading goes through the same group test and has to give the same status and group word as
    // the write.
    groupOut = 0xDEAD;
    LONG out = -1;
    EXPECT_EQ(ZCLSETGet(table_, object_.data(), id, 0, 4, c.include, c.exclude, &out, &groupOut),
              c.status);
    EXPECT_EQ(groupOut, c.groupOut);
    // The group out-pointer may be null.
    EXPECT_EQ(ZCLSETGet(table_, object_.data(), id, 0, 4, c.include, c.exclude, &out, nullptr),
              c.status);
    ++id;
  }
}

// Flag sets against the capability word 0x0C in the object.
TEST_F(ZclSettings, FlagSetCapability) {
  struct Case {
    DWORD type, flags, value;
    ZERR status;
  } cases[] = {
      {ZCLSET_FLAGS, 0, 0x04, 0},
      {ZCLSET_FLAGS, 0, 0x08, 0},
      {ZCLSET_FLAGS, 0, 0x0C, 0},
      {ZCLSET_FLAGS, 0, 0x01, -33},
      {ZCLSET_FLAGS, 0, 0x10, -33},
      {ZCLSET_FLAGS, 0, 0x14, -33},
      {ZCLSET_FLAGS, 0, 0x00, -33},
      {ZCLSET_FLAGS, ZCLSET_F_ZEROOK, 0x00, 0},
      {ZCLSET_FLAGS, ZCLSET_F_SINGLE, 0x0C, -33},
      {ZCLSET_FLAGS, ZCLSET_F_SINGLE, 0x08, 0},
      {ZCLSET_FLAGS, ZCLSET_F_SINGLE | ZCLSET_F_ZEROOK, 0x00, 0},
      {ZCLSET_FLAGSET, 0, 0x0C, 0},
      {ZCLSET_FLAGSET, 0, 0x02, -33},
      {ZCLSET_FLAGS16, 0, 0x04, 0},
      {ZCLSET_FLAGS16, 0, 0x8004, -33},
      {ZCLSET_FLAGS16, ZCLSET_F_PERCENT, 0x8000 | 100, 0},
      {ZCLSET_FLAGS16, ZCLSET_F_PERCENT, 0x8000 | 101, -26},
      {ZCLSET_FLAGS16, ZCLSET_F_PERCENT, 0x8000, 0},
      {ZCLSET_FLAGS16, ZCLSET_F_PERCENT, 0x0C, 0},
      {ZCLSET_FLAGS16, ZCLSET_F_PERCENT, 0x30, -33},
      {ZCLSET_FLAGS, ZCLSET_F_NOCAPTEST, 0x30, 0},
  };
  DWORD id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << "type " << c.type << " flags " << c.flags << " value " << c.value);
    ASSERT_EQ(
        add({.id = id, .flags = c.flags | ZCLSET_F_NORANGE, .type = c.type, .capOffset = kCap}), 0);
    object_.fill(0);
    put<DWORD>(kCap, 0x0C);
    put<DWORD>(kValue, 0x5A5A5A5A);
    // The validate index runs the same tests and returns the same status as a real write, but must
    // leave the field alone.
    EXPECT_EQ(set(id, c.value, 4, ZCLSET_IDX_VALIDATE), c.status);
    EXPECT_EQ(field<DWORD>(kValue), 0x5A5A5A5Au);
    EXPECT_EQ(set(id, c.value), c.status);
    // A 16-bit flag set owns just the low half of the DWORD checked here. Writing 0x8064 over
    // 0x5A5A5A5A therefore gives 0x5A5A8064.
    DWORD expected = c.status != 0              ? 0x5A5A5A5Au
                     : c.type == ZCLSET_FLAGS16 ? (0x5A5A0000u | c.value)
                                                : c.value;
    EXPECT_EQ(field<DWORD>(kValue), expected);
    ++id;
  }
}

// With ZCLSET_F_FIXEDCAP the capability comes from the entry itself and no word of the object is
// consulted. A boolean with capability 0 can still be set to 0, just not switched on.
TEST_F(ZclSettings, FixedCapability) {
  ASSERT_EQ(add({.id = 1, .flags = ZCLSET_F_FIXEDCAP, .capability = 0xF, .type = ZCLSET_FLAGSET}),
            0);
  ASSERT_EQ(add({.id = 2, .flags = ZCLSET_F_FIXEDCAP, .capability = 1, .type = ZCLSET_BOOL}), 0);
  ASSERT_EQ(add({.id = 3, .flags = ZCLSET_F_FIXEDCAP, .capability = 0, .type = ZCLSET_BOOL}), 0);
  EXPECT_EQ(set(1, 8), 0);
  EXPECT_EQ(set(1, 0x10), -33);
  EXPECT_EQ(set(2, 1), 0);
  EXPECT_EQ(set(3, 1), -33);
  EXPECT_EQ(set(3, 0), 0);
}

// Any accepted non-zero value is normalised, so 7 is stored as 1. Switching off needs no
// capability, while a refused 7 leaves the preset 9 in place.
TEST_F(ZclSettings, BooleanIsStoredAsZeroOrOne) {
  struct Case {
    DWORD flags;
    DWORD capability;  // the object's capability word
    DWORD value;
    ZERR status;
    DWORD stored;
  } cases[] = {
      {0, 1, 1, 0, 1},
      {0, 1, 7, 0, 1},
      {0, 0, 7, -33, 9},
      {0, 0, 0, 0, 0},
      {ZCLSET_F_NOCAPTEST, 0, 7, 0, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "value " << c.value << " capability " << c.capability);
    // Makes room for the same id in the next round. In the first round there is nothing to remove,
    // so the result is not checked.
    ZCLSETDel(table_, 1);
    ASSERT_EQ(add({.id = 1, .flags = c.flags, .type = ZCLSET_BOOL, .capOffset = kCap}), 0);
    put<DWORD>(kCap, c.capability);
    put<DWORD>(kValue, 9);
    EXPECT_EQ(set(1, c.value), c.status);
    EXPECT_EQ(field<DWORD>(kValue), c.stored);
  }
}

// Bit settings change their bits of a shared word and keep the others.
TEST_F(ZclSettings, BitSettings) {
  struct Case {
    const char* what;
    DWORD type, flags, bitMask;
    DWORD capability;  // the object's capability word
    DWORD stored;      // the shared word before
    DWORD value;
    ZERR status;
    DWORD after;
  } cases[] = {
      {"set within capability", ZCLSET_BIT, 0, 0x4, 0x4, 0x1, 1, 0, 0x5},
      {"set outside capability", ZCLSET_BIT, 0, 0x4, 0x2, 0x1, 1, -33, 0x1},
      {"set, an earlier bit in capability", ZCLSET_BIT, 0, 0x4, 0x1, 0x1, 1, 0, 0x5},
      {"clear always", ZCLSET_BIT, 0, 0x4, 0x0, 0x7, 0, 0, 0x3},
      {"any non-zero value sets", ZCLSET_BITSET, 0, 0x10, 0x10, 0x0, 0x80, 0, 0x10},
      {"single choice refuses 3", ZCLSET_BITSET, ZCLSET_F_SINGLE, 0x10, 0x10, 0x0, 3, -33, 0x0},
      {"16-bit field", ZCLSET_BIT16, 0, 0x200, 0x200, 0x1, 1, 0, 0x5A5A0201},
      {"no capability test", ZCLSET_BIT, ZCLSET_F_NOCAPTEST, 0x4, 0x0, 0x1, 1, 0, 0x5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ZCLSETDel(table_, 1);
    ASSERT_EQ(
        add({.id = 1, .flags = c.flags, .bitMask = c.bitMask, .type = c.type, .capOffset = kCap}),
        0);
    put<DWORD>(kCap, c.capability);
    // The pattern in the upper half shows whether a 16-bit field writes beyond its two bytes.
    put<DWORD>(kValue, c.type == ZCLSET_BIT16 ? (0x5A5A0000u | c.stored) : c.stored);
    EXPECT_EQ(set(1, c.value), c.status);
    // For a 16-bit field, the table's after value already contains the upper half if the write
    // succeeds, so the pattern is added just for a refusal.
    EXPECT_EQ(field<DWORD>(kValue),
              c.type == ZCLSET_BIT16 && c.status != 0 ? (0x5A5A0000u | c.after) : c.after);
    DWORD bit = 9;
    ASSERT_EQ(get(1, &bit), 0);
    // Reading gives 0 or 1, not the mask: 0x201 with mask 0x200 reads as 1.
    EXPECT_EQ(bit, (c.after & c.bitMask) != 0 ? 1u : 0u);
  }
}

TEST_F(ZclSettings, WritesWithoutCapabilityKind) {
  // Only booleans, flag sets and bits have capability words.
  for (DWORD type : {ZCLSET_INT, ZCLSET_UINT, ZCLSET_DWORD, ZCLSET_LONG, ZCLSET_BINARY,
                     ZCLSET_STRING, ZCLSET_LIST}) {
    SCOPED_TRACE(type);
    ZCLSETDel(table_, 1);
    ASSERT_EQ(add({.id = 1, .type = type, .elementSize = 8, .capOffset = kCap, .totalSize = 8}), 0);
    // A capability offset on one of these types makes the value write fail with -4. The argument
    // is a valid pointer, so the string, block and list types are not refused for a null one.
    EXPECT_EQ(set(1, ptr("x"), 2), -4);
  }
  // The same status covers an entry whose value offset is 0, which stands for no field.
  ASSERT_EQ(add({.id = 2, .valueOffset = 0}), 0);
  EXPECT_EQ(set(2, 1), -4);
}

// Bounds are inclusive and compared in the signedness of the type: -1 written to an unsigned
// setting counts as 0xFFFFFFFF and exceeds 180. ZCLSET_F_MINFIELD and ZCLSET_F_MAXFIELD turn a
// bound into the offset of an object field that holds the real limit. If that offset is missing,
// the write fails with -33, not with a range error.
TEST_F(ZclSettings, RangeTest) {
  struct Case {
    const char* what;
    EntryDef entry;
    DWORD value;
    ZERR status;
  } cases[] = {
      {"signed inside", {.flags = 0, .minimum = -10, .maximum = 10}, static_cast<DWORD>(-10), 0},
      {"signed below", {.flags = 0, .minimum = -10, .maximum = 10}, static_cast<DWORD>(-11), -26},
      {"signed above", {.flags = 0, .minimum = -10, .maximum = 10}, 11, -26},
      {"signed long",
       {.flags = 0, .minimum = -5, .maximum = 5, .type = ZCLSET_LONG},
       static_cast<DWORD>(-6),
       -26},
      {"unsigned inside", {.flags = 0, .minimum = 0, .maximum = 180, .type = ZCLSET_UINT}, 180, 0},
      {"unsigned -1 is large",
       {.flags = 0, .minimum = 0, .maximum = 180, .type = ZCLSET_UINT},
       static_cast<DWORD>(-1),
       -26},
      {"unsigned above 2^31",
       {.flags = 0, .minimum = 0, .maximum = static_cast<LONG>(0xF0000000u), .type = ZCLSET_DWORD},
       0x80000000u,
       0},
      {"word below", {.flags = 0, .minimum = 1, .maximum = 31, .type = ZCLSET_WORD}, 0, -26},
      {"no range test", {.flags = ZCLSET_F_NORANGE, .minimum = 1, .maximum = 2}, 99, 0},
      {"boolean has no range", {.flags = 0, .minimum = 5, .maximum = 6, .type = ZCLSET_BOOL}, 1, 0},
      {"minimum field", {.flags = ZCLSET_F_MINFIELD, .minimum = kMin, .maximum = 100}, 8, -26},
      {"maximum field", {.flags = ZCLSET_F_MAXFIELD, .minimum = 0, .maximum = kMax}, 91, -26},
      {"both fields",
       {.flags = ZCLSET_F_MINFIELD | ZCLSET_F_MAXFIELD, .minimum = kMin, .maximum = kMax},
       90,
       0},
      {"minimum field without offset", {.flags = ZCLSET_F_MINFIELD, .maximum = 100}, 8, -33},
  };
  DWORD id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EntryDef entry = c.entry;
    entry.id = id++;
    ASSERT_EQ(add(entry), 0);
    object_.fill(0);
    // These are the limits that the field cases read: 8 falls below 9, 91 exceeds 90, and 90
    // itself passes.
    put<LONG>(kMin, 9);
    put<LONG>(kMax, 90);
    EXPECT_EQ(set(entry.id, c.value, 4, ZCLSET_IDX_VALIDATE), c.status);
    EXPECT_EQ(set(entry.id, c.value), c.status);
  }
}

// EXPECT is used because a gtest ASSERT cannot appear in a function that returns a value.
DWORD funit(INT unit, double value) {
  Funit packed = 0;
  EXPECT_EQ(ZCLFunitCreate(unit, value, &packed), 0);
  return packed;
}

// Funit settings are range-tested by unit: a bound of the value's unit is
// compared as a number, a bound of another unit only by its sign.
TEST_F(ZclSettings, FunitRange) {
  constexpr INT kInch = 1, kCm = 2, kPixel = 4;
  struct Case {
    const char* what;
    DWORD minimum, maximum, value;
    ZERR status;
  } cases[] = {
      {"inside", funit(kInch, 1), funit(kInch, 10), funit(kInch, 5), 0},
      {"at the maximum", funit(kInch, 1), funit(kInch, 10), funit(kInch, 10), 0},
      {"below", funit(kInch, 1), funit(kInch, 10), funit(kInch, 0.5), -26},
      {"above", funit(kInch, 1), funit(kInch, 10), funit(kInch, 10.5), -26},
      {"other unit, positive", funit(kInch, 1), funit(kInch, 10), funit(kCm, 50), 0},
      {"other unit, positive minimum", funit(kInch, 1), funit(kInch, 10), funit(kCm, -1), -26},
      {"other unit, zero value", funit(kInch, 1), funit(kInch, 10), funit(kPixel, 0), -26},
      {"zero minimum of another unit", funit(kCm, 0), funit(kInch, 10), funit(kInch, -1), -26},
      {"zero maximum of another unit", funit(kInch, -5), funit(kCm, 0), funit(kInch, 1), -26},
      {"negative maximum of another unit", funit(kInch, -10), funit(kCm, -1), funit(kPixel, -3), 0},
      {"negative maximum, positive value", funit(kInch, -10), funit(kCm, -1), funit(kPixel, 3),
       -26},
      {"negative minimum of another unit", funit(kCm, -1), funit(kInch, 10), funit(kPixel, -300),
       0},
      {"bad unit of the value", funit(kInch, 1), funit(kInch, 10), 0x03000000, -198},
      {"bad unit of a bound", 0, funit(kInch, 10), funit(kInch, 5), -198},
  };
  DWORD id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(add({.id = id,
                   .flags = 0,
                   .minimum = static_cast<LONG>(c.minimum),
                   .maximum = static_cast<LONG>(c.maximum),
                   .type = ZCLSET_FUNIT}),
              0);
    put<DWORD>(kValue, 0);
    EXPECT_EQ(set(id, c.value), c.status);
    EXPECT_EQ(field<DWORD>(kValue), c.status == 0 ? c.value : 0u);
    ++id;
  }
}

// The caller's number is its low size bytes, in the setting's signedness.
TEST_F(ZclSettings, CallersWidth) {
  struct Case {
    const char* what;
    DWORD type;
    DWORD_PTR value;
    DWORD size;
    ZERR status;
    DWORD stored;
  } cases[] = {
      {"signed 2-byte -1", ZCLSET_INT, 0xFFFF, 2, 0, 0xFFFFFFFF},
      {"unsigned 2-byte", ZCLSET_UINT, 0xFFFF, 2, 0, 0x0000FFFF},
      {"high garbage beyond size", ZCLSET_UINT, 0x12340005, 1, 0, 5},
      {"pointer-sized -2", ZCLSET_INT, static_cast<DWORD_PTR>(-2), sizeof(DWORD_PTR), 0,
       0xFFFFFFFE},
      {"too wide for the element", ZCLSET_WORD, 0x10000, 4, -32506, 0xA5A5A5A5},
      {"size 0", ZCLSET_INT, 5, 0, -32506, 0xA5A5A5A5},
      {"size beyond the argument", ZCLSET_INT, 5, sizeof(DWORD_PTR) + 1, -32506, 0xA5A5A5A5},
  };
  DWORD id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(add({.id = id, .type = c.type}), 0);
    put<DWORD>(kValue, 0xA5A5A5A5);
    EXPECT_EQ(set(id, c.value, c.size), c.status);
    if (c.type == ZCLSET_WORD && c.status == 0) {
      EXPECT_EQ(field<WORD>(kValue), c.stored);
    } else {
      EXPECT_EQ(field<DWORD>(kValue), c.stored);
    }
    ++id;
  }
}

TEST_F(ZclSettings, ArrayElements) {
  // 6 bytes of 2-byte words make three elements, so index 2 lands at kValue + 4 and index 3 is
  // refused with -158.
  ASSERT_EQ(add({.id = 1, .type = ZCLSET_WORD, .totalSize = 6}), 0);
  EXPECT_EQ(set(1, 0x1111, 4, 0), 0);
  EXPECT_EQ(set(1, 0x3333, 4, 2), 0);
  EXPECT_EQ(set(1, 0, 4, 3), -158);
  EXPECT_EQ(field<WORD>(kValue), 0x1111);
  EXPECT_EQ(field<WORD>(kValue + 2), 0);
  EXPECT_EQ(field<WORD>(kValue + 4), 0x3333);
  EXPECT_EQ(field<WORD>(kValue + 6), 0);
}

TEST_F(ZclSettings, ReadOnlyAndWriteStatuses) {
  ASSERT_EQ(add({.id = 1, .flags = ZCLSET_F_READONLY}), 0);
  ASSERT_EQ(add({.id = 2}), 0);
  EXPECT_EQ(set(1, 5), -11);
  // Validating reports read-only as well, so a caller learns about it without trying a real write.
  EXPECT_EQ(set(1, 5, 4, ZCLSET_IDX_VALIDATE), -11);
  EXPECT_EQ(field<LONG>(kValue), 0);
  EXPECT_EQ(ZCLSETSet(table_, nullptr, 2, 0, 4, 0, 0, 5, nullptr), -108);
  // An object is required even for validation, which stores nothing.
  EXPECT_EQ(ZCLSETSet(table_, nullptr, 2, ZCLSET_IDX_VALIDATE, 4, 0, 0, 5, nullptr), -108);
  EXPECT_EQ(set(3, 5), -25);
}

TEST_F(ZclSettings, StringsAndBlocks) {
  // 10 bytes hold two strings of 5, each with room for four characters and the terminator. The
  // second one starts 5 bytes after the first.
  ASSERT_EQ(add({.id = 1, .type = ZCLSET_STRING, .elementSize = 5, .totalSize = 10}), 0);
  ASSERT_EQ(add({.id = 2,
                 .type = ZCLSET_BINARY,
                 .elementSize = 4,
                 .valueOffset = kOther,
                 .totalSize = 4}),
            0);
  // The string's own terminator decides its length, not the size argument.
  EXPECT_EQ(set(1, ptr("abc"), 1), 0);
  char text[8] = {};
  ASSERT_EQ(get(1, text, sizeof text), 0);
  EXPECT_STREQ(text, "abc");
  // An overlong string reports -27 but is stored cut to "abcd", so an error here does not mean
  // that the field is unchanged. Reading into a short buffer works alike and leaves a terminated
  // "ab" in 3 bytes.
  EXPECT_EQ(set(1, ptr("abcdefgh"), 9), -27);
  ASSERT_EQ(get(1, text, sizeof text), 0);
  EXPECT_STREQ(text, "abcd");
  EXPECT_EQ(get(1, text, 3), -27);
  EXPECT_STREQ(text, "ab");
  EXPECT_EQ(set(1, ptr("xy"), 3, 1), 0);
  ASSERT_EQ(get(1, text, sizeof text, 1), 0);
  EXPECT_STREQ(text, "xy");
  EXPECT_EQ(set(1, 0, 4), -32502);

  const BYTE block[6] = {1, 2, 3, 4, 5, 6};
  EXPECT_EQ(set(2, ptr(block), 2), 0);
  EXPECT_EQ(field<DWORD>(kOther), 0x0201u);
  // Blocks are cut as well: 4 of the 6 bytes are stored along with the -27.
  EXPECT_EQ(set(2, ptr(block), 6), -27);
  EXPECT_EQ(field<DWORD>(kOther), 0x04030201u);
  BYTE out[6] = {};
  // A larger buffer is accepted, and the bytes past the 4-byte block stay as the caller left them.
  EXPECT_EQ(get(2, out, 6), 0);
  EXPECT_EQ(out[3], 4);
  EXPECT_EQ(out[4], 0);
  EXPECT_EQ(get(2, out, 2), -27);
}

// The field holds a pointer to a block made by the write, and reading hands out the address of the
// data. The byte count is the DWORD just before that address. Since a write discards the earlier
// block, a pointer read before it must not be used afterwards.
TEST_F(ZclSettings, ListWritesReplaceTheirBlock) {
  ASSERT_EQ(add({.id = 1, .type = ZCLSET_LIST, .totalSize = sizeof(void*)}), 0);
  ASSERT_EQ(set(1, ptr("first"), 6), 0);
  ASSERT_EQ(set(1, ptr("second one"), 11), 0);  // the first block is freed (ASan)
  const char* data = nullptr;
  ASSERT_EQ(get(1, &data, sizeof data), 0);
  EXPECT_STREQ(data, "second one");
  ASSERT_EQ(set(1, ptr("e"), 0), 0);  // an empty block: just its count
  ASSERT_EQ(get(1, &data, sizeof data), 0);
  DWORD count = 7;
  std::memcpy(&count, data - 4, 4);
  EXPECT_EQ(count, 0u);
  // A null pointer with size 0 removes the block and leaves a null field, unlike the empty block
  // above, which still exists and has a count of 0.
  ASSERT_EQ(set(1, 0, 0), 0);
  EXPECT_EQ(field<void*>(kValue), nullptr);
  // A byte count whose block size would wrap is refused; the old block is
  // gone all the same.
  ASSERT_EQ(set(1, ptr("old"), 4), 0);
  // Adding the 4-byte count to 0xFFFFFFFE would wrap to 2 in 32 bits.
  EXPECT_EQ(set(1, ptr("x"), 0xFFFFFFFE), -32506);
  EXPECT_EQ(field<void*>(kValue), nullptr);
  ASSERT_EQ(set(1, ptr("last"), 5), 0);
  EXPECT_EQ(ZCLSETTableCleanup(table_, object_.data()), 0);
  EXPECT_EQ(field<void*>(kValue), nullptr);
}

// Indexes -1 to -4 write the capability word, second word, minimum and maximum, provided that the
// entry keeps them in object fields. Otherwise the status is -33, while the descriptive properties
// from -7 to -10 answer -11. For a bit setting the whole word is replaced by the mask or 0:
// writing 9 with mask 4 leaves 4, with none of the old bits kept.
TEST_F(ZclSettings, NegativeIndexWrites) {
  struct Case {
    const char* what;
    EntryDef entry;
    LONG index;
    DWORD value;
    ZERR status;
    DWORD offset;  // field to check, 0 for none
    DWORD expected;
  } cases[] = {
      {"capability word", {.type = ZCLSET_FLAGS, .capOffset = kCap}, -1, 0x30, 0, kCap, 0x30},
      {"bit capability set",
       {.bitMask = 4, .type = ZCLSET_BIT, .capOffset = kCap},
       -1,
       9,
       0,
       kCap,
       4},
      {"bit capability cleared",
       {.bitMask = 4, .type = ZCLSET_BIT, .capOffset = kCap},
       -1,
       0,
       0,
       kCap,
       0},
      {"fixed capability",
       {.flags = ZCLSET_F_FIXEDCAP, .type = ZCLSET_FLAGS, .capOffset = kCap},
       -1,
       1,
       -33,
       kCap,
       0xEEEEEEEE},
      {"integer capability", {.capOffset = kCap}, -1, 1, -33, kCap, 0xEEEEEEEE},
      {"no capability word", {.type = ZCLSET_BOOL}, -1, 1, -33, 0, 0},
      {"second word", {.secondOffset = kSecond}, -2, 0x99, 0, kSecond, 0x99},
      {"bit second word",
       {.bitMask = 0x8, .type = ZCLSET_BITSET, .secondOffset = kSecond},
       -2,
       1,
       0,
       kSecond,
       8},
      {"no second word", {}, -2, 1, -33, 0, 0},
      {"minimum field",
       {.flags = ZCLSET_F_MINFIELD, .minimum = kMin},
       -3,
       static_cast<DWORD>(-7),
       0,
       kMin,
       static_cast<DWORD>(-7)},
      {"maximum field",
       {.flags = ZCLSET_F_MAXFIELD, .maximum = kMax, .type = ZCLSET_UINT},
       -4,
       500,
       0,
       kMax,
       500},
      {"minimum without field", {.minimum = 3}, -3, 1, -33, 0, 0},
      {"minimum field of a boolean",
       {.flags = ZCLSET_F_MINFIELD, .minimum = kMin, .type = ZCLSET_BOOL},
       -3,
       1,
       -33,
       kMin,
       0xEEEEEEEE},
      {"count", {}, -5, 1, -33, 0, 0},
      {"name", {}, -6, 1, -33, 0, 0},
      {"type", {}, -7, 1, -11, 0, 0},
      {"element size", {}, -8, 1, -11, 0, 0},
      {"reserved", {}, -9, 1, -11, 0, 0},
      {"flags", {}, -10, 1, -11, 0, 0},
      {"below -12", {}, -13, 1, -33, 0, 0},
  };
  DWORD id = 1;
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    c.entry.id = id++;
    ASSERT_EQ(add(c.entry), 0);
    // A field that a refused write must not touch still reads 0xEEEEEEEE afterwards.
    object_.fill(0xEE);
    EXPECT_EQ(set(c.entry.id, c.value, 4, c.index), c.status);
    if (c.offset != 0) {
      EXPECT_EQ(field<DWORD>(c.offset), c.expected);
    }
  }
  EXPECT_EQ(ZCLSETSet(table_, nullptr, 1, -1, 4, 0, 0, 1, nullptr), -108);
}

}  // namespace
