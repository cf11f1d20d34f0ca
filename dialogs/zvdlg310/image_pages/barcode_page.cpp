// Bar Code Properties (dialog 5, resource 1300): recognition on the
// session's bar code module: the types in use (moved between two lists,
// combinations the scanning API refuses only beep), sizes, limits, search
// directions, quality, the patch code a bar code stands for and the
// checksum. "&Learn" leaves only the types and directions to choose.

#include "image_pages/barcode_page.h"

#include <algorithm>
#include <iterator>

#include "session/session_reads.h"
#include "zrq/session_settings.h"
#include "zrq/settings.h"

namespace zvdlg {
namespace {

using namespace barcode;

// The ten bits of kTypes together, 0x1 to 0x200. fill_types masks with it, so that inverting the
// types in use yields no bits without a list entry.
constexpr DWORD kAllTypes = 0x3FF;
// The one bit of ZVS_ufBarQualifiers that this page changes; read_controls keeps the others as the
// session has them.
constexpr DWORD kChecksumBit = 0x20;
constexpr ZERR kNoEngine = -33;
// Stands in the width field when the stored width is 0, which means any width. show_pair may clamp
// it, and it isn't saved while "Any Width" is checked.
constexpr LONG kAnyWidthShown = 10;

// Each type bit with the string id of its list text. Both lists are filled from this table, and
// ZD_END closes it.
constexpr ZDChoice kTypes[] = {{0x2, 11340},  {0x1, 11341},  {0x4, 11342},  {0x8, 11343},   {0x10, 11344},
                               {0x20, 11345}, {0x40, 11346}, {0x80, 11347}, {0x100, 11348}, {0x200, 11349},
                               {ZD_END, 0}};
constexpr ZDChoice kPatchReturns[] = {{0, 11350}, {4, 11351},  {8, 11352},  {2, 11353},
                                      {1, 11354}, {16, 11355}, {32, 11356}, {ZD_END, 0}};
constexpr ZDChoice kQualities[] = {{1, 11357}, {2, 11358}, {3, 11359}, {ZD_END, 0}};
// Direction bits with their check boxes. The bits don't follow the angles: 90 degrees is 4 and 180
// is 2, so 0 and 90 degrees together give 1 | 4 = 5.
constexpr ZDButtonChoice kDirections[] = {
    {1, kAngle0}, {4, kAngle90}, {2, kAngle180}, {8, kAngle270}, {ZD_END, ZD_END}};

// Ties each spin to its edit field. Setting, reading and both notification calls use this same
// table, so a new spin needs a row here as well as a case in command.
constexpr ZDSpinPair kPairs[] = {{kHeightSpin, kHeightEdit, 1, 2}, {kWidthSpin, kWidthEdit, 1, 3},
                                 {kLengthSpin, kLengthEdit, 3, 0}, {kPerPageSpin, kPerPageEdit, 2, 0},
                                 {kPerLineSpin, kPerLineEdit, 2, 0}, {ZD_END, ZD_END, ZD_END, ZD_END}};

// A pair and its setting; sizes are in the request's units, counts have none.
struct Pair {
  INT spin;
  DWORD id;
  bool size;
};
constexpr Pair kHeight = {kHeightSpin, ZVS_uBarHeight, true};
constexpr Pair kWidth = {kWidthSpin, ZVS_uBarWidth, true};
// show_pairs and read_controls index their own arrays by this order: length, per line, per page.
// Reordering the rows without changing both would swap settings silently.
constexpr Pair kCounts[] = {{kLengthSpin, ZVS_uBarLength, false},
                            {kPerLineSpin, ZVS_uBarPerLine, false},
                            {kPerPageSpin, ZVS_uBarPerPage, false}};

// Every control recognition enables (all but "&Enable" and "&Use Scanner").
constexpr INT kRecognition[] = {kWidthEdit,     kWidthSpin,    kHeightSpin,     kHeightEdit,    kLengthEdit,
                                kPerPageEdit,   kPerLineEdit,  kLengthSpin,     kPerPageSpin,   kPerLineSpin,
                                kRatio,         kAngle0,       kAngle90,        kAngle180,      kAngle270,
                                kWidthLabel,    kHeightLabel,  kChecksum,       kPatch,         kLearn,
                                kAvailable,     kInUse,        kLengthLabel,    kPerPageLabel,  kPerLineLabel,
                                kPatchLabel,    kSizeGroup,    kLimitGroup,     kChecksumGroup, kDirectionGroup,
                                kAvailableLabel, kInUseLabel,  kAnyWidth,       kAdd,           kRemove,
                                kQuality,       kQualityLabel, ZD_END};
// What learning takes away: sizes, limits, quality, patch code, checksum
// and width.
constexpr INT kLearnt[] = {kWidthEdit,   kWidthSpin,     kHeightSpin,   kHeightEdit,   kLengthEdit,  kPerPageEdit,
                           kPerLineEdit, kLengthSpin,    kPerPageSpin,  kPerLineSpin,  kRatio,       kWidthLabel,
                           kHeightLabel, kChecksum,      kPatch,        kLengthLabel,  kPerPageLabel, kPerLineLabel,
                           kPatchLabel,  kSizeGroup,     kLimitGroup,   kChecksumGroup, kAnyWidth,   kQuality,
                           kQualityLabel, ZD_END};
// The controls of a fixed width, which enabling_rule switches apart from the rest of kRecognition.
constexpr INT kWidthControls[] = {kWidthEdit, kWidthSpin, kWidthLabel, ZD_END};

bool checked(HWND dialog, INT id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// LB_GETCOUNT gives LB_ERR, a negative number, on failure, so callers compare with <= and don't
// test for exactly zero.
LRESULT count_of(HWND dialog, INT list) { return SendDlgItemMessageA(dialog, list, LB_GETCOUNT, 0, 0); }

struct Limits {
  DWORD lower = 0;
  DWORD upper = 0;
};

// Selectors -3 and -4 read the lower and the upper limit of a setting. The first failure is
// returned and leaves the remaining limit at 0.
ZERR limits_of(HANDLE h, DWORD id, Limits& l) {
  if (ZERR status = read_selector(h, id, -3, &l.lower)) return status;
  return read_selector(h, id, -4, &l.upper);
}

// Asks the session for the limits at each call and clamps the value into them before showing it.
// With limits 10 to 50, a stored 5 appears as 10, and OK would then save 10.
ZERR show_pair(HWND dialog, const ZDDialogRequest& r, const Pair& p, LONG value) {
  Limits l;
  if (ZERR status = limits_of(r.handle, p.id, l)) return status;
  const auto lower = static_cast<LONG>(l.lower), upper = static_cast<LONG>(l.upper);
  return ZDSetSpinNumber(dialog, lower, upper, p.spin, std::clamp(value, lower, upper), kPairs,
                         p.size ? r.units : 0);
}

// Reads a pair back under the limits the session gives now and with the same units as show_pair. A
// size must use r.units in both, or its number would change between loading and saving.
ZERR take_pair(HWND dialog, const ZDDialogRequest& r, const Pair& p, LONG* value) {
  Limits l;
  if (ZERR status = limits_of(r.handle, p.id, l)) return status;
  return ZDGetSpinNumber(dialog, static_cast<LONG>(l.lower), static_cast<LONG>(l.upper), p.spin, kPairs,
                         p.size ? r.units : 0, 0, value);
}

// uBarVersion: -33 when no bar code engine is there.
ZERR engine_present(HANDLE h, bool* present) {
  DWORD version = 0;
  const ZERR status = read_number(h, ZVS_uBarVersion, &version);
  *present = status == ZERR_OK;
  // A missing engine is an answer here, not a failure: the caller gets ZERR_OK with present false.
  // Other errors are passed on.
  return status == kNoEngine ? ZERR_OK : status;
}

// Recomputes which controls are enabled from the check boxes and the "In Use" list. It needs those
// filled first, and runs again after each change to them. The steps go from broad to narrow, so
// later calls override earlier ones.
ZERR enabling_rule(HWND dialog) {
  bool engine = false;
  if (ZERR status = engine_present(request_of(dialog)->handle, &engine)) return status;
  // Without an engine no control is touched here; show_checks has already dealt with "Enable".
  if (!engine) return ZERR_OK;
  const bool on = checked(dialog, kEnable);
  if (ZERR status = ZDEnableItems(dialog, kRecognition, on)) return status;
  // An empty list counts as single too. Only with two or more types are the fixed width and the
  // ratio withheld.
  const bool single = count_of(dialog, kInUse) <= 1;
  // Several types force "Any Width", so read_controls saves width 0. The check mark stays when the
  // list shrinks to one type again; the user then has to clear it.
  if (!single) CheckDlgButton(dialog, kAnyWidth, BST_CHECKED);
  ZDEnableItems(dialog, kWidthControls, on && single && !checked(dialog, kAnyWidth));
  ZDEnableItem(dialog, kAnyWidth, on && single);
  ZDEnableItem(dialog, kRatio, on && single);
  // Must come last, since the calls above have just enabled many of the same controls. The type
  // lists, their buttons and the directions aren't in kLearnt and stay usable.
  if (on && checked(dialog, kLearn)) ZDEnableItems(dialog, kLearnt, FALSE);
  return ZERR_OK;
}

// Splits the known types between the lists so that each stands in exactly one. Types 0x5 put 0x5
// in "In Use" and 0x3FF without 0x5, that is 0x3FA, in "Available".
ZERR fill_types(HWND dialog, DWORD inUse) {
  if (ZERR status = ZDFillListFlags(instance(), dialog, kInUse, kTypes, inUse & kAllTypes)) return status;
  return ZDFillListFlags(instance(), dialog, kAvailable, kTypes, ~inUse & kAllTypes);
}

// The settings the loader reads, in its order.
struct Settings {
  DWORD patch, types, ratio, height, width, quality, length, perPage, perLine, enable, scanner, angle, learn,
      qualifiers;
};

// Walks a table of setting ids and target fields and stops at the first failure. The fields must
// stay DWORD, as read_number writes through their addresses.
ZERR read_settings(HANDLE h, Settings& s) {
  const struct {
    DWORD id;
    DWORD* value;
  } reads[] = {{ZVS_ufBarPatchReturn, &s.patch}, {ZVS_ufBarType, &s.types},       {ZVS_bBarRatio, &s.ratio},
               {ZVS_uBarHeight, &s.height},      {ZVS_uBarWidth, &s.width},       {ZVS_ufBarQuality, &s.quality},
               {ZVS_uBarLength, &s.length},      {ZVS_uBarPerPage, &s.perPage},   {ZVS_uBarPerLine, &s.perLine},
               {ZVS_bBarEnable, &s.enable},      {ZVS_bScannerBarEnable, &s.scanner}, {ZVS_ufBarAngle, &s.angle},
               {ZVS_bBarLearn, &s.learn},        {ZVS_ufBarQualifiers, &s.qualifiers}};
  for (const auto& r : reads) {
    if (ZERR status = read_number(h, r.id, r.value)) return status;
  }
  return ZERR_OK;
}

ZERR show_checks(HWND dialog, HANDLE h, const Settings& s, bool engine) {
  DWORD scannerCap = 0;
  // A capability that can't be read counts as none and doesn't stop the dialog from opening.
  if (read_capability(h, ZVS_bScannerBarEnable, &scannerCap) != ZERR_OK) scannerCap = 0;
  if (ZERR status = ZDSetCheck(dialog, kEnable, engine, s.enable != 0)) return status;
  if (ZERR status = ZDSetCheck(dialog, kUseScanner, scannerCap != 0, s.scanner != 0)) return status;
  if (ZERR status = ZDSetCheck(dialog, kLearn, TRUE, s.learn != 0)) return status;
  for (const ZDButtonChoice* d = kDirections; d->value != ZD_END; ++d) {
    if (ZERR status = ZDSetCheck(dialog, d->controlId, TRUE, (s.angle & d->value) != 0)) return status;
  }
  if (ZERR status = ZDSetCheck(dialog, kRatio, TRUE, s.ratio != 0)) return status;
  return ZDSetCheck(dialog, kChecksum, TRUE, (s.qualifiers & kChecksumBit) != 0);
}

ZERR show_pairs(HWND dialog, const ZDDialogRequest& r, const Settings& s) {
  // Width 0 is the stored form of "Any Width". The box carries that meaning, while the field gets
  // kAnyWidthShown so that it holds a usable number once the box is cleared.
  const bool any = s.width == 0;
  if (ZERR status = show_pair(dialog, r, kWidth, any ? kAnyWidthShown : static_cast<LONG>(s.width))) return status;
  CheckDlgButton(dialog, kAnyWidth, any ? BST_CHECKED : BST_UNCHECKED);
  if (ZERR status = show_pair(dialog, r, kHeight, static_cast<LONG>(s.height))) return status;
  const DWORD counts[] = {s.length, s.perLine, s.perPage};
  for (size_t n = 0; n < std::size(kCounts); ++n) {
    if (ZERR status = show_pair(dialog, r, kCounts[n], static_cast<LONG>(counts[n]))) return status;
  }
  return ZERR_OK;
}

// Reads all settings before filling any control, so a failed read leaves the dialog untouched.
// Whatever fails first ends the load with its status.
ZERR load(HWND dialog, ZDDialogRequest& r) {
  const HANDLE h = r.handle;
  if (ZERR status = ZDMustBeReserved(h)) return status;
  bool engine = false;
  if (ZERR status = engine_present(h, &engine)) return status;
  Settings s{};
  if (ZERR status = read_settings(h, s)) return status;
  // An empty caption keeps the title the dialog already has.
  if (r.caption[0] != '\0') {
    if (ZERR status = ZDSetWindowText(dialog, r.caption)) return status;
  }
  if (ZERR status = ZDFillComboData(instance(), dialog, kPatch, kPatchReturns, static_cast<LONG>(s.patch))) {
    return status;
  }
  if (ZERR status = ZDFillComboData(instance(), dialog, kQuality, kQualities, static_cast<LONG>(s.quality))) {
    return status;
  }
  if (ZERR status = show_checks(dialog, h, s, engine)) return status;
  if (ZERR status = show_pairs(dialog, r, s)) return status;
  if (ZERR status = fill_types(dialog, s.types)) return status;
  // Runs only after the check boxes and both lists are filled, because it decides from their
  // state.
  if (ZERR status = enabling_rule(dialog)) return status;
  if (ZERR status = ZDSetUnitLabel(dialog, kWidthLabel, r.units)) return status;
  return ZDSetUnitLabel(dialog, kHeightLabel, r.units);
}

// Reads the controls in the saver's order into the settings to write.
ZERR read_controls(HWND dialog, const ZDDialogRequest& r, Settings& s) {
  LONG patch = 0, quality = 0, height = 0, width = 0, counts[3] = {};
  if (ZERR status = ZDGetComboData(dialog, kPatch, &patch)) return status;
  s.enable = checked(dialog, kEnable) ? 1 : 0;
  s.scanner = checked(dialog, kUseScanner) ? 1 : 0;
  if (ZERR status = ZDGetComboData(dialog, kQuality, &quality)) return status;
  if (ZERR status = take_pair(dialog, r, kHeight, &height)) return status;
  if (ZERR status = take_pair(dialog, r, kWidth, &width)) return status;
  for (size_t n = 0; n < std::size(kCounts); ++n) {
    if (ZERR status = take_pair(dialog, r, kCounts[n], &counts[n])) return status;
  }
  s.patch = static_cast<DWORD>(patch);
  s.quality = static_cast<DWORD>(quality);
  s.height = static_cast<DWORD>(height);
  // The box wins over the field: with "Any Width" checked and 10 in the field, 0 is saved.
  s.width = checked(dialog, kAnyWidth) ? 0 : static_cast<DWORD>(width);
  s.length = static_cast<DWORD>(counts[0]);
  s.perLine = static_cast<DWORD>(counts[1]);
  s.perPage = static_cast<DWORD>(counts[2]);
  s.ratio = checked(dialog, kRatio) ? 1 : 0;
  s.angle = 0;
  for (const ZDButtonChoice* d = kDirections; d->value != ZD_END; ++d) {
    if (checked(dialog, d->controlId)) s.angle |= static_cast<DWORD>(d->value);
  }
  // Takes all entries of "In Use", whether selected or not.
  if (ZERR status = ZDGetListAllMask(dialog, kInUse, &s.types)) return status;
  s.learn = checked(dialog, kLearn) ? 1 : 0;
  // The qualifiers are read afresh so that only the checksum bit changes: 0x21 becomes 0x01 when
  // the box is cleared, and 0x01 becomes 0x21 when it is checked.
  if (ZERR status = read_number(r.handle, ZVS_ufBarQualifiers, &s.qualifiers)) return status;
  s.qualifiers = checked(dialog, kChecksum) ? s.qualifiers | kChecksumBit : s.qualifiers & ~kChecksumBit;
  return ZERR_OK;
}

// Reads all controls before the first write, so a control that can't be read leaves the session
// unchanged. A refused write ends the loop, with the settings before it already written.
ZERR save(HWND dialog, const ZDDialogRequest& r) {
  Settings s{};
  if (ZERR status = read_controls(dialog, r, s)) return status;
  const struct {
    DWORD id;
    DWORD value;
  } writes[] = {{ZVS_ufBarPatchReturn, s.patch}, {ZVS_ufBarType, s.types},       {ZVS_bBarRatio, s.ratio},
                {ZVS_uBarHeight, s.height},      {ZVS_uBarWidth, s.width},       {ZVS_ufBarQuality, s.quality},
                {ZVS_uBarLength, s.length},      {ZVS_uBarPerPage, s.perPage},   {ZVS_uBarPerLine, s.perLine},
                {ZVS_bBarEnable, s.enable},      {ZVS_bScannerBarEnable, s.scanner}, {ZVS_ufBarAngle, s.angle},
                {ZVS_bBarLearn, s.learn},        {ZVS_ufBarQualifiers, s.qualifiers}};
  for (const auto& w : writes) {
    if (ZERR status = write_number(r.handle, w.id, w.value)) return status;
  }
  return ZERR_OK;
}

// OK: recognition needs a type and a direction; a warning keeps the dialog
// open. Otherwise the dialog ends with the saver's status.
void ok(HWND dialog) {
  // With recognition off, an empty type list or no direction is accepted and saved.
  if (checked(dialog, kEnable)) {
    if (count_of(dialog, kInUse) <= 0) {
      SetFocus(GetDlgItem(dialog, kInUse));
      ZDWarningId(kNoType);
      return;
    }
    DWORD angle = 0;
    for (const ZDButtonChoice* d = kDirections; d->value != ZD_END; ++d) {
      if (checked(dialog, d->controlId)) angle |= static_cast<DWORD>(d->value);
    }
    if (angle == 0) {
      SetFocus(GetDlgItem(dialog, kAngle0));
      ZDWarningId(kNoDirection);
      return;
    }
  }
  EndDialog(dialog, save(dialog, *request_of(dialog)));
}

// A move between the lists; a combination the scanning API refuses beeps
// and changes nothing.
void move_types(HWND dialog, bool add) {
  DWORD inUse = 0, selected = 0;
  if (ZDGetListAllMask(dialog, kInUse, &inUse) != ZERR_OK) return;
  if (ZDGetListSelMask(dialog, add ? kAvailable : kInUse, &selected) != ZERR_OK) return;
  // Adding 0x4 to 0x3 gives 0x7; removing 0x1 from 0x7 gives 0x6.
  const DWORD types = add ? inUse | selected : inUse & ~selected;
  // Only additions are checked. The test covers the whole resulting set, since it is the
  // combination that may be refused.
  if (add && ZRQCheckBarcodeType(types) != ZERR_OK) {
    ZDBeep();
    return;
  }
  // Both lists are rebuilt from the new mask, then the rule runs because the number of types in
  // use may have crossed from one to two or back.
  fill_types(dialog, types);
  enabling_rule(dialog);
}

BOOL command(HWND dialog, WPARAM wParam, LPARAM lParam) {
  const auto id = static_cast<INT>(LOWORD(wParam));
  const WORD code = HIWORD(wParam);
  BOOL handled = TRUE;
  switch (id) {
    case kEnable:
    case kLearn:
    case kAnyWidth:
      enabling_rule(dialog);
      return TRUE;
    case kAdd:
    case kRemove:
      move_types(dialog, id == kAdd);
      return TRUE;
    case kAvailable:
    case kInUse:
      // A double click moves the selected types as the buttons do: from "Available" it adds, from
      // "In Use" it removes. Other list notifications are just marked as handled.
      if (code == LBN_DBLCLK) move_types(dialog, id == kAvailable);
      return TRUE;
    case kWidthSpin: case kHeightSpin: case kLengthSpin: case kPerPageSpin: case kPerLineSpin:
      ZDSpinNotify(dialog, wParam, lParam, kPairs, &handled);
      return TRUE;
    case kWidthEdit: case kHeightEdit: case kLengthEdit: case kPerPageEdit: case kPerLineEdit:
      if (code == EN_KILLFOCUS) ZDEditKillFocus(dialog, wParam, lParam, kPairs, &handled);
      return TRUE;
    default:
      return FALSE;
  }
}

}  // namespace
}  // namespace zvdlg

INT_PTR CALLBACK BarcodeProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  using namespace zvdlg;
  BOOL handled = FALSE;
  switch (message) {
    case WM_INITDIALOG:
      handled = start(dialog, lParam, load, ZERR_BAD_POINTER);
      break;
    case WM_COMMAND:
      // Cancel is tested before the request, so the dialog can be closed even when it has none.
      // The other commands need the request and are skipped without it.
      if (LOWORD(wParam) == IDCANCEL) {
        handled = finish_cancel(dialog);
      } else if (request_of(dialog) != nullptr) {
        if (LOWORD(wParam) == IDOK) {
          ok(dialog);
          handled = TRUE;
        } else {
          handled = command(dialog, wParam, lParam);
        }
      }
      break;
  }
  // The single | evaluates both sides, so ZDDefaultMessage sees each message even when it was
  // handled above; || would skip it.
  return handled | ZDDefaultMessage(dialog, message, wParam, lParam);
}
