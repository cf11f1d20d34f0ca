// The Dunmore page (dialog 15, resource 1400: dither, sensitivity and
// contrast) and the BellAce page (dialog 16, resource 1500: the ACE mode and
// sensitivity, or the scanner's panel).

#include <cstring>

#include "resources/resources.h"
#include "scanner/scanner_pages.h"
#include "session/session_reads.h"
#include "zrq/session_settings.h"

namespace zvdlg {
namespace {

// Runs two settings pages, each with its own dialog procedure at the end. On WM_INITDIALOG a load
// function reads the session's values and fills the controls; on OK the controls are read back and
// written to the same session settings. In between, WM_COMMAND keeps dependent controls in step: a
// Dunmore combo box switches its number field on or off, and the BellAce mode and panel box decide
// which sensitivity buttons can be used. Both pages find their session through the request tied to
// the dialog, so commands are passed on only once it exists.
bool checked(HWND dialog, INT id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// ---- Dunmore (15) -----------------------------------------------------------------------

namespace du = dunmore;

// Each row pairs a session value with the string id of its text, and ZD_END closes the list
// because callers pass no count. Load, save and the command handler must use the same table, or a
// shown text would stand for another value.
constexpr ZDChoice kSensitivityLevels[] = {{0x100, 11401}, {0x200, 11402}, {0x8000, 11403}, {0x1, 11404},
                                           {0x2, 11405},   {0x4, 11406},   {0x8, 11407},    {0x10, 11408},
                                           {0x20, 11409},  {0x40, 11410},  {0x80, 11411},   {ZD_END, 0}};
// Shares the first three texts with the sensitivity table but has its own, 11412 to 11419, for the
// eight single-bit levels.
constexpr ZDChoice kDunmoreContrastLevels[] = {{0x100, 11401}, {0x200, 11402}, {0x8000, 11403}, {0x1, 11412},
                                               {0x2, 11413},   {0x4, 11414},   {0x8, 11415},    {0x10, 11416},
                                               {0x20, 11417},  {0x40, 11418},  {0x80, 11419},   {ZD_END, 0}};
// Links each spin control to the edit it drives.
constexpr ZDSpinPair kDunmorePairs[] = {{du::kSensitivitySpin, du::kSensitivityEdit, 3, 0},
                                        {du::kContrastSpin, du::kContrastEdit, 3, 0},
                                        {ZD_END, ZD_END, ZD_END, ZD_END}};

ZERR dunmore_load(HWND dialog, ZDDialogRequest& r) {
  const HANDLE h = r.handle;
  DWORD density = 0, contrast = 0, dither = 0, densityCap = 0, contrastCap = 0, ditherCap = 0;
  const struct {
    DWORD id;
    DWORD* value;
    DWORD* capability;
  } reads[] = {{ZVS_srGet_modes_density, &density, &densityCap},
               {ZVS_srGet_modes_contrast, &contrast, &contrastCap},
               {ZVS_srGet_modes_dither, &dither, &ditherCap}};
  // Reads every value and capability before a control is touched, so a failed read returns with
  // the page still unfilled.
  for (const auto& read : reads) {
    if (ZERR status = read_number(h, read.id, read.value)) return status;
    if (ZERR status = read_capability(h, read.id, read.capability)) return status;
  }
  if (ZERR status = caption_with_make(dialog, r)) return status;
  if (ZERR status = ZDSetChoiceOrNumber(instance(), dialog, static_cast<LONG>(density), densityCap,
                                        du::kSensitivitySpin, du::kSensitivityEdit, kDunmorePairs,
                                        du::kSensitivityCombo, kSensitivityLevels)) {
    return status;
  }
  if (ZERR status = ZDSetChoiceOrNumber(instance(), dialog, static_cast<LONG>(contrast), contrastCap,
                                        du::kContrastSpin, du::kContrastEdit, kDunmorePairs, du::kContrastCombo,
                                        kDunmoreContrastLevels)) {
    return status;
  }
  return ZDSetCheck(dialog, du::kDither, ditherCap != 0, dither != 0);
}

ZERR dunmore_save(HWND dialog, ZDDialogRequest& r) {
  LONG density = 0, contrast = 0;
  // Both fields are read before the first write, so an entry that is refused here leaves the
  // session unchanged.
  if (ZERR status = ZDGetChoiceOrNumber(instance(), dialog, 0, du::kSensitivitySpin, kDunmorePairs,
                                        du::kSensitivityCombo, kSensitivityLevels, &density)) {
    return status;
  }
  if (ZERR status = ZDGetChoiceOrNumber(instance(), dialog, 0, du::kContrastSpin, kDunmorePairs,
                                        du::kContrastCombo, kDunmoreContrastLevels, &contrast)) {
    return status;
  }
  if (ZERR status = write_number(r.handle, ZVS_srGet_modes_density, static_cast<DWORD>(density))) return status;
  if (ZERR status = write_number(r.handle, ZVS_srGet_modes_contrast, static_cast<DWORD>(contrast))) return status;
  return write_number(r.handle, ZVS_srGet_modes_dither, checked(dialog, du::kDither) ? 1 : 0);
}

BOOL dunmore_command(HWND dialog, WPARAM wParam, LPARAM lParam) {
  const auto id = static_cast<INT>(LOWORD(wParam));
  BOOL handled = TRUE;
  switch (id) {
    case du::kSensitivityEdit:
    case du::kContrastEdit:
      // The number is handled when the field loses focus, not at each keystroke, so a half-typed
      // value is left alone.
      if (HIWORD(wParam) == EN_KILLFOCUS) ZDEditKillFocus(dialog, wParam, lParam, kDunmorePairs, &handled);
      return TRUE;
    case du::kSensitivitySpin:
    case du::kContrastSpin:
      ZDSpinNotify(dialog, wParam, lParam, kDunmorePairs, &handled);
      return TRUE;
    case du::kSensitivityCombo:
    case du::kContrastCombo: {
      if (HIWORD(wParam) != CBN_SELCHANGE) return TRUE;
      const bool sensitivity = id == du::kSensitivityCombo;
      LONG choice = 0;
      // The table must match the combo box, since the same value has different texts in the two
      // tables. The edit and spin are enabled only for ZD_LEVEL_PERCENT, the choice that needs a
      // number.
      ZDGetComboChoice(instance(), dialog, id, sensitivity ? kSensitivityLevels : kDunmoreContrastLevels, &choice);
      ZDEnableItem(dialog, sensitivity ? du::kSensitivityEdit : du::kContrastEdit, choice == ZD_LEVEL_PERCENT);
      ZDEnableItem(dialog, sensitivity ? du::kSensitivitySpin : du::kContrastSpin, choice == ZD_LEVEL_PERCENT);
      return TRUE;
    }
    default:
      return FALSE;
  }
}

// ---- BellAce (16) ------------------------------------------------------------------------

namespace ba = bellace;

constexpr DWORD kTextLine = 2;  // "Text/Line Art": every sensitivity
// The extra byte is for the terminating null.
constexpr INT kTextRoom = 119;  // 118 characters
constexpr ZDChoice kModes[] = {{0, 11540}, {1, 11541}, {2, 11542}, {3, 11543}, {4, 11544}, {ZD_END, 0}};
// Bit n belongs to button 1502 + n: 0x20 is bit 5 and so button 1507. checked_sensitivity and
// sensitivity_rule count on these ids being consecutive.
constexpr ZDButtonChoice kSensitivities[] = {{0x1, 1502},  {0x2, 1503},  {0x4, 1504},  {0x8, 1505},
                                             {0x10, 1506}, {0x20, 1507}, {0x40, 1508}, {0x80, 1509},
                                             {ZD_END, 0}};
constexpr INT kModeControls[] = {1501, 1502, 1503, 1504, 1505, 1506, 1507, 1508, 1509, 1511, 1512, ZD_END};

// 0x7C is binary 0111 1100, so modes other than text allow sensitivities 2 to 6, while 0xFF allows
// 0 to 7.
DWORD mask_of(LONG mode) { return mode == static_cast<LONG>(kTextLine) ? 0xFF : 0x7C; }

LONG current_mode(HWND dialog) {
  LONG mode = 0;
  ZDGetComboData(dialog, ba::kMode, &mode);
  return mode;
}

// The number of the checked sensitivity button, -1 when none is.
int checked_sensitivity(HWND dialog) {
  for (int n = 0; n < 8; ++n) {
    if (checked(dialog, ba::kFirstSensitivity + n)) return n;
  }
  return -1;
}

// A sensitivity the mode does not allow becomes S2 (with a beep); the
// buttons follow the mode's mask and take its texts.
ZERR sensitivity_rule(HWND dialog) {
  const LONG mode = current_mode(dialog);
  const DWORD mask = mask_of(mode);
  const int n = checked_sensitivity(dialog);
  // n < 0 is tested first because a shift by a negative count is undefined. Going from text mode
  // with sensitivity 0 to mode 1 gives 0x7C & 1 = 0, so the choice is replaced. Button 2 is in
  // both masks, so the replacement is valid in every mode.
  if (n < 0 || (mask & (1u << n)) == 0) {
    ZDBeep();
    CheckRadioButton(dialog, ba::kFirstSensitivity, ba::kLastSensitivity, ba::kFirstSensitivity + 2);
  }
  for (int b = 0; b < 8; ++b) {
    ZDEnableItem(dialog, ba::kFirstSensitivity + b, (mask & (1u << b)) != 0);
    char text[kTextRoom] = "";
    // Each mode has eight consecutive texts: mode 3 with button 5 gives kFirstText + 29. If no
    // string has that id, LoadStringA returns 0 and the button keeps its old text.
    const UINT id = ba::kFirstText + 8 * static_cast<UINT>(mode) + static_cast<UINT>(b);
    if (LoadStringA(instance(), id, text, sizeof text) > 0) SetDlgItemTextA(dialog, ba::kFirstSensitivity + b, text);
  }
  return ZERR_OK;
}

void panel_rule(HWND dialog) {
  const bool panel = checked(dialog, ba::kPanel);
  // Switching the panel off enables the whole list, including buttons the mode forbids, so
  // sensitivity_rule must run afterwards to apply the mask again.
  ZDEnableItems(dialog, kModeControls, !panel);
  if (!panel) sensitivity_rule(dialog);
}

ZERR bellace_load(HWND dialog, ZDDialogRequest& r) {
  const HANDLE h = r.handle;
  if (h == 0) return ZERR_BAD_PARAM;
  char make[40] = "", model[48] = "";
  DWORD mode = 0, sensitivity = 0, panelCap = 0, panel = 0, kind = 0;
  if (ZERR status = read_text(h, ZVS_szMakeDesc, make, sizeof make)) return status;
  // The limit is 44 and not 48 so that " ACE" can be appended below: 44 with the terminator plus 4
  // more characters fill the 48 bytes exactly.
  if (ZERR status = read_text(h, ZVS_szModelDesc, model, 44)) return status;
  if (ZERR status = read_number(h, ZVS_wBHAceFunction, &mode)) return status;
  if (ZERR status = read_number(h, ZVS_wBHAceSensitivity, &sensitivity)) return status;
  if (ZERR status = read_capability(h, ZVS_bAcePanel, &panelCap)) return status;
  if (ZERR status = read_number(h, ZVS_bAcePanel, &panel)) return status;
  if (ZERR status = read_number(h, ZVS_srGet_model, &kind)) return status;
  if (kind != 7) std::strcat(model, " ACE");
  if (ZERR status = ZDSetCaptionMakeModel(dialog, r.caption, make, model)) return status;
  if (ZERR status = ZDFillComboData(instance(), dialog, ba::kMode, kModes, static_cast<LONG>(mode))) return status;
  if (ZERR status = ZDSetCheck(dialog, ba::kPanel, panelCap != 0, panel != 0)) return status;
  // Turns the stored number into its bit, 5 into 0x20. A number of 8 or more becomes 0, which
  // matches no button, and sensitivity_rule then picks sensitivity 2.
  const LONG selected = sensitivity < 8 ? static_cast<LONG>(1u << sensitivity) : 0;
  ZDSetCheckGroup(dialog, kSensitivities, mask_of(static_cast<LONG>(mode)), selected);
  sensitivity_rule(dialog);
  // Must come after sensitivity_rule, which would otherwise enable the allowed buttons again while
  // the panel is in control.
  if (panel != 0) ZDEnableItems(dialog, kModeControls, FALSE);
  return ZERR_OK;
}

// Opening failures are shown before the dialog ends with them.
ZERR bellace_load_shown(HWND dialog, ZDDialogRequest& r) {
  const ZERR status = bellace_load(dialog, r);
  if (status != ZERR_OK) ZDStatusBox(status);
  return status;
}

void bellace_ok(HWND dialog) {
  const HANDLE h = request_of(dialog)->handle;
  const int n = checked_sensitivity(dialog);
  ZERR status = write_number(h, ZVS_wBHAceFunction, static_cast<DWORD>(current_mode(dialog)));
  // With no button checked 2 is stored, the same fallback as in sensitivity_rule. Each write runs
  // only if the one before succeeded, and the dialog closes with the first failure as its result.
  if (status == ZERR_OK) status = write_number(h, ZVS_wBHAceSensitivity, static_cast<DWORD>(n < 0 ? 2 : n));
  if (status == ZERR_OK) status = write_number(h, ZVS_bAcePanel, checked(dialog, ba::kPanel) ? 1 : 0);
  EndDialog(dialog, status);
}

BOOL bellace_command(HWND dialog, WPARAM wParam) {
  switch (static_cast<INT>(LOWORD(wParam))) {
    case ba::kMode:
      if (HIWORD(wParam) == CBN_SELCHANGE) sensitivity_rule(dialog);
      return TRUE;
    case ba::kPanel:
      panel_rule(dialog);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace zvdlg

INT_PTR CALLBACK BellHowellProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvdlg;
  BOOL handled = FALSE;
  switch (message) {
    case WM_INITDIALOG:
      handled = start(dialog, lParam, dunmore_load);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        handled = finish_ok(dialog, dunmore_save);
      } else if (LOWORD(wParam) == IDCANCEL) {
        handled = finish_cancel(dialog);
      } else if (request_of(dialog) != nullptr) {
        handled = dunmore_command(dialog, wParam, lParam);
      }
      break;
  }
  // The single | evaluates both sides, so ZDDefaultMessage sees handled messages too; || would
  // skip it for them.
  return handled | ZDDefaultMessage(dialog, message, wParam, lParam);
}

INT_PTR CALLBACK BellAceProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvdlg;
  BOOL handled = FALSE;
  switch (message) {
    case WM_INITDIALOG:
      handled = start(dialog, lParam, bellace_load_shown, ZERR_BAD_PARAM);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        // bellace_ok ends the dialog itself, so finish_ok is not used on this page.
        bellace_ok(dialog);
        handled = TRUE;
      } else if (LOWORD(wParam) == IDCANCEL) {
        handled = finish_cancel(dialog);
      } else if (request_of(dialog) != nullptr) {
        handled = bellace_command(dialog, wParam);
      }
      break;
  }
  return handled | ZDDefaultMessage(dialog, message, wParam, lParam);
}
