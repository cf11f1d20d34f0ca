// Loading and saving an object's settings as an INI section.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "settings_fixture.h"
#include "test_files.h"

namespace {

using namespace ztest;

// Runs a settings table's INI save and load against a file and checks the statuses, the file's
// text and the object's bytes. A test adds entries to table_, puts values into object_ and calls
// save() or load(), which pass both to the library along with the file and section. ini_text() and
// write_ini() reach the same file directly, so one direction can be tested without the other.
// Entries are walked in id order and the first failure ends the walk, which is why the status
// tests put a second entry behind the one under test.
constexpr const char* kFile = "ZSET.INI";  // in the Windows directory
constexpr const char* kSection = "Scanner";
constexpr DWORD kAll = 0xFFFFFFFFu;

class ZclSettingsIni : public ZclSettings {
 protected:
  // With the defaults, exclude covers every group bit, so no entry is left out because of its
  // group. The status tests pass (1, 0) instead, which lets groups 0 and 1 through and passes over
  // group 2.
  ZERR load(DWORD include = 0, DWORD exclude = kAll) {
    return ZCLSETTableIniRead(table_, object_.data(), kFile, kSection, include, exclude);
  }
  ZERR save(DWORD include = 0, DWORD exclude = kAll) {
    return ZCLSETTableIniWrite(table_, object_.data(), kFile, kSection, include, exclude);
  }
  // kFile carries no path, so these helpers have to spell out the Windows directory to reach the
  // file that load() and save() use.
  static std::string ini_text() { return read_file(native("C:\\WINDOWS\\ZSET.INI")); }
  static void write_ini(const std::string& text) {
    write_file(native("C:\\WINDOWS\\ZSET.INI"), text);
  }
};

// A table of every kind that travels, written to a section and read back
// into a fresh object equal.
TEST_F(ZclSettingsIni, SavedSectionLoadsBackEqual) {
  // The fields are packed without padding: the 4-byte value at 1 is followed by 5, the word at 9
  // by 11 and the 40-byte string at 23 by 63. The layout starts at 1 because a value offset of 0
  // means that the setting has no field.
  ASSERT_EQ(add({.id = 1, .name = "lOffset", .valueOffset = 1}), 0);
  ASSERT_EQ(add({.id = 2, .name = "hBoard", .type = ZCLSET_DWORD, .valueOffset = 5}), 0);
  ASSERT_EQ(add({.id = 3, .name = "wTimeout", .type = ZCLSET_WORD, .valueOffset = 9}), 0);
  ASSERT_EQ(add({.id = 4, .name = "bDuplex", .type = ZCLSET_BOOL, .valueOffset = 11}), 0);
  ASSERT_EQ(
      add({.id = 5, .bitMask = 0x100, .name = "bHigh", .type = ZCLSET_BIT, .valueOffset = 15}), 0);
  ASSERT_EQ(add({.id = 6, .name = "uScanMode", .type = ZCLSET_FLAGSET, .valueOffset = 19}), 0);
  ASSERT_EQ(add({.id = 7,
                 .name = "szDir",
                 .type = ZCLSET_STRING,
                 .elementSize = 40,
                 .valueOffset = 23,
                 .totalSize = 40}),
            0);
  ASSERT_EQ(add({.id = 8, .name = "ufDither", .type = ZCLSET_FLAGS16, .valueOffset = 63}), 0);
  ASSERT_EQ(add({.id = 9, .name = "fLeft", .type = ZCLSET_FUNIT, .valueOffset = 65}), 0);
  put<LONG>(1, -123456);
  put<DWORD>(5, 0xFFFFFFFF);
  put<WORD>(9, 180);
  put<DWORD>(11, 1);
  // 0x100 is the entry's own bit and 0x001 belongs to a neighbour in the same word. The file gets
  // the bit's state as 1, not the word's value.
  put<DWORD>(15, 0x101);
  put<DWORD>(19, 0x8004);
  // 15 bytes are the 14 characters and the terminator.
  std::memcpy(&object_[23], "C:\\SCANS\\today", 15);
  put<WORD>(63, 0x8064);
  Funit left = 0;
  ASSERT_EQ(ZCLFunitCreate(1, 1.25, &left), 0);
  put<DWORD>(65, left);

  ASSERT_EQ(save(), 0);
  const std::string text = ini_text();
  EXPECT_NE(text.find("[Scanner]"), std::string::npos) << text;
  EXPECT_NE(text.find("lOffset=-123456"), std::string::npos) << text;
  // An unsigned DWORD is written as signed decimal too, so 0xFFFFFFFF becomes -1 and must load
  // back as the same 32 bits.
  EXPECT_NE(text.find("hBoard=-1"), std::string::npos) << text;
  EXPECT_NE(text.find("bHigh=1"), std::string::npos) << text;
  EXPECT_NE(text.find("szDir=C:\\SCANS\\today"), std::string::npos) << text;

  const auto saved = object_;
  object_.fill(0);
  put<DWORD>(15, 0x001);  // the bit's neighbours stay as they are
  ASSERT_EQ(load(), 0);
  // 14 bytes cover offsets 1 to 14 and stop short of the bit's word at 15, which is checked by
  // itself below.
  EXPECT_EQ(std::memcmp(&object_[1], &saved[1], 14), 0);
  EXPECT_EQ(field<DWORD>(15), 0x101u);
  // 50 bytes are the flag set, string, 16-bit flags and funit: 4 + 40 + 2 + 4, offsets 19 to 68.
  EXPECT_EQ(std::memcmp(&object_[19], &saved[19], 50), 0);
}

// A number whose key is absent or empty keeps what the object holds, even if the entry has a
// default. A string differs: an absent key brings in the default, while an empty key counts as a
// value and stores "".
TEST_F(ZclSettingsIni, LoadKeepsOrDefaultsWhatIsMissing) {
  ASSERT_EQ(add({.id = 1, .defaultValue = 7, .name = "nAbsent", .valueOffset = 1}), 0);
  ASSERT_EQ(add({.id = 2, .defaultValue = 7, .name = "nEmpty", .valueOffset = 5}), 0);
  ASSERT_EQ(add({.id = 3, .name = "nText", .valueOffset = 9}), 0);
  ASSERT_EQ(add({.id = 4,
                 .defaultValue = ptr("HELV3P08.BFF"),
                 .name = "szFont",
                 .type = ZCLSET_STRING,
                 .elementSize = 16,
                 .valueOffset = 13,
                 .totalSize = 16}),
            0);
  ASSERT_EQ(add({.id = 5,
                 .defaultValue = ptr("x"),
                 .name = "szEmpty",
                 .type = ZCLSET_STRING,
                 .elementSize = 8,
                 .valueOffset = 29,
                 .totalSize = 8}),
            0);
  ASSERT_EQ(add({.id = 6,
                 .name = "sDim",
                 .type = ZCLSET_BINARY,
                 .elementSize = 4,
                 .valueOffset = 37,
                 .totalSize = 4}),
            0);
  ASSERT_EQ(add({.id = 7,
                 .name = "list",
                 .type = ZCLSET_LIST,
                 .valueOffset = 41,
                 .totalSize = sizeof(void*)}),
            0);
  write_ini("[Scanner]\r\nnEmpty=\r\nnText=12abc\r\nszEmpty=\r\n");
  // The fill makes a kept number recognisable as 0x11111111, which neither the default 7 nor a
  // zero could produce.
  object_.fill(0x11);
  ASSERT_EQ(load(), 0);
  EXPECT_EQ(field<DWORD>(1), 0x11111111u);
  EXPECT_EQ(field<DWORD>(5), 0x11111111u);
  // Parsing stops at the first character that is not a digit, so "12abc" loads as 12 without an
  // error.
  EXPECT_EQ(field<LONG>(9), 12);
  EXPECT_STREQ(reinterpret_cast<const char*>(&object_[13]), "HELV3P08.BFF");
  EXPECT_STREQ(reinterpret_cast<const char*>(&object_[29]), "");
  EXPECT_EQ(field<DWORD>(37), 0x11111111u);  // a block without a key is passed over
}

// Which entries a load passes over, and which stop it.
TEST_F(ZclSettingsIni, LoadStatuses) {
  struct Case {
    const char* what;
    EntryDef entry;
    const char* ini;
    ZERR status;
    LONG after;  // the value afterwards (it starts as 5)
  } cases[] = {
      {"loaded", {.name = "n"}, "n=9", 0, 9},
      {"read-only", {.flags = ZCLSET_F_READONLY, .name = "n"}, "n=9", 0, 5},
      {"not loaded", {.flags = ZCLSET_F_NOINILOAD, .name = "n"}, "n=9", 0, 5},
      {"other group", {.group = 2, .name = "n"}, "n=9", 0, 5},
      {"no name", {}, "n=9", -33, 5},
      {"out of range", {.flags = 0, .minimum = 0, .maximum = 8, .name = "n"}, "n=9", -26, 5},
      {"too wide for a word", {.name = "n", .type = ZCLSET_WORD}, "n=70000", -32506, 5},
      {"negative for a word", {.name = "n", .type = ZCLSET_WORD}, "n=-1", 0, 0xFFFF},
      {"block with a key", {.name = "n", .type = ZCLSET_BINARY}, "n=1", -33, 5},
      {"list with a key", {.name = "n", .type = ZCLSET_LIST, .totalSize = 8}, "n=1", -32508, 5},
      {"string too long",
       {.name = "n", .type = ZCLSET_STRING, .elementSize = 4},
       "n="
       "0123456789012345678901234567890123456789012345678901234567890123456789"
       "0123456789012345678901234567890123456789012345678901234567890123456789"
       "0123456789012345678901234567890123456789012345678901234567890123456789"
       "0123456789012345678901234567890123456789012345678901234567890123456789",
       -27,
       5},
  };
  // The case is copied because its entry still needs an id before it can be added.
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    // Ids 1 and 2 are used again in each round, and adding an id that the table already holds
    // fails with -25.
    renew_table();
    c.entry.id = 1;
    ASSERT_EQ(add(c.entry), 0);
    ASSERT_EQ(add({.id = 2, .name = "m", .valueOffset = kOther}), 0);
    write_ini(std::string("[Scanner]\r\n") + c.ini + "\r\nm=3\r\n");
    object_.fill(0);
    put<LONG>(kValue, 5);
    EXPECT_EQ(load(1, 0), c.status);
    // A word entry owns two bytes, so it is read back as a WORD: "-1" is accepted and stored as
    // 0xFFFF.
    EXPECT_EQ(c.entry.type == ZCLSET_WORD ? field<WORD>(kValue) : field<LONG>(kValue), c.after);
    EXPECT_EQ(field<LONG>(kOther), c.status == 0 ? 3 : 0);  // the walk stops at a failure
  }
}

// Saving differs from loading in that a read-only setting is written. An entry that is flagged out
// or in another group is skipped with status 0, but one that cannot be read or has no text form
// ends the save with an error.
TEST_F(ZclSettingsIni, SaveStatuses) {
  struct Case {
    const char* what;
    EntryDef entry;
    ZERR status;
    bool written;
  } cases[] = {
      {"saved", {.name = "n"}, 0, true},
      {"read-only is saved", {.flags = ZCLSET_F_READONLY, .name = "n"}, 0, true},
      {"not saved", {.flags = ZCLSET_F_NOINISAVE, .name = "n"}, 0, false},
      {"other group", {.group = 2, .name = "n"}, 0, false},
      {"no name", {}, -33, false},
      {"not readable", {.flags = ZCLSET_F_NOREAD, .name = "n"}, -12, false},
      {"block", {.name = "n", .type = ZCLSET_BINARY, .elementSize = 4}, -33, false},
      {"list", {.name = "n", .type = ZCLSET_LIST, .totalSize = 8}, -32508, false},
  };
  for (Case c : cases) {
    SCOPED_TRACE(c.what);
    renew_table();
    c.entry.id = 1;
    ASSERT_EQ(add(c.entry), 0);
    ASSERT_EQ(add({.id = 2, .name = "m", .valueOffset = kOther}), 0);
    // Emptying the file first keeps the keys of the previous round from being found in this one.
    write_ini("");
    object_.fill(0);
    put<LONG>(kValue, 5);
    put<LONG>(kOther, 3);
    EXPECT_EQ(save(1, 0), c.status);
    const std::string text = ini_text();
    EXPECT_EQ(text.find("n=5") != std::string::npos, c.written) << text;
    // "m" comes after "n" in id order, so it reaches the file if "n" was saved or skipped, but not
    // if "n" failed.
    EXPECT_EQ(text.find("m=3") != std::string::npos, c.status == 0) << text;
  }
}

TEST_F(ZclSettingsIni, NullArguments) {
  ASSERT_EQ(add({.id = 1, .name = "n"}), 0);
  // One argument at a time is null while the others are valid, so each -32502 belongs to that
  // argument. A zero table handle has its own status, -16.
  EXPECT_EQ(ZCLSETTableIniRead(table_, nullptr, kFile, kSection, 0, 0), -32502);
  EXPECT_EQ(ZCLSETTableIniRead(table_, object_.data(), nullptr, kSection, 0, 0), -32502);
  EXPECT_EQ(ZCLSETTableIniRead(table_, object_.data(), kFile, nullptr, 0, 0), -32502);
  EXPECT_EQ(ZCLSETTableIniWrite(table_, nullptr, kFile, kSection, 0, 0), -32502);
  EXPECT_EQ(ZCLSETTableIniWrite(table_, object_.data(), nullptr, kSection, 0, 0), -32502);
  EXPECT_EQ(ZCLSETTableIniWrite(table_, object_.data(), kFile, nullptr, 0, 0), -32502);
  EXPECT_EQ(ZCLSETTableIniRead(0, object_.data(), kFile, kSection, 0, 0), -16);
  EXPECT_EQ(ZCLSETTableIniWrite(0, object_.data(), kFile, kSection, 0, 0), -16);
}

}  // namespace
