// The older interface, which opens the database of "Zivra200.ini" for each
// call and answers by list position or by the text shown in a list.

#include <gtest/gtest.h>

#include <string>

#include "tilda_fixture.h"

namespace tildatest {
namespace {

using TildaLegacy = TildaTest;

// The path has 23 characters, so a size of 24 fits it with its NUL and 23 does not. A null buffer
// gives ZERR_NULL here, where the TIL_ calls answer ZERR_BAD_POINTER.
TEST(TildaMainIni, FullPathOfTheMainIniFile) {
  const std::string expected = "C:\\WINDOWS\\Zivra200.ini";
  char buffer[64];
  ASSERT_EQ(TILZivraINIFullPath(buffer, static_cast<INT>(expected.size()) + 1), ZERR_OK);
  EXPECT_EQ(buffer, expected);
  EXPECT_EQ(TILZivraINIFullPath(buffer, static_cast<INT>(expected.size())), TIL_ERR_INPUT_TOO_SMALL);
  EXPECT_EQ(TILZivraINIFullPath(buffer, 0), TIL_ERR_INPUT_TOO_SMALL);
  EXPECT_EQ(TILZivraINIFullPath(nullptr, 64), ZERR_NULL);
}

// The directory comes from the main ini file at the time of TILInitTilda, so the test rewrites
// that file between calls and opens a new handle each time.
TEST_F(TildaLegacy, InitOpensTheDatabaseOfTheMainIniFile) {
  TILHandle handle = 0;
  ASSERT_EQ(TILInitTilda(&handle), ZERR_OK);
  LONG id = 0;
  EXPECT_EQ(TIL_GetMakeIdFromName(handle, "Corvid", &id), ZERR_OK);
  EXPECT_EQ(id, 2);
  EXPECT_EQ(TILDestroyTilda(handle), ZERR_OK);
  EXPECT_EQ(TILDestroyTilda(handle), ZERR_BAD_HANDLE);
  EXPECT_EQ(TILInitTilda(nullptr), ZERR_BAD_POINTER);

  // Without [Defaults] Directory the database is sought in the root.
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini", "[Defaults]\r\n");
  // Opening succeeds without a Directory entry, and the missing database shows at the first
  // look-up.
  ASSERT_EQ(TILInitTilda(&handle), ZERR_OK);
  EXPECT_EQ(TIL_GetMakeIdFromName(handle, "Corvid", &id), ZERR_FILE_NOT_FOUND);
  EXPECT_EQ(TILDestroyTilda(handle), ZERR_OK);

  // A directory too long for the handle fails the open and leaves no handle.
  const DWORD before = zwin_handle_count();
  // "C:\" and 250 letters make 253 characters. With the 13 of the file name that is 266, over the
  // 255 a handle can hold.
  ztest::write_file("C:\\WINDOWS\\Zivra200.ini", "[Defaults]\r\nDirectory=C:\\" + std::string(250, 'd') + "\r\n");
  // The value 77 is a marker: finding 0 afterwards proves that the failing call cleared the output
  // rather than leaving it alone.
  handle = 77;
  EXPECT_EQ(TILInitTilda(&handle), ZERR_PARAM_SIZE);
  EXPECT_EQ(handle, 0u);
  EXPECT_EQ(zwin_handle_count(), before);
}

// One call of an index look-up. The text is compared for ZERR_OK rows, so the empty strings of the
// failing rows promise nothing about the buffer.
struct IndexRow {
  INT index;
  const char* makeDescription;  // null: the make list
  INT size;
  ZERR status;
  const char* text;
};

// Indexes count from 0 over the descriptions in file order, without the make described as "Null".
// The five makes have indexes 0 to 4, so 5 and -1 are both out of range. A model list is chosen by
// the make's description in any case.
TEST_F(TildaLegacy, MakesAndModelsByIndex) {
  const IndexRow rows[] = {
      {0, nullptr, 64, ZERR_OK, "Corvid Document Systems"},
      {3, nullptr, 64, ZERR_OK, "ATLAS SCAN"},
      {4, nullptr, 7, ZERR_OK, "Zephyr"},  // cut to size - 1
      {5, nullptr, 64, ZERR_BAD_VALUE, ""},
      {-1, nullptr, 64, ZERR_BAD_VALUE, ""},
      {1, "basalt imaging", 64, ZERR_OK, "BX-6000 Production"},
      {2, "Basalt Imaging", 64, ZERR_BAD_VALUE, ""},
      {0, "Unknown", 64, ZERR_BAD_VALUE, ""},
  };
  // The handle of the fixture is already in this count, so the check at the end sees just what the
  // legacy calls leave behind.
  const DWORD before = zwin_handle_count();
  for (const IndexRow& row : rows) {
    ZERR status = 0;
    const std::string text = read_text(
        [&](char* b, INT s) {
          return row.makeDescription == nullptr ? TILGetScanMakeByIndex(row.index, b, s)
                                                : TILGetScanModelByIndex(row.index, row.makeDescription, b, s);
        },
        row.size, &status);
    EXPECT_EQ(status, row.status) << row.index << " " << (row.makeDescription ? row.makeDescription : "makes");
    if (row.status == ZERR_OK) {
      EXPECT_EQ(text, row.text);
    }
  }
  EXPECT_EQ(zwin_handle_count(), before) << "each call destroys its handle";
}

// The text shown in a list goes in and the name stored in the database comes out. The section says
// which list the text belongs to.
struct EntryRow {
  const char* section;
  const char* text;
  ZERR status;
  const char* entry;
};

// With "Scanner Makes" the text is a make's description; with another section it is a model's
// description and the section names the make. "CV-20 Desktop" under "Basalt" fails because the
// model must belong to that make.
TEST_F(TildaLegacy, ListTextsToIniEntries) {
  const EntryRow rows[] = {
      {"Scanner Makes", "atlas scan", ZERR_OK, "Atlas"},
      {"Scanner Makes", "Zephyr Scanners", ZERR_OK, "Zephyr"},
      {"Scanner Makes", "Unknown", ZERR_BAD_VALUE, ""},
      // Only the exact spelling names the make list; otherwise it is a make.
      {"scanner makes", "Atlas Scan", ZERR_BAD_VALUE, ""},
      {"Basalt", "BX-6000 Production", ZERR_OK, "BX-6000"},
      {"corvid", "cv-95 archive", ZERR_OK, "CV-95"},
      {"Basalt", "CV-20 Desktop", ZERR_BAD_VALUE, ""},
      {"Nobody", "CV-20 Desktop", ZERR_BAD_VALUE, ""},
  };
  for (const EntryRow& row : rows) {
    ZERR status = 0;
    const std::string entry =
        read_text([&](char* b, INT s) { return TILStringToIniEntry(row.section, row.text, b, s); }, 32, &status);
    EXPECT_EQ(status, row.status) << row.section << " / " << row.text;
    // After a failure the content of the buffer is left unchecked.
    if (row.status == ZERR_OK) {
      EXPECT_EQ(entry, row.entry);
    }
  }
  char buffer[8];
  EXPECT_EQ(TILStringToIniEntry("Basalt", nullptr, buffer, 8), ZERR_BAD_POINTER);
}

// Here size is part of the case, since a short buffer gives a different status for makes than for
// models.
struct NthRow {
  const char* section;
  INT n;
  INT size;
  ZERR status;
  const char* text;
};

// Makes are numbered in name order: Atlas 0, Basalt 1, Corvid 2, Demo 3. Zephyr lies beyond the
// gap in the sections and has no number, so 4 is past the end. A position outside the list gives
// ZERR_END_OF_FILE, an unknown make ZERR_BAD_VALUE.
TEST_F(TildaLegacy, NthItemOfAList) {
  const NthRow rows[] = {
      {"Scanner Makes", 0, 32, ZERR_OK, "Atlas Scan"},   // ids in name order: Atlas first
      {"Scanner Makes", 3, 32, ZERR_OK, "Null"},         // Demo keeps its description here
      {"Scanner Makes", 1, 7, ZERR_BUFFER_SMALL, "Basalt"},
      {"Scanner Makes", 4, 32, ZERR_END_OF_FILE, ""},
      {"Scanner Makes", -1, 32, ZERR_END_OF_FILE, ""},
      {"Corvid", 1, 32, ZERR_OK, "CV-90 Twin-board"},
      {"Corvid", 1, 6, ZERR_OK, "CV-90"},  // model descriptions are cut without complaint
      {"Corvid", 2, 32, ZERR_END_OF_FILE, ""},
      {"Nobody", 0, 32, ZERR_BAD_VALUE, ""},
  };
  for (const NthRow& row : rows) {
    ZERR status = 0;
    const std::string text =
        read_text([&](char* b, INT s) { return TILGetNthIniItem(row.section, row.n, b, s); }, row.size, &status);
    EXPECT_EQ(status, row.status) << row.section << " " << row.n;
    // ZERR_BUFFER_SMALL still delivers the cut text: 7 bytes hold "Basalt" and its NUL, so that
    // row is compared as well.
    if (row.status == ZERR_OK || row.status == ZERR_BUFFER_SMALL) {
      EXPECT_EQ(text, row.text) << row.section << " " << row.n;
    }
  }
}

}  // namespace
}  // namespace tildatest
