// The generic "Advanced Setup" page (dialog 20, resource 3100): scan mode,
// dither, and density and contrast as a level or a percentage. A dither of
// "Panel" stands for the scanner's function switch.

#include "resources/resources.h"
#include "scanner/scanner_pages.h"
#include "session/session_reads.h"
#include "zrq/session_settings.h"

namespace zvdlg {
namespace {

using namespace advanced;

// Marks the panel choice inside the dither value: load adds this bit to the capability mask, and
// save turns it back into the function switch. level_rule compares a level choice with the same
// 0x8000, which is the percentage entry in kDensityLevels and kContrastLevels.
constexpr LONG kPanel = 0x8000;

// The load, save and notification calls all take this list, so a spin and its edit stay paired in
// the same way throughout. The ZD_END row closes it.
constexpr ZDSpinPair kPairs[] = {
    {kDensitySpin, kDensityEdit, 3, 0}, {kContrastSpin, kContrastEdit, 3, 0}, {ZD_END, ZD_END, ZD_END, ZD_END}};

// Ties a level combo to its spin, edit and choice table, so that level_rule serves density and
// contrast with one body.
struct Level {
  INT combo;
  INT spin;
  INT edit;
  const ZDChoice* levels;
};
constexpr Level kDensity = {kDensityCombo, kDensitySpin, kDensityEdit, kDensityLevels};
constexpr Level kContrast = {kContrastCombo, kContrastSpin, kContrastEdit, kContrastLevels};

// Reads the values and capabilities before it touches a control, so a failed read returns with the
// page's controls as they were.
ZERR load(HWND dialog, ZDDialogRequest& r) {
  const HANDLE h = r.handle;
  char make[80] = "", model[80] = "";
  DWORD density = 0, contrast = 0, mode = 0, dither = 0, function = 0;
  if (ZERR status = read_text(h, ZVS_szMakeDesc, make, sizeof make)) return status;
  if (ZERR status = read_text(h, ZVS_szModelDesc, model, sizeof model)) return status;
  const struct {
    DWORD id;
    DWORD* value;
  } values[] = {{ZVS_srGet_modes_density, &density}, {ZVS_srGet_modes_contrast, &contrast}, {ZVS_uScanMode, &mode},
                {ZVS_srGet_modes_dither, &dither},   {ZVS_srGet_modes_function_2000, &function}};
  for (const auto& v : values) {
    if (ZERR status = read_number(h, v.id, v.value)) return status;
  }
  // A nonzero function switch wins over the stored dither: with function 1 and dither 4, the combo
  // is asked to show 0x8000.
  if (function != 0) {
    dither = kPanel;
  } else if (ZERR status = read_number(h, ZVS_srGet_modes_dither, &dither)) {
    return status;
  }
  DWORD densityCap = 0, contrastCap = 0, modeCap = 0, functionCap = 0, ditherCap = 0;
  const struct {
    DWORD id;
    DWORD* value;
  } caps[] = {{ZVS_srGet_modes_density, &densityCap},
              {ZVS_srGet_modes_contrast, &contrastCap},
              {ZVS_uScanMode, &modeCap},
              {ZVS_srGet_modes_function_2000, &functionCap},
              {ZVS_srGet_modes_dither, &ditherCap}};
  for (const auto& c : caps) {
    if (ZERR status = read_capability(h, c.id, c.value)) return status;
  }
  // Puts the panel entry within the mask when the scanner has the function capability: a dither
  // capability of 0x7 becomes 0x8007.
  if (functionCap != 0) ditherCap |= kPanel;
  if (ZERR status = ZDSetCaptionMakeModel(dialog, r.caption, make, model)) return status;
  if (ZERR status = ZDSetChoiceOrNumber(instance(), dialog, static_cast<LONG>(density), densityCap, kDensitySpin,
                                        kDensityEdit, kPairs, kDensityCombo, kDensityLevels)) {
    return status;
  }
  if (ZERR status = ZDSetChoiceOrNumber(instance(), dialog, static_cast<LONG>(contrast), contrastCap, kContrastSpin,
                                        kContrastEdit, kPairs, kContrastCombo, kContrastLevels)) {
    return status;
  }
  if (ZERR status = ZDFillComboMasked(instance(), dialog, kDither, kDithers, ditherCap, static_cast<LONG>(dither))) {
    return status;
  }
  return ZDFillComboMasked(instance(), dialog, kMode, kScanModes, modeCap, static_cast<LONG>(mode));
}

// Gets all four choices before the first write, so a control that fails to give one leaves the
// session unchanged. A write that fails ends the sequence, and the writes before it are not undone
// here.
ZERR save(HWND dialog, ZDDialogRequest& r) {
  const HANDLE h = r.handle;
  LONG density = 0, contrast = 0, dither = 0, mode = 0;
  if (ZERR status = ZDGetChoiceOrNumber(instance(), dialog, 0, kDensitySpin, kPairs, kDensityCombo, kDensityLevels,
                                        &density)) {
    return status;
  }
  if (ZERR status = ZDGetChoiceOrNumber(instance(), dialog, 0, kContrastSpin, kPairs, kContrastCombo,
                                        kContrastLevels, &contrast)) {
    return status;
  }
  if (ZERR status = ZDGetComboChoice(instance(), dialog, kDither, kDithers, &dither)) return status;
  if (ZERR status = ZDGetComboChoice(instance(), dialog, kMode, kScanModes, &mode)) return status;
  if (ZERR status = write_number(h, ZVS_srGet_modes_density, static_cast<WORD>(density))) return status;
  if (ZERR status = write_number(h, ZVS_srGet_modes_contrast, static_cast<WORD>(contrast))) return status;
  if (ZERR status = write_number(h, ZVS_uScanMode, static_cast<DWORD>(mode))) return status;
  // Reverses the mapping made in load. Choice 0x8000 writes function 1 and dither 0; choice 0x4
  // writes function 0 and dither 4.
  const bool panel = dither == kPanel;
  if (ZERR status = write_number(h, ZVS_srGet_modes_function_2000, panel ? 1 : 0)) return status;
  return write_number(h, ZVS_srGet_modes_dither, panel ? 0 : static_cast<WORD>(dither));
}

// A level combo's edit and spin are there for "Percent" only.
void level_rule(HWND dialog, const Level& level) {
  LONG choice = 0;
  // If the choice cannot be read, the edit and spin keep their present state.
  if (ZDGetComboChoice(instance(), dialog, level.combo, level.levels, &choice) != ZERR_OK) return;
  ZDEnableItem(dialog, level.edit, choice == kPanel);
  ZDEnableItem(dialog, level.spin, choice == kPanel);
}

BOOL command(HWND dialog, WPARAM wParam, LPARAM lParam) {
  const auto id = static_cast<INT>(LOWORD(wParam));
  BOOL handled = TRUE;
  switch (id) {
    case kDensitySpin:
    case kContrastSpin:
      ZDSpinNotify(dialog, wParam, lParam, kPairs, &handled);
      return TRUE;
    case kDensityEdit:
    case kContrastEdit:
      // The edit is handled when it loses the focus, not on each keystroke, so a half-typed number
      // is left alone. Its other notifications are claimed without action.
      if (HIWORD(wParam) == EN_KILLFOCUS) ZDEditKillFocus(dialog, wParam, lParam, kPairs, &handled);
      return TRUE;
    case kDensityCombo:
    case kContrastCombo:
      if (HIWORD(wParam) == CBN_SELCHANGE) level_rule(dialog, id == kDensityCombo ? kDensity : kContrast);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace zvdlg

INT_PTR CALLBACK ScannerGenericProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvdlg;
  BOOL handled = FALSE;
  switch (message) {
    case WM_INITDIALOG:
      handled = start(dialog, lParam, load, ZERR_OK);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        handled = finish_ok(dialog, save);
      } else if (LOWORD(wParam) == IDCANCEL) {
        handled = finish_cancel(dialog);
      } else if (request_of(dialog) != nullptr) {
        // Controls can send notifications before WM_INITDIALOG has been handled, so command runs
        // only once a request is attached.
        handled = command(dialog, wParam, lParam);
      }
      break;
  }
  // The single bar evaluates both sides, so ZDDefaultMessage gets the message even when handled is
  // already TRUE. A double bar would skip it then.
  return handled | ZDDefaultMessage(dialog, message, wParam, lParam);
}
