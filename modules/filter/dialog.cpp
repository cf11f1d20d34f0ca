// The settings dialog (resource 1000, "Image Filter Properties"): the
// Enable check box and the list of algorithms, run by the table-driven
// dialog procedure of the dialog helpers.

#include <iterator>

#include "instance.h"
#include "zdhelpers.h"

namespace flt {
namespace {

// The ids tie three parts together: kItems places the controls under them, kRows binds settings to
// them, and enable_hook looks them up in the open dialog.
enum : int {
  kDialog = 1000,
  kEnableBox = 1001,
  kAlgorithmList = 1002,
};

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kTab = kChild | WS_TABSTOP;

// BS_AUTOCHECKBOX lets the box flip itself on a click, and LBS_MULTIPLESEL lets several algorithm
// bits be chosen at once. The label has id -1 because no code here looks it up.
const ZwinDialogItem kItems[] = {
    {"Button", "&Enable", kEnableBox, kTab | BS_AUTOCHECKBOX, 0, 7, 7, 80, 10},
    {"Static", "Algorithm", -1, kChild | SS_LEFT, 0, 7, 23, 80, 8},
    {"ListBox", "", kAlgorithmList, kTab | WS_BORDER | WS_VSCROLL | LBS_MULTIPLESEL | LBS_NOTIFY, 0, 7, 33, 150, 84},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 165, 7, 50, 14},
    {"Button", "Cancel", IDCANCEL, kTab, 0, 165, 25, 50, 14},
};

const ZwinDialogTemplate kDialogs[] = {
    {MAKEINTRESOURCE(kDialog), DS_MODALFRAME | DS_SETFONT | WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 0, 0, 222, 124,
     "Image Filter Properties", "MS Sans Serif", 8, kItems, static_cast<UINT>(std::size(kItems))},
};

// The names of the algorithm bits.
const ZwinStringEntry kStrings[] = {
    {11001, "Character Smoothing"},
    {11002, "Thinning Filter"},
    {11003, "Thicken Filter"},
    {11004, "Smooth and Clean"},
    {11005, "Fill Line Breaks"},
    {11006, "Smooth, Clean + preserve h&v lines"},
    {11007, "Fill Line Breaks + preserve h&v lines"},
    {11008, "Light Thicken Filter"},
    {11009, "Outline"},
};

}  // namespace
}  // namespace flt

ZWIN_RESOURCES(flt::kDialogs, flt::kStrings)

namespace flt {
namespace {

// Each pair joins a bit of dwfFilterAlgorithm to the string id of its name, so the second and last
// list entries chosen together give 0x002 | 0x100 = 0x102.
const ZDChoice kAlgorithms[] = {
    {0x001, 11001}, {0x002, 11002}, {0x004, 11003}, {0x008, 11004}, {0x010, 11005},
    {0x020, 11006}, {0x040, 11007}, {0x080, 11008}, {0x100, 11009}, {ZD_END, 0},
};
// Nine bits and the closing ZD_END. Together the bits make 0x1FF, the mask kAlgorithm's settings
// row accepts, so a new bit has to go into both tables.
static_assert(std::size(kAlgorithms) == 10);

// The list of algorithms is enabled while Enable is checked (FltEnableHook).
ZERR enable_hook(HWND dialog, UINT, WPARAM, LPARAM, INT_PTR* result) {
  DWORD checked = 0;
  if (ZERR status = ZDGetCheck(dialog, kEnableBox, &checked)) return status;
  const INT list[] = {kAlgorithmList, ZD_END};
  if (ZERR status = ZDEnableItems(dialog, list, checked != 0)) return status;
  *result = 1;
  return ZERR_OK;
}

// The hook sits on the check box row, so a click on Enable switches the list at once. No row count
// is passed on; the row of zeros ends the table.
const ZDModuleTableRow kRows[] = {
    {ZD_ROW_CHECK, kEnableBox, kEnable, 0, nullptr, enable_hook},
    {ZD_ROW_LIST, kAlgorithmList, kAlgorithm, 0, kAlgorithms, nullptr},
    {0, 0, 0, 0, nullptr, nullptr},
};

// The same hook serves as the table's own callback, so the list already matches Enable when the
// dialog opens, before any click.
const ZDModuleTable kTable = {ZD_MODULE_TABLE_VERSION, kDialog, 0, 0, nullptr, enable_hook, kRows};

}  // namespace

ZERR show_dialog(FltInstance& self, ZPMProcessProc proc, HWND parent) {
  DWORD active = 0;
  if (ZERR status = ZPM_DefProcessProc(&self, ZPM_MSG_GET, ZPM_SET_ACTIVE_DIALOG, 0,
                                       reinterpret_cast<DWORD_PTR>(&active), sizeof active)) {
    return status;
  }
  // The setting's range is 0 to 1 and its default 1, so a host that sets it to 0 gets this refusal
  // and no window opens.
  if (active != 1) return ZERR_NOT_CAPABLE;
  return ZDModuleTableDialog(&self, proc, &kTable, parent, kDialog, 1, 0);
}

}  // namespace flt
