// The module's dialog templates and strings: Select Scanner (2301),
// Advanced Properties (2000) with the texts of its level combos, and Reset
// (2100).

#include <iterator>

#include "dialogs/dialogs.h"
#include "zdhelpers.h"

namespace trn {
namespace {

// Describes the module's dialogs and texts as constant tables that ZWIN_RESOURCES takes at the
// end. The styles build up from kChild, the item arrays use them, and kDialogs joins each item
// array to its frame, size and font. Control ids come from dialogs.h and the dialog procedures
// reach the controls by them, so both sides must use the same constants.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kTab = kChild | WS_TABSTOP;
constexpr DWORD kFrame = DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU;
constexpr DWORD kLabel = kChild | SS_LEFT;
constexpr DWORD kCombo = kTab | CBS_DROPDOWNLIST | WS_VSCROLL;
constexpr DWORD kEdit = kTab | WS_BORDER | ES_AUTOHSCROLL;
constexpr DWORD kSpin = kChild | ZDS_DIALOG_STYLE;

namespace a = advanced;
// In a Win32 dialog the array order is the tab order, and a label's & key moves to the next
// control that takes the focus, so each combo must follow its label. The spin class must be
// registered before this dialog opens; count_instance does that for the first live instance.
const ZwinDialogItem kAdvancedItems[] = {
    {"Button", "Image Attributes", -1, kChild | BS_GROUPBOX, 0, 7, 7, 170, 50},
    {"Static", "&Brightness:", -1, kLabel, 0, 14, 21, 44, 8},
    {"ComboBox", "", a::kBrightnessCombo, kCombo, 0, 60, 19, 60, 80},
    {"Edit", "", a::kBrightnessEdit, kEdit, 0, 126, 19, 30, 12},
    {ZD_SPIN_CLASS, "", a::kBrightnessSpin, kSpin, 0, 157, 19, 9, 12},
    {"Static", "&Contrast:", -1, kLabel, 0, 14, 39, 44, 8},
    {"ComboBox", "", a::kContrastCombo, kCombo, 0, 60, 37, 60, 80},
    {"Edit", "", a::kContrastEdit, kEdit, 0, 126, 37, 30, 12},
    {ZD_SPIN_CLASS, "", a::kContrastSpin, kSpin, 0, 157, 37, 9, 12},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 184, 7, 50, 14},
    {"Button", "Cancel", IDCANCEL, kTab | BS_PUSHBUTTON, 0, 184, 24, 50, 14},
};

namespace r = reset_dialog;
// OK and Cancel share one rectangle and start without WS_VISIBLE; run_load shows OK after a good
// load and Cancel after a failed one. The dialog procedure fills in the product, version and
// status texts.
const ZwinDialogItem kResetItems[] = {
    {"Static", "", r::kProduct, kLabel, 0, 34, 7, 150, 8},
    {"Static", "", r::kVersion, kLabel, 0, 34, 17, 150, 8},
    {"Static", "Torrent board process module", r::kCompany, kLabel, 0, 34, 27, 208, 8},
    {"Static", "Loads the accelerator board for scanning.", r::kLegal, kLabel, 0, 34, 37, 208, 8},
    {"Button", "", -1, kChild | BS_GROUPBOX, 0, 7, 46, 235, 40},
    {"Static", "", r::kStatus, kChild | SS_CENTER, 0, 12, 54, 225, 26},
    {ZD_GAUGE_CLASS, "", r::kGauge, kChild | WS_BORDER, 0, 7, 89, 160, 12},
    {"Button", "OK", IDOK, WS_CHILD | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 182, 88, 60, 14},
    {"Button", "Cancel", IDCANCEL, WS_CHILD | WS_TABSTOP, 0, 182, 88, 60, 14},
};

const ZwinDialogTemplate kDialogs[] = {
    {MAKEINTRESOURCE(select_scanner::kScannerDialog), kFrame, 0, 0, 0, 275, 168, "Select Scanner", "MS Sans Serif", 8,
     select_scanner::kItems, select_scanner::kItemCount},
    {MAKEINTRESOURCE(a::kDialog), kFrame, 0, 0, 0, 241, 64, "Advanced Properties", "MS Sans Serif", 8,
     kAdvancedItems, static_cast<UINT>(std::size(kAdvancedItems))},
    {MAKEINTRESOURCE(r::kDialog), kFrame, 0, 0, 0, 249, 108, "Reset", "MS Sans Serif", 8, kResetItems,
     static_cast<UINT>(std::size(kResetItems))},
};

// Level n has the id 1002 + n: Level 1 is 1003 and Level 8 is 1010.
const ZwinStringEntry kStrings[] = {
    // The choices of the level combos.
    {1000, "Panel"},   {1001, "Auto"},    {1002, "Percent"}, {1003, "Level 1"}, {1004, "Level 2"}, {1005, "Level 3"},
    {1006, "Level 4"}, {1007, "Level 5"}, {1008, "Level 6"}, {1009, "Level 7"}, {1010, "Level 8"},
    // The Reset dialog's progress texts and primitive names (2111 to 2158)
    // are the dialog library's table, compiled in; this one is the module's.
    {2159, "Can't load software engine."},
};

}  // namespace
}  // namespace trn

ZWIN_RESOURCES(trn::kDialogs, trn::kStrings)
