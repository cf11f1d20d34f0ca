// Settings of a model: loader names and ids, engine type, cable id, board
// count, scan option, load script, SCSI names and scheduler settings.

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "tilda_fixture.h"

namespace tildatest {
namespace {

using TildaModelSettings = TildaTest;

// One model with the answers of four calls that must agree on the status. In the number fields -1
// is what a call writes for a missing value, while -99 marks an output that must stay untouched.
struct LoaderRow {
  LONG makeId;
  LONG modelId;
  ZERR status;
  const char* type;
  const char* model;
  LONG typeId;
  LONG loaderModelId;
  LONG engines;
  LONG cableId;
};

// A model that exists but lacks settings is a success: make 4 gives empty texts and -1 throughout.
// An unknown model is a failure and leaves the numbers as they were.
TEST_F(TildaModelSettings, LoaderNamesIdsEnginesAndCable) {
  const LoaderRow rows[] = {
      {2, 1, ZERR_OK, "CORVID", "CV20", 7, 20, 1, 2},
      {1, 2, ZERR_OK, "BASALT", "BX6000", 3, 60, 2, 5},
      {3, 1, ZERR_OK, "ATLAS", "AS1", 11, 1, 1, -1},  // group PARALLEL has no section
      {4, 1, ZERR_OK, "", "", -1, -1, -1, -1},        // nothing but ids
      {2, 9, ZERR_BAD_ID, "", "", -99, -99, -99, -99},
  };
  for (const LoaderRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.makeId << "/" << row.modelId);
    char type[16] = "?";
    char model[16] = "?";
    EXPECT_EQ(TIL_GetLoaderMakeAndModel(handle_, row.makeId, row.modelId, type, sizeof type, model, sizeof model),
              row.status);
    LONG typeId = -99, loaderModelId = -99, engines = -99, cableId = -99;
    EXPECT_EQ(TIL_GetLoaderMakeAndModelId(handle_, row.makeId, row.modelId, &typeId, &loaderModelId), row.status);
    EXPECT_EQ(TIL_GetEngineType(handle_, row.makeId, row.modelId, &engines), row.status);
    EXPECT_EQ(TIL_GetCableId(handle_, row.makeId, row.modelId, &cableId), row.status);
    // The texts are compared after a success alone; for the unknown model nothing is said about
    // the two buffers.
    if (row.status == ZERR_OK) {
      EXPECT_STREQ(type, row.type);
      EXPECT_STREQ(model, row.model);
    }
    EXPECT_EQ(typeId, row.typeId);
    EXPECT_EQ(loaderModelId, row.loaderModelId);
    EXPECT_EQ(engines, row.engines);
    EXPECT_EQ(cableId, row.cableId);
  }
}

// Sizes come before everything else: the first call also has negative ids and handle 0, the second
// a null buffer too, and both still answer ZERR_PARAM_SIZE.
TEST_F(TildaModelSettings, LoaderNamesCheckTheirSizesFirst) {
  char type[4];
  char model[4];
  EXPECT_EQ(TIL_GetLoaderMakeAndModel(0, -1, -1, type, 0, model, 4), ZERR_PARAM_SIZE);
  EXPECT_EQ(TIL_GetLoaderMakeAndModel(0, -1, -1, nullptr, 4, model, -3), ZERR_PARAM_SIZE);
  // Four bytes hold three characters and the NUL. The model buffer is filled that far even though
  // the call reports ZERR_BUFFER_SMALL.
  EXPECT_EQ(TIL_GetLoaderMakeAndModel(handle_, 1, 1, type, sizeof type, model, sizeof model), ZERR_BUFFER_SMALL);
  EXPECT_STREQ(model, "BX4");
}

// The flag is the value expected after the call, which for an unknown description is the 7 put in
// before it.
struct BoardsRow {
  const char* description;
  BOOL flag;
};

// The description matches in any case, but the stored value must be spelled exactly: "true" counts
// as FALSE, like a missing key. An unknown description is no error, so the status cannot tell it
// from a known one.
TEST_F(TildaModelSettings, TwoBoardsOnlyForExactlyTrue) {
  const BoardsRow rows[] = {
      {"bx-6000 production", TRUE},
      {"CV-90 Twin-board", TRUE},
      {"BX-4000 Duplex", FALSE},  // "False"
      {"AS-2 Sheetfed", FALSE},   // "true"
      {"AS-1 Flatbed", FALSE},    // no key
      {"Unknown", 7},             // no match: the flag stays
  };
  for (const BoardsRow& row : rows) {
    // Neither TRUE nor FALSE is 7, so a flag that was not written can be told from one that was.
    BOOL flag = 7;
    EXPECT_EQ(TIL_Get2BoardStatus(handle_, row.description, &flag), ZERR_OK) << row.description;
    EXPECT_EQ(flag, row.flag) << row.description;
  }
}

// The texts are make and model names, not descriptions. The expected text "as given" stands for a
// buffer the call must leave alone.
struct ByNamesRow {
  bool loadScript;
  const char* make;
  const char* model;
  const char* expected;
};

// A later matching section replaces the answer of an earlier one, even by an empty text if it
// lacks the key. With no match the call succeeds, keeps the buffer and reports the length of what
// is in it, here 8.
TEST_F(TildaModelSettings, ScanOptionAndLoadScriptTakeTheLastMatch) {
  const ByNamesRow rows[] = {
      {false, "Basalt", "BX-4000", "DUPLEX ENDORSER"},  // SCANNER12 ("bx-4000") decides
      {false, "corvid", "cv-20", "SIMPLEX"},
      {true, "Basalt", "BX-6000", "bx6000.scr"},
      {true, "Basalt", "BX-4000", ""},  // SCANNER12 has no LoadScript
      {true, "Basalt", "CV-20", "as given"},
      {false, "Nobody", "BX-4000", "as given"},
  };
  for (const ByNamesRow& row : rows) {
    char buffer[32] = "as given";
    INT length = -1;
    const ZERR status = row.loadScript ? TIL_GetLoadScript(handle_, row.make, row.model, buffer, 32, &length)
                                       : TIL_GetScanOption(handle_, row.make, row.model, buffer, 32, &length);
    EXPECT_EQ(status, ZERR_OK) << row.make << " " << row.model;
    EXPECT_STREQ(buffer, row.expected) << row.make << " " << row.model;
    // Length leaves out the NUL: "DUPLEX ENDORSER" gives 15.
    EXPECT_EQ(length, static_cast<INT>(std::strlen(row.expected)));
  }
  // A caller's text without its NUL is not read beyond the buffer.
  char unterminated[4] = {'a', 'b', 'c', 'd'};
  INT length = -1;
  // With no match the caller's own text is measured, so the count has to stop at the size of 4
  // where no NUL is found.
  EXPECT_EQ(TIL_GetScanOption(handle_, "Nobody", "None", unterminated, 4, &length), ZERR_OK);
  EXPECT_EQ(length, 4);
}

// Without a match these calls empty the buffer and give ZERR_OK with length 0, whereas
// TIL_GetScanOption keeps the caller's text.
TEST_F(TildaModelSettings, ScsiNames) {
  char buffer[16] = "x";
  INT length = -1;
  EXPECT_EQ(TIL_GetScsiMakeName(handle_, "ATLAS SC", buffer, sizeof buffer, &length), ZERR_OK);
  EXPECT_STREQ(buffer, "Atlas");
  EXPECT_EQ(length, 5);
  EXPECT_EQ(TIL_GetScsiModelName(handle_, "cv-20 desktop", buffer, sizeof buffer, &length), ZERR_OK);
  EXPECT_STREQ(buffer, "CV-20");
  // The buffer still holds "CV-20" from the call before, so the empty text proves that it was
  // cleared.
  EXPECT_EQ(TIL_GetScsiMakeName(handle_, "CV-20 DESKTOP", buffer, sizeof buffer, &length), ZERR_OK);
  EXPECT_STREQ(buffer, "") << "a model text is no make";
  EXPECT_EQ(length, 0);
}

// The names are those of the loader, such as "CV20", not the model names such as "CV-20". The
// field which selects one of two groups of settings, 1 or 2.
struct SchedulerRow {
  const char* make;
  const char* model;
  INT which;
  ZERR status;
  const char* ini;
  const char* section;
};

// A missing entry is an error, but what was found is still delivered: "zvr.ini" arrives with an
// empty section. An unknown make is a success that keeps both texts, and a which of 0 or 3 is
// refused with both kept.
TEST_F(TildaModelSettings, SchedulerSettingsOfALoaderModel) {
  const SchedulerRow rows[] = {
      {"corvid", "cv20", 1, ZERR_OK, "corvid.ini", "CV20_SCHED"},
      {"BASALT", "BX4000", 2, ZERR_OK, "zvrbasalt.ini", "BX4000"},
      {"CORVID", "CV20", 2, TIL_ERR_MISSING_ENTRY, "zvr.ini", ""},
      {"BASALT", "BX6000", 1, TIL_ERR_MISSING_ENTRY, "", ""},
      {"NOBODY", "CV20", 1, ZERR_OK, "ini as given", "section as given"},
      {"CORVID", "CV20", 3, TIL_ERR_NOT_CAPABLE, "ini as given", "section as given"},
      {"CORVID", "CV20", 0, TIL_ERR_NOT_CAPABLE, "ini as given", "section as given"},
  };
  for (const SchedulerRow& row : rows) {
    SCOPED_TRACE(testing::Message() << row.make << " " << row.model << " " << row.which);
    char ini[32] = "ini as given";
    char section[32] = "section as given";
    INT iniLength = -1, sectionLength = -1;
    EXPECT_EQ(TIL_GetSchedulerSettings(handle_, row.make, row.model, ini, sizeof ini, &iniLength, section,
                                       sizeof section, &sectionLength, row.which),
              row.status);
    // Both buffers are compared after failures as well, since callers can see what a failing call
    // wrote.
    EXPECT_STREQ(ini, row.ini);
    EXPECT_STREQ(section, row.section);
    // For the unknown make the lengths are those of the caller's own texts, 12 and 16. After a
    // failure they are not checked.
    if (row.status == ZERR_OK) {
      EXPECT_EQ(iniLength, static_cast<INT>(std::strlen(row.ini)));
      EXPECT_EQ(sectionLength, static_cast<INT>(std::strlen(row.section)));
    }
  }
  char ini[8], section[8];
  INT length = 0;
  EXPECT_EQ(TIL_GetSchedulerSettings(0, "A", "B", ini, 8, &length, nullptr, 8, &length, 1), ZERR_BAD_POINTER)
      << "pointers are checked before the handle";
  EXPECT_EQ(TIL_GetSchedulerSettings(0, "A", "B", ini, 8, &length, section, 8, nullptr, 1), ZERR_BAD_POINTER);
  // With all pointers good the same call gets as far as handle 0, which shows that the two
  // refusals above came from the pointers.
  EXPECT_EQ(TIL_GetSchedulerSettings(0, "A", "B", ini, 8, &length, section, 8, &length, 1), ZERR_BAD_HANDLE);
}

}  // namespace
}  // namespace tildatest
