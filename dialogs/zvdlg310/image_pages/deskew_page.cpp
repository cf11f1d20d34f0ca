// The deskew page (dialog 8, resource 1600): detection, the scanner's own
// deskew, correction and the two angles of the correction, whose minimum is
// kept below the maximum.

#include <algorithm>

#include "frame/dialog_table.h"
#include "resources/resources.h"
#include "session/session_reads.h"
#include "table/table_proc.h"
#include "zrq/session_settings.h"

namespace zvdlg {
namespace {

using namespace deskew;


// Angles are tenths of a degree with one decimal shown.
constexpr ZDSpinPair kAnglePairs[] = {
    {kMinimumSpin, kMinimumEdit, 2, 1}, {kMaximumSpin, kMaximumEdit, 2, 1}, {ZD_END, ZD_END, ZD_END, ZD_END}};

// The group box is left out because it follows whether correction is available, while these
// controls also need the box checked.
constexpr INT kCorrectionControls[] = {kMinimumSpin, kMinimumEdit, kMaximumSpin, kMaximumEdit,
                                       kMaximumLabel, kMinimumLabel, ZD_END};

// This looks at the check mark alone, so a disabled box that is still checked counts as checked.
bool checked(HWND dialog, INT id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Correction counts as on only when its box is both enabled and checked. The enabled state is read
// from the window itself, so whoever changes it has to do so before calling here.
ZERR correction_rule(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  const bool available = IsWindowEnabled(GetDlgItem(dialog, kCorrection)) != FALSE;
  const bool correct = available && checked(dialog, kCorrection);
  ZDEnableItems(dialog, kCorrectionControls, correct);
  ZDEnableItem(dialog, kCorrectionGroup, available);
  *handled = TRUE;
  return ZERR_OK;
}

ZERR detection_rule(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  // This comes first because correction_rule, called at the end, reads the enabled state of this
  // box.
  ZDEnableItem(dialog, kCorrection, checked(dialog, kDetection));
  const ZDDialogRequest* request = request_of(dialog);
  DWORD scanner = 0;
  // Without a request, or when the capability cannot be read, the scanner controls keep the state
  // they had.
  if (request != nullptr && read_capability(request->handle, ZVS_bScannerDeskew, &scanner) == ZERR_OK) {
    ZDEnableItem(dialog, kScannerGroup, scanner != 0);
    ZDEnableItem(dialog, kScanner, scanner != 0);
  }
  return correction_rule(dialog, message, wParam, lParam, handled);
}

// After the default handling of a spin step or an edit that lost the focus:
// the angle that was not changed moves so that the minimum stays below the
// maximum.
ZERR angle_rule(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  // The default handling goes first so that the numbers read below already include this step or
  // edit.
  ZERR status = ZDDlgCommand(dialog, message, wParam, lParam, handled);
  *handled = TRUE;
  const WORD code = HIWORD(wParam);
  // Other edit notifications leave here, so a half-typed number never moves the other angle.
  if (message != WM_COMMAND || (code != 0 && code != 1 && code != EN_KILLFOCUS)) return status;
  const ZDDialogRequest* request = request_of(dialog);
  DWORD lower = 0, upper = 0;
  // The lower limit of the minimum and the upper limit of the maximum together form one range for
  // both angles.
  if (read_selector(request->handle, ZVS_uSkewMinAngle, -3, &lower) != ZERR_OK ||
      read_selector(request->handle, ZVS_uSkewMaxAngle, -4, &upper) != ZERR_OK) {
    return status;
  }
  const auto lo = static_cast<LONG>(lower), hi = static_cast<LONG>(upper);
  LONG minimum = 0, maximum = 0;
  ZDGetSpinNumber(dialog, lo, hi, kMinimumSpin, kAnglePairs, 0, 0, &minimum);
  ZDGetSpinNumber(dialog, lo, hi, kMaximumSpin, kAnglePairs, 0, 0, &maximum);
  if (minimum < maximum) return status;
  const auto id = static_cast<INT>(LOWORD(wParam));
  // The angle just changed wins. With a minimum of 35 and the maximum set to 20, the minimum
  // becomes 19, shown as 1.9. The clamp to lo + 1 keeps the number written from falling below lo.
  if (id == kMaximumSpin || id == kMaximumEdit) {
    maximum = std::max(maximum, lo + 1);
    return ZDSetSpinNumber(dialog, lo, hi - 1, kMinimumSpin, maximum - 1, kAnglePairs, 0);
  }
  // Here the minimum was changed: at 50 against a maximum of 40, the maximum becomes 51. The clamp
  // to hi - 1 keeps the new maximum within hi.
  minimum = std::min(minimum, hi - 1);
  return ZDSetSpinNumber(dialog, lo + 1, hi, kMaximumSpin, minimum + 1, kAnglePairs, 0);
}

constexpr DWORD kAngleFlags = ZD_CTL_NO_CAP | ZD_CTL_NO_UNITS;  // 0x18

// The edit rows name no setting, since the setting belongs to the spin row of the same pair. All
// four angle rows share angle_rule, which tells them apart by the control id in wParam.
constexpr ZDControlRow kRows[] = {
    {ZD_CTL_CHECK, kDetection, ZVS_bSkewDetection, 0, nullptr, detection_rule},
    {ZD_CTL_CHECK, kScanner, ZVS_bScannerDeskew, 0, nullptr, detection_rule},
    {ZD_CTL_CHECK, kCorrection, ZVS_bSkewEnable, 0, nullptr, correction_rule},
    {ZD_CTL_SPIN, kMaximumSpin, ZVS_uSkewMaxAngle, kAngleFlags, kAnglePairs, angle_rule},
    {ZD_CTL_SPIN, kMinimumSpin, ZVS_uSkewMinAngle, kAngleFlags, kAnglePairs, angle_rule},
    {ZD_CTL_SPIN_EDIT, kMaximumEdit, 0, ZD_CTL_INERT, kAnglePairs, angle_rule},
    {ZD_CTL_SPIN_EDIT, kMinimumEdit, 0, ZD_CTL_INERT, kAnglePairs, angle_rule},
    {0, 0, 0, 0, nullptr, nullptr},
};

}  // namespace

// The table's own callback is the rule of the detection box, so the first state of the page and
// its later changes come from the same code.
const ZDControlTable kDeskewTable = {ZD_CONTROL_TABLE_VERSION, kDeskewDialog, 0, 0, nullptr, detection_rule, kRows};

}  // namespace zvdlg
