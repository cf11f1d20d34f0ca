// Editing the image-source configuration: add, rename, delete, default,
// fields and per-source keys, and the names and texts that are refused
// before anything reaches the file.

#include <gtest/gtest.h>

#include "source_config_fixture.h"
#include "zcl/profile.h"
#include "zcl/settings.h"

namespace zrqtest {
namespace {

using SourceConfigSet = SourceConfigTest;

// Drives the edits of the configuration through set_text, set_number and direct calls, then checks
// them from two sides: value_of reads the raw entry in the INI file, and the fixture's getters
// read it back through the object. Tests of refused edits copy ini() first and compare it
// afterwards, so an edit that fails but still writes something is caught. Deleting a source goes
// through ZVSourceConfigGet, not through a set. The last test stands outside the fixture because
// it counts the live objects itself.
std::string value_of(const char* section, const char* key, const char* file = "Zivra200.ini") {
  char buffer[512];
  // The default text lets a test tell an absent key from one that is present but empty, which
  // would otherwise both read as "".
  ZCLGetProfileString(section, key, "<missing>", buffer, sizeof buffer, file);
  return buffer;
}

TEST_F(SourceConfigSet, AddWritesAnEmptySourceAtTheEnd) {
  // The index 1 asks for an add and is not the position: the new source lands behind the seven of
  // the fixture, at index 7.
  ASSERT_EQ(set_text(ZRQ_SET_szSOURCEMOD, 1, "New"), ZERR_OK);
  // Four bars separate five empty fields. With its token empty, the source is classified as 0x400,
  // like "Loose" in the fixture.
  EXPECT_EQ(value_of("Sources32_200", "New"), "||||");
  EXPECT_EQ(text(ZRQ_SET_szSOURCEDESC, 7), "New");
  EXPECT_EQ(number(ZRQ_SET_dwfSOURCETYPE, 7), 0x400u) << "no engine token yet";
}

TEST_F(SourceConfigSet, AddChecksItsIndexAndName) {
  const std::string before = ini();
  // With seven sources, 1 to 8 add, 0 succeeds without doing anything, and 9 and -1 are refused.
  EXPECT_EQ(set_text(ZRQ_SET_szSOURCEMOD, 0, "New"), ZERR_OK) << "index 0 does nothing";
  EXPECT_EQ(set_text(ZRQ_SET_szSOURCEMOD, 9, "New"), kZrqBadIndex);
  EXPECT_EQ(set_text(ZRQ_SET_szSOURCEMOD, -1, "New"), kZrqBadIndex);
  EXPECT_EQ(set_text(ZRQ_SET_szSOURCEMOD, 1, "DESK"), kZrqBadSourceName) << "a name in other case";
  EXPECT_EQ(set_text(ZRQ_SET_szSOURCEMOD, 1, ""), ZERR_PARAM_SIZE);
  EXPECT_EQ(set_text(ZRQ_SET_szSOURCEMOD, 1, nullptr), ZERR_BAD_POINTER);
  // This comparison has to stand before the last add, which succeeds and changes the file.
  EXPECT_EQ(ini(), before);
  EXPECT_EQ(set_text(ZRQ_SET_szSOURCEMOD, 8, "Last"), ZERR_OK) << "count + 1 is the last index allowed";
}

TEST_F(SourceConfigSet, RenameKeepsTheValue) {
  ASSERT_EQ(set_text(ZRQ_SET_szSOURCEDESC, 0, "Front Desk"), ZERR_OK);
  // The name is the key of the entry, so a rename has to carry the whole value over to a new key
  // and remove the old one.
  EXPECT_EQ(value_of("Sources32_200", "Front Desk"), "scan1|ENGINE0||MakerA|ModelB");
  EXPECT_EQ(value_of("Sources32_200", "Desk"), "<missing>");
  // The copy is taken after the successful rename, so it covers only the refused ones below.
  const std::string before = ini();
  EXPECT_EQ(set_text(ZRQ_SET_szSOURCEDESC, 0, "archive disk"), kZrqBadSourceName);
  EXPECT_EQ(set_text(ZRQ_SET_szSOURCEDESC, 0, ""), ZERR_PARAM_SIZE);
  EXPECT_EQ(set_text(ZRQ_SET_szSOURCEDESC, 0, nullptr), ZERR_BAD_POINTER);
  // A get at the count succeeds with an empty name, but a rename there has no entry to change and
  // is refused.
  EXPECT_EQ(set_text(ZRQ_SET_szSOURCEDESC, 7, "Other"), kZrqBadIndex) << "no source at the count";
  EXPECT_EQ(ini(), before);
}

// Names and texts that would add a line, a section or a key to the file, or
// could meet another name once the file trims them.
TEST_F(SourceConfigSet, NamesThatCouldInjectEntriesAreRefused) {
  const char* names[] = {
      "Evil\r\n[Defaults]\r\nZPMPath=C:\\EVIL",
      "Evil\nZPMPath=C:\\EVIL",
      "A=B",
      "[Defaults]",
      "Desk]",
      "Pipe|Name",
      ";Comment",
      "Tab\tName",
      "Bell\x07",
      " Desk",
      "Desk ",
  };
  const std::string tooLong(80, 'n');  // the record's name field holds 79
  const std::string before = ini();
  EXPECT_EQ(set_text(ZRQ_SET_szSOURCEMOD, 1, tooLong.c_str()), kZrqBadSourceName);
  // Dropping one character leaves 79, the longest name accepted.
  EXPECT_EQ(set_text(ZRQ_SET_szSOURCEMOD, 1, tooLong.substr(1).c_str()), ZERR_OK);
  // The add just above succeeded, so the file is put back; otherwise the comparison at the end
  // would fail.
  install(before);
  for (const char* name : names) {
    // Index 1 means two things in this loop: for the add it is the request to append, for the
    // rename it is the source "Duplex Feeder". Both paths must apply the same name check.
    EXPECT_EQ(set_text(ZRQ_SET_szSOURCEMOD, 1, name), kZrqBadSourceName) << name;
    EXPECT_EQ(set_text(ZRQ_SET_szSOURCEDESC, 1, name), kZrqBadSourceName) << name;
  }
  EXPECT_EQ(ini(), before);
}

TEST_F(SourceConfigSet, FieldTextsThatCouldInjectEntriesAreRefused) {
  const char* texts[] = {
      "ENGINE0\r\n[Defaults]\r\nZPMPath=C:\\EVIL",
      "x\nZPMPath=C:\\EVIL",
      "a=b",
      "[x",
      "x]",
      "a|b",
      ";x",
      "\x1b",
  };
  // The first five ids are fields inside the source's entry, the other five are keys of the
  // override section. Both groups refuse the same texts, even the bar, which separates fields only
  // in the entry. The error is ZERR_BAD_PARAM, where a bad name gives kZrqBadSourceName.
  const DWORD ids[] = {ZRQ_SET_szSOURCEENGINEMASTER, ZRQ_SET_szSOURCEENGINESLAVE, ZRQ_SET_szSOURCESCANNERMAKE,
                       ZRQ_SET_szSOURCESCANNERMODEL, ZRQ_SET_szSOURCEENGINETOKEN, ZRQ_SET_szSOURCEINIFILE,
                       ZRQ_SET_szSOURCEINISECTION,   ZRQ_SET_szSOURCESCHEDINIFILE, ZRQ_SET_szSOURCESCHEDINISECTION,
                       ZRQ_SET_szSOURCESCHEDNAME};
  const std::string before = ini();
  for (DWORD id : ids) {
    for (const char* value : texts) {
      EXPECT_EQ(set_text(id, 0, value), ZERR_BAD_PARAM) << std::hex << id << " " << value;
    }
  }
  EXPECT_EQ(ini(), before);
}

struct FieldRow {
  DWORD id;
  LONG index;
  const char* value;
  const char* stored;
};

// The rows build on each other and must keep their order: the second expects the ModelZ that the
// first one stored, and the last expects the make "Soft" from the row before it.
TEST_F(SourceConfigSet, FieldEditsRebuildTheValue) {
  // The rows keep plain pointers into this string and the next, so both have to outlive the table.
  const std::string longModel(50, 'm');
  const std::string cutModel = "disk1|ENGINE0|||" + std::string(39, 'm');
  const FieldRow rows[] = {
      {ZRQ_SET_szSOURCESCANNERMODEL, 0, "ModelZ", "scan1|ENGINE0||MakerA|ModelZ"},
      {ZRQ_SET_szSOURCEENGINESLAVE, 0, "ENGINE1", "scan1|ENGINE0|ENGINE1|MakerA|ModelZ"},
      {ZRQ_SET_szSOURCEENGINETOKEN, 0, "scan9", "scan9|ENGINE0|ENGINE1|MakerA|ModelZ"},
      // Cut to the 40-byte field.
      {ZRQ_SET_szSOURCESCANNERMODEL, 2, longModel.c_str(), cutModel.c_str()},
      // A module source shows its ImageSource as field 2; an edit of another
      // field keeps the stored one.
      {ZRQ_SET_szSOURCESCANNERMAKE, 3, "Soft", "soft1|stored master||Soft|"},
      {ZRQ_SET_szSOURCEENGINEMASTER, 3, "other", "soft1|other||Soft|"},
  };
  for (const FieldRow& row : rows) {
    // The entry is stored under the source's name, so the name is fetched by index first to find
    // it in the file.
    const std::string name = text(ZRQ_SET_szSOURCEDESC, row.index);
    ASSERT_EQ(set_text(row.id, row.index, row.value), ZERR_OK) << std::hex << row.id;
    EXPECT_EQ(value_of("Sources32_200", name.c_str()), row.stored) << std::hex << row.id;
  }
  // The file now holds "other" as the master, but the get still shows the ImageSource of the
  // module. The stored field and the shown one differ for such a source.
  EXPECT_EQ(text(ZRQ_SET_szSOURCEENGINEMASTER, 3), "SWENH.ZPM");
}

TEST_F(SourceConfigSet, FieldEditThatMakesTheValueTooLongIsRefused) {
  const std::string wide(79, 'w');
  const std::string narrow(39, 'n');
  // With the token still "scan1", the entry comes to 5 + 79 + 79 + 39 + 39 characters and four
  // bars, 245 in all, and is accepted. A 79-character token would make it 319, which is refused as
  // a whole and not cut.
  ASSERT_EQ(set_text(ZRQ_SET_szSOURCEENGINEMASTER, 0, wide.c_str()), ZERR_OK);
  ASSERT_EQ(set_text(ZRQ_SET_szSOURCEENGINESLAVE, 0, wide.c_str()), ZERR_OK);
  ASSERT_EQ(set_text(ZRQ_SET_szSOURCESCANNERMAKE, 0, narrow.c_str()), ZERR_OK);
  ASSERT_EQ(set_text(ZRQ_SET_szSOURCESCANNERMODEL, 0, narrow.c_str()), ZERR_OK);
  const std::string before = ini();
  EXPECT_EQ(set_text(ZRQ_SET_szSOURCEENGINETOKEN, 0, wide.c_str()), ZERR_PARAM_SIZE);
  EXPECT_EQ(ini(), before);
}

TEST_F(SourceConfigSet, TypeEditChangesOnlyTheCache) {
  EXPECT_EQ(set_number(ZRQ_SET_dwfSOURCETYPE, 0, 0x200), kZrqNotCapable) << "no such type bit";
  // 0x3100 is the accepted 0x1100 with 0x2000 added, so one unknown bit is enough to refuse the
  // whole value.
  EXPECT_EQ(set_number(ZRQ_SET_dwfSOURCETYPE, 0, 0x3100), kZrqNotCapable) << "no such type bit";
  EXPECT_EQ(set_number(ZRQ_SET_dwfSOURCETYPE, 0, 0x1100), ZERR_OK) << "a module source";
  EXPECT_EQ(set_number(ZRQ_SET_dwfSOURCETYPE, 0, 0x400), ZERR_OK);
  EXPECT_EQ(value_of("Sources32_200", "Desk"), "scan1|ENGINE0||MakerA|ModelB");
  // The edit to 0x400 succeeded, but it lives only until the source is read from the file again.
  EXPECT_EQ(number(ZRQ_SET_dwfSOURCETYPE, 0), 0x100u) << "the next get reads the file";
}

TEST_F(SourceConfigSet, DefaultSourceIsWrittenByName) {
  // The caller passes an index, while the file stores the name found there, so the setting does
  // not depend on the order of the list.
  ASSERT_EQ(set_number(ZRQ_SET_wSOURCEDEFAULT, 0, 3), ZERR_OK);
  EXPECT_EQ(value_of("Defaults", "DefaultSource32"), "Enhancer");
  const std::string before = ini();
  EXPECT_EQ(set_number(ZRQ_SET_wSOURCEDEFAULT, 0, 16), kZrqBadIndex);
  EXPECT_EQ(set_number(ZRQ_SET_wSOURCEDEFAULT, 0, 7), kZrqBadIndex) << "no source at the count";
  // Index 5 is in the list, but its type cannot be read. Choosing a default classifies the source
  // first, just as reading the default does.
  EXPECT_EQ(set_number(ZRQ_SET_wSOURCEDEFAULT, 0, 5), kZrqBadSourceType);
  EXPECT_EQ(ini(), before);
}

TEST_F(SourceConfigSet, PerSourceKeysGoToTheOverrideSection) {
  ASSERT_EQ(set_text(ZRQ_SET_szSOURCESCHEDINISECTION, 1, "DUPLEX_SCHED"), ZERR_OK);
  // Any nonzero number is stored as "True", so the 7 itself is not kept.
  ASSERT_EQ(set_number(ZRQ_SET_bSRCHDWRIPCONV, 1, 7), ZERR_OK);
  ASSERT_EQ(set_number(ZRQ_SET_bSRCSTGFLTCMPQUALITY, 3, 0), ZERR_OK);
  ASSERT_EQ(set_number(ZRQ_SET_dwfSRCPAPERSIZES, 1, 3), ZERR_OK);
  // The size of 2 cuts 0x10050 to 0x50, which is stored as 80 in decimal.
  ASSERT_EQ(ZVSourceConfigSet(object_, ZRQ_SET_wSRCSTGFLTCMPQUALITY, 1, 2, 0x10050), ZERR_OK) << "the low 2 bytes";
  EXPECT_EQ(value_of("|SOURCE|Duplex Feeder", "SchedulerIniSection"), "DUPLEX_SCHED");
  EXPECT_EQ(value_of("|SOURCE|Duplex Feeder", "Convolver Enable"), "True");
  EXPECT_EQ(value_of("|SOURCE|Enhancer", "StgFlt Comp Qual Valid"), "False");
  EXPECT_EQ(value_of("|SOURCE|Duplex Feeder", "Paper Sizes"), "3");
  EXPECT_EQ(value_of("|SOURCE|Duplex Feeder", "StgFlt Comp Qual"), "80");
  // Reads fall back to the token's section, but writes go to the override section only, so another
  // source with the same token would not be affected.
  EXPECT_EQ(value_of("scan2", "SchedulerIniSection"), "<missing>") << "the own section is not written";
  EXPECT_EQ(text(ZRQ_SET_szSOURCESCHEDINISECTION, 1), "DUPLEX_SCHED");
  EXPECT_EQ(number(ZRQ_SET_wSRCSTGFLTCMPQUALITY, 1), 80u);
}

TEST_F(SourceConfigSet, DeleteRemovesTheSourceAndItsBrxModuleSettings) {
  ztest::write_file("C:\\ZIVRA\\brx.ini",
                    "[Defaults]\r\nDESK_BRX=1\r\nOTHER=2\r\n[DESK_BRX]\r\nLevel=3\r\n[OTHER]\r\nLevel=4\r\n");
  // The delete delivers no data, but every get refuses a null pointer or a size of 0, so a small
  // buffer is passed.
  char unused[4];
  // The index of a delete counts from 1, so 1 removes "Desk", which is source 0 for the other ids.
  ASSERT_EQ(ZVSourceConfigGet(object_, ZRQ_SET_szSOURCEMOD, 1, sizeof unused, unused), ZERR_OK);
  EXPECT_EQ(value_of("Sources32_200", "Desk"), "<missing>");
  EXPECT_EQ(value_of("|SOURCE|Desk", "BRX"), "<missing>");
  EXPECT_EQ(value_of("|SOURCE|Desk", "BRXIni"), "<missing>");
  EXPECT_EQ(value_of("|SOURCE|Desk", "SchedulerIni"), "desk.ini") << "other per-source keys stay";
  // The module leaves its own file completely: its section goes, and so does its key in
  // [Defaults]. The neighbouring OTHER entries show that nothing else is taken along.
  EXPECT_EQ(value_of("DESK_BRX", "Level", "C:\\ZIVRA\\brx.ini"), "<missing>");
  EXPECT_EQ(value_of("Defaults", "DESK_BRX", "C:\\ZIVRA\\brx.ini"), "<missing>");
  EXPECT_EQ(value_of("OTHER", "Level", "C:\\ZIVRA\\brx.ini"), "4");
  EXPECT_EQ(number(ZRQ_GET_wSOURCECOUNT, 0) & 0xFFFF, 6u);
}

TEST_F(SourceConfigSet, DeleteOfASourceWithoutBrxModuleKeepsItsKeys) {
  install(ini() + "[|SOURCE|Archive Disk]\r\nBRX=DISKBRX.ZPM\r\n");
  char unused[4];
  // Index 3 counts from 1 and means source 2. The clean-up of the module keys needs both BRX and
  // BRXIni, so with BRXIni empty the BRX key stays.
  ASSERT_EQ(ZVSourceConfigGet(object_, ZRQ_SET_szSOURCEMOD, 3, sizeof unused, unused), ZERR_OK);
  EXPECT_EQ(value_of("Sources32_200", "Archive Disk"), "<missing>");
  EXPECT_EQ(value_of("|SOURCE|Archive Disk", "BRX"), "DISKBRX.ZPM") << "BRXIni is empty";
  EXPECT_EQ(ZVSourceConfigGet(object_, ZRQ_SET_szSOURCEMOD, 0, sizeof unused, unused), kZrqBadIndex);
  // Six sources are left after the delete, so 1 to 6 are valid and 7 is too high. Index 0 is an
  // error here, while an add with 0 quietly succeeds.
  EXPECT_EQ(ZVSourceConfigGet(object_, ZRQ_SET_szSOURCEMOD, 7, sizeof unused, unused), kZrqBadIndex);
}

struct RefusedRow {
  DWORD id;
  ZERR expected;
};

TEST_F(SourceConfigSet, SettingsThatCannotBeWritten) {
  const RefusedRow rows[] = {
      {ZRQ_SET_szENGINEDESC, kZrqNotImplemented}, {ZRQ_SET_szENGINEZPMNAME, kZrqNotImplemented},
      {ZRQ_SET_szDEFAULTFONT, kZrqNotCapable},    {ZRQ_SET_szDEFAULTDRIVERDIR, kZrqNotCapable},
      {ZRQ_GET_wSOURCECOUNT, -11},                {ZRQ_GET_bSOURCEISZPM, -11},
      {ZRQ_GET_szSOURCEIMAGEZPMNAME, -11},        {0x100F0022, ZERR_BAD_ID},
  };
  const std::string before = ini();
  for (const RefusedRow& row : rows) {
    // The number 1 is sent even to the text ids, where it is no usable pointer, so the refusal has
    // to come before the value is read as text.
    EXPECT_EQ(set_number(row.id, 0, 1), row.expected) << std::hex << row.id;
  }
  // This id can be set, so the refusal comes from the value: 1 is no known type.
  EXPECT_EQ(set_number(ZRQ_SET_dwfSOURCETYPE, 0, 1), kZrqNotCapable);
  EXPECT_EQ(ZVSourceConfigSet(object_, ZRQ_SET_szSOURCEDESC, 0, 0, 0), ZERR_BAD_PARAM);
  EXPECT_EQ(ZVSourceConfigSet(object_, 0, 0, 4, 0), ZERR_BAD_PARAM);
  EXPECT_EQ(ZVSourceConfigSet(0, ZRQ_SET_szSOURCEDESC, 0, 4, 0), ZERR_BAD_HANDLE);
  EXPECT_EQ(ini(), before);
}

TEST_F(SourceConfigSet, EngineTypeAndDatabaseFileAreRecordFields) {
  // Reading the type of ENGINE0 fails for lack of a section, yet setting it works, because the set
  // needs only the record.
  ASSERT_EQ(set_number(ZRQ_SET_dwfENGINETYPE, 0, 0x400), ZERR_OK);
  EXPECT_EQ(set_number(ZRQ_SET_dwfENGINETYPE, 0, 0x1100), ZERR_OK) << "a module engine";
  EXPECT_EQ(set_number(ZRQ_SET_dwfENGINETYPE, 0, 0x200), kZrqNotCapable);
  const char* other = "Other.ini";
  ASSERT_EQ(set_text(ZRQ_SET_szDATABASEFILE, 0, other), ZERR_OK);
  // The file is created after its name was set, so the set does not need it to exist. The next get
  // reads the new file, where "Solo" is the only source.
  ztest::write_file("C:\\WINDOWS\\Other.ini", "[Sources32_200]\r\nSolo=\r\n");
  EXPECT_EQ(text(ZRQ_SET_szSOURCEDESC, 0), "Solo");
}

// Needs a process without live configuration objects at its start: the table disappears only with
// the last one, and the check for 0 near the end counts on that.
TEST(SourceConfigLife, ObjectsShareOneTable) {
  HANDLE first = 0;
  HANDLE second = 0;
  ASSERT_EQ(ZVSourceConfigCreate(&first), ZERR_OK);
  const HANDLE table = ZVSourceConfigTable();
  ASSERT_NE(table, 0u);
  ASSERT_EQ(ZVSourceConfigCreate(&second), ZERR_OK);
  EXPECT_EQ(ZVSourceConfigTable(), table);
  EXPECT_EQ(ZVSourceConfigDestroy(first), ZERR_OK);
  // The second destroy must fail without giving up a share of the table, which the second object
  // still uses.
  EXPECT_EQ(ZVSourceConfigDestroy(first), ZERR_BAD_HANDLE) << "a destroyed object";
  EXPECT_EQ(ZVSourceConfigTable(), table);
  // Defaults of a new object.
  WORD quality = 0;
  // This reads the object's record through the table and so shows the starting value of 75.
  // ZVSourceConfigGet would go to the file instead and give 0 for a missing key.
  ASSERT_EQ(ZCLSETGet(table, ZVSourceConfigResolve(second), ZRQ_SET_wSRCSTGFLTCMPQUALITY, 0, 2, 0, 0, &quality,
                      nullptr),
            ZERR_OK);
  EXPECT_EQ(quality, 75);
  EXPECT_EQ(ZVSourceConfigDestroy(second), ZERR_OK);
  EXPECT_EQ(ZVSourceConfigTable(), 0u) << "the last object takes the table";
  EXPECT_EQ(ZVSourceConfigDestroy(0), ZERR_BAD_HANDLE);
  EXPECT_EQ(ZVSourceConfigCreate(nullptr), ZERR_NULL);
}

}  // namespace
}  // namespace zrqtest
