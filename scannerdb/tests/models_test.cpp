// Models of a make: ids, descriptions, names and the look-ups by name and
// description.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tilda_fixture.h"

namespace tildatest {
namespace {

using TildaModels = TildaTest;

// One make and the ids expected for it. The vectors are compared element by element, so order and
// repeats count as well as membership.
struct ModelIdsRow {
  LONG makeId;
  std::vector<LONG> ids;
};

// Walks the fixture make by make. A make that is unknown, cut off by the gap or described as
// "Null" still answers ZERR_OK with an empty list; a negative id is an error instead.
TEST_F(TildaModels, IdsOfAMakeInTheEnumeratingWalk) {
  const ModelIdsRow rows[] = {
      {1, {1, 2, 3}},  // BX-100 has ModelDesc "Null" but counts; SCANNER12 is beyond the gap
      {2, {1, 2}},     // CV-95 is beyond the gap
      {3, {1, 2}},
      {4, {}},  // MakeDesc "Null"
      {5, {}},  // beyond the gap
      {9, {}},
  };
  for (const ModelIdsRow& row : rows) {
    // The eight slots start at -99 and are cut to the returned count, so a slot that was counted
    // but not written shows up as -99 in the comparison.
    std::vector<LONG> ids(8, -99);
    INT count = -99;
    // Must be an ASSERT: the resize below trusts count, and a count left at -99 would turn into a
    // huge size_t.
    ASSERT_EQ(TIL_GetModelIds(handle_, row.makeId, ids.data(), 8, &count), ZERR_OK) << row.makeId;
    ids.resize(static_cast<size_t>(count));
    EXPECT_EQ(ids, row.ids) << row.makeId;
  }
  LONG ids[2];
  INT count = 0;
  // Make 1 has three ids, so two slots are one too few.
  EXPECT_EQ(TIL_GetModelIds(handle_, 1, ids, 2, &count), ZERR_BUFFER_SMALL);
  EXPECT_EQ(TIL_GetModelIds(handle_, -1, ids, 2, &count), ZERR_BAD_ID);
}

TEST_F(TildaModels, IdsAreNotDeduplicatedAndMissingIdsPassOver) {
  // Replaces the database file after SetUp has created the handle and set the path, so the look-up
  // has to answer from the new text. Sections 1 and 2 both give model 4, section 3 has no model id
  // and adds nothing, and section 4 gives 0, which counts as an id. The result is 4, 4, 0 in
  // section order.
  install(
      "[SCANNER1]\r\nBasaltMakeId=1\r\nBasaltModelId=4\r\n"
      "[SCANNER2]\r\nBasaltMakeId=1\r\nBasaltModelId=4\r\n"
      "[SCANNER3]\r\nBasaltMakeId=1\r\n"
      "[SCANNER4]\r\nBasaltMakeId=1\r\nBasaltModelId=0\r\n");
  LONG ids[8];
  INT count = 0;
  ASSERT_EQ(TIL_GetModelIds(handle_, 1, ids, 8, &count), ZERR_OK);
  EXPECT_EQ(std::vector<LONG>(ids, ids + count), (std::vector<LONG>{4, 4, 0}));
}

// The descriptions expected for a make, in list order; their number must also equal the count the
// call reports.
struct DescriptionsRow {
  LONG makeId;
  std::vector<std::string> texts;
};

TEST_F(TildaModels, DescriptionsSkipNullAndEmpty) {
  const DescriptionsRow rows[] = {
      {1, {"BX-4000 Duplex", "BX-6000 Production"}},
      {2, {"CV-20 Desktop", "CV-90 Twin-board"}},
      {4, {"Demo model"}},  // the make's "Null" does not hide its model descriptions
      {5, {}},
  };
  for (const DescriptionsRow& row : rows) {
    // The list holds each text with its NUL plus one closing NUL, and split_list stops before that
    // last byte. Length and count start at -1, so an empty result still has to write both.
    char list[256];
    INT length = -1, count = -1;
    ASSERT_EQ(TIL_GetModelDescriptions(handle_, row.makeId, list, sizeof list, &length, &count), ZERR_OK);
    EXPECT_EQ(split_list(list, length), row.texts) << row.makeId;
    EXPECT_EQ(count, static_cast<INT>(row.texts.size()));
  }
  // The two texts of make 1 need 15 and 19 bytes with their NULs, 35 with the closing one. Twenty
  // bytes would hold the first text but not the whole list, and the call must then report an
  // error.
  char list[20];
  INT length = 0, count = 0;
  EXPECT_EQ(TIL_GetModelDescriptions(handle_, 1, list, sizeof list, &length, &count), ZERR_BUFFER_SMALL);
  EXPECT_EQ(TIL_GetModelDescriptions(handle_, 5, list, 1, &length, &count), ZERR_OK);
  EXPECT_EQ(length, 1) << "an empty list is its closing NUL";
}

// The texts are compared for ZERR_OK rows alone; in the failing rows they are placeholders.
struct ModelTextRow {
  LONG makeId;
  LONG modelId;
  ZERR status;
  const char* name;
  const char* description;
};

// Asks for single models by id pair, which reaches further than the enumerating walk: model 3 of
// make 2 lies beyond the gap and is still found, and a description of "Null" comes back as plain
// text.
TEST_F(TildaModels, NameAndDescriptionOfAModel) {
  const ModelTextRow rows[] = {
      {1, 2, ZERR_OK, "BX-6000", "BX-6000 Production"},
      {2, 3, ZERR_OK, "CV-95", "CV-95 Archive"},  // beyond the gap
      {1, 3, ZERR_OK, "BX-100", "Null"},
      {1, 9, ZERR_BAD_ID, "", ""},
      {7, 1, ZERR_BAD_ID, "", ""},
      {1, -2, ZERR_BAD_ID, "", ""},
  };
  for (const ModelTextRow& row : rows) {
    INT nameLength = -1, descriptionLength = -1;
    ZERR nameStatus = 0, descriptionStatus = 0;
    // read_text fills its 40 bytes with 0x7f before the call, so a text written without a NUL
    // would come back too long and fail the comparison.
    const std::string name = read_text(
        [&](char* b, INT s) { return TIL_GetModelName(handle_, row.makeId, row.modelId, b, s, &nameLength); }, 40,
        &nameStatus);
    const std::string description = read_text(
        [&](char* b, INT s) {
          return TIL_GetModelDescription(handle_, row.makeId, row.modelId, b, s, &descriptionLength);
        },
        40, &descriptionStatus);
    SCOPED_TRACE(testing::Message() << row.makeId << "/" << row.modelId);
    EXPECT_EQ(nameStatus, row.status);
    EXPECT_EQ(descriptionStatus, row.status);
    // The two calls count differently: "BX-6000" has 7 characters and reports 8, while "BX-6000
    // Production" has 18 and reports 18.
    if (row.status == ZERR_OK) {
      EXPECT_EQ(name, row.name);
      EXPECT_EQ(description, row.description);
      EXPECT_EQ(nameLength, static_cast<INT>(name.size()) + 1) << "the name counts its NUL";
      EXPECT_EQ(descriptionLength, static_cast<INT>(description.size())) << "the description does not";
    } else {
      // Still the starting value, so a failed name look-up must leave the length alone.
      EXPECT_EQ(nameLength, -1);
    }
  }
}

// The call string selects the function under test; a value of -99 means the output must stay
// untouched.
struct ModelLookupRow {
  const char* call;
  LONG makeId;
  const char* text;
  ZERR status;
  LONG value;
};

// Matching ignores case, as "bx-6000" shows. The error codes depend on the call: the id from a
// name has its own codes for an unknown make and model, whereas the other two report ZERR_BAD_ID
// and ZERR_BAD_VALUE.
TEST_F(TildaModels, LookupsByNameAndDescription) {
  const ModelLookupRow rows[] = {
      {"id from name", 1, "bx-6000", ZERR_OK, 2},
      {"id from name", 1, "BX-4000", ZERR_OK, 1},  // SCANNER2 before SCANNER12
      {"id from name", 2, "CV-95", ZERR_OK, 3},
      {"id from name", 1, "CV-20", TIL_ERR_UNKNOWN_MODEL, -99},
      {"id from name", 8, "CV-20", TIL_ERR_UNKNOWN_MAKE, -99},
      {"id from description", 3, "as-2 sheetfed", ZERR_OK, 2},
      {"id from description", 3, "CV-20 Desktop", ZERR_BAD_VALUE, -99},
      {"id from description", 8, "CV-20 Desktop", ZERR_BAD_ID, -99},
      {"type id from name", 2, "CV-90", ZERR_OK, 7},
      {"type id from name", 4, "Demo Scanner", ZERR_OK, -1},  // no TypeId
      {"type id from name", 2, "BX-100", ZERR_BAD_VALUE, -99},
      {"type id from name", 8, "BX-100", ZERR_BAD_ID, -99},
      {"type id from name", -1, "BX-100", ZERR_BAD_ID, -99},
  };
  for (const ModelLookupRow& row : rows) {
    // Differs from the -1 that a model without a TypeId yields, so a written -1 can be told from
    // an output that was not written.
    LONG value = -99;
    ZERR status = 0;
    const std::string call = row.call;
    // Strings other than the first two fall through to the type id look-up, so a new kind of call
    // needs a branch of its own.
    if (call == "id from name") {
      status = TIL_GetModelIdFromName(handle_, row.makeId, row.text, &value);
    } else if (call == "id from description") {
      status = TIL_GetModelIdFromDescription(handle_, row.makeId, row.text, &value);
    } else {
      status = TIL_GetTypeIdFromName(handle_, row.makeId, row.text, &value);
    }
    EXPECT_EQ(status, row.status) << call << " " << row.makeId << " " << row.text;
    EXPECT_EQ(value, row.value) << call << " " << row.makeId << " " << row.text;
  }
}

}  // namespace
}  // namespace tildatest
