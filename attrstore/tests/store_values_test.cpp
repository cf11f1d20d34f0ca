// Values of the attribute store: setting, reading through the ancestors,
// confidence, and the copy rules of strings and buffers.

#include <cstring>

#include "store_fixture.h"

namespace {

using zastest::StoreTest;

// The getters return a status that tells where the key was found, in the store itself or in an
// ancestor, so these tests check the status as well as the value.
class StoreValues : public StoreTest {};

// Where a key is set in a chain grandparent <- parent <- child, and what a
// read from the child gives.
struct InheritCase {
  // Shown in the trace when a row fails, since all rows share the same checks.
  const char* name;
  bool inGrandparent, inParent, inChild;
  // The same status is expected from the readers of value, size and type, which must agree on
  // where the key is.
  ZERR result;
  // The number stored tells which level answered: 1 for the grandparent, 2 for the parent, 3 for
  // the child. 77 is what the test puts in the variable before reading, so it means that nothing
  // was written.
  DWORD value;
};

TEST_F(StoreValues, ReadsGoOnToTheAncestors) {
  const InheritCase cases[] = {
      {"nowhere", false, false, false, ZAS_NOT_FOUND, 77},
      {"child only", false, false, true, ZAS_FOUND, 3},
      {"parent only", false, true, false, ZAS_FOUND_IN_ANCESTOR, 2},
      {"grandparent only", true, false, false, ZAS_FOUND_IN_ANCESTOR, 1},
      {"child overrides", true, true, true, ZAS_FOUND, 3},
      {"parent overrides grandparent", true, true, false, ZAS_FOUND_IN_ANCESTOR, 2},
  };
  for (const InheritCase& c : cases) {
    SCOPED_TRACE(c.name);
    // Each row gets a new chain, so no key set for one row can be inherited in the next.
    ZASStore grandparent = make(), parent = make(), child = make();
    ASSERT_EQ(ZAS_SetSettingAttrStoreChild(grandparent, "bags", "p", parent), 0);
    ASSERT_EQ(ZAS_SetSettingAttrStoreChild(parent, "bags", "c", child), 0);
    if (c.inGrandparent) {
      ASSERT_EQ(ZAS_SetSettingDword(grandparent, "g", "a", 1), 0);
    }
    if (c.inParent) {
      ASSERT_EQ(ZAS_SetSettingDword(parent, "g", "a", 2), 0);
    }
    if (c.inChild) {
      // The child's value has a confidence of its own, 40, which tells it from the 100 a plain set
      // gives.
      ASSERT_EQ(ZAS_SetSettingConfidenceDword(child, "g", "a", 40, 3), 0);
    }

    // Both variables start with values that no level stores, so that a read that finds nothing can
    // be seen to leave them alone.
    DWORD value = 77, confidence = 5;
    EXPECT_EQ(ZAS_GetSettingConfidenceDword(child, "g", "a", &confidence, &value), c.result);
    EXPECT_EQ(value, c.value);
    // A miss keeps the 5 from above. Otherwise the confidence comes from the same level as the
    // value, for example 40 for "child overrides" and 100 for "parent only".
    EXPECT_EQ(confidence, c.result == ZAS_NOT_FOUND ? 5u : c.inChild ? 40u : 100u);
    DWORD size = 0, type = 0;
    EXPECT_EQ(ZAS_GetSettingSize(child, "g", "a", &size), c.result);
    EXPECT_EQ(ZAS_GetSettingType(child, "g", "a", &type), c.result);
    if (c.result != ZAS_NOT_FOUND) {
      EXPECT_EQ(size, 4u);
      EXPECT_EQ(type, DWORD{ZAS_TYPE_DWORD});
    }
  }
}

TEST_F(StoreValues, SetConfidenceChangesOnlyThisStore) {
  ZASStore parent = make(), child = make();
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(parent, "bags", "c", child), 0);
  ASSERT_EQ(ZAS_SetSettingConfidenceDword(parent, "g", "a", 60, 9), 0);

  // Changing a confidence does not search the ancestors as reading does. A store that only
  // inherits the key gets a not-found status, and the parent's 60 stays, as the next read shows.
  EXPECT_EQ(ZAS_SetConfidence(child, "g", "a", 10), ZAS_NOT_FOUND);
  DWORD confidence = 0;
  EXPECT_EQ(ZAS_GetConfidence(child, "g", "a", &confidence), ZAS_FOUND_IN_ANCESTOR);
  EXPECT_EQ(confidence, 60u);

  EXPECT_EQ(ZAS_SetConfidence(parent, "g", "a", 250), 0);  // no range is enforced
  EXPECT_EQ(ZAS_GetConfidence(parent, "g", "a", &confidence), ZAS_FOUND);
  EXPECT_EQ(confidence, 250u);
}

TEST_F(StoreValues, GroupMustNotBeEmptyAndAnEmptyNameIsValue) {
  ZASStore store = make();
  DWORD value = 0;
  // An empty and a null group are refused alike, in setting, reading and deleting.
  EXPECT_EQ(ZAS_SetSettingDword(store, "", "a", 1), ZERR_BAD_PARAM);
  EXPECT_EQ(ZAS_SetSettingDword(store, nullptr, "a", 1), ZERR_BAD_PARAM);
  EXPECT_EQ(ZAS_GetSettingDword(store, "", "a", &value), ZERR_BAD_PARAM);
  EXPECT_EQ(ZAS_DeleteSetting(store, "", "a"), ZERR_BAD_PARAM);

  // An empty attribute is stored under the name "Value", so the reads by that name and by null
  // below find the same entry.
  ASSERT_EQ(ZAS_SetSettingDword(store, "g", "", 12), 0);
  EXPECT_EQ(ZAS_GetSettingDword(store, "g", "Value", &value), ZAS_FOUND);
  EXPECT_EQ(value, 12u);
  EXPECT_EQ(ZAS_GetSettingDword(store, "g", nullptr, &value), ZAS_FOUND);
}

TEST_F(StoreValues, BadStoreHandlesAreRefused) {
  ZASStore store = make();
  ASSERT_EQ(ZAS_Release(store), 0);  // gone: its token is stale
  DWORD value = 0;
  char text[8] = "";
  // Three ways for a handle to be bad: zero, one whose store has been destroyed, and a number that
  // no call in this test returned.
  const ZASStore bad[] = {0, store, 0x12345678u};
  for (ZASStore handle : bad) {
    SCOPED_TRACE(handle);
    EXPECT_EQ(ZAS_AddRef(handle), ZERR_BAD_HANDLE);
    EXPECT_EQ(ZAS_Release(handle), ZERR_BAD_HANDLE);
    EXPECT_EQ(ZAS_SetSettingDword(handle, "g", "a", 1), ZERR_BAD_HANDLE);
    EXPECT_EQ(ZAS_GetSettingDword(handle, "g", "a", &value), ZERR_BAD_HANDLE);
    EXPECT_EQ(ZAS_IterateSetting(handle, text, sizeof text), ZERR_BAD_HANDLE);
    EXPECT_EQ(ZAS_Serialize(handle, "zas.ini"), ZERR_BAD_HANDLE);
    EXPECT_EQ(ZAS_Deserialize(handle, "zas.ini"), ZERR_BAD_HANDLE);
  }
  // The handle passed as a value is checked too, not just the store written to. The stale handle
  // has to stay bad even though a new store has been made since.
  ZASStore good = make();
  EXPECT_EQ(ZAS_SetSettingAttrStore(good, "g", "a", store), ZERR_BAD_HANDLE);
  EXPECT_EQ(ZAS_SetSettingAttrStoreChild(good, "g", "a", 0), ZERR_BAD_HANDLE);
}

TEST_F(StoreValues, NullOutPointersAreRefused) {
  ZASStore store = make();
  ASSERT_EQ(ZAS_SetSettingDword(store, "g", "a", 1), 0);
  DWORD number = 0;
  EXPECT_EQ(ZAS_GetSettingDword(store, "g", "a", nullptr), ZERR_BAD_PARAM);
  // The confidence pointer is required in this form. A caller that does not want the confidence
  // uses the plain reader.
  EXPECT_EQ(ZAS_GetSettingConfidenceDword(store, "g", "a", nullptr, &number), ZERR_BAD_PARAM);
  EXPECT_EQ(ZAS_GetSettingString(store, "g", "a", nullptr, 10), ZERR_BAD_PARAM);
  EXPECT_EQ(ZAS_GetSettingBuffer(store, "g", "a", &number, nullptr), ZERR_BAD_PARAM);
  EXPECT_EQ(ZAS_SetSettingString(store, "g", "a", nullptr), ZERR_BAD_PARAM);
  // A null source is refused here because the length is 4. With length 0 it is accepted and stores
  // an empty value.
  EXPECT_EQ(ZAS_SetSettingBuffer(store, "g", "a", nullptr, 4), ZERR_BAD_PARAM);
  EXPECT_EQ(ZAS_Create(nullptr), ZERR_BAD_PARAM);
}

// A string read into buffers of several sizes.
struct StringCase {
  // The size counts the terminator: "abcdef" needs 7, so 6 gives "abcde" and an error, and 1
  // leaves room for the terminator alone.
  DWORD size;
  // A cut string is reported as an error although the part that fits has been written, so the
  // caller can use it or ask again with more room.
  ZERR result;
  const char* text;
};

TEST_F(StoreValues, StringsAreCutToTheBuffer) {
  ZASStore store = make();
  ASSERT_EQ(ZAS_SetSettingString(store, "g", "s", "abcdef"), 0);
  DWORD size = 0;
  ASSERT_EQ(ZAS_GetSettingSize(store, "g", "s", &size), ZAS_FOUND);
  EXPECT_EQ(size, 7u);

  const StringCase cases[] = {
      {4, ZERR_BUFFER_SMALL, "abc"}, {6, ZERR_BUFFER_SMALL, "abcde"}, {7, ZAS_FOUND, "abcdef"},
      {32, ZAS_FOUND, "abcdef"},     {1, ZERR_BUFFER_SMALL, ""},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.size);
    // Larger than the largest size in the table, 32, so the byte just after the given size can
    // still be read for the check below.
    char buffer[40];
    std::memset(buffer, 'X', sizeof buffer);
    EXPECT_EQ(ZAS_GetSettingString(store, "g", "s", buffer, c.size), c.result);
    EXPECT_STREQ(buffer, c.text);
    EXPECT_EQ(buffer[c.size], 'X');  // nothing written past the buffer
  }
}

TEST_F(StoreValues, BuffersCopyTheSmallerSize) {
  ZASStore store = make();
  const char data[] = "0123456789";
  ASSERT_EQ(ZAS_SetSettingConfidenceBuffer(store, "g", "b", 70, data, 10), 0);

  char buffer[16];
  std::memset(buffer, 'X', sizeof buffer);
  // The size goes both ways: it brings in the room in the buffer and comes back as the number of
  // bytes copied, here 16 in and 10 out.
  DWORD size = 16, confidence = 0;
  EXPECT_EQ(ZAS_GetSettingConfidenceBuffer(store, "g", "b", &confidence, buffer, &size), ZAS_FOUND);
  EXPECT_EQ(size, 10u);
  EXPECT_EQ(confidence, 70u);
  // Bytes get no terminator: the eleventh is still the fill character.
  EXPECT_EQ(std::string(buffer, 11), "0123456789X");

  std::memset(buffer, 'X', sizeof buffer);
  // With room for 4 of the 10 bytes, the first 4 are copied and the call reports the small buffer.
  // The size stays 4, so the full length has to be asked for with ZAS_GetSettingSize.
  size = 4;
  EXPECT_EQ(ZAS_GetSettingBuffer(store, "g", "b", buffer, &size), ZERR_BUFFER_SMALL);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(std::string(buffer, 5), "0123X");
}

TEST_F(StoreValues, EmptyValuesLeaveTheCallersBuffersAlone) {
  ZASStore store = make();
  // Null data with length 0 is a valid value: the key exists and its size reads as 0.
  ASSERT_EQ(ZAS_SetSettingBuffer(store, "g", "b", nullptr, 0), 0);
  DWORD size = 99, confidence = 5;
  char buffer[8] = "keep";
  EXPECT_EQ(ZAS_GetSettingSize(store, "g", "b", &size), ZAS_FOUND);
  EXPECT_EQ(size, 0u);
  size = 8;
  // The status says found, yet buffer, size and confidence all keep what the caller had in them.
  // Only the size query tells such a value from one that was copied out.
  EXPECT_EQ(ZAS_GetSettingConfidenceBuffer(store, "g", "b", &confidence, buffer, &size), ZAS_FOUND);
  EXPECT_EQ(size, 8u);
  EXPECT_EQ(confidence, 5u);
  EXPECT_EQ(ZAS_GetSettingConfidenceString(store, "g", "b", &confidence, buffer, sizeof buffer), ZAS_FOUND);
  EXPECT_STREQ(buffer, "keep");
  EXPECT_EQ(confidence, 5u);
}

TEST_F(StoreValues, ReadersTakeTheStoredNumberAsTheirType) {
  ZASStore store = make();
  ASSERT_EQ(ZAS_SetSettingDword(store, "g", "n", 0x12345678), 0);
  BYTE byte = 0;
  // The byte reader takes the low eight bits of the number, 0x78 of 0x12345678.
  EXPECT_EQ(ZAS_GetSettingByte(store, "g", "n", &byte), ZAS_FOUND);
  EXPECT_EQ(byte, 0x78);
  HANDLE handle = 0;
  EXPECT_EQ(ZAS_GetSettingImage(store, "g", "n", &handle), ZAS_FOUND);
  EXPECT_EQ(handle, 0x12345678u);
  // A number read as text or bytes gives its own bytes, never memory it
  // would name as a pointer.
  BYTE bytes[8] = {};
  DWORD size = sizeof bytes;
  EXPECT_EQ(ZAS_GetSettingBuffer(store, "g", "n", bytes, &size), ZAS_FOUND);
  EXPECT_EQ(size, 4u);
  // The bytes come lowest first, 78 56 34 12, and the size is the 4 of the number, not the 8 of
  // the buffer.
  EXPECT_EQ(bytes[0], 0x78);
  EXPECT_EQ(bytes[3], 0x12);
  char text[8];
  EXPECT_EQ(ZAS_GetSettingString(store, "g", "n", text, sizeof text), ZAS_FOUND);
  // The text is those four bytes with a terminator after them, which fits the 8 bytes given.
  EXPECT_STREQ(text, "\x78\x56\x34\x12");

  ASSERT_EQ(ZAS_SetSettingDouble(store, "g", "d", 2.5), 0);
  double number = 0;
  EXPECT_EQ(ZAS_GetSettingDouble(store, "g", "d", &number), ZAS_FOUND);
  EXPECT_EQ(number, 2.5);
  DWORD word = 0;
  EXPECT_EQ(ZAS_GetSettingDword(store, "g", "d", &word), ZAS_FOUND);
  // 2.5 is stored as 0x4004000000000000, whose low 32 bits are all zero, so 0 is what was read and
  // not just the starting value left in place.
  EXPECT_EQ(word, 0u);  // the low half of 2.5's bits
}

TEST_F(StoreValues, OverwritingChangesTypeAndFreesTheOldContent) {
  ZASStore store = make();
  ASSERT_EQ(ZAS_SetSettingString(store, "g", "a", "a long text that needs its own copy"), 0);
  // The new value replaces content, type, size and confidence together. None of the string's
  // properties may remain on the number.
  ASSERT_EQ(ZAS_SetSettingConfidenceDword(store, "g", "a", 30, 5), 0);
  DWORD type = 0, size = 0, confidence = 0;
  EXPECT_EQ(ZAS_GetSettingType(store, "g", "a", &type), ZAS_FOUND);
  EXPECT_EQ(type, DWORD{ZAS_TYPE_DWORD});
  EXPECT_EQ(ZAS_GetSettingSize(store, "g", "a", &size), ZAS_FOUND);
  EXPECT_EQ(size, 4u);
  EXPECT_EQ(ZAS_GetConfidence(store, "g", "a", &confidence), ZAS_FOUND);
  EXPECT_EQ(confidence, 30u);
  char text[8] = "";
  EXPECT_EQ(ZAS_GetSettingString(store, "g", "a", text, sizeof text), ZAS_FOUND);
  // The number 5 has the bytes 05 00 00 00, so as text it ends after its first byte.
  EXPECT_STREQ(text, "\x05");
}

TEST_F(StoreValues, DeleteRemovesOnlyThisStoresKey) {
  ZASStore parent = make(), child = make();
  ASSERT_EQ(ZAS_SetSettingAttrStoreChild(parent, "bags", "c", child), 0);
  ASSERT_EQ(ZAS_SetSettingDword(parent, "g", "a", 1), 0);
  ASSERT_EQ(ZAS_SetSettingDword(child, "g", "a", 2), 0);

  EXPECT_EQ(ZAS_DeleteSetting(child, "g", "a"), 0);
  // The second delete does not go on to the parent, which still has the key. Deleting from there
  // would take the value away from other stores that inherit it.
  EXPECT_EQ(ZAS_DeleteSetting(child, "g", "a"), ZAS_NOT_FOUND);
  DWORD value = 0;
  EXPECT_EQ(ZAS_GetSettingDword(child, "g", "a", &value), ZAS_FOUND_IN_ANCESTOR);
  EXPECT_EQ(value, 1u);
}

}  // namespace
