// The templates and strings of the engine dialogs: Select Scanner, Select
// Engine, Engine Configuration and About.

#include <iterator>

#include "board/scanner_choice.h"
#include "resources/resources.h"

namespace zvdlg {
namespace {

using namespace styles;
namespace s = pick;

// ES_READONLY blocks typing but still lets the text be selected and copied, and ES_AUTOHSCROLL
// lets the user reach text longer than the box.
constexpr DWORD kReadOnly = kChild | WS_BORDER | ES_READONLY | ES_AUTOHSCROLL;
// LBS_NOINTEGRALHEIGHT keeps a list at exactly the height given in its row, where Windows would
// otherwise shrink it to whole lines; the last line may be cut off. Without a multiple-selection
// style only one row can be selected at a time.
constexpr DWORD kList = kTab | WS_BORDER | WS_VSCROLL | LBS_NOTIFY | LBS_NOINTEGRALHEIGHT;

// The combo box and the read-only edit have the same position and width, so they cover each other
// and only one of them can be on view at a time. Moving one means moving the other.
const ZwinDialogItem kSelectEngineItems[] = {
    {"Static", "&ID:", s::kEngineLabel, kLabel, 0, 7, 9, 20, 8},
    {"ComboBox", "", s::kEngine, kCombo, 0, 30, 7, 100, 80},
    {"Edit", "", s::kEngineEdit, kReadOnly, 0, 30, 7, 100, 12},
    {"ListBox", "", s::kEngineInformation, kList, 0, 7, 25, 123, 52},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 138, 7, 50, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 138, 24, 50, 14},
};

namespace c = engine_config;
// OK is the default button, so Enter pressed in one of the fields on the left goes to OK and not
// to Add; the focus has to be on Add, Replace or Delete for Enter to reach them.
const ZwinDialogItem kEngineConfigItems[] = {
    {"Static", "&Type:", c::kTypeLabel, kLabel, 0, 7, 9, 40, 8},
    {"ComboBox", "", c::kType, kCombo, 0, 50, 7, 60, 80},
    {"Static", "&ID:", c::kNameLabel, kLabel, 0, 7, 27, 40, 8},
    {"Edit", "", c::kName, styles::kEdit, 0, 50, 25, 60, 12},
    {"Static", "I/&O Addr:", c::kIoLabel, kLabel, 0, 7, 45, 40, 8},
    {"ComboBox", "", c::kIo, kCombo, 0, 50, 43, 60, 80},
    {"Static", "IR&Q:", c::kIrqLabel, kLabel, 0, 7, 63, 40, 8},
    {"ComboBox", "", c::kIrq, kCombo, 0, 50, 61, 60, 80},
    {"Button", "&Add >>", c::kAdd, kPush, 0, 118, 7, 54, 14},
    {"Button", "&Replace >>", c::kReplace, kPush, 0, 118, 25, 54, 14},
    {"Button", "&Delete", c::kDelete, kPush, 0, 118, 43, 54, 14},
    {"Static", "Available Engines", c::kEnginesLabel, kLabel, 0, 180, 0, 110, 8},
    {"ListBox", "", c::kEngines, kList, 0, 180, 9, 130, 74},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 196, 88, 54, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 256, 88, 54, 14},
};

namespace a = about;
// kSave spells out its styles and omits WS_VISIBLE, so the button exists from the start but is not
// drawn until something shows it. The version line starts out blank.
const ZwinDialogItem kAboutItems[] = {
    {"Static", "Quillcraft", a::kProduct, kLabel, 0, 7, 7, 200, 8},
    {"Static", "", a::kVersion, kLabel, 0, 7, 17, 200, 8},
    {"Static", "Scanning dialogs of the toolkit", a::kLine1, kLabel, 0, 7, 27, 200, 8},
    {"Static", "Sources, engines and module revisions", a::kLine2, kLabel, 0, 7, 37, 200, 8},
    {"Static", "Sources", a::kSourcesLabel, kLabel, 0, 7, 51, 60, 8},
    {"ComboBox", "", a::kSources, kCombo, 0, 7, 61, 150, 80},
    {"ListBox", "", a::kEngines, kList, 0, 7, 77, 150, 70},
    {"Button", "Module Revisions", a::kModulesGroup, styles::kGroup, 0, 163, 51, 190, 96},
    {"ListBox", "", a::kModules, kList, 0, 169, 61, 178, 82},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 303, 7, 50, 14},
    {"Button", "&Save (hidden)", a::kSave, WS_CHILD | WS_TABSTOP | BS_PUSHBUTTON, 0, 303, 24, 50, 14},
};

// The scanner dialog takes its rows and their count from scanner_choice, so its controls are not
// changed in this table; the other three count local arrays. Two dialogs share the prefix s, hence
// the longer names for their IDs.
const ZwinDialogTemplate kTemplates[] = {
    {MAKEINTRESOURCE(s::kScannerDialog), kFrame, 0, 0, 0, 275, 168, "Select Scanner", "MS Sans Serif", 8,
     scanner_choice::kItems, scanner_choice::kItemCount},
    {MAKEINTRESOURCE(s::kEngineDialog), kFrame, 0, 0, 0, 195, 84, "Select Engine", "MS Sans Serif", 8,
     kSelectEngineItems, static_cast<UINT>(std::size(kSelectEngineItems))},
    {MAKEINTRESOURCE(c::kDialog), kFrame, 0, 0, 0, 317, 108, "Engine Configuration", "MS Sans Serif", 8,
     kEngineConfigItems, static_cast<UINT>(std::size(kEngineConfigItems))},
    {MAKEINTRESOURCE(a::kDialog), kFrame, 0, 0, 0, 360, 154, "About...", "MS Sans Serif", 8, kAboutItems,
     static_cast<UINT>(std::size(kAboutItems))},
};

// The spaces at the ends of some strings are part of the text, as these are pieces to be joined
// with a value: "Memory: ", a number and " Bytes" make one readable line. Trimming them would run
// the words together. Driver names 11001 to 11008 are the MBS ones and 11009 to 11015 the ACB
// ones; the same kind of driver has no fixed distance between the two runs, with Scanner at 11001
// and 11009 but Barcode at 11005 and 11012.
const ZwinStringEntry kStrings[] = {
    {100, "IRQ: "}, {101, "I/O Address: "}, {102, "Type: "}, {103, "Memory: "}, {104, "n/a"},
    {105, "Board not initialized"}, {106, " Bytes"}, {107, "Ver. "}, {108, "----"},
    {120, "Primary Accelerator: "}, {121, "Secondary Accelerator: "}, {122, "QVSW"}, {133, "Not Available"},
    {12900, "No Engine Available"},
    {11001, "MBS Scanner Driver"}, {11002, "MBS Rotation Driver"}, {11003, "MBS Compression Driver"},
    {11004, "MBS Scale Driver"}, {11005, "MBS Barcode Driver"}, {11006, "MBS Deskew Driver"},
    {11007, "MBS Decompression Driver"}, {11008, "MBS Patch Driver"}, {11009, "ACB Scanner Driver"},
    {11010, "ACB Imaging Driver"}, {11011, "ACB Compression Driver"}, {11012, "ACB Barcode Driver"},
    {11013, "ACB Patchcode Driver"}, {11014, "ACB Annotation Driver"}, {11015, "ACB Deskew Driver"},
    {c::kMissingBusType, "ZIVRA.INI file missing BUSTYPE=ISA or MCA statement. Assuming ISA."},
};

}  // namespace
}  // namespace zvdlg

ZWIN_RESOURCES(zvdlg::kTemplates, zvdlg::kStrings)
