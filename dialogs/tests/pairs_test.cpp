// Edit boxes paired with a spin or a trackbar: values with their limits and
// units, the typed value, the spin's steps, Funit measurements, and level
// combos with a custom number.

#include <string>
#include <vector>

#include "helpers_fixture.h"

namespace zdtest {
namespace {

// Drives edit boxes paired with a spin or a trackbar inside a dialog and checks that both halves
// of a pair keep one value. A test sets a value with its limits, acts on either control as a user
// would, then reads the result through the matching getter, the edit's text or the control's
// position. The pair table handed to each call ties a control to its edit and, for kInches, gives
// the digits and decimals to show. Refused calls are checked by their return code and by what they
// leave unchanged.
class Pairs : public HelpersTest {
 protected:
  // Asks the control itself, not the pair functions, so a test notices when the spin and its edit
  // disagree.
  LONG spin_pos() const { return static_cast<LONG>(SendMessageA(item(kSpin), ZDS_GETPOS, 0, 0)); }
  // A failed create is reported without stopping the test, which then goes on with f, 0 unless the
  // call wrote it.
  static Funit funit(WORD unit, double value) {
    Funit f = 0;
    EXPECT_EQ(ZCLFunitCreate(unit, value, &f), 0);
    return f;
  }
};

// An inch value with two decimals shown in centimetres.
const ZDSpinPair kInches[] = {{kSpin, kSpinEdit, 3, 2}, {ZD_END, ZD_END, ZD_END, ZD_END}};

// Values and limits go in as hundredths of an inch and show as hundredths of a centimetre: 150 is
// 1.50 inches, 150 * 2.54 = 381, shown as "3.81". Reading back has to undo this exactly, so 381
// gives 150 again.
TEST_F(Pairs, MetricUnitsShowTimes254AndReadBack) {
  struct Case {
    LONG value;
    const char* shown;
  };
  const Case cases[] = {{100, "2.54"}, {150, "3.81"}, {0, "0.00"}, {1000, "25.40"}};
  for (const Case& c : cases) {
    ASSERT_EQ(ZDSetSpinNumber(dialog_, 0, 1000, kSpin, c.value, kInches, ZD_UNITS_METRIC), 0);
    EXPECT_EQ(text(kSpinEdit), c.shown);
    LONG lower = 0, upper = 0;
    // The upper limit 1000 is converted like the value: 1000 * 2.54 = 2540.
    ZDSpinGetRange(item(kSpin), &lower, &upper);
    EXPECT_EQ(upper, 2540) << "the limits are shown in metric too";
    // Starts at -1 so that the case with value 0 cannot pass when the call writes nothing.
    LONG back = -1;
    EXPECT_EQ(ZDGetSpinNumber(dialog_, 0, 1000, kSpin, kInches, ZD_UNITS_METRIC, 0, &back), 0);
    EXPECT_EQ(back, c.value) << c.shown;
  }
  // Without the metric code the value shows as given.
  ASSERT_EQ(ZDSetSpinNumber(dialog_, 0, 1000, kSpin, 100, kInches, 1), 0);
  EXPECT_EQ(text(kSpinEdit), "1.00");
  LONG digits = 0, decimals = 0;
  ZDSpinGetFormat(item(kSpin), &digits, &decimals);
  EXPECT_EQ(digits, 3);
  EXPECT_EQ(decimals, 2);
}

// A refused value must leave both halves as they were: 101 over a limit of 100 gives -24, and the
// pair still stands at 40.
TEST_F(Pairs, SetSpinNumberRefusesBadValuesAndDisablesAPairWithoutRoom) {
  ASSERT_EQ(ZDSetSpinNumber(dialog_, 0, 100, kSpin, 40, kPairs, 0), 0);
  EXPECT_EQ(ZDSetSpinNumber(dialog_, 0, 100, kSpin, 101, kPairs, 0), -24);
  EXPECT_EQ(text(kSpinEdit), "40") << "nothing changed";
  EXPECT_EQ(spin_pos(), 40);
  EXPECT_EQ(ZDSetSpinNumber(dialog_, 0, 100, kSpin, 40, nullptr, 0), -32502);
  EXPECT_EQ(boxes_.count(), 0u);
  // This is the one refusal here that raises a message box: the count is still 0 after the value
  // out of range and the null table, and 1 after the missing control.
  EXPECT_EQ(ZDSetSpinNumber(dialog_, 0, 100, kMissing, 40, kPairs, 0), -4);
  EXPECT_EQ(boxes_.count(), 1u);

  // Equal limits leave nothing to choose. The call succeeds all the same and disables both halves
  // instead of failing.
  ASSERT_EQ(ZDSetSpinNumber(dialog_, 0, 0, kSpin, 0, kPairs, 0), 0);
  EXPECT_FALSE(ui::enabled(item(kSpinEdit)));
  EXPECT_FALSE(ui::enabled(item(kSpin)));
  picture("pair_without_room");
  LONG value = 0;
  // A null result pointer and a null pair table have separate codes, -108 and -32502.
  EXPECT_EQ(ZDGetSpinNumber(dialog_, 0, 1, kSpin, kPairs, 0, 0, nullptr), -108);
  EXPECT_EQ(ZDGetSpinNumber(dialog_, 0, 1, kSpin, nullptr, 0, 0, &value), -32502);
}

// Typing alone may leave 120 in the edit. Leaving it pulls the text back to the limit 100, moves
// the spin there too and clears the edit's modify flag.
TEST_F(Pairs, ATypedValueIsClampedWhenTheEditLosesTheFocus) {
  ASSERT_EQ(ZDSetSpinNumber(dialog_, 0, 100, kSpin, 10, kPairs, 0), 0);
  ui::type(item(kSpinEdit), "120");
  ui::tab_away(item(kSpinEdit));
  EXPECT_EQ(text(kSpinEdit), "100");
  EXPECT_EQ(spin_pos(), 100);
  EXPECT_EQ(SendMessageA(item(kSpinEdit), EM_GETMODIFY, 0, 0), 0);
  picture("pair_clamped");

  // Starts as FALSE so that the TRUE checked below must come from the call.
  BOOL handled = FALSE;
  EXPECT_EQ(ZDEditKillFocus(dialog_, MAKEWPARAM(kSpinEdit, EN_CHANGE), 0, kPairs, &handled), 0);
  EXPECT_TRUE(handled) << "any notification is handled";
  EXPECT_EQ(ZDEditKillFocus(dialog_, 0, 0, kPairs, nullptr), -108);
}

// With an untouched edit the step shows the spin's position, 10 to 11. With a typed value the step
// counts from the text: 7 becomes 8 or 6 although the spin itself moved from 10. A step that would
// pass the limit, 100 to 101, leaves the text alone.
TEST_F(Pairs, SpinStepsFollowTheEdit) {
  struct Case {
    const char* name;
    bool reversed;
    const char* typed;  // null: the user typed nothing
    POINT at;
    const char* shown;
  };
  const Case cases[] = {
      {"untouched edit shows the spin's step", true, nullptr, {4, 3}, "11"},
      {"reversed first button adds to the typed value", true, "7", {4, 3}, "8"},
      {"reversed second button subtracts", true, "7", {4, 20}, "6"},
      {"plain first button subtracts from the typed value", false, "7", {4, 3}, "6"},
      {"typed past the limit stays typed", true, "100", {4, 3}, "100"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(ZDSetSpinNumber(dialog_, 0, 100, kSpin, 10, kPairs, 0), 0);
    SendMessageA(item(kSpin), ZDS_SETREVERSE, c.reversed, 0);
    if (c.typed != nullptr) {
      SetFocus(item(kSpinEdit));
      // Selecting all makes the first typed character replace the "10" that is shown. The focus
      // stays in the edit, so the typed value is not clamped before the spin steps.
      SendMessageA(item(kSpinEdit), EM_SETSEL, 0, -1);
      for (const char* t = c.typed; *t != '\0'; ++t) SendMessageA(item(kSpinEdit), WM_CHAR, *t, 0);
      ASSERT_NE(SendMessageA(item(kSpinEdit), EM_GETMODIFY, 0, 0), 0);
    }
    // The spin's own notification, as a press of the button gives it.
    const bool first = c.at.y < 10;
    // The first button of a reversed spin and the second of a plain one go up. The other two
    // combinations go down, as with the plain first button that turns 7 into 6.
    const bool up = first == c.reversed;
    // The spin moves before it notifies, so the dialog already finds the new position when the
    // command arrives.
    SendMessageA(item(kSpin), ZDS_SETPOS, 0, spin_pos() + (up ? 1 : -1));
    // The id travels in wParam and the button code in the high word of lParam, the layout that the
    // spin's own tests check.
    SendMessageA(dialog_, WM_COMMAND, kSpin, MAKELPARAM(0, first ? ZDS_CODE_FIRST : ZDS_CODE_SECOND));
    ui::settle();
    EXPECT_EQ(text(kSpinEdit), c.shown);
  }
}

// The same steps with real clicks: one on the upper half takes 10 to 11, two on the lower half
// take it to 9, and the edit and the spin agree at the end.
TEST_F(Pairs, ClickingTheSpinStepsTheEdit) {
  ASSERT_EQ(ZDSetSpinNumber(dialog_, 0, 100, kSpin, 10, kPairs, 0), 0);
  RECT r;
  GetClientRect(item(kSpin), &r);
  // Two pixels inside the edge stays within the wanted half whatever the height of the control.
  ui::click_at(item(kSpin), POINT{r.right / 2, 2});
  EXPECT_EQ(text(kSpinEdit), "11");
  ui::click_at(item(kSpin), POINT{r.right / 2, r.bottom - 2});
  ui::click_at(item(kSpin), POINT{r.right / 2, r.bottom - 2});
  EXPECT_EQ(text(kSpinEdit), "9");
  EXPECT_EQ(spin_pos(), 9);
}

// The unit code is packed into each measurement, 1 for inches and 4 for pixels, and has to come
// back from the getter along with the number.
TEST_F(Pairs, FunitPairsShowTheirUnit) {
  // 1.25 inches between 0 and 10 inches, with the row's two decimals.
  ASSERT_EQ(ZDSetUnitSpin(dialog_, funit(1, 0), funit(1, 10), kSpin, funit(1, 1.25), kInches), 0);
  EXPECT_EQ(text(kSpinEdit), "1.25");
  WORD units = 0;
  EXPECT_EQ(ZDSpinGetUnits(item(kSpin), &units), 0);
  EXPECT_EQ(units, 1);
  // Nothing tabs away before the getter runs, so it must pick up the typed 2.5 itself.
  ui::type(item(kSpinEdit), "2.5");
  Funit out = 0;
  ASSERT_EQ(ZDGetUnitSpin(dialog_, funit(1, 0), funit(1, 10), kSpin, kInches, &out), 0);
  WORD unit = 0;
  double value = 0;
  ASSERT_EQ(ZCLFunitCrack(out, &unit, &value), 0);
  EXPECT_EQ(unit, 1);
  EXPECT_DOUBLE_EQ(value, 2.5);

  // Pixels are whole numbers in five digits.
  ASSERT_EQ(ZDSetUnitSpin(dialog_, funit(4, 0), funit(4, 5000), kSpin, funit(4, 300), kInches), 0);
  // Pixels override the row's three digits and two decimals, otherwise 300 would show as "3.00".
  EXPECT_EQ(text(kSpinEdit), "300");
  LONG digits = 0, decimals = 0;
  ZDSpinGetFormat(item(kSpin), &digits, &decimals);
  EXPECT_EQ(digits, 5);
  EXPECT_EQ(decimals, 0);
  ASSERT_EQ(ZDGetUnitSpin(dialog_, funit(4, 0), funit(4, 5000), kSpin, kInches, &out), 0);
  ASSERT_EQ(ZCLFunitCrack(out, &unit, &value), 0);
  EXPECT_EQ(unit, 4);
  EXPECT_DOUBLE_EQ(value, 300);

  EXPECT_EQ(ZDSetUnitSpin(dialog_, funit(1, 0), funit(1, 1), kSpin, funit(1, 0), nullptr), -32502);
  EXPECT_EQ(ZDGetUnitSpin(dialog_, funit(1, 0), funit(1, 1), kSpin, kInches, nullptr), -108);
}

// Limits in the control's own unit are scaled by the decimals: 8.5 inches at two decimals is 850,
// while pixels stay whole. For limits in another unit only the sign counts: positive ones open to
// 1 and 1000000, negative ones to -1000000 and -1, and zero stays 0.
TEST_F(Pairs, UnitRangeOpensLimitsOfAnotherUnit) {
  struct Case {
    const char* name;
    WORD units;
    Funit minimum, maximum;
    LONG lower, upper;
  };
  const ZDNumberFormat format{3, 2};
  const Case cases[] = {
      {"inch limits of an inch control", 1, funit(1, 0.5), funit(1, 8.5), 50, 850},
      {"pixel limits of a pixel control", 4, funit(4, 10), funit(4, 2400), 10, 2400},
      {"inch limits of a pixel control", 4, funit(1, 0.5), funit(1, 8.5), 1, 1000000},
      {"negative limits of another unit", 4, funit(2, -1), funit(2, -2), -1000000, -1},
      {"zero limits of another unit", 1, funit(2, 0), funit(2, 0), 0, 0},
      {"a fraction cut towards zero", 2, funit(2, -1.239), funit(2, 1.239), -123, 123},
  };
  for (const Case& c : cases) {
    // No case expects 7, so a limit that the call leaves unwritten fails the check.
    LONG lower = 7, upper = 7;
    EXPECT_EQ(ZDUnitRange(c.units, c.minimum, c.maximum, &format, &lower, &upper), 0) << c.name;
    EXPECT_EQ(lower, c.lower) << c.name;
    EXPECT_EQ(upper, c.upper) << c.name;
  }
  LONG lower = 0, upper = 0;
  EXPECT_EQ(ZDUnitRange(1, funit(1, 0), funit(1, 1), nullptr, &lower, &upper), -108);
  EXPECT_EQ(ZDUnitRange(1, funit(1, 0), funit(1, 1), &format, &lower, nullptr), -108);
  EXPECT_EQ(ZDUnitRange(1, 0x09000000, funit(1, 1), &format, &lower, &upper), -198) << "a bad unit byte";
}

// A level is either a single bit or a custom number, marked by 0x8000 with the number in the low
// byte: 0x8023 holds 0x23, which is 35. The pair is enabled only for the custom entry.
TEST_F(Pairs, LevelCombosOfferFixedLevelsAndACustomNumber) {
  const ZDSpinPair& pair = kPairs[0];
  const DWORD mask = 0x8000 | 0x200 | 0xFF;
  ASSERT_EQ(ZDSetChoiceOrNumber(program(), dialog_, 0x8023, mask, pair.spinId, pair.editId, kPairs, kLevelCombo,
                                kLevels),
            0);
  EXPECT_EQ(text(kLevelCombo), "Custom");
  EXPECT_EQ(text(kSpinEdit), "35");
  EXPECT_TRUE(ui::enabled(item(kSpinEdit)));
  EXPECT_TRUE(ui::enabled(item(kSpin)));
  LONG value = 0;
  ui::type(item(kSpinEdit), "60");
  EXPECT_EQ(ZDGetChoiceOrNumber(program(), dialog_, 0, kSpin, kPairs, kLevelCombo, kLevels, &value), 0);
  EXPECT_EQ(value, 0x8000 | 60);
  picture("level_custom");

  // A fixed level shows its percentage, 42 for 0x8, in a disabled edit. The getter still returns
  // the level 0x8, not the 42 on show.
  ASSERT_EQ(ZDSetChoiceOrNumber(program(), dialog_, 0x8, mask, pair.spinId, pair.editId, kPairs, kLevelCombo, kLevels),
            0);
  EXPECT_EQ(text(kLevelCombo), "Level 4");
  EXPECT_EQ(text(kSpinEdit), "42");
  EXPECT_FALSE(ui::enabled(item(kSpinEdit)));
  EXPECT_FALSE(ui::enabled(item(kSpin)));
  EXPECT_EQ(ZDGetChoiceOrNumber(program(), dialog_, 0, kSpin, kPairs, kLevelCombo, kLevels, &value), 0);
  EXPECT_EQ(value, 0x8);
  picture("level_4");

  ASSERT_EQ(ZDSetChoiceOrNumber(program(), dialog_, 0x200, mask, pair.spinId, pair.editId, kPairs, kLevelCombo,
                                kLevels),
            0);
  EXPECT_EQ(text(kLevelCombo), "Default");
  EXPECT_EQ(text(kSpinEdit), "50");
  // The custom entry only where the mask offers it.
  EXPECT_EQ(ZDSetChoiceOrNumber(program(), dialog_, 0x8023, 0xFF, pair.spinId, pair.editId, kPairs, kLevelCombo,
                                kLevels),
            -4);
  EXPECT_EQ(ZDGetChoiceOrNumber(program(), dialog_, 0, kSpin, kPairs, kLevelCombo, kLevels, nullptr), -108);
}

// The eight low bits spread over 0 to 100 in sevenths, but no single rounding rule gives them all:
// 0x4 is 28 for 28.57, while 0x40 is 86 for 85.71. The other values tried, among them 0 and two
// bits at once, give 50.
TEST_F(Pairs, LevelPercentages) {
  const std::pair<LONG, LONG> cases[] = {{0x1, 0},   {0x2, 14},  {0x4, 28},  {0x8, 42},  {0x10, 57},  {0x20, 71},
                                         {0x40, 86}, {0x80, 100}, {0x100, 50}, {0x200, 50}, {0x3, 50}, {0, 50}};
  for (const auto& [level, percent] : cases) EXPECT_EQ(ZDUnitIndex(level), percent) << level;
}

TEST_F(Pairs, TrackbarPairsFollowTheThumbAndTheEdit) {
  HWND track = item(kTrack);
  ASSERT_EQ(ZDSetRangeNumber(dialog_, 0, 255, kTrack, 128, kPairs, 0), 0);
  EXPECT_EQ(ui::position(track), 128);
  EXPECT_EQ(text(kTrackEdit), "128");
  // The 9 makes sure that the expected 0 decimals were really written.
  WORD digits = 0, decimals = 9;
  EXPECT_EQ(ZDGetWindowWordPair(track, &digits, &decimals), 0);
  EXPECT_EQ(digits, 3);
  EXPECT_EQ(decimals, 0);

  ui::drag_trackbar(track, 200);
  EXPECT_EQ(text(kTrackEdit), "200") << "the edit follows the thumb";
  LONG value = 0;
  EXPECT_EQ(ZDGetRangeNumber(dialog_, 0, 255, kTrack, kPairs, 0, 0, &value), 0);
  EXPECT_EQ(value, 200);

  // As with the spin, 300 stays in the edit only until the focus leaves. Then the text and the
  // thumb both go to 255.
  ui::type(item(kTrackEdit), "300");
  ui::tab_away(item(kTrackEdit));
  EXPECT_EQ(text(kTrackEdit), "255");
  EXPECT_EQ(ui::position(track), 255);
  picture("trackbar_pair");

  LONG lower = 0, upper = 0;
  EXPECT_EQ(ZDRangeGetLimits(track, &lower, &upper), 0);
  EXPECT_EQ(lower, 0);
  EXPECT_EQ(upper, 255);
  EXPECT_EQ(ZDRangeSetPos(track, 17), 0);
  EXPECT_EQ(ZDRangeGetPos(track, &value), 0);
  EXPECT_EQ(value, 17);
  EXPECT_EQ(ZDRangeGetPos(track, nullptr), -108);
  // Equal limits disable a trackbar pair just as they do a spin pair, and the call still succeeds.
  EXPECT_EQ(ZDSetRangeNumber(dialog_, 10, 10, kTrack, 10, kPairs, 0), 0);
  EXPECT_FALSE(ui::enabled(track));
  EXPECT_FALSE(ui::enabled(item(kTrackEdit)));
}

// The flag chooses the column: TRUE looks for the control's id, FALSE for the edit's. An id that
// is not in the table is no error, so a caller has to compare the row with the end row, here 2.
TEST_F(Pairs, LookupsFallToTheEndRow) {
  INT row = -1;
  EXPECT_EQ(ZDFindSpinPair(kPairs, kTrack, TRUE, &row), 0);
  EXPECT_EQ(row, 1);
  EXPECT_EQ(ZDFindRangePair(kPairs, kSpinEdit, FALSE, &row), 0);
  EXPECT_EQ(row, 0);
  EXPECT_EQ(ZDFindSpinPair(kPairs, kMissing, TRUE, &row), 0);
  EXPECT_EQ(row, 2) << "the end row";
  EXPECT_EQ(ZDFindSpinPair(nullptr, kSpin, TRUE, &row), -108);
  EXPECT_EQ(ZDFindSpinPair(kPairs, kSpin, TRUE, nullptr), -108);
}

}  // namespace
}  // namespace zdtest
