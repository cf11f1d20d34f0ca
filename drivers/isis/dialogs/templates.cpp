// The driver's dialog templates (dialog units): the source selection, the
// notice that the scanner cannot be used, and the scanner settings.

#include <iterator>

#include "windows.h"

namespace zvrscan {
namespace {

// Lays out three dialogs as constant tables: style sets at the top, one item array per dialog, and
// kDialogs, which ties each array to a dialog name, frame, position, font and item count. The last
// line hands the table over as the program's resources. Code that runs a dialog meets these tables
// through the control ids, so an id changed here must change there too.
constexpr DWORD kFrame = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT;
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kTab = kChild | WS_TABSTOP;
// CBS_SORT keeps the sources in alphabetical order, so a position in this list is not a position
// in the ini file. The settings lists leave it out and keep the order in which they are filled.
constexpr DWORD kList = kTab | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL;

// Ids 4402, 4403 and 4404 are kSourceList, kSourceProperties and kSourceAdvanced of
// source_dialog.h. Item 4408 lacks WS_VISIBLE and so starts hidden.
const ZwinDialogItem kConfigureItems[] = {
    {"Button", "&OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 8, 53, 50, 14},
    {"Button", "&Cancel", IDCANCEL, kTab, 0, 65, 53, 50, 14},
    {"Button", "&Properties...", 4403, kTab, 0, 122, 53, 50, 14},
    {"Button", "Source", -1, kChild | BS_GROUPBOX, 0, 0, 0, 238, 44},
    {"ComboBox", "", 4402, kList | WS_GROUP, 0, 10, 17, 216, 71},
    {"Button", "", -1, kChild | BS_GROUPBOX, 0, 0, 43, 238, 29},
    {"Static", "Hidden Text", 4408, WS_CHILD | SS_LEFT, 0, 10, 30, 100, 8},
    {"Button", "Ad&vanced...", 4404, kTab, 0, 179, 53, 50, 14},
};

const ZwinDialogItem kNoticeItems[] = {
    {"Static", "This text is replaced at run time.", 150, kChild | SS_LEFT, 0, 14, 10, 160, 58},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 68, 79, 50, 14},
};

// The height of 70 on the lists includes the part that drops down, which is why they may overlap
// the rows below.
const ZwinDialogItem kSettingsItems[] = {
    {"Button", "", -1, kChild | BS_GROUPBOX, 0, 2, 3, 170, 67},
    {"Static", "&Mode:", -1, kChild | SS_LEFT, 0, 8, 13, 44, 8},
    {"ComboBox", "", 101, kTab | CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP, 0, 54, 11, 113, 70},
    // Two lines: the text is wider than the room before the list.
    {"Static", "&Dots per inch:", 122, kChild | SS_LEFT, 0, 8, 24, 44, 16},
    {"ComboBox", "", 103, kTab | CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP, 0, 54, 25, 113, 70},
    {"Static", "&Page Size:", 126, kChild | SS_LEFT, 0, 8, 42, 44, 8},
    {"ComboBox", "", 107, kTab | CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP, 0, 54, 40, 113, 70},
    {"Static", "&Orientation:", -1, kChild | SS_LEFT, 0, 8, 57, 44, 8},
    {"ComboBox", "", 108, kTab | CBS_DROPDOWNLIST | WS_VSCROLL | WS_GROUP, 0, 54, 55, 113, 70},
    {"Static", "SCANTK", 402, kChild | SS_LEFT, 0, 4, 73, 141, 8},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 6, 82, 50, 14},
    {"Button", "Cancel", IDCANCEL, kTab, 0, 62, 82, 50, 14},
    {"Button", "Mo&re...", 401, kTab, 0, 118, 82, 50, 14},
};

// The item counts come from std::size, so an added control needs no change here.
const ZwinDialogTemplate kDialogs[] = {
    {"SCANNER_CONFIGURE", kFrame, 0, 0, 0, 238, 72, "Select Source", "MS Sans Serif", 8, kConfigureItems,
     static_cast<UINT>(std::size(kConfigureItems))},
    {"SCANNER_INCOMMUNICADO", kFrame, 0, 0, 0, 186, 100, "This title is replaced at run time", "MS Sans Serif", 8,
     kNoticeItems, static_cast<UINT>(std::size(kNoticeItems))},
    {"SETSCANPARAM", kFrame, 0, 75, 28, 176, 106, "Scanner Settings", "System", 8, kSettingsItems,
     static_cast<UINT>(std::size(kSettingsItems))},
};


}  // namespace
}  // namespace zvrscan

ZWIN_RESOURCES(zvrscan::kDialogs, nullptr)
