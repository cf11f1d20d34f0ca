// Action 4: the about box or the display properties dialog of the dialog
// library on the display handle, with the view's settings handed to the
// dialog and read back after it.

#include "view_ctrl.h"

namespace {

// Shows one of two dialogs on the display handle, chosen by ActiveDialog. For the display dialog
// the view's settings are written to the handle, the dialog runs, and the settings are read back
// into the properties. In design mode the task's windows are disabled around either dialog and
// enabled again on success and on error.
constexpr LONG kAboutDialog = 2;
constexpr LONG kDisplayDialog = 9;
constexpr INT kTaskWindows = 100;
// Indexed by Rotation: 2 gives the bit 4. Reading back searches the same table in the other
// direction.
constexpr LONG kRotationBits[] = {1, 2, 4, 8};

}  // namespace

void CZViewCtrl::RunDisplayDialog() {
  if (display_ == 0) ThrowIfFailed(ZERR_BAD_HANDLE);
  // Set before the dialog is tried, so an early failure does not leave the response of an earlier
  // dialog.
  m_nDialogResponse = ZGDIALOGRESPONSEERROR;
  const BOOL design = !AmbientUserMode();
  ZCLTaskWindowList windows[kTaskWindows] = {};
  INT count = 0;
  if (design) ThrowIfFailed(ZCLDisableTaskWindows(windows, kTaskWindows, &count));
  try {
    if (ActiveDialog == 0) {
      PresentDialog(display_, kAboutDialog, 0, ZGUNITENGLISH);
    } else if (ActiveDialog == 1) {
      ExchangeWithDisplayDialog();
    } else {
      ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
    }
  } catch (...) {
    // The status is ignored here so that the first error goes on to the caller; the normal path
    // below checks it.
    if (design) ZCLReenableTaskWindows(windows, count);
    throw;
  }
  if (design) ThrowIfFailed(ZCLReenableTaskWindows(windows, count));
}

// Writes the eleven settings, presents dialog 9 and reads nine back, also
// when the user cancelled.
void CZViewCtrl::ExchangeWithDisplayDialog() {
  // The size must fit the setting: 2 for the scale numbers, 4 for the flags and the rotation.
  auto set = [this](DWORD id, LONG value, DWORD size) { ThrowIfFailed(ZVSetSetting(display_, id, value, size)); };
  set(ZVD_bFastScale, FastScale ? 1 : 0, 4);
  set(ZVD_bScaleToGray, Gray ? 1 : 0, 4);
  set(ZVD_bHorzEmphasis, XSaturate ? 1 : 0, 4);
  set(ZVD_bVertEmphasis, YSaturate ? 1 : 0, 4);
  set(ZVD_nHorzScaleN, ScaleN, 2);
  set(ZVD_nHorzScaleM, ScaleM, 2);
  set(ZVD_nVertScaleN, ScaleN, 2);
  set(ZVD_nVertScaleM, ScaleM, 2);
  set(ZVD_bFitWidth, FitWidth ? 1 : 0, 4);
  set(ZVD_bFitHeight, FitHeight ? 1 : 0, 4);
  set(ZVD_uRotation, kRotationBits[Rotation & 3], 4);
  try {
    PresentDialog(display_, kDisplayDialog, 0, ZGUNITENGLISH);
  } catch (...) {
    // The dialog may have changed the handle before the error, so the properties are brought in
    // line first. DisplayChange fires only when nothing was thrown.
    ReadDisplayDialogSettings();
    throw;
  }
  ReadDisplayDialogSettings();
  FireViewEvent(zview::kDisplayChange);
}

void CZViewCtrl::ReadDisplayDialogSettings() {
  auto get = [this](DWORD id, DWORD size) {
    LONG value = 0;
    ThrowIfFailed(ZVGetSetting(display_, id, &value, size));
    // A 2-byte value is sign-extended from its low word, so 0xFFFF becomes -1 and not 65535.
    return size == 2 ? static_cast<LONG>(static_cast<SHORT>(value & 0xFFFF)) : value;
  };
  FastScale = get(ZVD_bFastScale, 4) != 0 ? TRUE : FALSE;
  Gray = get(ZVD_bScaleToGray, 4) != 0 ? TRUE : FALSE;
  XSaturate = get(ZVD_bHorzEmphasis, 4) != 0 ? TRUE : FALSE;
  YSaturate = get(ZVD_bVertEmphasis, 4) != 0 ? TRUE : FALSE;
  ScaleN = static_cast<SHORT>(get(ZVD_nHorzScaleN, 2));
  ScaleM = static_cast<SHORT>(get(ZVD_nHorzScaleM, 2));
  FitWidth = get(ZVD_bFitWidth, 4) != 0 ? TRUE : FALSE;
  FitHeight = get(ZVD_bFitHeight, 4) != 0 ? TRUE : FALSE;
  const LONG bit = get(ZVD_uRotation, 4);
  for (SHORT r = 0; r < 4; ++r) {
    if (kRotationBits[r] == bit) {
      Rotation = r;
      return;
    }
  }
  // Reached when the handle's rotation is not exactly one of the four bits, such as 0 or 3.
  // Rotation then keeps its old value, while the eight properties above are already updated.
  ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
}
