// The module's Advanced Properties (resource 2000): brightness and contrast
// as level combos with a custom number, run by the table-driven dialog
// procedure of the dialog helpers.

#include "dialogs/dialogs.h"
#include "zdhelpers.h"

namespace trn {
namespace {

using namespace advanced;

constexpr DWORD kDensity = 7;   // srGet.modes.density
constexpr DWORD kContrast = 8;  // srGet.modes.contrast
constexpr DWORD kInert = ZD_ROW_NO_LOAD | ZD_ROW_NO_SAVE | ZD_ROW_DISABLED;

const ZDSpinPair kPairs[] = {{kBrightnessSpin, kBrightnessEdit, 3, 0}, {kContrastSpin, kContrastEdit, 3, 0},
                             {-1, 0, 0, 0}};
const ZDSpinPair kBrightnessLink = {kBrightnessSpin, kBrightnessEdit, 3, 0};
const ZDSpinPair kContrastLink = {kContrastSpin, kContrastEdit, 3, 0};

ZERR TrnAdvInit(HWND, UINT, WPARAM, LPARAM, INT_PTR*) { return ZERR_OK; }

ZERR TrnAdvNone(HWND, UINT, WPARAM, LPARAM, INT_PTR*) { return ZERR_OK; }

// OK: the rows are saved as the table dialog saves them; a failure is shown
// and the dialog stays open.
ZERR TrnAdvOk(HWND dialog, UINT, WPARAM, LPARAM, INT_PTR* result) {
  *result = TRUE;
  const ZERR status = ZDModuleTableSave(dialog);
  if (status != ZERR_OK) {
    ZDStatusBox(status);
    return status;
  }
  EndDialog(dialog, ZERR_OK);
  return ZERR_OK;
}

const ZDModuleTableRow kRows[] = {
    {2, IDOK, 0, kInert, nullptr, TrnAdvOk},
    {2, kNothing, 0, kInert, nullptr, TrnAdvNone},
    {ZD_ROW_SPIN_EDIT, kContrastEdit, 0, kInert, kPairs, nullptr},
    {ZD_ROW_SPIN, kContrastSpin, kContrast, kInert, kPairs, nullptr},
    {ZD_ROW_SPIN_EDIT, kBrightnessEdit, 0, kInert, kPairs, nullptr},
    {ZD_ROW_SPIN, kBrightnessSpin, kDensity, kInert, kPairs, nullptr},
    {ZD_ROW_LEVEL, kBrightnessCombo, kDensity, 0, &kBrightnessLink, nullptr},
    {ZD_ROW_LEVEL, kContrastCombo, kContrast, 0, &kContrastLink, nullptr},
    {0, 0, 0, 0, nullptr, nullptr},
};

const ZDModuleTable kTable = {ZD_MODULE_TABLE_VERSION, kDialog, 0, 0, nullptr, TrnAdvInit, kRows};

}  // namespace

ZERR advanced_dialog(TrnInstance& self, ZPMProcessProc proc, HWND parent) {
  return ZDModuleTableDialog(&self, proc, &kTable, parent, kDialog, 0, 0);
}

}  // namespace trn
