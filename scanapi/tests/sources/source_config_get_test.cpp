// Reading the image-source configuration: the sources and engines of the
// fixture, per-source keys with their override section, the default source,
// and the checks every get makes.

#include <gtest/gtest.h>

#include "source_config_fixture.h"

namespace zrqtest {
namespace {

using SourceConfigGet = SourceConfigTest;

// Checks ZVSourceConfigGet against an INI file that the fixture installs. Most reads go through
// the helpers text and number, which take an id and an index and can hand back the status; the
// direct calls pin down buffer sizes, untouched buffers and argument checks. A test that needs
// another configuration calls install, and the next get must answer from the new text, so the
// order of install and get matters inside a test. The larger tests keep their expectations in row
// tables and loop over them. Ids named ZRQ_SET_ are read here as well, because one id serves both
// get and set.
struct SourceRow {
  LONG index;
  const char* name;
  DWORD type;
  DWORD extType;
  DWORD isZpm;
  const char* token;
  const char* master;
  const char* slave;
  const char* make;
  const char* model;
};

TEST_F(SourceConfigGet, EverySourceOfTheFixtureParses) {
  const SourceRow rows[] = {
      {0, "Desk", 0x100, 2, 0, "scan1", "ENGINE0", "", "MakerA", "ModelB"},
      {1, "Duplex Feeder", 0x100, 1, 0, "scan2", "ENGINE0", "ENGINE1", "Basalt", "BX-4000"},
      {2, "Archive Disk", 0x400, 2, 0, "disk1", "ENGINE0", "", "", ""},
      // A module source shows its ImageSource as the master engine.
      {3, "Enhancer", 0x1100, 4, 1, "soft1", "SWENH.ZPM", "", "", ""},
      // No engine token: a disk source on the board.
      {4, "Loose", 0x400, 0, 0, "", "", "", "", ""},
  };
  // The count takes in all entries of the list, including 5 and 6, whose type cannot be read; that
  // is why it is 7 while the table has five rows. The mask keeps the low 16 bits, so the upper
  // half of the number plays no part.
  EXPECT_EQ(number(ZRQ_GET_wSOURCECOUNT, 0) & 0xFFFF, 7u);
  for (const SourceRow& row : rows) {
    SCOPED_TRACE(row.name);
    EXPECT_EQ(text(ZRQ_SET_szSOURCEDESC, row.index), row.name);
    EXPECT_EQ(number(ZRQ_SET_dwfSOURCETYPE, row.index), row.type);
    EXPECT_EQ(number(ZRQ_GET_dwfSOURCEEXTTYPE, row.index), row.extType);
    EXPECT_EQ(number(ZRQ_GET_bSOURCEISZPM, row.index), row.isZpm);
    EXPECT_EQ(text(ZRQ_SET_szSOURCEENGINETOKEN, row.index), row.token);
    EXPECT_EQ(text(ZRQ_SET_szSOURCEENGINEMASTER, row.index), row.master);
    EXPECT_EQ(text(ZRQ_SET_szSOURCEENGINESLAVE, row.index), row.slave);
    EXPECT_EQ(text(ZRQ_SET_szSOURCESCANNERMAKE, row.index), row.make);
    EXPECT_EQ(text(ZRQ_SET_szSOURCESCANNERMODEL, row.index), row.model);
  }
}

TEST_F(SourceConfigGet, OneDeskSourceAsTheSmallestConfiguration) {
  // The value splits at its bars into token, master, slave, make and model, so the empty third
  // field is the missing slave. The token scan1 names the section that holds Type and ImageSource.
  // ENGINE0 is listed nowhere in this file and still reads back as the master.
  install(
      "[Sources32_200]\r\nDesk=scan1|ENGINE0||MakerA|ModelB\r\n"
      "[scan1]\r\nType=Source-Scan\r\nImageSource=ACBSCAN\r\n");
  EXPECT_EQ(number(ZRQ_GET_wSOURCECOUNT, 0) & 0xFFFF, 1u);
  EXPECT_EQ(text(ZRQ_SET_szSOURCEDESC, 0), "Desk");
  EXPECT_EQ(number(ZRQ_SET_dwfSOURCETYPE, 0), 0x100u);
  EXPECT_EQ(number(ZRQ_GET_dwfSOURCEEXTTYPE, 0), 2u);
  EXPECT_EQ(number(ZRQ_GET_bSOURCEISZPM, 0), 0u);
  EXPECT_EQ(text(ZRQ_SET_szSOURCEENGINEMASTER, 0), "ENGINE0");
  EXPECT_EQ(text(ZRQ_SET_szSOURCEENGINESLAVE, 0), "");
  EXPECT_EQ(text(ZRQ_SET_szSOURCESCANNERMAKE, 0), "MakerA");
  EXPECT_EQ(text(ZRQ_SET_szSOURCESCANNERMODEL, 0), "ModelB");
}

TEST_F(SourceConfigGet, SectionsThatCannotBeClassifiedFail) {
  ZERR status = 0;
  // Only the status matters here. Both indexes lie inside the list, so the failure comes from the
  // source's section and not from the index check.
  number(ZRQ_SET_dwfSOURCETYPE, 5, &status);
  EXPECT_EQ(status, kZrqBadSourceType) << "Type Source-Fax";
  number(ZRQ_SET_dwfSOURCETYPE, 6, &status);
  EXPECT_EQ(status, kZrqMissingEntry) << "no ImageSource";
}

TEST_F(SourceConfigGet, FieldsPastTheFifthBarAreDroppedAndLongFieldsCut) {
  const std::string longMake(60, 'M');
  // The token is empty, so m and s are master and slave, the 60 letters are the make, and
  // everything after the fifth bar is ignored. The make keeps 39 characters, and cutting it does
  // not shift the model that follows.
  install("[Sources32_200]\r\nA=|m|s|" + longMake + "|model|extra|more\r\n");
  EXPECT_EQ(text(ZRQ_SET_szSOURCESCANNERMAKE, 0), longMake.substr(0, 39));
  EXPECT_EQ(text(ZRQ_SET_szSOURCESCANNERMODEL, 0), "model");
}

TEST_F(SourceConfigGet, NameIndexesAroundTheEndOfTheList) {
  ZERR status = 0;
  // With seven sources, 0 to 6 are real entries, 7 succeeds with an empty name and 8 is the first
  // index refused.
  EXPECT_EQ(text(ZRQ_SET_szSOURCEDESC, 7, &status), "");
  EXPECT_EQ(status, ZERR_OK) << "the index equal to the count gives the empty name";
  text(ZRQ_SET_szSOURCEDESC, 8, &status);
  EXPECT_EQ(status, kZrqBadIndex);
  // The expected text is 256 bytes of 0x7F, the filling of the buffer before the call. An empty
  // string here would mean that the get had written a terminator.
  EXPECT_EQ(text(ZRQ_SET_szSOURCEDESC, -1, &status), std::string(256, '\x7f'));
  EXPECT_EQ(status, ZERR_OK) << "a negative index writes nothing";
  // The call returns ZERR_OK even though it delivers nothing, so only a pattern that survives
  // shows that the buffer was left alone.
  DWORD count = 0xAAAAAAAA;
  EXPECT_EQ(ZVSourceConfigGet(object_, ZRQ_GET_wSOURCECOUNT, 1, sizeof count, &count), ZERR_OK);
  EXPECT_EQ(count, 0xAAAAAAAAu) << "the count answers index 0 only";
}

TEST_F(SourceConfigGet, NameCutToTheCallersBuffer) {
  ZERR status = 0;
  // Seven bytes hold the six letters of "Duplex" and the terminator. The caller gets the shortened
  // text together with the error, so a failing status does not mean an empty buffer.
  EXPECT_EQ(text(ZRQ_SET_szSOURCEDESC, 1, &status, 7), "Duplex");
  EXPECT_EQ(status, ZERR_BUFFER_SMALL);
}

TEST_F(SourceConfigGet, EmptySourceList) {
  install("[Defaults]\r\nDefaultSource32=Desk\r\n[Engines32_200]\r\n");
  ZERR status = 0;
  EXPECT_EQ(number(ZRQ_GET_wSOURCECOUNT, 0) & 0xFFFF, 0u);
  text(ZRQ_SET_szSOURCEDESC, 0, &status);
  // Index 0 equals the count here, yet it fails: the rule that the index at the count gives an
  // empty name holds only when the list has entries.
  EXPECT_EQ(status, kZrqNoSource);
  number(ZRQ_SET_dwfSOURCETYPE, 0, &status);
  EXPECT_EQ(status, kZrqNoSource);
  // The default names Desk, but there is no list in which to find it.
  number(ZRQ_SET_wSOURCEDEFAULT, 0, &status);
  EXPECT_EQ(status, kZrqNoSource);
  number(ZRQ_SET_dwfENGINETYPE, 0, &status);
  EXPECT_EQ(status, kZrqNoEngine);
}

TEST_F(SourceConfigGet, DefaultSourceIsFoundWithoutRegardToCase) {
  WORD index = 0;
  ASSERT_EQ(ZVSourceConfigGet(object_, ZRQ_SET_wSOURCEDEFAULT, 0, sizeof index, &index), ZERR_OK);
  EXPECT_EQ(index, 1);

  // The first [Defaults] of a file is the one read.
  install("[Defaults]\r\nDefaultSource32=archive disk\r\n" + ini());
  // The new section goes in front of the fixture text, so it wins over the [Defaults] further
  // down. The stored name is in lower case and still matches "Archive Disk" at index 2.
  ASSERT_EQ(ZVSourceConfigGet(object_, ZRQ_SET_wSOURCEDEFAULT, 0, sizeof index, &index), ZERR_OK);
  EXPECT_EQ(index, 2);

  install("[Defaults]\r\nDefaultSource32=Nowhere\r\n" + ini());
  // An unknown name is an error; the get does not fall back to the first source.
  EXPECT_EQ(ZVSourceConfigGet(object_, ZRQ_SET_wSOURCEDEFAULT, 0, sizeof index, &index), kZrqNoSource);
}

TEST_F(SourceConfigGet, DefaultSourceThatCannotBeParsedFails) {
  // The name is in the list, otherwise the result would be kZrqNoSource as for "Nowhere". Looking
  // up the default therefore also classifies the source it finds.
  install("[Defaults]\r\nDefaultSource32=Odd Type\r\n" + ini());
  WORD index = 0;
  EXPECT_EQ(ZVSourceConfigGet(object_, ZRQ_SET_wSOURCEDEFAULT, 0, sizeof index, &index), kZrqBadSourceType);
}

struct PerSourceRow {
  DWORD id;
  LONG index;
  const char* expected;
};

// A key is looked up in the section "|SOURCE|" plus the source name first, then in the section
// named by the token. An empty override counts as missing, so it cannot blank out a value of the
// token's section.
TEST_F(SourceConfigGet, PerSourceTextsReadTheOverrideSectionFirst) {
  const PerSourceRow rows[] = {
      {ZRQ_SET_szSOURCESCHEDINIFILE, 0, "desk.ini"},          // "|SOURCE|Desk" wins over [scan1]
      {ZRQ_SET_szSOURCESCHEDINISECTION, 0, "SCAN1_SCHED"},   // empty there: [scan1]
      {ZRQ_SET_szSOURCESCHEDNAME, 0, "SCHEDMOD.ZPM"},         // only in [scan1]
      {ZRQ_SET_szSOURCEINIFILE, 0, ""},                       // nowhere
      {ZRQ_SET_szSOURCESCHEDINIFILE, 1, "duplex.ini"},
      {ZRQ_SET_szSOURCEINIFILE, 3, "swenh.ini"},
      {ZRQ_SET_szSOURCEINISECTION, 3, "ENHANCER"},
      {ZRQ_SET_szSOURCESCHEDNAME, 3, "ENHSCHED.ZPM"},
      {ZRQ_GET_szSOURCEIMAGEZPMNAME, 3, "SWENHEX.ZPM"},      // own section only
      {ZRQ_SET_szSOURCEENGINEDESC, 3, "Software image enhancer"},
      {ZRQ_SET_szSOURCEENGINEDESC, 0, ""},
  };
  for (const PerSourceRow& row : rows) {
    // std::hex stays in force for the rest of the message, so the index is printed in hexadecimal
    // too.
    EXPECT_EQ(text(row.id, row.index), row.expected) << std::hex << row.id << " of " << row.index;
  }
}

struct SwitchRow {
  DWORD id;
  LONG index;
  DWORD expected;
};

// The fallback belongs to the key: a missing paper size reads 1, a missing quality reads 0. That 0
// is not the 75 a new object's record starts with, because the get answers from the file.
TEST_F(SourceConfigGet, PerSourceSwitchesAndNumbers) {
  const SwitchRow rows[] = {
      {ZRQ_SET_bSRCHDWRIPCONV, 0, 1},          // "true" counts, in any case
      {ZRQ_SET_bSRCHDWRIPCONV, 1, 0},          // missing
      {ZRQ_SET_bSRCSTGFLTALIGNENABLE, 0, 1},
      {ZRQ_SET_bSRCSTGFLTCMPQUALITY, 0, 0},
      {ZRQ_SET_bSRCSTGFLTCMPQUALITY, 3, 1},    // "TRUE"
      {ZRQ_SET_dwfSRCSTGFLTALIGN, 0, 2},
      {ZRQ_SET_dwfSRCPAPERSIZES, 0, 2},        // from [scan1]
      {ZRQ_SET_dwfSRCPAPERSIZES, 1, 1},        // missing reads 1
      {ZRQ_SET_dwfSRCHDWRIPCONV, 1, 1},        // 0 reads 1
      {ZRQ_SET_wSRCSTGFLTCMPQUALITY, 0, 60},
      {ZRQ_SET_wSRCSTGFLTCMPQUALITY, 1, 0},    // missing reads 0
      {ZRQ_GET_bSRCHDWRIPCONVCAP, 1, 1},       // a TRN board source
      {ZRQ_GET_bSRCHDWRIPCONVCAP, 0, 0},
  };
  for (const SwitchRow& row : rows) {
    EXPECT_EQ(number(row.id, row.index), row.expected) << std::hex << row.id << " of " << row.index;
  }
}

TEST_F(SourceConfigGet, EnginesByIndex) {
  EXPECT_EQ(number(ZRQ_GET_wENGINECOUNT, 0) & 0xFFFF, 3u);
  EXPECT_EQ(text(ZRQ_SET_szENGINETOKEN, 1), "ENGINE1");
  EXPECT_EQ(text(ZRQ_SET_szENGINEDESC, 0), "Accelerator board, first slot");
  EXPECT_EQ(text(ZRQ_SET_szENGINEZPMNAME, 2), "SWENH.ZPM");
  // An engine is classified with the same values as a source: 0x1100 is also the type of the
  // Enhancer source, whose master is this SWENH.ZPM.
  EXPECT_EQ(number(ZRQ_SET_dwfENGINETYPE, 2), 0x1100u);
  EXPECT_EQ(number(ZRQ_GET_bENGINEISZPM, 2), 1u);
  EXPECT_EQ(text(ZRQ_SET_szENGINEDESC, 3), "") << "the index equal to the count";
  ZERR status = 0;
  text(ZRQ_SET_szENGINEDESC, 4, &status);
  EXPECT_EQ(status, kZrqBadIndex);
  // ENGINE0 has a description in the engine list, but its type needs a section of its own. Being
  // listed is not enough to be classified.
  number(ZRQ_SET_dwfENGINETYPE, 0, &status);
  EXPECT_EQ(status, kZrqMissingEntry) << "ENGINE0 has no section, so no ImageSource";
}

TEST_F(SourceConfigGet, DefaultsOfTheMainFileGoStraightToTheCaller) {
  EXPECT_EQ(text(ZRQ_SET_szDEFAULTFONT, 0), "HELV3P08.BFF");
  EXPECT_EQ(text(ZRQ_SET_szDEFAULTDRIVERDIR, 0), "C:\\ZIVRA\\DRIVERS");
  ZERR status = 0;
  // "C:\ZIVRA" is 8 characters, so 9 bytes hold it with its terminator, and the rest of the path
  // is cut.
  EXPECT_EQ(text(ZRQ_SET_szDEFAULTDRIVERDIR, 0, &status, 9), "C:\\ZIVRA");
  EXPECT_EQ(status, ZERR_BUFFER_SMALL);
  EXPECT_EQ(text(ZRQ_SET_szDATABASEFILE, 0), "Zivra200.ini");
  install("");
  EXPECT_EQ(text(ZRQ_SET_szDEFAULTFONT, 0), "");
}

TEST_F(SourceConfigGet, AChangeByAnotherProgramIsSeenByTheNextGet) {
  // This first get matters: it gives the object a chance to keep the old text, which the get after
  // install must not return.
  EXPECT_EQ(text(ZRQ_SET_szSOURCESCANNERMODEL, 0), "ModelB");
  std::string changed = ini();
  // If the fixture no longer held "ModelB", find would return npos and replace would throw, so the
  // test cannot pass without having changed the text.
  changed.replace(changed.find("ModelB"), 6, "ModelC");
  install(changed);
  EXPECT_EQ(text(ZRQ_SET_szSOURCESCANNERMODEL, 0), "ModelC");
}

TEST_F(SourceConfigGet, ArgumentsAndHandlesAreChecked) {
  DWORD value = 0;
  EXPECT_EQ(ZVSourceConfigGet(object_, ZRQ_SET_dwfSOURCETYPE, 0, 4, nullptr), ZERR_NULL);
  EXPECT_EQ(ZVSourceConfigGet(object_, ZRQ_SET_dwfSOURCETYPE, 0, 0, &value), ZERR_BAD_PARAM);
  // Id 0 is refused as a bad parameter, while the unknown nonzero ids below give ZERR_BAD_ID.
  EXPECT_EQ(ZVSourceConfigGet(object_, 0, 0, 4, &value), ZERR_BAD_PARAM);
  EXPECT_EQ(ZVSourceConfigGet(0, ZRQ_SET_dwfSOURCETYPE, 0, 4, &value), ZERR_BAD_HANDLE);
  EXPECT_EQ(ZVSourceConfigGet(0x12345, ZRQ_SET_dwfSOURCETYPE, 0, 4, &value), ZERR_BAD_HANDLE);
  for (DWORD missing : {0x100F0005u, 0x100F0012u, 0x100F0022u, 0x100F0029u, 0x10010001u}) {
    EXPECT_EQ(ZVSourceConfigGet(object_, missing, 0, 4, &value), ZERR_BAD_ID) << std::hex << missing;
  }
  // A token of another kind is no configuration object.
  HANDLE foreign = zwin_handle_register(ZWIN_KIND_LIBRARY_FIRST + 0x7F, &value);
  // This handle is registered and live, unlike 0x12345, so the get has to compare the kind and not
  // merely find the handle.
  EXPECT_EQ(ZVSourceConfigGet(foreign, ZRQ_SET_dwfSOURCETYPE, 0, 4, &value), ZERR_BAD_HANDLE);
  // The handle was registered with the address of a local variable, so it must go before the test
  // returns.
  zwin_handle_unregister(foreign, ZWIN_KIND_LIBRARY_FIRST + 0x7F);
}

}  // namespace
}  // namespace zrqtest
