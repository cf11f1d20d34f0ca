// Makes of the scanner database: ids in name order, descriptions, names and
// the look-ups by name and description.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tilda_fixture.h"

namespace tildatest {
namespace {

using TildaMakes = TildaTest;

// Returns the ids on success and an empty vector on failure, so callers that expect a failure look
// at the status.
std::vector<LONG> make_ids(TILHandle handle, INT capacity, ZERR* status) {
  // At least one element is allocated, which keeps data() usable for a capacity of 0 or less. The
  // fill of -99 would show up in a comparison if the call counted an id it had not written.
  std::vector<LONG> ids(static_cast<size_t>(std::max(capacity, 1)), -99);
  INT count = -99;
  *status = TIL_GetMakeIds(handle, ids.data(), capacity, &count);
  ids.resize(*status == ZERR_OK ? static_cast<size_t>(count) : 0);
  return ids;
}

// The ids follow the names Atlas, Basalt, Corvid, Demo, hence 3, 1, 2, 4. A capacity of exactly 4
// is enough, and 3 fails as a whole instead of giving the first three.
TEST_F(TildaMakes, IdsAreOrderedByNameAndEndAtTheFirstGap) {
  ZERR status = 0;
  // Corvid, Basalt, Atlas, Demo in the file; Zephyr lies beyond the gap.
  EXPECT_EQ(make_ids(handle_, 10, &status), (std::vector<LONG>{3, 1, 2, 4}));
  EXPECT_EQ(status, ZERR_OK);
  EXPECT_EQ(make_ids(handle_, 4, &status).size(), 4u);
  make_ids(handle_, 3, &status);
  EXPECT_EQ(status, ZERR_BUFFER_SMALL);
}

// Each name is looked up again after sorting. "Alpha" and "alpha" both reach SCANNER3 first and
// give 9, "Beta" and "beta" both reach SCANNER1 and give 7. So ids repeat, and 8 and 6 do not
// appear.
TEST_F(TildaMakes, IdsSortByByteValueAndMapNamesToTheirFirstSection) {
  install(
      "[SCANNER1]\r\nBasaltMakeId=7\r\nBasaltMake=beta\r\n"
      "[SCANNER2]\r\nBasaltMakeId=8\r\nBasaltMake=Beta\r\n"
      "[SCANNER3]\r\nBasaltMakeId=9\r\nBasaltMake=Alpha\r\n"
      "[SCANNER4]\r\nBasaltMakeId=6\r\nBasaltMake=alpha\r\n");
  ZERR status = 0;
  // "Alpha" < "Beta" < "alpha" < "beta" by byte value; each name then gives
  // the first section whose make name matches in any case.
  EXPECT_EQ(make_ids(handle_, 10, &status), (std::vector<LONG>{9, 7, 9, 7}));
}

// The remainder by 25 spreads 75 sections over makes 0 to 24, three each, while the model id is
// the section number. Make 3 thus owns sections 3, 28 and 53, and an id of 0 is a valid make.
TEST_F(TildaMakes, AllSeventyFiveSectionsFilled) {
  std::string text;
  for (int n = 1; n <= 75; ++n) {
    const std::string id = std::to_string(n);
    text += "[SCANNER" + id + "]\r\nBasaltMakeId=" + std::to_string(n % 25) + "\r\nBasaltMake=M" +
            std::to_string(n % 25) + "\r\nMakeDesc=Make " + std::to_string(n % 25) + "\r\nBasaltModelId=" + id +
            "\r\nModelDesc=Model " + id + "\r\n";
  }
  // Section 76 follows without a gap and holds a make of its own, so reading it would raise the
  // counts below to 26.
  install(text + "[SCANNER76]\r\nBasaltMakeId=99\r\nBasaltMake=Beyond\r\nMakeDesc=Beyond\r\n");
  ZERR status = 0;
  EXPECT_EQ(make_ids(handle_, 25, &status).size(), 25u);
  EXPECT_EQ(status, ZERR_OK);
  char list[1024];
  INT length = 0, count = 0;
  EXPECT_EQ(TIL_GetMakeDescriptions(handle_, list, sizeof list, &length, &count), ZERR_OK);
  EXPECT_EQ(count, 25) << "SCANNER76 is never read";
  LONG models[10];
  EXPECT_EQ(TIL_GetModelIds(handle_, 3, models, 10, &count), ZERR_OK);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(TIL_GetModelDescriptions(handle_, 3, list, sizeof list, &length, &count), ZERR_OK);
  EXPECT_EQ(count, 3);
}

// The capacity of 300 is far more than the ids need, so the refusal comes from the room for the
// names and not from the caller's array.
TEST_F(TildaMakes, NamesBeyondThePoolAreRefused) {
  // 26 makes of 9 characters need 260 bytes with their NULs.
  std::string text;
  for (int n = 1; n <= 26; ++n) {
    text += "[SCANNER" + std::to_string(n) + "]\r\nBasaltMakeId=" + std::to_string(n) + "\r\nBasaltMake=Make" +
            std::string(1, static_cast<char>('A' + n - 1)) + "abcd\r\n";
  }
  install(text);
  ZERR status = 0;
  make_ids(handle_, 300, &status);
  EXPECT_EQ(status, ZERR_BUFFER_SMALL);
  // 25 of them fit the 256 bytes.
  text = text.substr(0, text.find("[SCANNER26]"));
  // 25 names of 10 bytes take 250 of the 256, so dropping the last section turns the refusal into
  // a success.
  install(text);
  EXPECT_EQ(make_ids(handle_, 300, &status).size(), 25u);
  EXPECT_EQ(status, ZERR_OK);
}

// Descriptions count as equal by exact spelling, so "Atlas Scan" and "ATLAS SCAN" both stay.
// Zephyr is listed too: this list goes on past the gap at which the ids end.
TEST_F(TildaMakes, DescriptionsAreDistinctAndSkipNull) {
  char list[512];
  INT length = 0, count = 0;
  ASSERT_EQ(TIL_GetMakeDescriptions(handle_, list, sizeof list, &length, &count), ZERR_OK);
  const std::vector<std::string> expected{"Corvid Document Systems", "Basalt Imaging", "Atlas Scan", "ATLAS SCAN",
                                          "Zephyr Scanners"};
  EXPECT_EQ(split_list(list, length), expected);
  EXPECT_EQ(count, 5);
  // Each text has its NUL and one more NUL closes the list: 24 + 15 + 11 + 11 + 16 + 1 = 78. The
  // two checks below look at the last text's NUL and the closing one.
  EXPECT_EQ(length, 23 + 1 + 14 + 1 + 10 + 1 + 10 + 1 + 15 + 1 + 1);
  EXPECT_EQ(list[length - 1], '\0');
  EXPECT_EQ(list[length - 2], '\0');
}

// A list is delivered whole or not at all, unlike a single text, which is cut to fit. The filled
// buffer and the -1 show that neither the bytes nor the length were touched.
TEST_F(TildaMakes, DescriptionsThatDoNotFitLeaveTheBufferAlone) {
  std::vector<char> list(77, '\x55');  // one byte short of the list
  INT length = -1, count = -1;
  EXPECT_EQ(TIL_GetMakeDescriptions(handle_, list.data(), 77, &length, &count), ZERR_BUFFER_SMALL);
  EXPECT_EQ(list, std::vector<char>(77, '\x55'));
  EXPECT_EQ(length, -1);
  list.resize(78);
  EXPECT_EQ(TIL_GetMakeDescriptions(handle_, list.data(), 78, &length, &count), ZERR_OK);
  EXPECT_EQ(length, 78);
}

// Expected length counts the NUL, so "Basalt" gives 7. The -1 of the failing rows is the value set
// before the call and must still be there.
struct NameRow {
  LONG makeId;
  ZERR status;
  const char* name;
  INT length;
};

// Looking up an id reaches make 5 beyond the gap, although TIL_GetMakeIds does not list it.
TEST_F(TildaMakes, NameAndDescriptionOfAMake) {
  const NameRow names[] = {
      {1, ZERR_OK, "Basalt", 7},
      {5, ZERR_OK, "Zephyr", 7},  // beyond the gap, found by look-up
      {4, ZERR_OK, "Demo", 5},
      {6, ZERR_BAD_ID, "", -1},
      {-1, ZERR_BAD_ID, "", -1},
  };
  for (const NameRow& row : names) {
    INT length = -1;
    ZERR status = 0;
    const std::string name = read_text(
        [&](char* b, INT s) { return TIL_GetMakeName(handle_, row.makeId, b, s, &length); }, 32, &status);
    EXPECT_EQ(status, row.status) << row.makeId;
    if (row.status == ZERR_OK) {
      EXPECT_EQ(name, row.name);
    }
    EXPECT_EQ(length, row.length) << row.makeId;
  }
  // For descriptions the last argument is not a length: a success adds one to whatever the caller
  // put in. The text has 23 characters, yet 10 becomes 11.
  INT counter = 10;
  ZERR status = 0;
  EXPECT_EQ(read_text([&](char* b, INT s) { return TIL_GetMakeDescription(handle_, 2, b, s, &counter); }, 32,
                      &status),
            "Corvid Document Systems");
  EXPECT_EQ(status, ZERR_OK);
  EXPECT_EQ(counter, 11);
  // Seven bytes hold "Corvid" and its NUL. The cut text is delivered together with
  // ZERR_BUFFER_SMALL, and the counter stays.
  EXPECT_EQ(read_text([&](char* b, INT s) { return TIL_GetMakeDescription(handle_, 2, b, s, &counter); }, 7,
                      &status),
            "Corvid");
  EXPECT_EQ(status, ZERR_BUFFER_SMALL);
  EXPECT_EQ(counter, 11) << "a cut text is no success";
  // The null buffer is reported although the fixture has no make 9, so the pointer is checked
  // before the search.
  EXPECT_EQ(TIL_GetMakeDescription(handle_, 9, nullptr, 7, &counter), ZERR_BAD_POINTER);
}

// One look-up by either field. A makeId of -99 means that the output must keep its starting value.
struct IdRow {
  bool byDescription;
  const char* text;
  ZERR status;
  LONG makeId;
};

// Both look-ups ignore case and take the first section that matches. An empty text is not found,
// even though a search could meet sections without a description.
TEST_F(TildaMakes, IdFromNameOrDescriptionIgnoringCase) {
  const IdRow rows[] = {
      {false, "basalt", ZERR_OK, 1},
      {false, "ATLAS", ZERR_OK, 3},  // first section named so in any case: SCANNER4
      {false, "Zephyr", ZERR_OK, 5},
      {false, "Nobody", ZERR_BAD_VALUE, -99},
      {true, "corvid document systems", ZERR_OK, 2},
      {true, "Zephyr Scanners", ZERR_OK, 5},
      {true, "Null", ZERR_OK, 4},  // "Null" hides a make from the lists, not from look-ups
      {true, "", ZERR_BAD_VALUE, -99},
  };
  for (const IdRow& row : rows) {
    LONG id = -99;
    const ZERR status = row.byDescription ? TIL_GetMakeIdFromDescription(handle_, row.text, &id)
                                          : TIL_GetMakeIdFromName(handle_, row.text, &id);
    EXPECT_EQ(status, row.status) << row.text;
    EXPECT_EQ(id, row.makeId) << row.text;
  }
}

// The same handle is used before and after the change, so nothing read by the first call may
// outlive a change of the file.
TEST_F(TildaMakes, AChangeToTheFileIsSeenByTheNextCall) {
  LONG id = 0;
  ASSERT_EQ(TIL_GetMakeIdFromName(handle_, "Zephyr", &id), ZERR_OK);
  std::string text = fixture_text();
  // Both strings have 17 characters, so the file keeps its size and the change cannot be noticed
  // from the size alone.
  text.replace(text.find("BasaltMake=Zephyr"), 17, "BasaltMake=Zenith");
  install(text);
  EXPECT_EQ(TIL_GetMakeIdFromName(handle_, "Zephyr", &id), ZERR_BAD_VALUE);
  EXPECT_EQ(TIL_GetMakeIdFromName(handle_, "Zenith", &id), ZERR_OK);
  EXPECT_EQ(id, 5);
}

// A stored text may have up to 255 characters. One of 256 makes the look-up of "x" fail with
// ZERR_BUFFER_SMALL rather than report no match, as the text has to be read before it can be
// compared.
TEST_F(TildaMakes, TextsLongerThanTheyMayBeAreRefused) {
  install("[SCANNER1]\r\nBasaltMakeId=1\r\nBasaltMake=" + std::string(256, 'x') + "\r\n");
  ZERR status = 0;
  make_ids(handle_, 10, &status);
  EXPECT_EQ(status, ZERR_BUFFER_SMALL);
  LONG id = 0;
  EXPECT_EQ(TIL_GetMakeIdFromName(handle_, "x", &id), ZERR_BUFFER_SMALL);
  install("[SCANNER1]\r\nBasaltMakeId=1\r\nBasaltMake=" + std::string(255, 'x') + "\r\n");
  // Exactly 255 characters are accepted and still compared in full without regard to case.
  EXPECT_EQ(TIL_GetMakeIdFromName(handle_, std::string(255, 'X').c_str(), &id), ZERR_OK);
}

}  // namespace
}  // namespace tildatest
