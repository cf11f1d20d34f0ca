// The test program's dialog and strings, and the fixture that opens the
// dialog for each test.

#include "helpers_fixture.h"

#include <iterator>

namespace zdtest {
namespace {

// Supplies the test program's dialog and strings, and opens the dialog modeless around a test.
// SetUp registers the control classes, creates the window and clears the record of boxes; TearDown
// destroys the window and gives the spin class back. While the dialog is open, dialog_proc hands
// notifications of the spin and trackbar pairs to the pair routines together with kPairs. The
// choice tables at the end are shared with test files through the header.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kTab = kChild | WS_TABSTOP;

// Row order matters to the radio buttons: WS_GROUP on kRadio1 opens their group and WS_GROUP on
// kStatic closes it, so checking one button clears only the other two.
const ZwinDialogItem kItems[] = {
    {"Edit", "", kEdit, kTab | WS_BORDER | ES_AUTOHSCROLL, 0, 7, 7, 60, 12},
    {"ComboBox", "", kCombo, kTab | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 7, 24, 60, 60},
    {"ComboBox", "", kComboEdit, kTab | CBS_DROPDOWN | WS_VSCROLL, 0, 7, 41, 60, 60},
    {"ListBox", "", kList, kTab | WS_BORDER | LBS_MULTIPLESEL | LBS_NOTIFY, 0, 74, 7, 60, 40},
    {"ListBox", "", kSingleList, kTab | WS_BORDER | LBS_NOTIFY, 0, 74, 50, 60, 30},
    {"Button", "One", kCheck1, kTab | BS_AUTOCHECKBOX, 0, 140, 7, 50, 10},
    {"Button", "Two", kCheck2, kTab | BS_AUTOCHECKBOX, 0, 140, 19, 50, 10},
    {"Button", "Four", kCheck3, kTab | BS_AUTOCHECKBOX, 0, 140, 31, 50, 10},
    {"Button", "Low", kRadio1, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 0, 140, 47, 50, 10},
    {"Button", "Middle", kRadio2, kChild | BS_AUTORADIOBUTTON, 0, 140, 59, 50, 10},
    {"Button", "High", kRadio3, kChild | BS_AUTORADIOBUTTON, 0, 140, 71, 50, 10},
    {"Static", "Label", kStatic, kChild | SS_LEFT | WS_GROUP, 0, 7, 60, 60, 8},
    {"Edit", "", kSpinEdit, kTab | WS_BORDER | ES_AUTOHSCROLL, 0, 7, 72, 40, 12},
    {ZD_SPIN_CLASS, "aaaaaaaaa", kSpin, kChild | ZDS_DIALOG_STYLE, 0, 48, 72, 9, 12},
    {TRACKBAR_CLASS, "", kTrack, kTab | TBS_HORZ, 0, 7, 88, 100, 14},
    {"Edit", "", kTrackEdit, kTab | WS_BORDER, 0, 110, 88, 30, 12},
    {"ComboBox", "", kLevelCombo, kTab | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 7, 106, 80, 80},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON, 0, 140, 106, 50, 14},
};

const ZwinDialogTemplate kDialogs[] = {
    {MAKEINTRESOURCE(kDialog), DS_SETFONT | WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, 10, 10, 200, 128, "Helpers",
     "MS Sans Serif", 8, kItems, static_cast<UINT>(std::size(kItems))},
};

// kStrings keeps bare pointers into these two strings, so they must be constructed above it and
// live as long as the program.
const std::string k79(79, 'x');
const std::string k80(80, 'y');

const ZwinStringEntry kStrings[] = {
    {1000, "Default"}, {1001, "Medium"}, {1002, "Custom"},  {1003, "Level 1"}, {1004, "Level 2"},
    {1005, "Level 3"}, {1006, "Level 4"}, {1007, "Level 5"}, {1008, "Level 6"}, {1009, "Level 7"},
    {1010, "Level 8"}, {kRed, "Red"},     {kGreen, "Green"}, {kBlue, "Blue"},    {kGray, "Gray"},
    {k79Chars, k79.c_str()}, {k80Chars, k80.c_str()}, {kWarning, "Check the paper guides"},
};

// The dialog hands its pairs' notifications to the pair routines, as a
// dialog procedure of the system does.
INT_PTR CALLBACK dialog_proc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL handled = FALSE;
  if (message == WM_COMMAND && LOWORD(wParam) == kSpin) {
    ZDSpinNotify(dialog, wParam, lParam, kPairs, &handled);
  } else if (message == WM_COMMAND && LOWORD(wParam) == kSpinEdit) {
    ZDEditKillFocus(dialog, wParam, lParam, kPairs, &handled);
  } else if (message == WM_COMMAND && LOWORD(wParam) == kTrackEdit) {
    ZDRangeKillFocus(dialog, wParam, lParam, kPairs, &handled);
  } else if (message == WM_HSCROLL && GetDlgCtrlID(static_cast<HWND>(lParam)) == kTrack) {
    ZDRangeNotify(dialog, wParam, static_cast<HWND>(lParam), kPairs, &handled);
  }
  // TRUE for WM_INITDIALOG lets the system set the first focus; any other message counts as
  // handled only if a pair routine said so.
  return message == WM_INITDIALOG || handled;
}

}  // namespace
}  // namespace zdtest

ZWIN_RESOURCES(zdtest::kDialogs, zdtest::kStrings)

namespace zdtest {

const ZDSpinPair kPairs[] = {{kSpin, kSpinEdit, 3, 0}, {kTrack, kTrackEdit, 3, 0}, {ZD_END, ZD_END, ZD_END, ZD_END}};
// The gray row has the value 0, so a reader of this table must stop at ZD_END and not at a zero
// value.
const ZDChoice kColours[] = {{0x1, kRed}, {0x2, kGreen}, {0x4, kBlue}, {0, kGray}, {ZD_END, 0}};
const ZDChoice kNoChoices[] = {{ZD_END, 0}};
// The rows are not sorted by value: 0x8 stands for string 1006, "Level 4", while 0x100 and 0x200
// come first.
const ZDChoice kLevels[] = {{0x100, 1001}, {0x200, 1000}, {0x8000, 1002}, {0x1, 1003},  {0x2, 1004}, {0x4, 1005},
                            {0x8, 1006},   {0x10, 1007},  {0x20, 1008},   {0x40, 1009}, {0x80, 1010}, {ZD_END, 0}};

HINSTANCE program() { return GetModuleHandleA(nullptr); }

void HelpersTest::SetUp() {
  // The spin class must be registered before the dialog is created, since creation fails when a
  // template names an unknown class.
  ASSERT_EQ(ZDSpinClassAddRef(nullptr, program()), 0);
  ASSERT_EQ(ZDGaugeClassRegister(program()), 0);
  dialog_ = CreateDialogParamA(program(), MAKEINTRESOURCE(kDialog), 0, dialog_proc, 0);
  ASSERT_NE(dialog_, 0u);
  ui::settle();
  boxes_.clear();
}

void HelpersTest::TearDown() {
  // A test may already have destroyed the dialog. The class reference is returned after the
  // window, when no spin of this dialog uses it.
  if (IsWindow(dialog_)) DestroyWindow(dialog_);
  ZDSpinClassRelease(0);
}

void HelpersTest::picture(const std::string& name) const {
  EXPECT_TRUE(zwin::ui::save_window_png(dialog_, ztest::picture_dir() + "/" + name + ".png")) << name;
}

}  // namespace zdtest
