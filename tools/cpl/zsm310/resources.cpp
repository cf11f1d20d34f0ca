// The applet's dialog templates, strings and icon.

#include "resources.h"

#include "windows.h"

namespace {

// Holds the source manager's three wizard pages, the source properties dialog, the strings and the
// applet icon as constant tables. Item rows give class, text, id and style and end in position and
// size; kDialogs ties the item arrays to their templates, and the closing macros take up the
// tables. Positions are in dialog units, which scale with the template's font.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPage = DS_SETFONT | WS_CHILD | WS_CAPTION;

constexpr ZwinDialogItem kStartItems[] = {
    {"Static", "", zsm::kPicture, kChild | SS_BLACKFRAME, 0, 7, 7, 80, 150},
    {"Static", "The Zivra Source Manager allows you to associate a Zivra engine with a device.", -1, kChild, 0, 95, 7,
     170, 30},
    {"Static", "Please click &Next to begin configuration of your Zivra source.", -1, kChild, 0, 95, 45, 170, 20},
};
// The list keeps the order of adding, as it lacks LBS_SORT. The buttons beside it stand 17 apart
// from 68 to 136 and end at 210 + 55 = 265. kHidden takes WS_CHILD in place of kChild and so
// starts without WS_VISIBLE; shown, it would cover 150 to 205 of the closing text, which spans 95
// to 205.
constexpr ZwinDialogItem kConfigItems[] = {
    {"Static", "", zsm::kPicture, kChild | SS_BLACKFRAME, 0, 7, 7, 80, 150},
    {"Static",
     "To create a new source, click &Create. To remove an existing source, select the desired source from the "
     "'Configured Source(s)' list box and click &Remove.  To change the configuration for a specific source, "
     "select the desired source and click &Properties.",
     -1, kChild, 0, 95, 7, 170, 48},
    {"Static", "Configured &Source(s):", -1, kChild, 0, 95, 58, 110, 8},
    {"ListBox", "", zsm::kSourceList, kChild | WS_BORDER | WS_TABSTOP | WS_VSCROLL | LBS_NOTIFY, 0, 95, 68, 110, 66},
    {"Button", "&Create...", zsm::kCreate, kChild | WS_TABSTOP, 0, 210, 68, 55, 14},
    {"Button", "&Remove", zsm::kRemove, kChild | WS_TABSTOP, 0, 210, 85, 55, 14},
    {"Button", "&Properties...", zsm::kProperties, kChild | WS_TABSTOP, 0, 210, 102, 55, 14},
    {"Button", "Set &Default", zsm::kSetDefault, kChild | WS_TABSTOP, 0, 210, 119, 55, 14},
    {"Button", "&Advanced...", zsm::kAdvanced, kChild | WS_TABSTOP, 0, 210, 136, 55, 14},
    {"Button", "&ZPM (Hidden)", zsm::kHidden, WS_CHILD | WS_TABSTOP, 0, 150, 136, 55, 14},
    {"Static",
     "To set the default source, select the desired source from the 'Configured Source(s)' list box and click Set "
     "&Default.",
     -1, kChild, 0, 95, 138, 110, 24},
};
constexpr ZwinDialogItem kFinalItems[] = {
    {"Static", "", zsm::kPicture, kChild | SS_BLACKFRAME, 0, 7, 7, 80, 150},
    {"Static",
     "For help with your sources, call Zivra technical support, or write to the support address given with your "
     "product. Please have the source's engine and scanner at hand.",
     -1, kChild, 0, 95, 7, 170, 60},
    {"Static", "", zsm::kVersion, kChild, 0, 95, 140, 170, 16},
};
// A label's mnemonic passes the focus to the next control that takes it, so a label must stand
// right before its field. The combo box height of 80 includes the dropped list and may pass the
// dialog's 69. Fields and buttons end at 180, 7 short of the width of 187.
constexpr ZwinDialogItem kPropItems[] = {
    {"Static", "Source &Name:", -1, kChild, 0, 7, 9, 50, 8},
    {"Edit", "", zsm::kName, kChild | WS_BORDER | WS_TABSTOP | ES_AUTOHSCROLL, 0, 60, 7, 120, 12},
    {"Static", "Source &Type:", -1, kChild, 0, 7, 27, 50, 8},
    {"ComboBox", "", zsm::kType, kChild | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 60, 25, 120, 80},
    {"Button", "OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 75, 48, 50, 14},
    {"Button", "Cancel", IDCANCEL, kChild | WS_TABSTOP, 0, 130, 48, 50, 14},
};

// The pages are children for a property sheet to host, while the properties dialog is a popup with
// a modal frame. std::size takes the item counts from the arrays, so a new item needs no second
// edit.
const ZwinDialogTemplate kDialogs[] = {
    {MAKEINTRESOURCE(zsm::kStartPage), kPage, 0, 0, 0, 272, 165, "Zivra Source Manager", "MS Sans Serif", 8,
     kStartItems, std::size(kStartItems)},
    {MAKEINTRESOURCE(zsm::kConfigPage), kPage, 0, 0, 0, 272, 165, "Zivra Source Manager", "MS Sans Serif", 8,
     kConfigItems, std::size(kConfigItems)},
    {MAKEINTRESOURCE(zsm::kFinalPage), kPage, 0, 0, 0, 272, 165, "Zivra Source Manager", "MS Sans Serif", 8,
     kFinalItems, std::size(kFinalItems)},
    {MAKEINTRESOURCE(zsm::kPropDialog), DS_SETFONT | DS_MODALFRAME | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 187,
     69, "Source Properties", "MS Sans Serif", 8, kPropItems, std::size(kPropItems)},
};

// The numbers are the ids the texts are loaded by, with a gap at 109; a new text must not shift
// the old ones.
constexpr ZwinStringEntry kStrings[] = {
    {106, "ZSM"},
    {107, " <default>"},
    {108, "Zivra200.ini\" does not contain valid engines."},
    {110, "No source name was entered."},
    {111, "The following characters are not allowed in\nthe source name:  [  |  ] = ;."},
    {112, "There's already a source with the same name."},
    {113, "Engine Configuration file (ACB.CFG) not found... Please run the\nZivra Configuration Manager prior to "
          "creating a Zivra hardware source."},
    {114, "The selected source is invalid."},
    {115, "The selected source has an invalid scanner."},
    {116, "Would you like to remove the source?"},
};

constexpr ZwinPaletteEntry kInk[] = {{'.', ZWIN_TRANSPARENT}, {'#', RGB(0, 0, 128)}, {'o', RGB(200, 120, 0)}};
// A scanner with a sheet going in.
constexpr const char* kScannerRows[] = {
    "................", "......oooo......", "......o..o......", "......o..o......", ".##############.",
    ".#............#.", ".#.##########.#.", ".#............#.", ".##############.", "................",
    "................", "................", "................", "................", "................",
    "................"};
// The 3 must match the entries of kInk, and the picture must stay 16 rows of 16 characters, with
// '.' left transparent.
constexpr ZwinBitmapResource kIcons[] = {{zsm::kAppletIcon, 16, 16, kInk, 3, kScannerRows}};

}  // namespace

// Nothing else refers to these file-local tables, so without the two lines the templates, strings
// and icon could not be found.
ZWIN_RESOURCES(kDialogs, kStrings)
ZWIN_ICONS(kIcons)
