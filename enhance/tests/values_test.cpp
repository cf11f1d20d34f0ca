// The typed values, choices, settings and the map's operations, without a
// board.

#include <gtest/gtest.h>

#include <cstring>

#include "settings_map.h"
#include "zvr_scan.h"

namespace {

// A scheduler handle no module answers: a call reaching it fails with -16.
class NoModule : public ZvrScan {
 public:
  ZERR ApplyAll(DWORD) override { return 0; }
  ZERR RefreshAll(DWORD) override { return 0; }
};

// Names the same key for every id, enough for a map whose profile is not under test. The literal
// lives for the whole program, so the pointer stays valid.
ZERR any_key(DWORD, const char** key) {
  *key = "Key";
  return 0;
}

TEST(ZValues, ProfileTextReadsWithItsBase) {
  struct Case {
    const char* text;
    LONG value;
  };
  // The prefix chooses the base, so "010" is octal 8. 0xFFFFFFFF fills all 32 bits and reads as
  // -1. A text without a number gives 0 and does not keep the 99 the value starts with.
  const Case cases[] = {{"0x1F", 31}, {"010", 8}, {"-10", -10}, {"42", 42}, {"0xFFFFFFFF", -1}, {"x", 0}};
  for (const Case& c : cases) {
    ZLongValue v(0, 99);
    v.FromText(c.text);
    EXPECT_EQ(v.GetLong(), c.value) << c.text;
  }
}

TEST(ZValues, EachValueGivesItsOwnText) {
  ZLongValue a(0, 12), b(0, -7);
  const std::string ta = a.ToText();
  const std::string tb = b.ToText();
  EXPECT_EQ(ta, "12");
  EXPECT_EQ(tb, "-7");
}

TEST(ZValues, AValueIsItsOwnChoiceAtTheFourIndexes) {
  ZLongValue v(0, 5);
  // A lone value is item 0, the lowest (-1), the highest (-2) and the capability (-3) at once. The
  // pointers are compared because it must be the same object, not a copy.
  for (LONG i : {0, -1, -2, -3}) EXPECT_EQ(v.Item(i), &v) << i;
  EXPECT_EQ(v.Item(1), nullptr);
  EXPECT_EQ(v.Item(-4), nullptr);
}

TEST(ZValues, RangeItemsAndCount) {
  struct Case {
    LONG index;
    bool present;
    LONG value;
  };
  ZChoiceLongRange range(10, 20, 5);
  // The count is (20 - 10) / 5 = 2, so the upper end is not among the counted items: index 0 is
  // 10, index 1 is 15, and 20 is reached only as -2.
  EXPECT_EQ(range.Count(), 2);
  const Case cases[] = {{-1, true, 10}, {-2, true, 20}, {-3, false, 0}, {0, true, 10},
                        {1, true, 15},  {2, false, 0},  {-4, false, 0}};
  for (const Case& c : cases) {
    // dynamic_cast passes a null pointer through, so an absent item needs no separate branch.
    auto* item = dynamic_cast<ZLongValue*>(range.Item(c.index));
    EXPECT_EQ(item != nullptr, c.present) << c.index;
    if (item != nullptr) {
      EXPECT_EQ(item->GetLong(), c.value) << c.index;
    }
  }
  EXPECT_EQ(ZChoiceLongRange(0, 100, 0).Count(), 0);  // a step of 0 has no items
  EXPECT_EQ(ZChoiceLongRange(0, 100, 0).Item(0), nullptr);
  // The count is not held at 0: a range whose end lies below its start counts negative, so a loop
  // over it must test with less-than.
  EXPECT_EQ(ZChoiceLongRange(0, -1).Count(), -1);
}

TEST(ZValues, ArrayItemsAddAndRemove) {
  ZChoiceArray list;
  EXPECT_EQ(list.Item(-1), nullptr);
  // The list takes ownership of each value; the pointers Item gives are only borrowed.
  for (const char* t : {"a", "b", "c"}) list.Add(std::make_unique<ZStringValue>(t));
  auto text = [&](LONG i) { return static_cast<ZStringValue*>(list.Item(i))->GetText(); };
  // As with a range, -1 and -2 are the two ends, here the first and the last item in adding order.
  EXPECT_STREQ(text(-1), "a");
  EXPECT_STREQ(text(-2), "c");
  EXPECT_STREQ(text(1), "b");
  EXPECT_EQ(list.Item(3), nullptr);
  // An index past the end is ignored. Removing item 0 moves the others down, so "b" is then at 0.
  list.Remove(3);
  EXPECT_EQ(list.Count(), 3);
  list.Remove(0);
  EXPECT_EQ(list.Count(), 2);
  EXPECT_STREQ(text(0), "b");
}

TEST(ZValues, TextsAreKeptToTheirCapacity) {
  ZStringValue v(std::string(300, 'x').c_str());
  // 300 characters are cut to 255, which with the terminating null make 256.
  EXPECT_EQ(std::strlen(v.GetText()), 255u);
  EXPECT_EQ(v.length, 256u);
  // A null text empties the value; it can be set again afterwards.
  v.SetText(nullptr);
  EXPECT_EQ(v.HasValue(), 0);
  char buffer[4] = {'q', 'q', 'q', 'q'};
  v.SetText("abcdef");
  v.CopyText(buffer, 0);  // nothing without room
  EXPECT_EQ(std::memcmp(buffer, "qqqq", 4), 0);
  // With room for 4 the copy takes four characters and adds no terminating null, so the buffer is
  // no C string here and is compared with memcmp.
  v.CopyText(buffer, 4);
  EXPECT_EQ(std::memcmp(buffer, "abcd", 4), 0);
}

TEST(ZSettings, BackupAndDefault) {
  ZSetting s(std::make_unique<ZLongValue>(0, 5, 1));
  auto value = [&] { return static_cast<ZLongValue*>(s.Value())->GetLong(); };
  s.RestoreBackup();  // never taken: the value stays
  s.RestoreDefault();
  EXPECT_EQ(value(), 5);
  EXPECT_EQ(s.Backup(), nullptr);
  s.SaveBackup();
  s.SaveDefault();
  // The value moves away from 5 first, otherwise a restore that did nothing would pass too.
  static_cast<ZLongValue*>(s.Value())->SetLong(9);
  s.RestoreBackup();
  EXPECT_EQ(value(), 5);
  static_cast<ZLongValue*>(s.Value())->SetLong(9);
  // Backup and default are kept apart: dropping the backup makes its restore do nothing, so 9
  // stays, while the default still brings back 5.
  s.DropBackup();
  s.RestoreBackup();
  EXPECT_EQ(value(), 9);
  s.RestoreDefault();
  EXPECT_EQ(value(), 5);
  // A setting made without a choice uses its own value as the choice.
  EXPECT_EQ(s.Choice(), s.Value());
}

class ZMap : public testing::Test {
 protected:
  void SetUp() override {
    // Setting 1 is an ordinary number with the range 0 to 10, setting 2 a live number (last
    // argument 1) without a choice, and setting 3 a text of ten characters.
    map_.Insert(1, std::make_unique<ZSetting>(std::make_unique<ZLongValue>(0x100F0001, 3, 1, 0),
                                              std::make_unique<ZChoiceLongRange>(0, 10)));
    map_.Insert(2, std::make_unique<ZSetting>(std::make_unique<ZLongValue>(0x100F0002, 0, 0, 1)));
    map_.Insert(3, std::make_unique<ZSetting>(std::make_unique<ZStringValue>("0123456789")));
  }
  NoModule scan_;
  ZSettingsMap map_{any_key};
};

TEST_F(ZMap, TextIntoASmallBufferGivesWhatFits) {
  char buffer[8] = "-------";
  EXPECT_EQ(map_.GetText(3, buffer, 4), ZERR_BUFFER_SMALL);
  // All eight bytes are compared: four characters arrive, and the dashes and the null behind them
  // stay untouched. Eleven bytes, ten characters and the null, are the least that gives status 0
  // below.
  EXPECT_EQ(std::memcmp(buffer, "0123---", 8), 0);
  char whole[11] = "";
  EXPECT_EQ(map_.GetText(3, whole, 11), 0);
  EXPECT_STREQ(whole, "0123456789");
  EXPECT_EQ(map_.GetText(9, whole, 11), ZERR_BAD_ID);
  EXPECT_EQ(map_.GetText(1, whole, 11), -32508);
  EXPECT_EQ(map_.SetText(1, "x"), -32508);
}

TEST_F(ZMap, ALiveValueIsNeverWritten) {
  // The scheduler handle is 0: a call would fail with -16.
  EXPECT_EQ(map_.SetLong(scan_, 2, 0, 7), 0);
  // The ordinary value is sent to the module, so the missing handle shows. The new 7 is stored all
  // the same, as the read of setting 1 below proves.
  EXPECT_EQ(map_.SetLong(scan_, 1, 0, 7), ZERR_BAD_HANDLE);
  LONG v = 0;
  EXPECT_EQ(map_.GetLong(scan_, 2, 0, &v), ZERR_BAD_HANDLE);  // read from the module first
  EXPECT_EQ(map_.GetLong(scan_, 1, 0, &v), 0);
  EXPECT_EQ(v, 7);
  // Offline no module is called: the write succeeds, and the live setting answers with the 7
  // stored by the first SetLong.
  scan_.offline = 1;
  EXPECT_EQ(map_.SetLong(scan_, 1, 0, 8), 0);
  EXPECT_EQ(map_.GetLong(scan_, 2, 0, &v), 0);
  EXPECT_EQ(v, 7);
}

TEST_F(ZMap, StatusesOfTheMapOperations) {
  LONG v = 0;
  EXPECT_EQ(map_.Insert(4, nullptr), ZERR_BAD_POINTER);
  // Inserting under a present id reports success but discards the new setting, so a caller cannot
  // replace one this way.
  EXPECT_EQ(map_.Insert(1, std::make_unique<ZSetting>(std::make_unique<ZLongValue>(0, 77))), 0);
  EXPECT_EQ(map_.GetLong(scan_, 1, 0, &v), 0);
  EXPECT_EQ(v, 3);  // the old setting stays
  EXPECT_EQ(map_.GetLong(scan_, 1, 0, nullptr), ZERR_BAD_POINTER);
  EXPECT_EQ(map_.GetLong(scan_, 1, 1, &v), ZERR_BAD_ID);
  EXPECT_EQ(map_.SetLong(scan_, 3, 0, 1), -32508);
  EXPECT_EQ(map_.ForEachApply(scan_, 9), 0);  // a missing id is no failure here
  EXPECT_EQ(map_.SaveBackupAll(9), ZERR_BAD_ID);
  EXPECT_EQ(map_.Serialize(nullptr, "f.ini", true), ZERR_BAD_POINTER);
  EXPECT_EQ(map_.GetChoiceLong(1, -1, &v), 0);
  EXPECT_EQ(v, 0);
  EXPECT_EQ(map_.GetChoiceLong(1, -2, &v), 0);
  EXPECT_EQ(v, 10);
  // For a missing id this gives -32508, where GetLong and GetText give ZERR_BAD_ID.
  EXPECT_EQ(map_.GetChoiceLong(9, 0, &v), -32508);
  // Setting 1 has to go before everything is applied (id 0): as an ordinary number it would be
  // sent to the missing module and fail with ZERR_BAD_HANDLE.
  EXPECT_EQ(map_.Erase(1), 0);
  EXPECT_EQ(map_.Find(1), nullptr);
  EXPECT_EQ(map_.ForEachApply(scan_, 0), 0);  // the live value is not written, the text writes nothing
}

}  // namespace
