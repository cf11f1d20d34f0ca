// Automatic Endorser/Annotation Properties (dialog 37): the text the
// scanner prints on each page or writes into the image, its counter and
// the annotation font. OK checks that prefix and counter fit the scanner's
// text, derives the annotation font file and turns patch detection on for
// a counter that advances on patch codes.

#include "image_pages/endorser_page.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "session/session_reads.h"
#include "table/table_proc.h"
#include "zrq/helpers.h"
#include "zrq/session_settings.h"
#include "zrq/settings.h"

namespace zvdlg {
namespace {

using namespace endorser;

// Settings of the page.
enum : DWORD {
  kEndorseId = 0x100E0961, kAnnotateId = 0x100E0962, kTopId = 0x100E0963, kLeftId = 0x100E0964,
  kFontTypeId = 0x100E0965, kOrientId = 0x100E0966, kPrefixId = 0x100E0967, kTextLengthId = 0x100E0969,
  kIncModeId = 0x100E096A, kResetModeId = 0x100E096B, kStartId = 0x100E096C, kDigitsId = 0x100E096D,
  kIncValueId = 0x100E096E, kIncPageId = 0x100E096F, kIncPatchId = 0x100E0970, kResetValueId = 0x100E0971,
  kResetPageId = 0x100E0972, kResetPatchId = 0x100E0973, kSkipId = 0x100E0974,
  // These three are not tied to controls: only write_font sets them, from the chosen type and
  // orientation.
  kFontId = 0x10010029, kRopId = 0x1001002A, kDirectionId = 0x1001002B,
};

constexpr DWORD kIncOnPatchMode = 0x4;
// Written by patch_detection only when the stored offset is zero.
constexpr DWORD kDefaultPatchOffset = 600;
// The largest number that the six digits of kStartFormat can hold.
constexpr LONG kMostStart = 999999;

// Each entry pairs a setting value with the id of its text, and ZD_END closes the list. Both patch
// combos are filled from this one table, which is what lets different_patch_rule compare them by
// position.
constexpr ZDChoice kPatchLevels[] = {{0x8, 16001}, {0x2, 16002},  {0x1, 16003},
                                     {0x10, 16004}, {0x4, 16005}, {0x20, 16006}, {ZD_END, 0}};
// The values are single bits, and write_font tests them one by one, so a new orientation has to be
// considered there too.
constexpr ZDChoice kOrientations[] = {{0x1, 16010},  {0x2, 16011},  {0x4, 16012},  {0x8, 16013},
                                      {0x10, 16014}, {0x20, 16015}, {0x40, 16016}, {0x80, 16017}, {ZD_END, 0}};
// The order matters: init offers the first entries up to the scanner's highest type, so the types
// have to stay in rising order from 1.
constexpr ZDChoice kFontTypes[] = {{1, 16020}, {2, 16021}, {3, 16022}, {4, 16023}, {ZD_END, 0}};
// The three buttons stand for one setting, so each of their rows in kRows carries the same setting
// id and this table.
constexpr ZDButtonChoice kIncModes[] = {{0x1, kIncOff}, {0x2, kIncOnPage}, {0x4, kIncOnPatch}, {ZD_END, ZD_END}};
constexpr ZDButtonChoice kResetModes[] = {
    {0x1, kResetOff}, {0x2, kResetOnPage}, {0x4, kResetOnPatch}, {ZD_END, ZD_END}};

// Each entry ties a spin to the edit that shows its number. The last figure is the number of
// decimals, which is zero throughout because these are whole numbers.
constexpr ZDSpinPair kPairs[] = {{kStartSpin, kStartEdit, 6, 0},     {kIncValueSpin, kIncValueEdit, 6, 0},
                                 {kIncPageSpin, kIncPageEdit, 6, 0}, {kResetValueSpin, kResetValueEdit, 6, 0},
                                 {kResetPageSpin, kResetPageEdit, 6, 0}, {kTopSpin, kTopEdit, 5, 0},
                                 {kLeftSpin, kLeftEdit, 5, 0},       {kDigitSpin, kDigitEdit, 1, 0},
                                 {ZD_END, ZD_END, ZD_END, ZD_END}};
// Kept equal to the format of the start pair above, so that the check in before_save reads the
// edit as its spin does.
constexpr ZDNumberFormat kStartFormat = {6, 0};

// Everything but the two switches.
constexpr INT kPageControls[] = {
    kTextGroup,    kPrefixLabel,     kPrefix,          kTopLabel,       kTopEdit,       kTopSpin,
    kLeftLabel,    kLeftEdit,        kLeftSpin,        kFontGroup,      kTypeLabel,     kFontType,
    kOrientation,  kOrientationLabel, kStartGroup,     kStartLabel,     kStartEdit,     kStartSpin,
    kDigitLabel,   kDigitEdit,       kDigitSpin,       kIncrementGroup, kIncValueLabel, kIncValueEdit,
    kIncValueSpin, kIncOnPage,       kIncPageEdit,     kIncPageSpin,    kIncOnPatch,    kIncPatch,
    kSkipFirst,    kResetGroup,      kResetValueLabel, kResetValueEdit, kResetValueSpin, kResetOnPage,
    kResetPageEdit, kResetPageSpin,  kResetOnPatch,    kResetPatch,     kResetOff,      kIncOff,
    ZD_END};
// kSkipFirst is switched together with the start controls, but counter_rule decides it again at
// its end with a stricter condition.
constexpr INT kStartControls[] = {kStartGroup, kStartLabel, kStartEdit, kStartSpin, kDigitLabel,
                                  kDigitEdit,  kDigitSpin,  kSkipFirst, ZD_END};
constexpr INT kIncValue[] = {kIncValueLabel, kIncValueEdit, kIncValueSpin, ZD_END};
constexpr INT kIncPage[] = {kIncPageEdit, kIncPageSpin, ZD_END};
// The buttons are apart from the reset value and page count so that they stay usable while
// resetting is off; otherwise it could not be turned on again.
constexpr INT kResetButtons[] = {kResetGroup, kResetOnPage, kResetOnPatch, kResetOff, ZD_END};
constexpr INT kResetValue[] = {kResetValueLabel, kResetValueEdit, kResetValueSpin, ZD_END};
constexpr INT kResetPage[] = {kResetPageEdit, kResetPageSpin, ZD_END};

bool checked(HWND dialog, INT id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// An error comes back as CB_ERR, which is negative, so the callers treat it like a combo without a
// choice.
LRESULT combo_count(HWND dialog, INT id) { return SendDlgItemMessageA(dialog, id, CB_GETCOUNT, 0, 0); }

// Limits that differ leave room to move the text.
bool movable(HANDLE h, DWORD id) {
  // A limit that cannot be read counts as no room, so the controls concerned are disabled and no
  // error is reported.
  DWORD lower = 0, upper = 0;
  return read_selector(h, id, -3, &lower) == ZERR_OK && read_selector(h, id, -4, &upper) == ZERR_OK &&
         lower != upper;
}

// Narrows what enable_rule has just switched on: a position that cannot move and a combo with
// fewer than two items are disabled. The combos must be filled before this runs, because their
// item counts decide.
ZERR text_rule(HWND dialog, HANDLE h) {
  constexpr INT kTop[] = {kTopLabel, kTopEdit, kTopSpin, ZD_END};
  constexpr INT kLeft[] = {kLeftLabel, kLeftEdit, kLeftSpin, ZD_END};
  constexpr INT kType[] = {kTypeLabel, kFontType, ZD_END};
  constexpr INT kOrient[] = {kOrientationLabel, kOrientation, ZD_END};
  ZDEnableItems(dialog, kTop, movable(h, kTopId));
  ZDEnableItems(dialog, kLeft, movable(h, kLeftId));
  const bool types = combo_count(dialog, kFontType) > 1, orientations = combo_count(dialog, kOrientation) > 1;
  ZDEnableItems(dialog, kType, types);
  ZDEnableItems(dialog, kOrient, orientations);
  // The group needs a real choice in both combos. With three types and one orientation, the type
  // combo is enabled but the group is not.
  return ZDEnableItem(dialog, kFontGroup, types && orientations);
}

// "Inc Of&f" takes the counter's start, its increment and every reset
// control away; otherwise each count and patch choice follows its button.
ZERR counter_rule(HWND dialog) {
  // Every condition below includes this one, so a reset button that is still checked enables
  // nothing once the increment is off.
  const bool counting = !checked(dialog, kIncOff);
  ZDEnableItems(dialog, kIncValue, counting);
  ZDEnableItems(dialog, kStartControls, counting);
  ZDEnableItems(dialog, kIncPage, counting && checked(dialog, kIncOnPage));
  ZDEnableItem(dialog, kIncPatch, counting && checked(dialog, kIncOnPatch));
  ZDEnableItems(dialog, kResetButtons, counting);
  ZDEnableItems(dialog, kResetValue, counting && !checked(dialog, kResetOff));
  ZDEnableItems(dialog, kResetPage, counting && checked(dialog, kResetOnPage));
  ZDEnableItem(dialog, kResetPatch, counting && checked(dialog, kResetOnPatch));
  // This has to stay after kStartControls, which also contains kSkipFirst; in the other order the
  // box would be enabled even when no patch code is used.
  return ZDEnableItem(dialog, kSkipFirst,
                      counting && (checked(dialog, kIncOnPatch) || checked(dialog, kResetOnPatch)));
}

// Works from coarse to fine: all controls follow the two switches first, then text_rule and
// counter_rule take away those that do not apply. The finer rules must come last, since the first
// step enables everything in the list.
ZERR enable_rule(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  if (handled != nullptr) *handled = TRUE;
  const ZDDialogRequest* r = request_of(dialog);
  if (r == nullptr) return ZERR_BAD_POINTER;
  // Either switch is enough, because the endorser and the annotation share the same text, counter
  // and position controls.
  const bool on = checked(dialog, kEndorse) || checked(dialog, kAnnotate);
  if (ZERR status = ZDEnableItems(dialog, kPageControls, on)) return status;
  // With both switches off everything is already disabled, and running the finer rules would
  // enable some of it again.
  if (!on) return ZERR_OK;
  if (ZERR status = text_rule(dialog, r->handle)) return status;
  return counter_rule(dialog);
}

// The mode buttons change only the counter part, so the text controls and their limits are not
// read again.
ZERR counter_callback(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  *handled = TRUE;
  return counter_rule(dialog);
}

// The two patch combos never choose the same patch code: the other one
// moves on to its next item (after the last, the first).
ZERR different_patch_rule(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  // The default handling runs first, and its status is what the page returns whether or not the
  // other combo moves.
  const ZERR status = ZDDlgCommand(dialog, message, wParam, lParam, handled);
  *handled = TRUE;
  // Only a finished choice counts; moving through the open list does not disturb the other combo.
  if (HIWORD(wParam) != CBN_SELENDOK) return status;
  const INT other = LOWORD(wParam) == kIncPatch ? kResetPatch : kIncPatch;
  const LRESULT mine = SendDlgItemMessageA(dialog, LOWORD(wParam), CB_GETCURSEL, 0, 0);
  const LRESULT theirs = SendDlgItemMessageA(dialog, other, CB_GETCURSEL, 0, 0);
  const LRESULT count = combo_count(dialog, other);
  // Two combos without a selection both give CB_ERR and would look equal, so that case is
  // excluded. The test of the count keeps the modulo below from dividing by zero.
  if (mine == CB_ERR || mine != theirs || count <= 0) return status;
  // With six items and both combos at index 5, the other one goes to (5 + 1) % 6 = 0. CB_SETCURSEL
  // sends no selection notification to the dialog, so this rule is not entered again for the other
  // combo.
  SendDlgItemMessageA(dialog, other, CB_SETCURSEL, static_cast<WPARAM>((theirs + 1) % count), 0);
  return status;
}

// The font type has no row in kRows: it is filled here from the scanner's highest type and written
// back by before_save. Filling comes before enable_rule, because text_rule counts the items of
// this combo.
ZERR init(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  if (dialog == 0 || handled == nullptr) return ZERR_BAD_PARAM;
  const ZDDialogRequest* r = request_of(dialog);
  if (r == nullptr) return ZERR_BAD_POINTER;
  DWORD most = 0, current = 0;
  if (ZERR status = read_selector(r->handle, kFontTypeId, -4, &most)) return status;
  if (ZERR status = read_number(r->handle, kFontTypeId, &current)) return status;
  // The first types of the table, as many as the scanner has.
  ZDChoice offered[std::size(kFontTypes)] = {};
  // The table has four types and a closing entry, so at most four are copied and the end mark
  // still fits. A highest type of 3 offers the first three, and one of 6 offers all four.
  const size_t count = std::min<size_t>(std::min<DWORD>(most, 8), std::size(kFontTypes) - 1);
  for (size_t n = 0; n < count; ++n) offered[n] = kFontTypes[n];
  offered[count] = {ZD_END, 0};
  if (ZERR status = ZDFillComboData(instance(), dialog, kFontType, offered, static_cast<LONG>(current))) {
    return status;
  }
  return enable_rule(dialog, message, wParam, lParam, handled);
}

// Prefix and counter digits must fit the scanner's text: a warning keeps
// the page open (false).
ZERR text_fits(HWND dialog, HANDLE h, bool* fits) {
  // At most 80 characters of the prefix are read and counted, since the last byte is kept for the
  // terminating zero.
  char prefix[81] = "", digits[16] = "";
  GetDlgItemTextA(dialog, kPrefix, prefix, sizeof prefix);
  GetDlgItemTextA(dialog, kDigitEdit, digits, sizeof digits);
  DWORD most = 0;
  if (ZERR status = read_selector(h, kTextLengthId, -4, &most)) return status;
  // The counter edit holds a number of digits, not the counter itself. A prefix of 4 characters
  // with 6 digits needs 10, which fits when the scanner takes 10 or more. An empty digit edit
  // counts as 0.
  const unsigned long wanted = std::strlen(prefix) + std::strtoul(digits, nullptr, 10);
  *fits = most >= wanted;
  if (*fits) return ZERR_OK;
  char start[128] = "", end[128] = "", text[300] = "";
  // LoadStringA returns 0 for a string that is absent, and the message cannot be built from half
  // of its text.
  if (LoadStringA(instance(), kTooLongStart, start, sizeof start) == 0 ||
      LoadStringA(instance(), kTooLongEnd, end, sizeof end) == 0) {
    return kCorrupt;
  }
  // The longest result is 127 + 1 + 10 + 1 + 127 + 1 = 267 characters, which stays within the
  // buffer.
  std::snprintf(text, sizeof text, "%s %u %s.", start, static_cast<unsigned>(most), end);
  MessageBoxA(0, text, nullptr, MB_OK | MB_ICONEXCLAMATION);
  // A text that is too long is not an error: the user has been told here, so ok_rule must see
  // success and show no second box.
  return ZERR_OK;
}

// The board's annotation font of the chosen type and orientation.
ZERR write_font(HWND dialog, HANDLE h, LONG type) {
  // The orientation is read as its bit value from kOrientations, not as a list index, because the
  // tests below compare bits.
  LONG orientation = 0;
  if (ZERR status = ZDGetComboChoice(instance(), dialog, kOrientation, kOrientations, &orientation)) return status;
  // Types 1 and 2 share face 1 and differ in size, 1 and 2. Types 3 and 4 both give face 2 with
  // size 4.
  const INT face = type == 1 || type == 2 ? 1 : 2;
  const INT size = type == 1 ? 1 : type == 2 ? 2 : 4;
  // Only 0x10, 0x20 and 0x80 are passed on as they are; an orientation such as 0x2 asks for the
  // font of code 1.
  const DWORD code = orientation == 0x10 || orientation == 0x20 || orientation == 0x80 ? orientation : 1;
  char name[80] = "";
  INT direction = 0;
  if (ZERR status = ZRQFontFilenameCreate(face, 2, code, size, sizeof name, name, &direction)) return status;
  // The length passed includes the terminating zero, hence the 1 added to strlen.
  if (ZERR status = ZVSetSetting(h, kFontId, reinterpret_cast<DWORD_PTR>(name), static_cast<DWORD>(std::strlen(name) + 1))) return status;
  // The direction comes from the same call as the file name, so the two settings have to be
  // written together.
  if (ZERR status = write_number(h, kDirectionId, static_cast<DWORD>(direction))) return status;
  return write_number(h, kRopId, 0);
}

// A counter that advances on patch codes needs patch detection.
ZERR patch_detection(HANDLE h) {
  // Detection is switched on whatever it was before. An offset already stored is kept, and only a
  // zero is replaced by the default.
  if (ZERR status = write_number(h, ZVS_bPatchEnable, 1)) return status;
  DWORD offset = 0;
  if (ZERR status = read_number(h, ZVS_uPatchXOffset, &offset)) return status;
  return offset == 0 ? write_number(h, ZVS_uPatchXOffset, kDefaultPatchOffset) : ZERR_OK;
}

// Writes the settings that the rows of the table do not cover. Each step returns on failure, and
// the settings written before it stay written.
ZERR before_save(HWND dialog, HANDLE h) {
  LONG type = 0;
  if (ZERR status = ZDGetComboData(dialog, kFontType, &type)) return status;
  if (ZERR status = write_number(h, kFontTypeId, static_cast<DWORD>(type))) return status;
  // The font file belongs to the annotation in the image; with only the endorser on, the stored
  // font is left as it is.
  if (checked(dialog, kAnnotate)) {
    if (ZERR status = write_font(dialog, h, type)) return status;
  }
  if (checked(dialog, kIncOnPatch)) {
    if (ZERR status = patch_detection(h)) return status;
  }
  // The number is read only for its status: an entry that is refused stops OK here. The value
  // itself is dropped, as the row of the start spin carries the setting.
  LONG start = 0;
  return ZDGetItemNumber(dialog, kStartEdit, &kStartFormat, 0, kMostStart, 0, &start);
}

// The length check comes before any writing, so a text that does not fit leaves the settings
// untouched. Only when all steps succeed does the default handling of OK run.
ZERR ok_rule(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  *handled = TRUE;
  const ZDDialogRequest* r = request_of(dialog);
  ZERR status = r == nullptr ? ZERR_BAD_POINTER : ZERR_OK;
  bool fits = false;
  if (status == ZERR_OK) status = text_fits(dialog, r->handle, &fits);
  // Returning without the default handling, with the message marked as handled, is what keeps the
  // page open after the warning.
  if (status == ZERR_OK && !fits) return ZERR_OK;
  if (status == ZERR_OK) status = before_save(dialog, r->handle);
  // Failures of this page's own steps are shown here, because the default handling that would show
  // them is not reached.
  if (status != ZERR_OK) {
    ZDStatusBox(status);
    return status;
  }
  // The default handling shows a failing save itself and keeps the page.
  return ZDDlgCommand(dialog, message, wParam, lParam, handled);
}

// Counts and offsets are whole numbers: no capability, no units.
constexpr DWORD kValue = ZD_CTL_NO_CAP | ZD_CTL_NO_UNITS;

// Each row ties a control to its setting, its value table and the rule run on its commands. A spin
// row carries the setting while its edit row has 0 and is inert. The font type is absent on
// purpose, as init and before_save look after it.
constexpr ZDControlRow kRows[] = {
    {ZD_CTL_CHECK, kEndorse, kEndorseId, 0, nullptr, enable_rule},
    {ZD_CTL_CHECK, kAnnotate, kAnnotateId, 0, nullptr, enable_rule},
    {ZD_CTL_CHECK, kSkipFirst, kSkipId, 0, nullptr, nullptr},
    {ZD_CTL_TEXT, kPrefix, kPrefixId, 0, nullptr, nullptr},
    {ZD_CTL_PLAIN, IDOK, 0, ZD_CTL_INERT, nullptr, ok_rule},
    {ZD_CTL_PLAIN, IDCANCEL, 0, ZD_CTL_INERT, nullptr, nullptr},
    {ZD_CTL_SPIN, kStartSpin, kStartId, kValue, kPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, kStartEdit, 0, ZD_CTL_INERT, kPairs, nullptr},
    {ZD_CTL_SPIN, kIncValueSpin, kIncValueId, kValue, kPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, kIncValueEdit, 0, ZD_CTL_INERT, kPairs, nullptr},
    {ZD_CTL_SPIN, kIncPageSpin, kIncPageId, kValue, kPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, kIncPageEdit, 0, ZD_CTL_INERT, kPairs, nullptr},
    {ZD_CTL_SPIN, kResetValueSpin, kResetValueId, kValue, kPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, kResetValueEdit, 0, ZD_CTL_INERT, kPairs, nullptr},
    {ZD_CTL_SPIN, kResetPageSpin, kResetPageId, kValue, kPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, kResetPageEdit, 0, ZD_CTL_INERT, kPairs, nullptr},
    {ZD_CTL_SPIN, kTopSpin, kTopId, kValue, kPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, kTopEdit, 0, ZD_CTL_INERT, kPairs, nullptr},
    {ZD_CTL_SPIN, kLeftSpin, kLeftId, kValue, kPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, kLeftEdit, 0, ZD_CTL_INERT, kPairs, nullptr},
    {ZD_CTL_SPIN, kDigitSpin, kDigitsId, kValue, kPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, kDigitEdit, 0, ZD_CTL_INERT, kPairs, nullptr},
    {ZD_CTL_RADIO, kIncOff, kIncModeId, ZD_CTL_NO_CAP, kIncModes, counter_callback},
    {ZD_CTL_RADIO, kIncOnPage, kIncModeId, ZD_CTL_NO_CAP, kIncModes, counter_callback},
    {ZD_CTL_RADIO, kIncOnPatch, kIncModeId, ZD_CTL_NO_CAP, kIncModes, counter_callback},
    {ZD_CTL_RADIO, kResetOff, kResetModeId, ZD_CTL_NO_CAP, kResetModes, counter_callback},
    {ZD_CTL_RADIO, kResetOnPage, kResetModeId, ZD_CTL_NO_CAP, kResetModes, counter_callback},
    {ZD_CTL_RADIO, kResetOnPatch, kResetModeId, ZD_CTL_NO_CAP, kResetModes, counter_callback},
    {ZD_CTL_COMBO_MASKED, kIncPatch, kIncPatchId, 0, kPatchLevels, different_patch_rule},
    {ZD_CTL_COMBO_MASKED, kResetPatch, kResetPatchId, 0, kPatchLevels, different_patch_rule},
    {ZD_CTL_COMBO_MASKED, kOrientation, kOrientId, 0, kOrientations, nullptr},
    {0, 0, 0, 0, nullptr, nullptr},
};

}  // namespace

// init is the table's own callback here, where the combo is filled and the first enabled state is
// worked out.
const ZDControlTable kEndorserTable = {ZD_CONTROL_TABLE_VERSION, kDialog, 0, 0, nullptr, init, kRows};

}  // namespace zvdlg
