// The applet's dialog templates, strings and icons.

#include "resources.h"

#include "windows.h"

namespace {

// Holds the wizard's three pages, the accelerator dialog, the string table and two icons as
// constant tables. Item rows give class, text, id and style and end in x, y, width and height in
// dialog units; kDialogs joins the item arrays to their templates, and the macros at the end pass
// the tables on. The page procedures and ZcmString reach the entries by number, so the ids here
// and in the code must agree.
constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kPage = DS_SETFONT | WS_CHILD | WS_CAPTION;

// Text 1001 is empty because main_page_proc fills it from string 1. The picture ends at 7 + 80 =
// 87 and the text runs from 95 to 265, which leaves a margin of 7 in the 272-wide page.
constexpr ZwinDialogItem kMainItems[] = {
    {"Static", "", zcm::kPicture, kChild | SS_BLACKFRAME, 0, 7, 7, 80, 150},
    {"Static", "", zcm::kText1001, kChild | SS_LEFT, 0, 95, 7, 170, 100},
};
// The list sorts its rows by text, so a row's index need not match the engine's place in
// EngineLists. The three buttons of width 50 start at 95, 155 and 215, the last ending at 265 with
// the list.
constexpr ZwinDialogItem kConfigItems[] = {
    {"Static", "", zcm::kPicture, kChild | SS_BLACKFRAME, 0, 7, 7, 80, 150},
    {"Static", "", zcm::kText1001, kChild | SS_LEFT, 0, 95, 7, 170, 48},
    {"Static", "", zcm::kLabel1009, kChild | SS_LEFT, 0, 95, 58, 170, 8},
    {WC_LISTVIEWA, "", zcm::kList, kChild | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL | LVS_SORTASCENDING |
                                      LVS_NOSORTHEADER | LVS_SHOWSELALWAYS, 0, 95, 68, 170, 70},
    {"Button", "&Add...", zcm::kAdd, kChild | WS_TABSTOP, 0, 95, 143, 50, 14},
    {"Button", "&Remove...", zcm::kRemove, kChild | WS_TABSTOP, 0, 155, 143, 50, 14},
    {"Button", "&Properties...", zcm::kProperties, kChild | WS_TABSTOP, 0, 215, 143, 50, 14},
};
// An id of -1 suits text that no code addresses; 1029 has an id because support_page_proc sets its
// text.
constexpr ZwinDialogItem kSupportItems[] = {
    {"Static", "", zcm::kPicture, kChild | SS_BLACKFRAME, 0, 7, 7, 80, 150},
    {"Static",
     "For help with your Zivra hardware, call Zivra technical support, or write to the support address "
     "given with your accelerator. Please have the engine type, its I/O address and interrupt at hand.",
     -1, kChild | SS_LEFT, 0, 95, 7, 170, 60},
    {"Static", "", zcm::kText1029, kChild | SS_LEFT, 0, 95, 140, 170, 16},
};
// The order of the items is the tab order. The interrupt list has no CBS_SORT and keeps the order
// of adding, as sorting by text would put 10 before 5. IDOK and IDCANCEL are the ids that Enter
// and Esc send.
constexpr ZwinDialogItem kAccelItems[] = {
    {"Button", "", zcm::kGroup, kChild | BS_GROUPBOX, 0, 7, 7, 176, 100},
    {"Static", "Engine type:", -1, kChild, 0, 15, 21, 60, 8},
    {"ComboBox", "", zcm::kEngineType, kChild | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 0, 80, 19,
     95, 80},
    {"Static", "Bus type:", -1, kChild, 0, 15, 39, 60, 8},
    {"ComboBox", "", zcm::kBusType, kChild | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT, 0, 80, 37, 95, 40},
    {"Static", "I/O Address:", -1, kChild, 0, 15, 57, 60, 8},
    {"ComboBox", "", zcm::kIoAddress, kChild | WS_TABSTOP | CBS_DROPDOWNLIST | CBS_SORT | WS_VSCROLL, 0, 80, 55, 95,
     80},
    {"Static", "Interrupt:", -1, kChild, 0, 15, 75, 60, 8},
    {"ComboBox", "", zcm::kInterrupt, kChild | WS_TABSTOP | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 80, 73, 95, 80},
    {"Button", "Enable logging", zcm::kLogging, kChild | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 15, 91, 100, 10},
    {"Button", "&OK", IDOK, kChild | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 78, 113, 50, 14},
    {"Button", "&Cancel", IDCANCEL, kChild | WS_TABSTOP, 0, 133, 113, 50, 14},
};

const ZwinDialogTemplate kDialogs[] = {
    {MAKEINTRESOURCE(zcm::kMainPage), kPage, 0, 0, 0, 272, 165, "Zivra Configuration Manager", "MS Sans Serif", 8,
     kMainItems, std::size(kMainItems)},
    {MAKEINTRESOURCE(zcm::kConfigPage), kPage, 0, 0, 0, 272, 165, "Zivra Configuration Manager", "MS Sans Serif", 8,
     kConfigItems, std::size(kConfigItems)},
    {MAKEINTRESOURCE(zcm::kSupportPage), kPage, 0, 0, 0, 272, 165, "Zivra Source Manager", "MS Sans Serif", 8,
     kSupportItems, std::size(kSupportItems)},
    {MAKEINTRESOURCE(zcm::kAccelDialog), DS_SETFONT | DS_MODALFRAME | DS_CENTER | WS_POPUP | WS_CAPTION | WS_SYSMENU,
     0, 0, 0, 190, 134, "Accelerator Properties", "MS Sans Serif", 8, kAccelItems, std::size(kAccelItems)},
};

// ZcmString reads into 512 bytes, so a text over 511 characters would be cut. String 18 serves as
// a format in CZcmApp::InitInstance and must keep its single %s.
constexpr ZwinStringEntry kStrings[] = {
    {1, "The Zivra Configuration Manager will help you quickly configure a Zivra hardware accelerator.\n\nPlease "
        "click &Next to begin configuration of your Zivra hardware."},
    {2, "Zivra Configuration Manager"},
    {3, "To add a new accelerator, click &Add. To remove an existing accelerator, select the desired accelerator "
        "from the '&Configured Accelerator(s)' list box and click &Remove. To change the configuration for a "
        "specific accelerator, select the desired accelerator and click &Properties."},
    {4, "&Configured Accelerator(s):"},
    {5, "Logical Name"},
    {6, "Type"},
    {7, "I/O Address"},
    {8, "IRQ"},
    {9, "Click 'YES' to remove the selected engine or click 'NO' to cancel the operation."},
    {10, "To finish installing your hardware, you must shutdown your computer.\n\nDo you want to shutdown your "
         "computer now?"},
    {11, "Zivra Configuration Manager V3.30.30"},
    {12, "A component of this application called ACBWIN32.DLL could not be loaded.  \nPlease ensure that this file "
         "is installed before proceeding."},
    {13, "LOG"},
    {15, "YES"},
    {16, "NO"},
    {17, "Duplicate I/O port or IRQ is not allowed"},
    {18, "Wrong version of ACBWIN32.DLL.  Unable to locate function %s"},
    {19, "Unable to read ACB configuration record."},
};

constexpr ZwinPaletteEntry kInk[] = {{'.', ZWIN_TRANSPARENT}, {'#', RGB(0, 0, 128)}, {'o', RGB(0, 160, 0)}};
// A board: its outline, a chip and the connector's gold.
constexpr const char* kBoardRows[] = {
    "................", "................", ".##############.", ".#............#.", ".#.####..####.#.",
    ".#.#..#..#..#.#.", ".#.####..####.#.", ".#............#.", ".#..oooooooo..#.", ".##############.",
    "....o.o.o.o.o...", "................", "................", "................", "................",
    "................"};
// Both icons share one picture. The rows must number 16 with 16 characters each, and the 3 must
// match the entries of kInk.
constexpr ZwinBitmapResource kIcons[] = {
    {zcm::kEngineIcon, 16, 16, kInk, 3, kBoardRows},
    {zcm::kAppletIcon, 16, 16, kInk, 3, kBoardRows},
};

}  // namespace

// The tables are local to this file, so these two lines are what makes them reachable from
// outside.
ZWIN_RESOURCES(kDialogs, kStrings)
ZWIN_ICONS(kIcons)
