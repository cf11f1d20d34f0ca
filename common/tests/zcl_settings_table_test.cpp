// Settings tables: handles, entries and their statuses.

#include <gtest/gtest.h>

#include "settings_fixture.h"

namespace {

using ztest::EntryDef;
using ztest::ZclSettings;

// Checks the life of a settings table and its entries: creation, refusal of bad handles, which
// type and flag combinations may be added, removal, and queries by ordinal. The first two tests
// call the exports directly, while the later ones use the fixture's table_ with add() and get(). A
// refused add leaves no entry behind, which the record count confirms.
TEST(ZclSetTable, CreateNeedsAnOutPointer) { EXPECT_EQ(ZCLSETTableCreate(nullptr), -32502); }

// Every export refuses a handle that is not a live table, without touching
// memory: null, destroyed, of another kind, made up.
TEST(ZclSetTable, BadHandlesGiveMinus16) {
  ZCLSETTable destroyed = 0;
  ASSERT_EQ(ZCLSETTableCreate(&destroyed), 0);
  ASSERT_EQ(ZCLSETTableDestroy(destroyed), 0);
  int foreignObject = 0;
  // This handle is live but registered under another kind, so a lookup that checked for existence
  // alone would accept it.
  HANDLE foreign = zwin_handle_register(ZWIN_KIND_GLOBAL, &foreignObject);
  ASSERT_NE(foreign, 0u);
  const ZCLSETTable handles[] = {0, destroyed, foreign, 0x00312345u, 0xFFFFFFFFu};
  BYTE object[64] = {};
  DWORD out = 0;
  for (ZCLSETTable h : handles) {
    SCOPED_TRACE(h);
    EXPECT_EQ(ZCLSETTableDestroy(h), -16);
    EXPECT_EQ(ZCLSETAdd(h, 1, 0, 0, 0, 0, 0, 0, 0, 0, nullptr, 1, 4, 8, 0, 0, 4, 0, 0), -16);
    EXPECT_EQ(ZCLSETDel(h, 1), -16);
    EXPECT_EQ(ZCLSETRecCnt(h, &out), -16);
    EXPECT_EQ(ZCLSETGet(h, object, 1, 0, 4, 0, 0, &out, nullptr), -16);
    EXPECT_EQ(ZCLSETGet(h, object, 0, ZCLSET_IDX_ORDINAL, 4, 0, 0, &out, nullptr), -16);
    EXPECT_EQ(ZCLSETSet(h, object, 1, 0, 4, 0, 0, 5, nullptr), -16);
    // On a live table this call gives -11, so the -16 here shows that the handle is examined
    // before the index.
    EXPECT_EQ(ZCLSETSet(h, object, 1, ZCLSET_IDX_ORDINAL, 4, 0, 0, 5, nullptr), -16);
    EXPECT_EQ(ZCLSETTableInitialize(h, object), -16);
    EXPECT_EQ(ZCLSETTableCleanup(h, object), -16);
    EXPECT_EQ(ZCLSETTableDataCopy(h, object, object, 0, 0), -16);
  }
  // Getting the object back proves that none of the calls above, including the destroy, released
  // the foreign handle.
  EXPECT_EQ(zwin_handle_unregister(foreign, ZWIN_KIND_GLOBAL), &foreignObject);
}

// The flags 0x80 and 0x100 are accepted on the boolean, flag set and bit types tried here and
// refused with -82 on integers, strings and lists. 0x400 passes on the 16-bit flag set but not on
// the 32-bit one. Valid types end at 16.
TEST_F(ZclSettings, AddStatuses) {
  struct Case {
    const char* what;
    DWORD type;
    DWORD flags;
    ZERR status;
  } cases[] = {
      {"flag 0x80 on a flag set", ZCLSET_FLAGS, ZCLSET_F_ZEROOK, 0},
      {"flag 0x80 on a boolean", ZCLSET_BOOL, ZCLSET_F_ZEROOK, 0},
      {"flag 0x100 on a bit", ZCLSET_BITSET, ZCLSET_F_SINGLE, 0},
      {"flag 0x100 on a 16-bit flag set", ZCLSET_FLAGS16, ZCLSET_F_SINGLE, 0},
      {"flag 0x80 on an integer", ZCLSET_INT, ZCLSET_F_ZEROOK, -82},
      {"flag 0x100 on a string", ZCLSET_STRING, ZCLSET_F_SINGLE, -82},
      {"flag 0x100 on a list", ZCLSET_LIST, ZCLSET_F_SINGLE, -82},
      {"flag 0x400 on a 16-bit flag set", ZCLSET_FLAGS16, ZCLSET_F_PERCENT, 0},
      {"flag 0x400 on a flag set", ZCLSET_FLAGS, ZCLSET_F_PERCENT, -82},
      {"type 0", 0, 0, -32508},
      {"type 17", 17, 0, -32508},
      {"type 16", ZCLSET_LIST, 0, 0},
  };
  DWORD id = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(add({.id = id++, .flags = c.flags, .type = c.type}), c.status);
  }
  DWORD count = 0;
  ASSERT_EQ(ZCLSETRecCnt(table_, &count), 0);
  // Six of the twelve rows are accepted.
  EXPECT_EQ(count, 6u);
}

TEST_F(ZclSettings, DuplicateIdsAndRemoval) {
  ASSERT_EQ(add({.id = 5}), 0);
  // -25 serves both ways: the id already exists when adding, or does not exist when removing or
  // reading. A different type does not make a duplicate acceptable.
  EXPECT_EQ(add({.id = 5, .type = ZCLSET_UINT}), -25);
  EXPECT_EQ(ZCLSETDel(table_, 6), -25);
  EXPECT_EQ(ZCLSETRecCnt(table_, nullptr), -32502);
  EXPECT_EQ(ZCLSETDel(table_, 5), 0);
  EXPECT_EQ(ZCLSETDel(table_, 5), -25);
  DWORD count = 9;
  ASSERT_EQ(ZCLSETRecCnt(table_, &count), 0);
  EXPECT_EQ(count, 0u);
  DWORD out = 0;
  EXPECT_EQ(get(5, &out), -25);
  // A removed id is free to be used again.
  EXPECT_EQ(add({.id = 5}), 0);
}

// The table keeps each type's own width, except where the caller gives it.
TEST_F(ZclSettings, ElementSizeByType) {
  struct Case {
    DWORD type;
    DWORD given;
    DWORD kept;
  } cases[] = {
      {ZCLSET_INT, 2, 4},      {ZCLSET_UINT, 1, 4},
      {ZCLSET_WORD, 4, 2},     {ZCLSET_DWORD, 8, 4},
      {ZCLSET_BOOL, 1, 4},     {ZCLSET_FLAGS, 2, 4},
      {ZCLSET_BIT, 2, 4},      {ZCLSET_FLAGS16, 4, 2},
      {ZCLSET_BIT16, 4, 2},    {ZCLSET_BINARY, 7, 7},
      {ZCLSET_STRING, 33, 33}, {ZCLSET_LONG, 2, 4},
      {ZCLSET_FLAGSET, 2, 4},  {ZCLSET_BITSET, 2, 4},
      {ZCLSET_FUNIT, 2, 4},    {ZCLSET_LIST, 4, sizeof(void*)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // The type number doubles as the id, which works because no type appears twice in the table.
    ASSERT_EQ(add({.id = c.type, .type = c.type, .elementSize = c.given}), 0);
    DWORD size = 0;
    // This index reads the entry's own element size, not a value from the object.
    EXPECT_EQ(get(c.type, &size, 4, ZCLSET_IDX_ELEMSIZE), 0);
    EXPECT_EQ(size, c.kept);
  }
}

TEST_F(ZclSettings, OrdinalQuery) {
  // The ids are added out of order to show that ordinals follow the sorted ids: 0 gives 0x10, 1
  // gives 0x20 and 2 gives 0x30. Past the last entry the status is -24.
  for (DWORD id : {0x30u, 0x10u, 0x20u}) ASSERT_EQ(add({.id = id}), 0);
  struct Case {
    DWORD ordinal;
    DWORD size;
    ZERR status;
    DWORD id;
  } cases[] = {
      {0, 4, 0, 0x10},         {1, 4, 0, 0x20},   {2, 4, 0, 0x30},   {3, 4, -24, 0},
      {0xFFFFFFFF, 4, -24, 0}, {0, 2, -32506, 0}, {0, 8, -32506, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ordinal);
    DWORD out = 0;
    // The id argument is the ordinal; no entry of that id is needed.
    EXPECT_EQ(
        ZCLSETGet(table_, nullptr, c.ordinal, ZCLSET_IDX_ORDINAL, c.size, 0, 0, &out, nullptr),
        c.status);
    EXPECT_EQ(out, c.id);
  }
  EXPECT_EQ(ZCLSETGet(table_, nullptr, 0, ZCLSET_IDX_ORDINAL, 4, 0, 0, nullptr, nullptr), -32502);
  // Ordinals cannot be written. The status is -11 although no entry 0x77 exists, so the id is not
  // looked up first.
  EXPECT_EQ(ZCLSETSet(table_, object_.data(), 0x77, ZCLSET_IDX_ORDINAL, 4, 0, 0, 0, nullptr), -11);
}

}  // namespace
