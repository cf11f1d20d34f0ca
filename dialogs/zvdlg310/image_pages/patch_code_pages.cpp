// The patch code dialogs. Patch Code Properties (7): detection and the
// offset of the patch code's centre. Patch Code Properties (Advanced) (21):
// besides those the scanner's own patch reader and the patch types that
// stop the scan, moved between an Available and an In Use list.

#include "image_pages/patch_code_pages.h"

#include "session/session_reads.h"
#include "zrq/session_settings.h"

namespace zvdlg {
namespace {

// The sum of the six bits in kPatchTypes. A new type needs its bit here too, or fill_types would
// mask it out of both lists.
constexpr DWORD kAllTypes = 0x3F;

// The patch types in list order (strings 13200 to 13205).
constexpr ZDChoice kPatchTypes[] = {{0x4, 13200}, {0x8, 13203},  {0x2, 13201}, {0x1, 13202},
                                    {0x10, 13204}, {0x20, 13205}, {ZD_END, 0}};

// Reads the check mark only; whether the box is enabled plays no part, also when saving.
bool checked(HWND dialog, INT id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// The offset of the patch code's centre, in hundredths of an inch, shown in
// the request's units.
struct Offset {
  DWORD lower = 0;
  DWORD upper = 0;
  DWORD value = 0;
};

// Selector -3 gives the lower limit and -4 the upper one. The first failing read ends the call, so
// the offset is complete only when the status is ZERR_OK.
ZERR read_offset(HANDLE h, Offset& o) {
  if (ZERR status = read_selector(h, ZVS_uPatchXOffset, -3, &o.lower)) return status;
  if (ZERR status = read_selector(h, ZVS_uPatchXOffset, -4, &o.upper)) return status;
  return read_number(h, ZVS_uPatchXOffset, &o.value);
}

ZERR show_offset(HWND dialog, const ZDDialogRequest& r, const Offset& o, INT spin, const ZDSpinPair* pairs,
                 INT label) {
  // Only the low 16 bits of the stored value are shown.
  const auto value = static_cast<LONG>(o.value & 0xFFFFu);
  if (ZERR status = ZDSetSpinNumber(dialog, static_cast<LONG>(o.lower), static_cast<LONG>(o.upper), spin, value,
                                    pairs, r.units)) {
    return status;
  }
  return ZDSetUnitLabel(dialog, label, r.units);
}

// The limits are read again from the source instead of being kept from loading, so the entry is
// checked against the range valid now. The request's units are passed as in show_offset, so the
// number is taken back in the unit in which it was shown.
ZERR take_offset(HWND dialog, const ZDDialogRequest& r, INT spin, const ZDSpinPair* pairs, LONG* value) {
  Offset o;
  if (ZERR status = read_offset(r.handle, o)) return status;
  return ZDGetSpinNumber(dialog, static_cast<LONG>(o.lower), static_cast<LONG>(o.upper), spin, pairs, r.units, 0,
                         value);
}

// An empty caption leaves the title the dialog already has.
ZERR set_caption(HWND dialog, const ZDDialogRequest& r) {
  return r.caption[0] == '\0' ? ZERR_OK : ZDSetWindowText(dialog, r.caption);
}

// ---- Patch Code Properties (7) ------------------------------------------------------------

namespace p = patch;

constexpr ZDSpinPair kPairs[] = {{p::kOffsetSpin, p::kOffsetEdit, 2, 2}, {ZD_END, ZD_END, ZD_END, ZD_END}};
// These follow the detection box, both on loading and on each click.
constexpr INT kOffsetControls[] = {p::kOffsetLabel, p::kOffsetEdit, p::kOffsetSpin, ZD_END};

// All settings are read before the first control is touched, so a failing read leaves the dialog
// as it was. The version is not used afterwards, but a source that cannot report it ends the load.
ZERR patch_load(HWND dialog, ZDDialogRequest& r) {
  const HANDLE h = r.handle;
  if (ZERR status = ZDMustBeReserved(h)) return status;
  DWORD version = 0, enable = 0;
  Offset o;
  if (ZERR status = read_number(h, ZVS_uPatchVersion, &version)) return status;
  if (ZERR status = read_number(h, ZVS_bPatchEnable, &enable)) return status;
  if (ZERR status = read_offset(h, o)) return status;
  if (ZERR status = set_caption(dialog, r)) return status;
  if (ZERR status = show_offset(dialog, r, o, p::kOffsetSpin, kPairs, p::kOffsetLabel)) return status;
  if (ZERR status = ZDSetCheck(dialog, p::kEnable, TRUE, enable != 0)) return status;
  return ZDEnableItems(dialog, kOffsetControls, enable != 0);
}

ZERR patch_save(HWND dialog, ZDDialogRequest& r) {
  LONG offset = 0;
  // The offset is taken before anything is written, so an entry that is refused changes no
  // setting.
  if (ZERR status = take_offset(dialog, r, p::kOffsetSpin, kPairs, &offset)) return status;
  if (ZERR status = write_number(r.handle, ZVS_bPatchEnable, checked(dialog, p::kEnable) ? 1 : 0)) return status;
  return write_number(r.handle, ZVS_uPatchXOffset, static_cast<DWORD>(offset));
}

// The result tells whether the id belongs to this page. It does not depend on what the helpers
// store in handled.
BOOL patch_command(HWND dialog, WPARAM wParam, LPARAM lParam) {
  BOOL handled = TRUE;
  switch (LOWORD(wParam)) {
    case p::kEnable:
      ZDEnableItems(dialog, kOffsetControls, checked(dialog, p::kEnable));
      return TRUE;
    case p::kOffsetEdit:
      // The number is dealt with when the edit loses the focus, not at each key, so a partly typed
      // offset is left alone.
      if (HIWORD(wParam) == EN_KILLFOCUS) ZDEditKillFocus(dialog, wParam, lParam, kPairs, &handled);
      return TRUE;
    case p::kOffsetSpin:
      ZDSpinNotify(dialog, wParam, lParam, kPairs, &handled);
      return TRUE;
    default:
      return FALSE;
  }
}

// ---- Patch Code Properties (Advanced) (21) ---------------------------------------------------

namespace a = patchadv;

constexpr ZDSpinPair kAdvPairs[] = {{a::kOffsetSpin, a::kOffsetEdit, 2, 2}, {ZD_END, ZD_END, ZD_END, ZD_END}};
constexpr INT kAdvOffsetControls[] = {a::kOffsetLabel, a::kOffsetEdit, a::kOffsetSpin, ZD_END};
// The Available list is not among them: it can always be looked at.
constexpr INT kStopControls[] = {a::kAdd,    a::kRemove,         a::kAddAll,     a::kInUse,
                                 a::kAvailableLabel, a::kInUseLabel, ZD_END};

// A capability that cannot be read counts as a source that cannot stop. Loading, saving and
// scan_stop_rule all ask here, so they agree on whether the trigger settings are used.
bool can_trigger(HANDLE h) {
  DWORD capability = 0;
  return read_capability(h, ZVS_bPatchTrigger, &capability) == ZERR_OK && capability != 0;
}

// "Enable &Scan Stop" follows the stored bPatchTrigger while detection is on
// and the source can stop; the stop controls follow the box.
ZERR scan_stop_rule(HWND dialog, HANDLE h) {
  // The state comes from the setting, not from the box, so turning detection off and on again
  // brings back the stored choice and loses a click not yet saved. The checks run from left to
  // right, and the setting is read only when stopping is possible.
  DWORD stored = 0;
  const bool offered = can_trigger(h) && checked(dialog, a::kEnable) &&
                       read_number(h, ZVS_bPatchTrigger, &stored) == ZERR_OK;
  if (ZERR status = ZDSetCheck(dialog, a::kScanStop, offered, offered && stored != 0)) return status;
  return ZDEnableItems(dialog, kStopControls, offered && stored != 0);
}

// Each type is in exactly one list. For a mask of 0x05, In Use gets 0x4 and 0x1, and Available
// gets ~0x05 & 0x3F = 0x3A. Without kAllTypes the inversion would also set all the higher bits.
ZERR fill_types(HWND dialog, DWORD inUse) {
  if (ZERR status = ZDFillListFlags(instance(), dialog, a::kInUse, kPatchTypes, inUse & kAllTypes)) return status;
  return ZDFillListFlags(instance(), dialog, a::kAvailable, kPatchTypes, ~inUse & kAllTypes);
}

ZERR adv_load(HWND dialog, ZDDialogRequest& r) {
  const HANDLE h = r.handle;
  if (ZERR status = ZDMustBeReserved(h)) return status;
  DWORD version = 0, enable = 0, scanner = 0, scannerCap = 0, triggers = 0;
  Offset o;
  if (ZERR status = read_number(h, ZVS_uPatchVersion, &version)) return status;
  if (ZERR status = read_offset(h, o)) return status;
  if (ZERR status = read_number(h, ZVS_bPatchEnable, &enable)) return status;
  if (ZERR status = read_number(h, ZVS_bScannerPatchEnable, &scanner)) return status;
  // A source that cannot stop is not asked for its triggers; the mask stays 0 and all types appear
  // under Available.
  if (can_trigger(h)) {
    if (ZERR status = read_number(h, ZVS_dwPatchTriggers, &triggers)) return status;
  }
  // The status is not looked at on purpose of the load: scannerCap starts at 0, so without an
  // answer the scanner box is just not available.
  read_capability(h, ZVS_bScannerPatchEnable, &scannerCap);
  if (ZERR status = set_caption(dialog, r)) return status;
  if (ZERR status = show_offset(dialog, r, o, a::kOffsetSpin, kAdvPairs, a::kOffsetLabel)) return status;
  if (ZERR status = ZDSetCheck(dialog, a::kEnable, TRUE, enable != 0)) return status;
  if (ZERR status = ZDSetCheck(dialog, a::kUseScanner, scannerCap != 0, scanner != 0)) return status;
  if (ZERR status = ZDEnableItems(dialog, kAdvOffsetControls, enable != 0)) return status;
  // The lists are filled before scan_stop_rule, because filling can enable the In Use list and the
  // rule has the last word on it.
  if (ZERR status = fill_types(dialog, triggers)) return status;
  return scan_stop_rule(dialog, h);
}

ZERR adv_save(HWND dialog, ZDDialogRequest& r) {
  const HANDLE h = r.handle;
  LONG offset = 0;
  DWORD inUse = 0;
  if (ZERR status = take_offset(dialog, r, a::kOffsetSpin, kAdvPairs, &offset)) return status;
  // Every row of the In Use list counts, whether it is selected or not. Like the offset, it is
  // read before the first write.
  if (ZERR status = ZDGetListAllMask(dialog, a::kInUse, &inUse)) return status;
  // The order matters: the two trigger settings stand last so that the count below can cut them
  // off.
  const struct {
    DWORD id;
    DWORD value;
  } writes[] = {{ZVS_bPatchEnable, checked(dialog, a::kEnable) ? 1u : 0u},
                {ZVS_uPatchXOffset, static_cast<DWORD>(offset)},
                {ZVS_bScannerPatchEnable, checked(dialog, a::kUseScanner) ? 1u : 0u},
                {ZVS_bPatchTrigger, checked(dialog, a::kScanStop) ? 1u : 0u},
                {ZVS_dwPatchTriggers, inUse}};
  // Without the trigger capability only the first three entries are written, and the trigger
  // settings are left alone.
  const size_t count = can_trigger(h) ? 5 : 3;
  for (size_t n = 0; n < count; ++n) {
    // The first failure ends the saving; entries written before it stay written.
    if (ZERR status = write_number(h, writes[n].id, writes[n].value)) return status;
  }
  return ZERR_OK;
}

// A move between the lists: the new In Use mask refills both.
void move_types(HWND dialog, INT id) {
  // The In Use list itself holds the state, so the mask is rebuilt from its rows at each move. If
  // it cannot be read, neither list changes.
  DWORD inUse = 0, selected = 0;
  if (ZDGetListAllMask(dialog, a::kInUse, &inUse) != ZERR_OK) return;
  switch (id) {
    // The list ids arrive here from a double click, which does the same as the button beside it.
    // With In Use at 0x04 and 0x18 selected, the new mask is 0x1C.
    case a::kAdd:
    case a::kAvailable:
      if (ZDGetListSelMask(dialog, a::kAvailable, &selected) != ZERR_OK) return;
      inUse |= selected;
      break;
    case a::kRemove:
    case a::kInUse:
      if (ZDGetListSelMask(dialog, a::kInUse, &selected) != ZERR_OK) return;
      // Taking 0x08 out of 0x1C leaves 0x14, and fill_types then shows 0x08 under Available.
      inUse &= ~selected;
      break;
    // Of the ids passed in by adv_command, only the Add All button gets here.
    default:
      inUse = kAllTypes;
      break;
  }
  fill_types(dialog, inUse);
  // Refilling enables a list that has rows: the In Use list follows the
  // scan-stop box again.
  ZDEnableItem(dialog, a::kInUse, checked(dialog, a::kScanStop));
  InvalidateRect(dialog, nullptr, TRUE);
}

BOOL adv_command(HWND dialog, WPARAM wParam, LPARAM lParam) {
  const auto id = static_cast<INT>(LOWORD(wParam));
  const WORD code = HIWORD(wParam);
  BOOL handled = TRUE;
  switch (id) {
    case a::kOffsetEdit:
      if (code == EN_KILLFOCUS) ZDEditKillFocus(dialog, wParam, lParam, kAdvPairs, &handled);
      return TRUE;
    case a::kOffsetSpin:
      ZDSpinNotify(dialog, wParam, lParam, kAdvPairs, &handled);
      return TRUE;
    case a::kEnable:
      ZDEnableItems(dialog, kAdvOffsetControls, checked(dialog, a::kEnable));
      // This follows the click on the detection box, whose new state scan_stop_rule reads. Turning
      // detection off also clears the scan-stop box.
      scan_stop_rule(dialog, request_of(dialog)->handle);
      return TRUE;
    case a::kScanStop:
      // Here the box decides, not the stored setting, since the click has not been saved yet.
      ZDEnableItems(dialog, kStopControls, checked(dialog, a::kScanStop));
      return TRUE;
    case a::kAdd:
    case a::kRemove:
    case a::kAddAll:
      move_types(dialog, id);
      return TRUE;
    case a::kAvailable:
    case a::kInUse:
      // A single click only selects rows; just the double click moves them.
      if (code == LBN_DBLCLK) move_types(dialog, id);
      return TRUE;
    default:
      return FALSE;
  }
}

// The pattern of the library's procedures with the page's own commands.
INT_PTR run(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, Loader load, Loader save, ZERR missing,
            BOOL (*command)(HWND, WPARAM, LPARAM)) {
  // One procedure serves both pages, which differ in the loader, the saver, the status for a
  // missing request and the command handler passed in.
  BOOL handled = FALSE;
  switch (message) {
    case WM_INITDIALOG:
      handled = start(dialog, lParam, load, missing);
      break;
    case WM_COMMAND:
      if (LOWORD(wParam) == IDOK) {
        handled = finish_ok(dialog, save);
      } else if (LOWORD(wParam) == IDCANCEL) {
        handled = finish_cancel(dialog);
      } else if (request_of(dialog) != nullptr) {
        // Commands reach the page only once it has a request, because adv_command uses the request
        // without testing it.
        handled = command(dialog, wParam, lParam);
      }
      break;
  }
  // The single bar evaluates both sides, so ZDDefaultMessage sees each message, even one already
  // handled above; a double bar would skip it.
  return handled | ZDDefaultMessage(dialog, message, wParam, lParam);
}

}  // namespace
}  // namespace zvdlg

INT_PTR CALLBACK PatchCodeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvdlg;
  return run(dialog, message, wParam, lParam, patch_load, patch_save, ZERR_BAD_PARAM, patch_command);
}

INT_PTR CALLBACK PatchCodeAdvProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvdlg;
  return run(dialog, message, wParam, lParam, adv_load, adv_save, ZERR_OK, adv_command);
}
