// The library's dialog templates and strings.

#include "resources/resources.h"

#include <iterator>

#include "zdhelpers.h"

namespace zvdlg {
namespace {

using namespace styles;

namespace d = deskew;
// Each row gives class, text, id, style, extended style, then x, y, width and height in dialog
// units. Order matters: a label's mnemonic moves the focus to the next tab stop, so each angle
// label stands directly before its edit. The edits end at 118 + 30 = 148 and their spins start at
// 149. The mnemonics E, U, N, X and M must stay distinct.
const ZwinDialogItem kDeskewItems[] = {
    {"Button", "Detection", d::kDetectionGroup, kChild | BS_GROUPBOX, 0, 7, 4, 90, 30},
    {"Button", "&Enable", d::kDetection, kTab | BS_AUTOCHECKBOX | WS_GROUP, 0, 14, 16, 70, 10},
    {"Button", "Scanner", d::kScannerGroup, kChild | BS_GROUPBOX, 0, 104, 4, 90, 30},
    {"Button", "&Use Scanner", d::kScanner, kTab | BS_AUTOCHECKBOX | WS_GROUP, 0, 111, 16, 76, 10},
    {"Button", "Correction", d::kCorrectionGroup, kChild | BS_GROUPBOX, 0, 7, 38, 187, 64},
    {"Button", "E&nable", d::kCorrection, kTab | BS_AUTOCHECKBOX | WS_GROUP, 0, 14, 50, 70, 10},
    {"Static", "Ma&ximum Angle (degrees):", d::kMaximumLabel, kChild | SS_LEFT, 0, 14, 66, 100, 8},
    {"Edit", "", d::kMaximumEdit, kTab | WS_BORDER | ES_AUTOHSCROLL, 0, 118, 64, 30, 12},
    {ZD_SPIN_CLASS, "", d::kMaximumSpin, kSpin, 0, 149, 64, 9, 12},
    {"Static", "&Minimum Angle (degrees):", d::kMinimumLabel, kChild | SS_LEFT, 0, 14, 84, 100, 8},
    {"Edit", "", d::kMinimumEdit, kTab | WS_BORDER | ES_AUTOHSCROLL, 0, 118, 82, 30, 12},
    {ZD_SPIN_CLASS, "", d::kMinimumSpin, kSpin, 0, 149, 82, 9, 12},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 32, 108, 60, 14},
    {"Button", "Cancel", IDCANCEL, kTab, 0, 108, 108, 60, 14},
};

namespace r = reset;
// OK and Cancel share one rectangle and lack WS_VISIBLE, so both start hidden and code has to show
// the one that applies; kTab would not do here, as it includes WS_VISIBLE. The text "#2109" names
// the icon by number and must match reset::kIcon. Controls with id -1 are not meant to be
// addressed individually.
const ZwinDialogItem kResetItems[] = {
    {"Static", "#2109", -1, kChild | SS_ICON, 0, 7, 7, 20, 20},
    {"Static", "", r::kProduct, kChild | SS_LEFT, 0, 34, 7, 150, 8},
    {"Static", "", r::kVersion, kChild | SS_LEFT, 0, 34, 17, 150, 8},
    {"Static", "Zivra Imaging Systems", r::kCompany, kChild | SS_LEFT, 0, 34, 27, 208, 8},
    {"Static", "Licensed for use with the Zivra scanning toolkit.", r::kLegal, kChild | SS_LEFT, 0, 34, 37, 208, 8},
    {"Button", "", -1, kChild | BS_GROUPBOX, 0, 7, 46, 235, 40},
    {"Static", "", r::kStatus, kChild | SS_CENTER, 0, 12, 54, 225, 26},
    {ZD_GAUGE_CLASS, "", r::kGauge, kChild | WS_BORDER, 0, 7, 89, 160, 12},
    {"Button", "OK", IDOK, WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 182, 88, 60, 14},
    {"Button", "Cancel", IDCANCEL, WS_CHILD | WS_TABSTOP, 0, 182, 88, 60, 14},
};

// The item counts come from the arrays, so adding a control needs no change here, but the size
// may: Deskew is 201 wide for groups ending at 194, and 128 high for buttons ending at 108 + 14 =
// 122. The font also sets the scale of the dialog units.
const ZwinDialogTemplate kDialogs[] = {
    {MAKEINTRESOURCE(d::kDeskewDialog), kFrame, 0, 0, 0, 201, 128, "Deskew Properties", "MS Sans Serif", 8,
     kDeskewItems, static_cast<UINT>(std::size(kDeskewItems))},
    {MAKEINTRESOURCE(r::kResetDialog), kFrame, 0, 0, 0, 249, 108, "Reset", "MS Sans Serif", 8, kResetItems,
     static_cast<UINT>(std::size(kResetItems))},
};

// The ids are consecutive within a group: level n has id 1002 + n, so "Level 8" is 1010. The entry
// 2048 must agree with kUnitInches.
const ZwinStringEntry kStrings[] = {
    // The level combos of table-driven pages.
    {1000, "Panel"}, {1001, "Auto"}, {1002, "Percent"}, {1003, "Level 1"}, {1004, "Level 2"}, {1005, "Level 3"},
    {1006, "Level 4"}, {1007, "Level 5"}, {1008, "Level 6"}, {1009, "Level 7"}, {1010, "Level 8"},
    // Unit words.
    {2048, "in"}, {2049, "cm"}, {2050, "pixels"},
    // The Reset dialog's progress texts are board/reset_texts.cpp.
};

// The Reset dialog's icon: a page on the board.
constexpr ZwinPaletteEntry kIconInk[] = {
    {'.', ZWIN_TRANSPARENT}, {'b', RGB(0, 0, 128)}, {'w', RGB(255, 255, 255)}, {'#', RGB(0, 0, 0)}};
// One character stands for one pixel and must be a key of kIconInk. Rows are 32 characters wide:
// two transparent, 28 drawn, two transparent.
constexpr const char* kIconRows[] = {
    "................................",
    "................................",
    "..bbbbbbbbbbbbbbbbbbbbbbbbbbbb..",
    "..bbbbbbbbbbbbbbbbbbbbbbbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbww############wwbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbww############wwbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbww############wwbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbww############wwbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbww############wwbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbwwwwwwwwwwwwwwwwbbbbbb..",
    "..bbbbbbbbbbbbbbbbbbbbbbbbbbbb..",
    "..bbbbbbbbbbbbbbbbbbbbbbbbbbbb..",
    "................................",
    "................................"};
// This checks the number of rows, not their length, so the width of an edited row has to be kept
// at 32 by hand.
static_assert(std::size(kIconRows) == 32);
// The 32 by 32 size is stated separately from the picture and must change along with it.
constexpr ZwinBitmapResource kIcons[] = {
    {reset::kIcon, 32, 32, kIconInk, static_cast<UINT>(std::size(kIconInk)), kIconRows}};

}  // namespace
}  // namespace zvdlg

// The tables sit in an unnamed namespace and cannot be named from another source file, so the
// macros that take them stand here, outside zvdlg, with qualified names.
ZWIN_RESOURCES(zvdlg::kDialogs, zvdlg::kStrings)
ZWIN_ICONS(zvdlg::kIcons)
