// TESTDLG.ZPM: a process module with a settings dialog, for the tests of the
// dialog helpers. Its dialog 1000 holds a row of every kind the table
// procedure loads and saves; its strings 1000 to 1010 name the levels; its
// help file is "TESTDLG.HLP". It answers the dialog message with
// ZDModuleTableDialog while uActiveDialog is 1, else -33.
//
// Setting kVariant (not kept in the INI file) makes the next dialog one a
// test needs: 1 a table of version 2, 2 a row of a 16-bit word setting, 3 a
// text row that is saved, 4 a negative resource id, 5 a resource the module
// does not have.

#include <cstddef>
#include <cstring>
#include <iterator>

#include "zcl310.h"
#include "zdhelpers.h"
#include "zpm310.h"
#include "zpm_setting_rows.h"

namespace {

// Controls of dialog 1000.
enum : int {
  // Implements a process module that exists to be driven through its settings dialog.
  // ZPM_ProcessProc receives the module's messages: it reports the size of Instance, lets create()
  // build the settings table over that block, and answers the dialog message through show_dialog;
  // the rest goes to the default procedure. Two tables meet at the setting ids: the dialog rows
  // tie a control to a setting, and the setting rows tie a setting to a field of Instance. The
  // variant setting decides which dialog table or resource show_dialog passes on.
  kDialog = 1000,
  kCheck = 1001,
  kLocked = 1002,
  kForced = 1003,
  kLengthSpin = 1004,
  kLengthEdit = 1005,
  kColourCombo = 1006,
  kPaperCombo = 1007,
  kSidesList = 1009,
  kNoteText = 1010,
  kMarginSpin = 1014,
  kMarginEdit = 1015,
  kPortrait = 1081,
  kLandscape = 1082,
  kUpsideDown = 1083,
  kDraft = 1111,
  kNormal = 1112,
  kBest = 1113,
  kLevelCombo = 1120,
  kLevelSpin = 1121,
  kLevelEdit = 1122,
  kBrightTrack = 1130,
  kBrightEdit = 1131,
  kWordEdit = 1135,
  kAdvice = 1140,
};

// Settings of the module.
enum : DWORD {
  // These ids join a dialog row to its setting row; an id used in only one of the two tables would
  // leave a control without a setting.
  kSetCheck = 1,
  kSetLocked = 2,
  kSetForced = 3,
  kSetLength = 4,
  kSetMargin = 5,
  kSetColour = 6,
  kSetPaper = 7,
  kSetOrient = 8,
  kSetSides = 9,
  kSetNote = 10,
  kSetMode = 11,
  kSetLevel = 12,
  kSetBright = 13,
  kSetWord = 14,
  kVariant = 0x100,
};

// Strings.
enum : UINT {
  kAdviceText = 1020,
  kRed = 2001,
  kGreen = 2002,
  kBlue = 2003,
  kLetter = 2011,
  kLegal = 2012,
  kA4 = 2013,
  kFront = 2021,
  kBack = 2022,
  kEdge = 2023,
};

// One module's private block, whose size is given in answer to ZPM_MSG_PRIVATE_SIZE. The settings
// table reaches the fields by offset and byte size, so a change of a field's type must be matched
// in its setting row: uSides, for example, is a WORD and its row says 2.
struct Instance {
  char tag[4];
  // Made by create(), which also hands it to the caller.
  ZCLSETTable hTable;
  // 1 while the module shows its own dialog, the default; with 0 the dialog message is refused.
  DWORD uActiveDialog;
  DWORD bCheck;
  DWORD bLocked;
  DWORD bForced;
  DWORD uLength;
  // Unit and number packed in one value; its default and limits are computed in create().
  Funit fMargin;
  DWORD uColour;
  DWORD uPaper;
  DWORD uOrient;
  WORD uSides;
  WORD uWord;
  char szNote[80];
  DWORD uMode;
  // Holds either one level flag or, with 0x8000 set, a custom number in the low bits, so 0x8023
  // means custom 35.
  WORD uLevel;
  DWORD uBright;
  // Read afresh for every dialog, so a test can change it between two openings of the same module.
  DWORD variant;
  char szDescription[80];
  char szHelpFile[256];
};

constexpr char kTag[4] = {'.', 'd', 'l', 'g'};

// ---- The dialog ---------------------------------------------------------------

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kTab = kChild | WS_TABSTOP;
// No WS_TABSTOP: the Tab key goes to the edit beside a spin and passes over the spin itself.
constexpr DWORD kSpinStyle = kChild | ZDS_DIALOG_STYLE;

// The order of the items is the tab order and also bounds the radio groups. WS_GROUP on kPortrait
// and kDraft opens a group, and WS_GROUP on the "Sides:" and "Level:" labels closes it; without
// the labels' flag a group would run on into the controls that follow. Labels and group boxes have
// the id -1 because no code looks them up.
const ZwinDialogItem kItems[] = {
    {"Button", "&Check", kCheck, kTab | BS_AUTOCHECKBOX, 0, 7, 7, 70, 10},
    {"Button", "&Locked", kLocked, kTab | BS_AUTOCHECKBOX, 0, 7, 19, 70, 10},
    {"Button", "&Forced", kForced, kTab | BS_AUTOCHECKBOX, 0, 7, 31, 70, 10},
    {"Static", "Length:", -1, kChild, 0, 7, 47, 40, 8},
    {"Edit", "", kLengthEdit, kTab | WS_BORDER, 0, 48, 45, 30, 12},
    {ZD_SPIN_CLASS, "aaaaaaaaa", kLengthSpin, kSpinStyle, 0, 79, 45, 9, 12},
    {"Static", "Margin:", -1, kChild, 0, 7, 63, 40, 8},
    {"Edit", "", kMarginEdit, kTab | WS_BORDER, 0, 48, 61, 30, 12},
    {ZD_SPIN_CLASS, "", kMarginSpin, kSpinStyle, 0, 79, 61, 9, 12},
    {"Static", "Colour:", -1, kChild, 0, 7, 79, 40, 8},
    {"ComboBox", "", kColourCombo, kTab | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 48, 77, 60, 60},
    {"Static", "Paper:", -1, kChild, 0, 7, 95, 40, 8},
    {"ComboBox", "", kPaperCombo, kTab | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 48, 93, 60, 60},
    {"Button", "Orientation", -1, kChild | BS_GROUPBOX, 0, 116, 4, 80, 50},
    {"Button", "&Portrait", kPortrait, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 0, 122, 14, 70, 10},
    {"Button", "L&andscape", kLandscape, kChild | BS_AUTORADIOBUTTON, 0, 122, 26, 70, 10},
    {"Button", "&Upside down", kUpsideDown, kChild | BS_AUTORADIOBUTTON, 0, 122, 38, 70, 10},
    {"Static", "Sides:", -1, kChild | WS_GROUP, 0, 116, 58, 40, 8},
    {"ListBox", "", kSidesList, kTab | WS_BORDER | LBS_MULTIPLESEL | LBS_NOTIFY, 0, 116, 68, 80, 34},
    {"Static", "", kNoteText, kChild | SS_LEFT, 0, 7, 111, 190, 8},
    {"Button", "Mode", -1, kChild | BS_GROUPBOX, 0, 204, 4, 70, 50},
    {"Button", "&Draft", kDraft, kTab | WS_GROUP | BS_AUTORADIOBUTTON, 0, 210, 14, 60, 10},
    {"Button", "&Normal", kNormal, kChild | BS_AUTORADIOBUTTON, 0, 210, 26, 60, 10},
    {"Button", "&Best", kBest, kChild | BS_AUTORADIOBUTTON, 0, 210, 38, 60, 10},
    {"Static", "Level:", -1, kChild | WS_GROUP, 0, 204, 60, 40, 8},
    {"ComboBox", "", kLevelCombo, kTab | CBS_DROPDOWNLIST | WS_VSCROLL, 0, 204, 70, 70, 90},
    {"Edit", "", kLevelEdit, kTab | WS_BORDER, 0, 204, 86, 30, 12},
    {ZD_SPIN_CLASS, "", kLevelSpin, kSpinStyle, 0, 235, 86, 9, 12},
    {"Static", "Brightness:", -1, kChild, 0, 7, 127, 40, 8},
    {TRACKBAR_CLASS, "", kBrightTrack, kTab | TBS_HORZ, 0, 48, 124, 110, 14},
    {"Edit", "", kBrightEdit, kTab | WS_BORDER, 0, 160, 125, 30, 12},
    {"Edit", "", kWordEdit, kTab | WS_BORDER, 0, 204, 104, 30, 12},
    {"Button", "Ad&vice...", kAdvice, kTab, 0, 204, 124, 70, 14},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 150, 146, 60, 14},
    {"Button", "Cancel", IDCANCEL, kTab, 0, 214, 146, 60, 14},
};

// The only template in the module, so id 1001 finds nothing, which variant 5 relies on. The title
// given here is replaced by named() when the dialog runs from a table.
const ZwinDialogTemplate kDialogs[] = {
    {MAKEINTRESOURCE(kDialog), DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 282, 166,
     "Test Settings", "MS Sans Serif", 8, kItems, static_cast<UINT>(std::size(kItems))},
};

// The level row names no choice table, so nothing in this file's rows refers to strings 1000 to
// 1010; renumbering them would break the level names without a compile error.
const ZwinStringEntry kStrings[] = {
    {1000, "Default"},  {1001, "Medium"},  {1002, "Custom"},  {1003, "Level 1"}, {1004, "Level 2"},
    {1005, "Level 3"},  {1006, "Level 4"}, {1007, "Level 5"}, {1008, "Level 6"}, {1009, "Level 7"},
    {1010, "Level 8"},  {kAdviceText, "Keep the scanner glass clean"},
    {kRed, "Red"},      {kGreen, "Green"}, {kBlue, "Blue"},
    {kLetter, "Letter"}, {kLegal, "Legal"}, {kA4, "A4"},
    {kFront, "Front"},  {kBack, "Back"},   {kEdge, "Edge"},
};

}  // namespace

ZWIN_RESOURCES(kDialogs, kStrings)

namespace {

// ---- The table ----------------------------------------------------------------

const ZDSpinPair kLengthPair[] = {{kLengthSpin, kLengthEdit, 3, 0}, {ZD_END, ZD_END, ZD_END, ZD_END}};
// The last number is the count of decimals: 0.5 shows as "0.50" here, while the length with 0
// decimals shows as "250".
const ZDSpinPair kMarginPair[] = {{kMarginSpin, kMarginEdit, 2, 2}, {ZD_END, ZD_END, ZD_END, ZD_END}};
const ZDSpinPair kLevelPair[] = {{kLevelSpin, kLevelEdit, 3, 0}};
const ZDSpinPair kBrightPair[] = {{kBrightTrack, kBrightEdit, 3, 0}, {ZD_END, ZD_END, ZD_END, ZD_END}};
const ZDChoice kColours[] = {{0x1, kRed}, {0x2, kGreen}, {0x4, kBlue}, {ZD_END, 0}};
// The capability of the paper setting is 0x3, so A4 with bit 0x4 is left out of the combo. kSides
// has an unavailable third choice for the same purpose.
const ZDChoice kPapers[] = {{0x1, kLetter}, {0x2, kLegal}, {0x4, kA4}, {ZD_END, 0}};
const ZDChoice kSides[] = {{0x1, kFront}, {0x2, kBack}, {0x4, kEdge}, {ZD_END, 0}};
// The second column holds control ids here, not string ids. Upside down lies outside the
// capability 0x3, and its button is disabled.
const ZDButtonChoice kOrientations[] = {{0x1, kPortrait}, {0x2, kLandscape}, {0x4, kUpsideDown}, {ZD_END, 0}};
// Plain numbers instead of bits: the setting is an unsigned integer without a range, and choosing
// Best stores 30.
const ZDButtonChoice kModes[] = {{10, kDraft}, {20, kNormal}, {30, kBest}, {ZD_END, 0}};

// The Advice button shows the module's advice in a warning box.
ZERR advise(HWND dialog, UINT, WPARAM wParam, LPARAM, INT_PTR* result) {
  *result = TRUE;
  // The result was already set to TRUE, so other notifications of the button count as handled too
  // but show no box.
  if (HIWORD(wParam) != BN_CLICKED) return ZERR_OK;
  // The dialog keeps a pointer to its request in DWLP_USER; the warning box needs that request
  // along with the string's id.
  const auto* request = reinterpret_cast<const ZDModuleDialogRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
  return ZDWarningBoxId(request, kAdviceText);
}

// The init callback names the dialog after the module and gives the dialog
// a working block, which the table procedure frees when the dialog goes (a
// leak shows in the sanitizer builds).
ZERR named(HWND dialog, UINT, WPARAM, LPARAM, INT_PTR*) {
  auto* request = reinterpret_cast<ZDModuleDialogRequest*>(GetWindowLongPtrA(dialog, DWLP_USER));
  ZERR status = ZERR_OK;
  // The block belongs to the dialog from here on, so this function must not free it, not even if
  // the caption below fails.
  request->workingBlock = ZCLAlloc(64, ZCL_ALLOC_ZEROINIT, &status);
  if (status != ZERR_OK) return status;
  // The two parts are joined to "TESTDLG Settings", which differs from the template's title and so
  // proves that the callback ran.
  return ZDSetCaption(dialog, "TESTDLG", "Settings");
}

// For the edit half of a pair. The spin or trackbar row already loads and saves the shared
// setting, so the edit's row does neither.
constexpr DWORD kNotLoadedOrSaved = ZD_ROW_NO_LOAD | ZD_ROW_NO_SAVE;

// Numbers and measurements have no capability to read: their rows are
// enabled by flag.

#define ROWS_OF_EVERY_KIND                                                                              \
  {ZD_ROW_CHECK, kCheck, kSetCheck, 0, nullptr, nullptr},                                               \
      {ZD_ROW_CHECK, kLocked, kSetLocked, ZD_ROW_DISABLED, nullptr, nullptr},                           \
      {ZD_ROW_CHECK, kForced, kSetForced, ZD_ROW_ENABLED | ZD_ROW_NO_SAVE, nullptr, nullptr},           \
      {ZD_ROW_SPIN, kLengthSpin, kSetLength, ZD_ROW_ENABLED, kLengthPair, nullptr},                                  \
      {ZD_ROW_SPIN_EDIT, kLengthEdit, kSetLength, kNotLoadedOrSaved, kLengthPair, nullptr},             \
      {ZD_ROW_SPIN, kMarginSpin, kSetMargin, ZD_ROW_ENABLED, kMarginPair, nullptr},                                  \
      {ZD_ROW_SPIN_EDIT, kMarginEdit, kSetMargin, kNotLoadedOrSaved, kMarginPair, nullptr},             \
      {ZD_ROW_COMBO_DATA, kColourCombo, kSetColour, 0, kColours, nullptr},                              \
      {ZD_ROW_COMBO_TEXT, kPaperCombo, kSetPaper, 0, kPapers, nullptr},                                 \
      {ZD_ROW_CHECK_GROUP, kPortrait, kSetOrient, 0, kOrientations, nullptr},                           \
      {ZD_ROW_LIST, kSidesList, kSetSides, 0, kSides, nullptr},                                         \
      {ZD_ROW_RADIO, kDraft, kSetMode, ZD_ROW_ENABLED, kModes, nullptr},                                           \
      {ZD_ROW_LEVEL, kLevelCombo, kSetLevel, 0, kLevelPair, nullptr},                                   \
      {ZD_ROW_TRACKBAR, kBrightTrack, kSetBright, ZD_ROW_ENABLED, kBrightPair, nullptr},                             \
      {ZD_ROW_TRACKBAR_EDIT, kBrightEdit, kSetBright, kNotLoadedOrSaved, kBrightPair, nullptr},         \
      {2, kAdvice, 0, kNotLoadedOrSaved, nullptr, advise}

// A row of zeros ends each table. The shared rows come first in all three, so that the odd row of
// a variant is reached only after the ordinary ones have been loaded or saved. The note is shown
// here but marked as not saved.
const ZDModuleTableRow kRows[] = {
    ROWS_OF_EVERY_KIND,
    {ZD_ROW_TEXT, kNoteText, kSetNote, ZD_ROW_NO_SAVE, nullptr, nullptr},
    {0, 0, 0, 0, nullptr, nullptr},
};
// The note is saved, which no text row can be.
const ZDModuleTableRow kSavedTextRows[] = {
    ROWS_OF_EVERY_KIND,
    {ZD_ROW_TEXT, kNoteText, kSetNote, 0, nullptr, nullptr},
    {0, 0, 0, 0, nullptr, nullptr},
};
// A 16-bit word setting, which the table procedure does not handle.
const ZDModuleTableRow kWordRows[] = {
    ROWS_OF_EVERY_KIND,
    {ZD_ROW_SPIN, kWordEdit, kSetWord, 0, kLengthPair, nullptr},
    {0, 0, 0, 0, nullptr, nullptr},
};
#undef ROWS_OF_EVERY_KIND

const ZDModuleTable kTable = {ZD_MODULE_TABLE_VERSION, kDialog, 0, 0, nullptr, named, kRows};
// Differs from kTable in the version number alone, so a refusal can have no other cause.
const ZDModuleTable kVersion2 = {2, kDialog, 0, 0, nullptr, named, kRows};
const ZDModuleTable kSavedText = {ZD_MODULE_TABLE_VERSION, kDialog, 0, 0, nullptr, named, kSavedTextRows};
// Its additional row fails while the settings are being loaded, so the user never gets to see this
// dialog; the row in kSavedText fails only on OK.
const ZDModuleTable kWordTable = {ZD_MODULE_TABLE_VERSION, kDialog, 0, 0, nullptr, named, kWordRows};

// ---- Settings -----------------------------------------------------------------

#define AT(member) static_cast<DWORD>(offsetof(Instance, member))
constexpr DWORD kFixed = ZCLSET_F_FIXEDCAP;
// For the variant, which has to start at 0 in every new module and must not be carried over
// through the INI file.
constexpr DWORD kNotInIni = ZCLSET_F_NOINILOAD | ZCLSET_F_NOINISAVE | ZCLSET_F_NORANGE;

// Not const, because create() fills in the margin's default and limits. Offsets and sizes must
// agree with Instance. The capability and the default stand side by side in the flag rows: colour
// has 0x7 and 0x2, so all three colours are available and Green is the start. In the plain number
// rows the last two figures are the limits, as in 0 to 750 for the length, which starts at 250.
zpm::SettingRow rows[] = {
    {ZPM_SET_DESCRIPTION, ZCLSET_F_READONLY | ZCLSET_F_NORANGE, ZCLSET_STRING, 80, 1, AT(szDescription), 0, 0, 0,
     "Dialog Test Zivra Process Module DLL", "szDescription"},
    {ZPM_SET_HELP_FILE, ZCLSET_F_NORANGE, ZCLSET_STRING, 256, 1, AT(szHelpFile), 0, 0, 0, "TESTDLG.HLP",
     "szHelpFile"},
    {ZPM_SET_ACTIVE_DIALOG, 0, ZCLSET_UINT, 4, 1, AT(uActiveDialog), 0, 0, 1, nullptr, "uActiveDialog", 0, 1},
    {kSetCheck, kFixed, ZCLSET_BOOL, 4, 1, AT(bCheck), 0, 1, 0, nullptr, "bCheck"},
    {kSetLocked, kFixed, ZCLSET_BOOL, 4, 1, AT(bLocked), 0, 1, 1, nullptr, "bLocked"},
    {kSetForced, kFixed, ZCLSET_BOOL, 4, 1, AT(bForced), 0, 0, 0, nullptr, "bForced"},
    {kSetLength, 0, ZCLSET_UINT, 4, 1, AT(uLength), 0, 0, 250, nullptr, "uLength", 0, 750},
    {kSetMargin, ZCLSET_F_NORANGE, ZCLSET_FUNIT, 4, 1, AT(fMargin), 0, 0, 0, nullptr, "fMargin"},
    {kSetColour, kFixed, ZCLSET_FLAGS, 4, 1, AT(uColour), 0, 0x7, 0x2, nullptr, "uColour"},
    {kSetPaper, kFixed, ZCLSET_FLAGS, 4, 1, AT(uPaper), 0, 0x3, 0x1, nullptr, "uPaper"},
    {kSetOrient, kFixed | ZCLSET_F_SINGLE, ZCLSET_FLAGS, 4, 1, AT(uOrient), 0, 0x3, 0x1, nullptr, "uOrient"},
    {kSetSides, kFixed, ZCLSET_FLAGS16, 2, 1, AT(uSides), 0, 0x3, 0x1, nullptr, "uSides"},
    {kSetNote, ZCLSET_F_NORANGE, ZCLSET_STRING, 80, 1, AT(szNote), 0, 0, 0, "Settings of the test module",
     "szNote"},
    {kSetMode, ZCLSET_F_NORANGE, ZCLSET_UINT, 4, 1, AT(uMode), 0, 0, 20, nullptr, "uMode"},
    {kSetLevel, kFixed | ZCLSET_F_PERCENT, ZCLSET_FLAGS16, 2, 1, AT(uLevel), 0, 0x83FF, 0x8023, nullptr, "uLevel"},
    {kSetBright, 0, ZCLSET_UINT, 4, 1, AT(uBright), 0, 0, 128, nullptr, "uBright", 0, 255},
    {kSetWord, ZCLSET_F_NORANGE, ZCLSET_WORD, 2, 1, AT(uWord), 0, 0, 3, nullptr, "uWord"},
    {kVariant, kNotInIni, ZCLSET_UINT, 4, 1, AT(variant), 0, 0, 0, nullptr, "dwVariant"},
};
#undef AT

// Prepares a new instance in a fixed order: margin values, table, rows, initial values, spin
// class. The first failing step that is checked ends it with that step's status.
ZERR create(Instance* self, ZCLSETTable* out) {
  std::memcpy(self->tag, kTag, sizeof kTag);
  // The margin: 0.5 inch, between 0 and 2 inches.
  Funit margin = 0, lowest = 0, highest = 0;
  ZCLFunitCreate(1, 0.5, &margin);
  ZCLFunitCreate(1, 0, &lowest);
  ZCLFunitCreate(1, 2, &highest);
  // The array is shared by all instances of the module, but each creation writes the same three
  // values, so repeating it changes nothing.
  for (zpm::SettingRow& row : rows) {
    if (row.id != kSetMargin) continue;
    row.defaultValue = margin;
    row.minimum = static_cast<LONG>(lowest);
    row.maximum = static_cast<LONG>(highest);
  }
  // The handle is passed to the caller as soon as the table exists, before the steps that can
  // still fail.
  if (ZERR status = ZCLSETTableCreate(&self->hTable)) return status;
  *out = self->hTable;
  if (ZERR status = zpm::add_rows(self->hTable, rows)) return status;
  // Comes after the rows are added, since it works on the settings known to the table; self is the
  // base to which their offsets apply.
  if (ZERR status = ZCLSETTableInitialize(self->hTable, self)) return status;
  // The dialog's spins are of the class this module registers.
  DWORD instance = 0;
  // Asks the default procedure for the instance of this module's DLL, because the spin class is
  // registered for the module and not for the program that loaded it.
  if (ZERR status = ZPM_DefProcessProc(self, ZPM_MSG_GET, ZPM_SET_PROCESS_DLL, 0,
                                       reinterpret_cast<DWORD_PTR>(&instance), sizeof instance)) {
    return status;
  }
  // Takes one reference per created module; the destroy message gives it back.
  return ZDSpinClassAddRef(nullptr, static_cast<HINSTANCE>(instance));
}

// Declared ahead because the two functions refer to each other: ZPM_ProcessProc calls show_dialog,
// which passes ZPM_ProcessProc on to the dialog.
ZERR show_dialog(Instance* self, HWND parent);

}  // namespace

ZEXPORT ZERR WINAPI ZPM_ProcessProc(void* instance, DWORD message, DWORD id, LONG index, DWORD_PTR value,
                                    DWORD size) {
  auto* self = static_cast<Instance*>(instance);
  switch (message) {
    // Here value is the address that receives the answer. The instance is not touched, as its
    // block cannot exist before its size is known.
    case ZPM_MSG_PRIVATE_SIZE:
      *reinterpret_cast<DWORD*>(value) = sizeof(Instance);
      return ZERR_OK;
    case ZPM_MSG_CREATE:
      return create(self, reinterpret_cast<ZCLSETTable*>(value));
    // Leaves the switch instead of returning, so that the default procedure still gets the message
    // and can do its own part of the destruction.
    case ZPM_MSG_DESTROY:
      ZDSpinClassRelease(0);
      break;
    case ZPM_MSG_DIALOG:
      // Checked before a table is chosen, so a refused call shows neither a dialog nor a box.
      if (self->uActiveDialog != 1) return ZERR_NOT_CAPABLE;
      return show_dialog(self, static_cast<HWND>(value));
    default:
      break;
  }
  // Reading and writing of settings ends up here as well, so the dialog's rows and outside callers
  // use the same path.
  return ZPM_DefProcessProc(instance, message, id, index, value, size);
}

namespace {

ZERR show_dialog(Instance* self, HWND parent) {
  const ZDModuleTable* table = &kTable;
  LONG resource = kDialog;
  // Each variant changes one thing, the table or the resource id, and leaves the other as in the
  // ordinary dialog. Any other value, 0 included, gives the ordinary dialog.
  switch (self->variant) {
    case 1: table = &kVersion2; break;
    case 2: table = &kWordTable; break;
    case 3: table = &kSavedText; break;
    // Gives -1000, an id that is refused before any template is looked up.
    case 4: resource = -kDialog; break;
    // Gives 1001, a well-formed id for which this module has no template, so the failure comes
    // later than with a negative one.
    case 5: resource = kDialog + 1; break;
    default: break;
  }
  // Passing the module's own procedure lets the dialog read and write the settings of this
  // instance through messages. The status returned is the one the opener of the dialog receives.
  return ZDModuleTableDialog(self, ZPM_ProcessProc, table, parent, resource, 1, 0);
}

}  // namespace
