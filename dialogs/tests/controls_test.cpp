// The control helpers on a live dialog: items, texts, combo and list boxes,
// buttons, numbers as text, boxes and strings, and the file dialogs.

#include <string>
#include <vector>

#include "helpers_fixture.h"
#include "test_files.h"

namespace zdtest {
namespace {

using Items = std::vector<std::string>;

// Runs the control helpers against live controls in the fixture's dialog and compares three
// things: the status returned, the control's state as the ui functions read it, and the message
// boxes that boxes_ recorded. Some helpers fail silently and others put up a box, so the box
// counts are part of what is tested. Many checks build on the state left by earlier calls in the
// same test, so their order matters. FileDialogs extends the fixture with a policy that answers
// file dialogs from prepared data and keeps the requests.
class ControlHelpers : public HelpersTest {};

// ---- Items ------------------------------------------------------------------

TEST_F(ControlHelpers, EnableAndShowReportMissingControlsTheirOwnWay) {
  EXPECT_EQ(ZDEnableItem(dialog_, kEdit, FALSE), 0);
  EXPECT_FALSE(ui::enabled(item(kEdit)));
  EXPECT_EQ(ZDEnableItem(dialog_, kEdit, TRUE), 0);
  EXPECT_TRUE(ui::enabled(item(kEdit)));
  EXPECT_EQ(ZDEnableItem(dialog_, kMissing, TRUE), -25);
  EXPECT_EQ(boxes_.count(), 0u) << "a missing control to enable is silent";

  // kMissing stands between two real controls, so the list shows both sides of the failure:
  // kCheck1 is already disabled and stays so, while kCheck2 is not reached. ZD_END closes the
  // list.
  const INT list[] = {kCheck1, kMissing, kCheck2, ZD_END};
  EXPECT_EQ(ZDEnableItems(dialog_, list, FALSE), -25);
  EXPECT_FALSE(ui::enabled(item(kCheck1)));
  EXPECT_TRUE(ui::enabled(item(kCheck2))) << "the walk stops at the first failure";
  EXPECT_EQ(ZDEnableItems(dialog_, nullptr, FALSE), -32502);

  const INT shown[] = {kStatic, kCheck3, ZD_END};
  EXPECT_EQ(ZDShowItems(dialog_, shown, FALSE), 0);
  EXPECT_FALSE(ui::visible(item(kStatic)));
  EXPECT_FALSE(ui::visible(item(kCheck3)));
  EXPECT_EQ(ZDShowItem(dialog_, kStatic, TRUE), 0);
  EXPECT_TRUE(ui::visible(item(kStatic)));
  // A null list answers -108 here but -32502 from ZDEnableItems, so the two statuses are not
  // interchangeable.
  EXPECT_EQ(ZDShowItems(dialog_, nullptr, TRUE), -108);
  EXPECT_EQ(ZDShowItem(dialog_, kMissing, TRUE), -4);
  // The single box comes from showing the missing control. Enabling it failed without one.
  EXPECT_EQ(boxes_.texts(), Items{"Internal data corruption"});
}

TEST_F(ControlHelpers, CenterWindowCentresAndKeepsTheCornerOnTheScreen) {
  RECT r;
  ASSERT_EQ(ZDCenterWindow(dialog_, 0), 0);
  GetWindowRect(dialog_, &r);
  // The size is kept for the second half of the test, which checks that centring moves the dialog
  // without resizing it.
  const int width = r.right - r.left, height = r.bottom - r.top;
  EXPECT_EQ(r.left, (GetSystemMetrics(SM_CXSCREEN) - width) / 2);
  EXPECT_EQ(r.top, (GetSystemMetrics(SM_CYSCREEN) - height) / 2);

  // On a reference window smaller than the dialog, near the screen's corner.
  HWND small = CreateWindowExA(0, "Static", "", WS_POPUP | WS_VISIBLE, 10, 20, 40, 30, 0, 0, 0, nullptr);
  // The small window's centre is at 10 + 40/2 = 30 and 20 + 30/2 = 35. A dialog wider than 60 and
  // taller than 70 would get a negative corner there, and the helper holds it at 0, 0.
  ASSERT_EQ(ZDCenterWindow(dialog_, small), 0);
  GetWindowRect(dialog_, &r);
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right - r.left, width) << "the size stays";
  DestroyWindow(small);
}

// ---- Texts ------------------------------------------------------------------

TEST_F(ControlHelpers, TextsOfWindowsAndControls) {
  EXPECT_EQ(ZDSetWindowText(dialog_, "Settings"), 0);
  EXPECT_EQ(ui::text(dialog_), "Settings");
  EXPECT_EQ(ZDSetWindowText(dialog_, ""), 0);
  EXPECT_EQ(ui::text(dialog_), "Settings") << "an empty text changes nothing";
  // A control id is passed where a window handle belongs, so the call has no window to work on.
  EXPECT_EQ(ZDSetWindowText(kMissing, "x"), -24);
  EXPECT_EQ(ZDSetWindowText(dialog_, nullptr), -108);

  EXPECT_EQ(ZDSetItemText(dialog_, kEdit, "abc"), 0);
  EXPECT_EQ(ZDSetItemText3(dialog_, kStatic, "label"), 0);
  EXPECT_EQ(text(kStatic), "label");
  EXPECT_EQ(ZDSetItemText(dialog_, kMissing, "abc"), -24);
  EXPECT_EQ(ZDSetEditText(dialog_, kEdit, nullptr), -24);

  // Three bytes take two characters and the terminator. The cut still answers 0, so a caller
  // cannot learn from the status that text was lost.
  char buffer[3] = "";
  EXPECT_EQ(ZDGetItemText(dialog_, kEdit, buffer, sizeof buffer), 0);
  EXPECT_STREQ(buffer, "ab") << "cut to the buffer";
  EXPECT_EQ(ZDGetItemText(dialog_, kMissing, buffer, sizeof buffer), -24);
  // The two getters differ on a null buffer: the item version answers -24, the edit version -108,
  // both without a box.
  EXPECT_EQ(ZDGetItemText(dialog_, kEdit, nullptr, 10), -24);
  EXPECT_EQ(ZDGetEditText(dialog_, kEdit, nullptr, 10), -108);
  EXPECT_EQ(boxes_.count(), 0u);
  // For a missing control the edit version puts up a box, while the item version above was silent.
  // The count is checked before and after to tie the box to this call.
  EXPECT_EQ(ZDGetEditText(dialog_, kMissing, buffer, sizeof buffer), -4);
  EXPECT_EQ(boxes_.count(), 1u);
}

TEST_F(ControlHelpers, CaptionJoinsTwoTextsUpTo255Characters) {
  struct Case {
    std::string first, second;
    ZERR status;
    std::string caption;
  };
  // The joining space counts too: 127 + 1 + 127 is 255 and is accepted, 127 + 1 + 128 is 256 and
  // is refused.
  const std::string a127(127, 'a'), b127(127, 'b'), b128(128, 'b');
  const Case cases[] = {
      {"Scanner", "Properties", 0, "Scanner Properties"},
      {a127, b127, 0, a127 + " " + b127},  // exactly 255 characters
      {a127, b128, -32506, a127 + " " + b127},  // one more: refused, the caption stays
  };
  // The rows depend on their order. The last one is refused and expects the caption of the row
  // before it to be still there.
  for (const Case& c : cases) {
    EXPECT_EQ(ZDSetCaption(dialog_, c.first.c_str(), c.second.c_str()), c.status) << c.caption.size();
    EXPECT_EQ(ui::text(dialog_), c.caption);
  }
}

// ---- Combo boxes ------------------------------------------------------------

TEST_F(ControlHelpers, FillComboMaskedOffersTheMaskAndSelectsTheCurrentValue) {
  HWND combo = item(kCombo);
  // The mask 0x5 is 0x1 and 0x4, so Red and Blue pass and Green, 0x2, does not. Gray has the value
  // 0 and is listed as well. The current value 0x4 selects Blue, row 1.
  ASSERT_EQ(ZDFillComboMasked(program(), dialog_, kCombo, kColours, 0x5, 0x4), 0);
  EXPECT_EQ(ui::items(combo), (Items{"Red", "Blue", "Gray"})) << "0 is offered whatever the mask";
  EXPECT_EQ(ui::selection(combo), 1);
  EXPECT_TRUE(ui::enabled(combo));

  // A fill replaces the rows of the fill before it: Red and Blue are gone although the combo was
  // not emptied here.
  ASSERT_EQ(ZDFillComboMasked(program(), dialog_, kCombo, kColours, 0x2, 0x2), 0);
  EXPECT_EQ(ui::items(combo), (Items{"Green", "Gray"}));
  // No colour has the bit 0x8, so Gray is left alone in the list.
  ASSERT_EQ(ZDFillComboMasked(program(), dialog_, kCombo, kColours, 0x8, 0), 0);
  EXPECT_EQ(ui::items(combo), Items{"Gray"});
  EXPECT_FALSE(ui::enabled(combo)) << "one row is no choice";
  EXPECT_EQ(boxes_.count(), 0u);
  picture("combo_one_row");
}

TEST_F(ControlHelpers, FillComboMaskedFailures) {
  HWND combo = item(kCombo);
  // The current value's bit is outside the mask: filled, nothing selected.
  EXPECT_EQ(ZDFillComboMasked(program(), dialog_, kCombo, kColours, 0x3, 0x4), -4);
  // The mask 0x3 lets Red and Green in but not Blue, the current value 0x4. The call answers -4
  // and yet the rows remain, so a failure status does not mean an untouched combo.
  EXPECT_EQ(ui::items(combo), (Items{"Red", "Green", "Gray"}));
  EXPECT_EQ(ui::selection(combo), -1);
  EXPECT_EQ(boxes_.texts(), Items{"Internal data corruption"});

  boxes_.clear();
  // With no row to offer, the fill fails with a box and leaves the combo empty and disabled.
  EXPECT_EQ(ZDFillComboMasked(program(), dialog_, kCombo, kNoChoices, 0xFF, 0), -4);
  EXPECT_TRUE(ui::items(combo).empty());
  EXPECT_FALSE(ui::enabled(combo));
  EXPECT_EQ(boxes_.count(), 1u);

  boxes_.clear();
  EXPECT_EQ(ZDFillComboMasked(program(), dialog_, kMissing, kColours, 0xFF, 0), -4);
  EXPECT_EQ(boxes_.count(), 1u);

  // A string missing from the table ends the fill after the rows before it.
  const ZDChoice broken[] = {{0x1, kRed}, {0x2, kNoString}, {0x4, kBlue}, {ZD_END, 0}};
  boxes_.clear();
  // Red matches the current value, but the failed load still decides the status. Blue, after the
  // bad row, is not added, and the failure is reported with one box.
  EXPECT_EQ(ZDFillComboMasked(program(), dialog_, kCombo, broken, 0xFF, 0x1), -4);
  EXPECT_EQ(ui::items(combo), Items{"Red"});
  EXPECT_EQ(boxes_.count(), 1u);
}

TEST_F(ControlHelpers, ComboChoiceComparesTextsWithoutCase) {
  // Typing puts text in the edit part, which the helper compares with the table's strings: "bLuE"
  // finds Blue, 0x4.
  ui::type(item(kComboEdit), "bLuE");
  LONG value = -1;
  EXPECT_EQ(ZDGetComboChoice(program(), dialog_, kComboEdit, kColours, &value), 0);
  EXPECT_EQ(value, 0x4);
  ui::type(item(kComboEdit), "Purple");
  // A text that matches no row also succeeds and gives 0. That is Gray's value too, so the result
  // alone does not tell the two apart.
  EXPECT_EQ(ZDGetComboChoice(program(), dialog_, kComboEdit, kColours, &value), 0);
  EXPECT_EQ(value, 0);
  // A table that starts with its end row answers 0.
  value = -1;
  // The value was reset to -1 first, so the 0 shows that the helper writes its output for an empty
  // table too.
  EXPECT_EQ(ZDGetComboChoice(program(), dialog_, kComboEdit, kNoChoices, &value), 0);
  EXPECT_EQ(value, 0);
  EXPECT_EQ(ZDGetComboChoice(program(), dialog_, kComboEdit, nullptr, &value), -108);
  EXPECT_EQ(ZDGetComboChoice(program(), dialog_, kComboEdit, kColours, nullptr), -108);

  // The selection's text wins over the edit's.
  ASSERT_EQ(ZDFillComboMasked(program(), dialog_, kComboEdit, kColours, 0x7, 0x2), 0);
  EXPECT_EQ(ZDGetComboChoice(program(), dialog_, kComboEdit, kColours, &value), 0);
  EXPECT_EQ(value, 0x2);
}

TEST_F(ControlHelpers, ComboDataKeepsValuesAsItemData) {
  HWND combo = item(kCombo);
  // There is no mask here, so the whole table is listed, and each row's value travels with it as
  // item data. The current value 0x4 selects Blue, row 2.
  ASSERT_EQ(ZDFillComboData(program(), dialog_, kCombo, kColours, 0x4), 0);
  EXPECT_EQ(ui::items(combo), (Items{"Red", "Green", "Blue", "Gray"}));
  EXPECT_EQ(ui::selection(combo), 2);
  LONG value = 0;
  EXPECT_EQ(ZDGetComboData(dialog_, kCombo, &value), 0);
  EXPECT_EQ(value, 0x4);
  ASSERT_TRUE(ui::select(combo, "Gray"));
  EXPECT_EQ(ZDGetComboData(dialog_, kCombo, &value), 0);
  EXPECT_EQ(value, 0);

  // Nothing selected reads item 0.
  ASSERT_EQ(ZDFillComboData(program(), dialog_, kCombo, kColours, 0x40), 0);
  // No row has the value 0x40. Unlike the masked fill, this one succeeds and just selects nothing,
  // and the read below then gives Red's 0x1.
  EXPECT_EQ(ui::selection(combo), -1);
  EXPECT_EQ(ZDGetComboData(dialog_, kCombo, &value), 0);
  EXPECT_EQ(value, 0x1);

  // A one-row table disables the combo here as well, even though its row matches the current
  // value.
  const ZDChoice one[] = {{0x8, kRed}, {ZD_END, 0}};
  ASSERT_EQ(ZDFillComboData(program(), dialog_, kCombo, one, 0x8), 0);
  EXPECT_FALSE(ui::enabled(combo));
  EXPECT_EQ(ZDGetComboData(dialog_, kMissing, &value), -24);
  EXPECT_EQ(ZDGetComboData(dialog_, kCombo, nullptr), -108);
  EXPECT_EQ(boxes_.count(), 0u);
}

// ---- List boxes -------------------------------------------------------------

TEST_F(ControlHelpers, ListsShowTheirMaskAndGiveTheSelectionBackAsAMask) {
  HWND list = item(kList);
  // The selected bits come before the mask: 0x6 lists Green and Blue, and 0x4 selects Blue, row 1.
  // Gray's 0 is not listed, which differs from the combo fill.
  ASSERT_EQ(ZDFillListMasked(program(), dialog_, kList, kColours, 0x4, 0x6), 0);
  EXPECT_EQ(ui::items(list), (Items{"Green", "Blue"}));
  EXPECT_EQ(ui::selections(list), std::vector<int>{1});
  EXPECT_TRUE(ui::enabled(list));
  // The list takes several selections, so this adds Green to Blue and the selection mask becomes
  // 0x2 | 0x4 = 0x6.
  ASSERT_TRUE(ui::select_index(list, 0));
  DWORD mask = 0;
  EXPECT_EQ(ZDGetListSelMask(dialog_, kList, &mask), 0);
  EXPECT_EQ(mask, 0x6u);
  EXPECT_EQ(ZDGetListAllMask(dialog_, kList, &mask), 0);
  EXPECT_EQ(mask, 0x6u);
  picture("list_masked");

  // A mask that matches no row empties and disables the list but counts as success. The masked
  // combo fill treats an empty result as a failure.
  ASSERT_EQ(ZDFillListMasked(program(), dialog_, kList, kColours, 0, 0x10), 0);
  EXPECT_TRUE(ui::items(list).empty());
  EXPECT_FALSE(ui::enabled(list));
  EXPECT_EQ(ZDGetListSelMask(dialog_, kList, &mask), 0);
  EXPECT_EQ(mask, 0u);
  ASSERT_EQ(ZDFillListMasked(program(), dialog_, kList, kNoChoices, 0, 0xFF), 0);
  EXPECT_FALSE(ui::enabled(list));

  // This fill takes just the mask and no selection. The value 0x5 lists Red and Blue, and the mask
  // of all rows adds up to 0x5 again.
  ASSERT_EQ(ZDFillListFlags(program(), dialog_, kSingleList, kColours, 0x5), 0);
  EXPECT_EQ(ui::items(item(kSingleList)), (Items{"Red", "Blue"}));
  EXPECT_EQ(ZDGetListAllMask(dialog_, kSingleList, &mask), 0);
  EXPECT_EQ(mask, 0x5u);
  EXPECT_EQ(ZDGetListSelMask(dialog_, kSingleList, &mask), -1) << "a single-selection list lists no selection";
  EXPECT_EQ(ZDFillListFlags(program(), dialog_, kSingleList, nullptr, 0x5), -24);
  EXPECT_EQ(ZDFillListFlags(program(), 0, kSingleList, kColours, 0x5), -24);
  EXPECT_EQ(ZDGetListSelMask(dialog_, kMissing, &mask), -24);
  EXPECT_EQ(ZDGetListSelMask(dialog_, kList, nullptr), -108);
  EXPECT_EQ(boxes_.count(), 0u);
  // Of the failures in this test, this is the one that puts up a box. The count of 0 just before
  // it proves the others silent.
  EXPECT_EQ(ZDFillListMasked(program(), dialog_, kMissing, kColours, 0, 1), -4);
  EXPECT_EQ(boxes_.count(), 1u);
}

TEST_F(ControlHelpers, ListStringsAndChoiceLookup) {
  // The strings lie one after another, each with its own zero, and an empty string ends the run.
  // The literal's implicit terminator supplies that last zero.
  ASSERT_EQ(ZDFillListStrings(dialog_, kSingleList, "first\0second\0third\0"), 0);
  EXPECT_EQ(ui::items(item(kSingleList)), (Items{"first", "second", "third"}));
  // The run starts with its end mark, so the old rows are removed, none are added and the call
  // still succeeds.
  ASSERT_EQ(ZDFillListStrings2(dialog_, kSingleList, "\0"), 0);
  EXPECT_TRUE(ui::items(item(kSingleList)).empty());
  EXPECT_EQ(ZDFillListStrings(dialog_, kMissing, "a\0"), -4);

  INT at = 0;
  // The answer is a position in the table, not a value: 0x4 is in row 2. A value that is not found
  // also returns 0 and sets -1, so callers must look at the position.
  EXPECT_EQ(ZDFindChoice(kColours, 0x4, &at), 0);
  EXPECT_EQ(at, 2);
  EXPECT_EQ(ZDFindChoice(kColours, 0x40, &at), 0);
  EXPECT_EQ(at, -1);
  EXPECT_EQ(ZDFindChoice(kColours, 0x4, nullptr), -108);
}

// ---- Buttons ----------------------------------------------------------------

const ZDButtonChoice kChecks[] = {{0x1, kCheck1}, {0x2, kCheck2}, {0x4, kCheck3}, {ZD_END, 0}};
// These values share bits: 10 is 01010 and 30 is 11110 in binary. They have to be compared as
// whole numbers, not tested as flags like those of kChecks.
const ZDButtonChoice kRadios[] = {{10, kRadio1}, {20, kRadio2}, {30, kRadio3}, {ZD_END, 0}};

TEST_F(ControlHelpers, CheckGroupNeedsOneSelectedBitAndAMask) {
  // The mask 0x3 enables kCheck1 and kCheck2, and 0x2 checks kCheck2. The bit 0x4 is missing from
  // the mask, so kCheck3 is disabled.
  ASSERT_EQ(ZDSetCheckGroup(dialog_, kChecks, 0x3, 0x2), 0);
  EXPECT_EQ(ui::check(item(kCheck1)), 0);
  EXPECT_EQ(ui::check(item(kCheck2)), 1);
  EXPECT_TRUE(ui::enabled(item(kCheck1)));
  EXPECT_FALSE(ui::enabled(item(kCheck3))) << "outside the mask";

  // No bit and two bits are both refused: the group holds exactly one choice.
  for (LONG selected : {0x0, 0x3}) {
    EXPECT_EQ(ZDSetCheckGroup(dialog_, kChecks, 0x7, selected), -24) << selected;
  }
  EXPECT_EQ(ZDSetCheckGroup(dialog_, kChecks, 0, 0x1), -24);
  // These are still the results of the first call. The refused calls with the mask 0x7 would have
  // enabled kCheck3 had they got as far as the buttons.
  EXPECT_EQ(ui::check(item(kCheck2)), 1) << "no button was touched";
  EXPECT_FALSE(ui::enabled(item(kCheck3)));
  EXPECT_EQ(ZDSetCheckGroup(dialog_, nullptr, 1, 1), -108);

  LONG value = 0;
  // The radio reader also works on check boxes, because it returns the table value of the checked
  // button.
  EXPECT_EQ(ZDGetRadioGroup(dialog_, kChecks, &value), 0);
  EXPECT_EQ(value, 0x2);
}

TEST_F(ControlHelpers, RadioGroupsAndSingleButtons) {
  ASSERT_EQ(ZDSetRadioGroup(dialog_, kRadios, 30), 0);
  EXPECT_EQ(ui::check(item(kRadio3)), 1);
  ui::click(item(kRadio2));
  LONG value = 0;
  EXPECT_EQ(ZDGetRadioGroup(dialog_, kRadios, &value), 0);
  EXPECT_EQ(value, 20);
  // No row equals 99, which clears the group and is no error. A test by bits would have matched,
  // since 99 & 10 is 2.
  ASSERT_EQ(ZDSetRadioGroup(dialog_, kRadios, 99), 0);
  EXPECT_EQ(ZDGetRadioGroup(dialog_, kRadios, &value), 0);
  EXPECT_EQ(value, 0) << "none checked";
  EXPECT_EQ(ZDGetRadioGroup(0, kRadios, &value), -24);
  EXPECT_EQ(ZDGetRadioGroup(dialog_, nullptr, &value), -108);

  // FALSE is the enabled state and TRUE the check mark, as the reads below show. A disabled button
  // can still be read.
  ASSERT_EQ(ZDSetCheck(dialog_, kCheck1, FALSE, TRUE), 0);
  DWORD checked = 0;
  EXPECT_EQ(ZDGetCheck(dialog_, kCheck1, &checked), 0);
  EXPECT_EQ(checked, 1u);
  EXPECT_FALSE(ui::enabled(item(kCheck1)));
  EXPECT_EQ(ZDGetCheck(dialog_, kMissing, &checked), -4);
  EXPECT_EQ(boxes_.count(), 0u) << "reading a missing button is silent";
  EXPECT_EQ(ZDSetCheck(dialog_, kMissing, TRUE, TRUE), -4);
  EXPECT_EQ(boxes_.count(), 1u);
}

// ---- Numbers ----------------------------------------------------------------

TEST_F(ControlHelpers, TypedNumbersAreClampedToTheirLimits) {
  struct Case {
    const char* typed;
    ZDNumberFormat format;
    LONG minimum, maximum, value;
  };
  // Values count in units of the last decimal: "12.5" with two decimals is 1250, and "-3.5" with
  // one is -35. A number outside the limits moves to the nearer one, so 99999 becomes 750 and -5
  // becomes 0. Empty text ends at the minimum, 10.
  const Case cases[] = {
      {"99999", {8, 0}, 0, 750, 750},
      {"-5", {8, 0}, 0, 750, 0},
      {"12.5", {3, 2}, 0, 10000, 1250},
      {"1.999", {3, 2}, 0, 10000, 199},  // further decimals are dropped
      {"", {3, 0}, 10, 20, 10},
      {"-3.5", {3, 1}, -100, 100, -35},
  };
  for (const Case& c : cases) {
    // The text is set directly, because ZDSetItemNumber would refuse values outside the limits.
    SetWindowTextA(item(kEdit), c.typed);
    // The start value lies outside the limits of each row, so an output the helper did not write
    // would show.
    LONG value = 12345;
    EXPECT_EQ(ZDGetItemNumber(dialog_, kEdit, &c.format, c.minimum, c.maximum, 0, &value), 0) << c.typed;
    EXPECT_EQ(value, c.value) << c.typed;
  }
  const ZDNumberFormat f{3, 0};
  LONG value = 0;
  EXPECT_EQ(ZDGetItemNumber(dialog_, kEdit, nullptr, 0, 1, 0, &value), -108);
  EXPECT_EQ(ZDGetItemNumber(dialog_, kEdit, &f, 0, 1, 0, nullptr), -108);
  EXPECT_EQ(ZDGetItemNumber(dialog_, kMissing, &f, 0, 1, 0, &value), -24);
}

TEST_F(ControlHelpers, NumbersAreWrittenWithAPointWhateverTheLocale) {
  // A user whose decimal separator is a comma.
  ztest::write_file(ztest::native("C:\\WINDOWS\\WIN.INI"), "[intl]\r\nsDecimal=,\r\nsThousand=.\r\n");
  // Three digits before the point and two after it, so 1250 is written as 12.50 and the field
  // accepts 3 + 1 + 2 = 6 characters.
  const ZDNumberFormat format{3, 2};
  ASSERT_EQ(ZDSetItemNumber(dialog_, kEdit, 1250, &format, 0, 99999), 0);
  EXPECT_EQ(text(kEdit), "12.50");
  EXPECT_EQ(SendMessageA(item(kEdit), EM_GETLIMITTEXT, 0, 0), 6) << "digits, point and decimals";
  LONG value = 0;
  ASSERT_EQ(ZDGetItemNumber(dialog_, kEdit, &format, 0, 99999, 0, &value), 0);
  EXPECT_EQ(value, 1250);
  // The profile written above swaps the two separators, yet both calls still answer the fixed
  // ones.
  char point = 0, thousands = 0;
  EXPECT_EQ(ZDDecimalChar(&point), 0);
  EXPECT_EQ(ZDThousandsChar(&thousands), 0);
  EXPECT_EQ(point, '.');
  EXPECT_EQ(thousands, ',');

  // A value outside its limits leaves the text as it was.
  EXPECT_EQ(ZDSetItemNumber(dialog_, kEdit, 100000, &format, 0, 99999), -24);
  EXPECT_EQ(text(kEdit), "12.50");
}

TEST_F(ControlHelpers, NumberToTextChecksLimitsAndRoom) {
  struct Case {
    ZDNumberFormat format;
    LONG value;
    INT size;
    ZERR status;
    const char* text;
  };
  // The limits are -100 to 2000 for all rows, and the size includes the terminator. Format {3, 2}
  // can need 3 + 1 + 2 = 6 characters and so 7 bytes. Six bytes are refused although "12.50"
  // itself would fit, because the room is checked for the format and not for the value.
  const Case cases[] = {
      {{3, 2}, 1250, 7, 0, "12.50"},
      {{3, 2}, 1250, 6, -24, ""},  // the longest text is 6 characters
      {{5, 0}, 42, 6, 0, "42"},
      {{5, 0}, 2001, 6, -24, ""},  // above the maximum
      {{3, 1}, -35, 6, 0, "-3.5"},
  };
  for (const Case& c : cases) {
    // The buffer starts empty, so the refused rows, which expect "", also show that nothing was
    // written.
    char buffer[16] = "";
    EXPECT_EQ(ZDNumberToText(buffer, &c.format, -100, 2000, c.value, c.size), c.status) << c.value;
    EXPECT_STREQ(buffer, c.text);
  }
  const ZDNumberFormat f{3, 0};
  EXPECT_EQ(ZDNumberToText(nullptr, &f, 0, 1, 0, 8), -108);
  EXPECT_EQ(ZDTextToNumber(nullptr, &f, 0, 1, nullptr), -108);
  char text[] = "1,5";
  EXPECT_EQ(ZDDelocalizeNumber(text), 0);
  EXPECT_STREQ(text, "1,5") << "the separators are the fixed ones";
  EXPECT_EQ(ZDLocalizeNumber(nullptr), -108);
}

// ---- Boxes and strings ------------------------------------------------------

TEST_F(ControlHelpers, StringsLoadOnlyWhenTheyFit) {
  // Eighty bytes take 79 characters and the terminator. A string one longer is refused with a box,
  // not cut as ZDGetItemText does.
  char buffer[80] = "";
  EXPECT_EQ(ZDLoadString(program(), k79Chars, buffer, sizeof buffer), 0);
  EXPECT_EQ(std::string(buffer), std::string(79, 'x'));
  EXPECT_EQ(boxes_.count(), 0u);
  EXPECT_EQ(ZDLoadString(program(), k80Chars, buffer, sizeof buffer), -4);
  EXPECT_EQ(boxes_.texts(), Items{"Internal data corruption"});
  EXPECT_EQ(ZDLoadString(program(), kNoString, buffer, sizeof buffer), -4);
  EXPECT_EQ(boxes_.count(), 2u);

  boxes_.clear();
  // Bad arguments are turned down without a box. A box appears when the string itself is missing
  // or too long.
  EXPECT_EQ(ZDLoadString(program(), 0, buffer, sizeof buffer), -24);
  EXPECT_EQ(ZDLoadString(program(), kRed, buffer, 0), -24);
  EXPECT_EQ(ZDLoadString(0, kRed, buffer, sizeof buffer), -24);
  EXPECT_EQ(ZDLoadString(program(), kRed, nullptr, 10), -108);
  EXPECT_EQ(boxes_.count(), 0u);
}

TEST_F(ControlHelpers, WarningBoxesBeepAndShowTheirText) {
  EXPECT_EQ(ZDWarningBox("Paper jam"), 0);
  ZDStatusBox(-52);
  // Zeroed except for the instance, which is where the warning string is loaded from.
  ZDModuleDialogRequest request{};
  request.instance = program();
  EXPECT_EQ(ZDWarningBoxId(&request, kWarning), 0);
  EXPECT_EQ(boxes_.texts(), (Items{"Paper jam", "User cancelled operation", "Check the paper guides"}));
  EXPECT_EQ(boxes_.beeps(), 3u);
  UINT type = 0;
  zwin_test_message_beeps(&type);
  EXPECT_EQ(type, static_cast<UINT>(MB_ICONEXCLAMATION));

  // A missing string gives -4 without a box here, while ZDLoadString put one up for the same id.
  // The count stays at the three boxes shown above.
  EXPECT_EQ(ZDWarningBoxId(&request, kNoString), -4);
  EXPECT_EQ(ZDWarningBoxId(nullptr, kWarning), -108);
  EXPECT_EQ(boxes_.count(), 3u);
}

// ---- File dialogs -----------------------------------------------------------

class FileDialogs : public ControlHelpers {
 protected:
  // The policy outlives the fixture unless it is removed, and its lambda holds this. It has to go
  // before the object does.
  void TearDown() override {
    ui::set_file_dialog_policy(nullptr);
    ControlHelpers::TearDown();
  }
  // Installs a policy that records each request and gives the same answer to it. The answer is
  // captured by value, so the caller's copy may go out of scope, and a later call replaces the
  // policy but keeps the recorded requests.
  void answer(const ui::FileDialogAnswer& a) {
    ui::set_file_dialog_policy([this, a](const ui::FileDialogRequest& r) {
      requests_.push_back(r);
      return a;
    });
  }
  std::vector<ui::FileDialogRequest> requests_;
};

TEST_F(FileDialogs, OpenAndSaveHandTheirArgumentsToTheDialog) {
  ui::FileDialogAnswer chosen;
  chosen.cancel = false;
  chosen.files = {"PAGE1.TIF"};
  answer(chosen);
  // The buffer works both ways: it goes in with a pattern and comes back with the chosen file.
  char file[260] = "*.tif";
  char title[64] = "";
  // Pairs of a label and a pattern, closed by an empty string that the literal's own terminator
  // completes. Two pairs make the two filters expected below.
  const char filter[] = "Images\0*.tif\0All\0*.*\0";
  ASSERT_EQ(ZDOpenFileDialog(dialog_, file, sizeof file, title, sizeof title, "C:\\WINDOWS", filter, "tif",
                             OFN_HIDEREADONLY | OFN_PATHMUSTEXIST),
            0);
  EXPECT_STREQ(title, "PAGE1.TIF");
  EXPECT_NE(std::string(file).find("PAGE1.TIF"), std::string::npos) << file;
  ASSERT_EQ(requests_.size(), 1u);
  // This reference points into the vector and may dangle once another request is added, so all
  // checks on r stand before the save dialog.
  const ui::FileDialogRequest& r = requests_[0];
  EXPECT_FALSE(r.save);
  EXPECT_EQ(r.owner, dialog_);
  EXPECT_EQ(r.initial_dir, "C:\\WINDOWS");
  EXPECT_EQ(r.default_ext, "tif");
  EXPECT_EQ(r.filter_index, 1u);
  EXPECT_EQ(r.filters.size(), 2u);

  ASSERT_EQ(ZDSaveFileDialog(dialog_, file, sizeof file, title, sizeof title, "C:\\WINDOWS", filter, "tif", 0), 0);
  EXPECT_TRUE(requests_.back().save);

  // Opening needs the file and title buffers. Saving also refuses a missing start directory or
  // filter.
  EXPECT_EQ(ZDOpenFileDialog(dialog_, nullptr, 0, title, sizeof title, nullptr, filter, nullptr, 0), -108);
  EXPECT_EQ(ZDOpenFileDialog(dialog_, file, sizeof file, nullptr, 0, nullptr, filter, nullptr, 0), -108);
  EXPECT_EQ(ZDSaveFileDialog(dialog_, file, sizeof file, title, sizeof title, nullptr, filter, nullptr, 0), -108);
  EXPECT_EQ(ZDSaveFileDialog(dialog_, file, sizeof file, title, sizeof title, "C:\\", nullptr, nullptr, 0), -108);
  EXPECT_EQ(requests_.size(), 2u) << "refused calls show no dialog";
}

TEST_F(FileDialogs, FailuresBecomeStatuses) {
  struct Case {
    bool cancel;
    DWORD error;
    ZERR status;
  };
  // Several dialog errors share one status, so a caller cannot tell from -32506 whether a buffer
  // or the structure size was wrong. Cancelling is the row without an error code.
  const Case cases[] = {
      {true, 0, -52},
      {false, CDERR_STRUCTSIZE, -32506},      {false, FNERR_BUFFERTOOSMALL, -32506},
      {false, FRERR_BUFFERLENGTHZERO, -32506}, {false, CDERR_INITIALIZATION, -32251},
      {false, CDERR_LOADSTRFAILURE, -32251},  {false, CDERR_LOCKRESFAILURE, -32251},
      {false, CDERR_MEMALLOCFAILURE, -10},    {false, CDERR_MEMLOCKFAILURE, -10},
      {false, PDERR_SETUPFAILURE, -129},      {false, PDERR_DEFAULTDIFFERENT, -129},
      {false, PDERR_CREATEICFAILURE, -129},   {false, PDERR_NODEVICES, -32441},
      {false, PDERR_PRINTERNOTFOUND, -32441}, {false, FNERR_INVALIDFILENAME, -134},
      {false, CDERR_NOTEMPLATE, -1},          {false, CDERR_NOHOOK, -1},
      {false, FNERR_SUBCLASSFAILURE, -1},     {false, CDERR_DIALOGFAILURE, -1},
  };
  for (const Case& c : cases) {
    ui::FileDialogAnswer a;
    a.cancel = c.cancel;
    a.error = c.error;
    answer(a);
    char file[64] = "", title[64] = "";
    EXPECT_EQ(ZDOpenFileDialog(dialog_, file, sizeof file, title, sizeof title, nullptr, "All\0*.*\0", nullptr, 0),
              c.status)
        << std::hex << c.error;
    // The status can be asked for again after the call and still describes the dialog that just
    // ended, so this must come before the next row opens another.
    EXPECT_EQ(ZDCommDlgStatus(), c.status) << std::hex << c.error;
  }
}

}  // namespace
}  // namespace zdtest
