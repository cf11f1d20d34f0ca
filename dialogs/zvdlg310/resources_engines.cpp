// The templates and strings of the engine dialogs: Select Scanner, Select
// Engine, Engine Configuration and About.

#include <iterator>

#include "resources.h"

namespace zvdlg {
namespace {

using namespace styles;
namespace s = pick;

// Lays out two selection dialogs in which each choice exists twice, as a drop-down list and as a
// read-only edit at the same place. Templates join the item arrays to their dialog ids, and the
// strings are mostly pieces for building information lines. ES_READONLY blocks typing but still
// lets the text be selected and scrolled.
constexpr DWORD kReadOnly = kChild | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
// LBS_SORT is not added here, so information lines are not put in alphabetical order by this
// style.
constexpr DWORD kList = kTab | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;

// A combo box and its edit overlap, both at 90,7 and 120 wide for the make, so code has to show
// one and hide the other.
const ZwinDialogItem kSelectScannerItems[] = {
    {"Static", "Scanner &Make:", s::kMakeLabel, kLabel, 0, 7, 9, 80, 8},
    {"ComboBox", "", s::kMake, kCombo, 0, 90, 7, 120, 80},
    {"Edit", "", s::kMakeEdit, kReadOnly, 0, 90, 7, 120, 12},
    {"Static", "&Scanner Model:", s::kModelLabel, kLabel, 0, 7, 25, 80, 8},
    {"ComboBox", "", s::kModel, kCombo, 0, 90, 23, 120, 80},
    {"Edit", "", s::kModelEdit, kReadOnly, 0, 90, 23, 120, 12},
    {"Static", "&Primary Accelerator:", s::kPrimaryLabel, kLabel, 0, 7, 41, 80, 8},
    {"ComboBox", "", s::kPrimary, kCombo, 0, 90, 39, 120, 80},
    {"Edit", "", s::kPrimaryEdit, kReadOnly, 0, 90, 39, 120, 12},
    {"Static", "Secondary &Accelerator:", s::kSecondaryLabel, kLabel, 0, 7, 57, 80, 8},
    {"ComboBox", "", s::kSecondary, kCombo, 0, 90, 55, 120, 80},
    {"Edit", "", s::kSecondaryEdit, kReadOnly, 0, 90, 55, 120, 12},
    {"Static", "Accelerator Information:", s::kInformationLabel, kLabel, 0, 7, 75, 120, 8},
    {"ListBox", "", s::kInformation, kList, 0, 7, 85, 203, 76},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 218, 7, 50, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 218, 24, 50, 14},
};

// The engine field follows the same paired scheme, at 30,7.
const ZwinDialogItem kSelectEngineItems[] = {
    {"Static", "&ID:", s::kEngineLabel, kLabel, 0, 7, 9, 20, 8},
    {"ComboBox", "", s::kEngine, kCombo, 0, 30, 7, 100, 80},
    {"Edit", "", s::kEngineEdit, kReadOnly, 0, 30, 7, 100, 12},
    {"ListBox", "", s::kEngineInformation, kList, 0, 7, 25, 123, 52},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 138, 7, 50, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 138, 24, 50, 14},
};

// The counts come from std::size, so they follow the arrays.
const ZwinDialogTemplate kTemplates[] = {
    {MAKEINTRESOURCE(s::kScannerDialog), kFrame, 0, 0, 0, 275, 168, "Select Scanner", "MS Sans Serif", 8,
     kSelectScannerItems, static_cast<UINT>(std::size(kSelectScannerItems))},
    {MAKEINTRESOURCE(s::kEngineDialog), kFrame, 0, 0, 0, 195, 84, "Select Engine", "MS Sans Serif", 8,
     kSelectEngineItems, static_cast<UINT>(std::size(kSelectEngineItems))},
};

// Blanks at the ends matter, since the pieces are meant to be joined: "Memory: ", a number and "
// Bytes" give a readable line only with them.
const ZwinStringEntry kStrings[] = {
    {100, "IRQ: "}, {101, "I/O Address: "}, {102, "Type: "}, {103, "Memory: "}, {104, "n/a"},
    {105, "Board not initialized"}, {106, " Bytes"}, {107, "Ver. "}, {108, "----"},
    {120, "Primary Accelerator: "}, {121, "Secondary Accelerator: "}, {122, "QVSW"}, {133, "Not Available"},
    {12900, "No Engine Available"},
};

}  // namespace
}  // namespace zvdlg

ZWIN_RESOURCES(zvdlg::kTemplates, zvdlg::kStrings)
