// Display Properties (dialog 9, resource 2600): the rotation, the three
// attributes and the scaling of a display handle: a custom ratio of two
// spins, a fixed ratio, or fitting to the width and height. Written on OK.

#include <array>
#include <iterator>
#include <utility>

#include "resources/resources_sources.h"
#include "session/session_reads.h"
#include "zrq/display.h"
#include "zrq/settings.h"

namespace zvdlg {
namespace {

using namespace display;

// These two choices have no ratio of their own, so the code tests for them by name. The other rows
// of the table below are handled alike, from their n and m.
constexpr DWORD kCustomScale = 1;
constexpr DWORD kFitScale = 128;

// The scaling buttons, their bits and ratios (source N : destination M).
struct Scaling {
  DWORD bit;
  INT control;
  LONG n, m;
};
// Each row has its own bit, and the bit is what the radio group helpers set and return. Custom and
// fit carry 0, 0 because read_scaling does not take their factors from here.
constexpr Scaling kScalings[] = {
    {kCustomScale, kCustom, 0, 0}, {2, kEighth, 8, 1},   {4, kSixth, 6, 1},    {8, kQuarter, 4, 1},
    {16, kThird, 3, 1},            {32, kHalf, 2, 1},    {64, kActual, 1, 1},  {kFitScale, kFitTo, 0, 0},
    {256, kDouble, 1, 2},          {512, kQuadruple, 1, 4},
};
static_assert(std::size(kScalings) == 10);

// Derives the button table from kScalings at compile time, so a new scaling needs one edit there
// plus the count in the assertion. Index 5 becomes {32, kHalf}, and the extra eleventh row holds
// the ZD_END terminator.
constexpr auto make_scaling_buttons() {
  std::array<ZDButtonChoice, std::size(kScalings) + 1> table{};
  for (size_t i = 0; i < std::size(kScalings); ++i) {
    table[i] = {static_cast<LONG>(kScalings[i].bit), kScalings[i].control};
  }
  table[std::size(kScalings)] = {ZD_END, 0};
  return table;
}
constexpr auto kScalingButtons = make_scaling_buttons();

constexpr ZDButtonChoice kRotations[] = {{1, kRotate0}, {2, kRotate90}, {4, kRotate180}, {8, kRotate270}, {ZD_END, 0}};
// The custom and fit buttons are left out on purpose: scaling_rule disables this list while
// fitting, and those two must stay clickable as the way back.
constexpr INT kFixedRatios[] = {kEighth, kSixth, kQuarter, kThird, kHalf, kActual, kDouble, kQuadruple, ZD_END};
constexpr INT kCustomControls[] = {kSourceSpin, kDestinationSpin, kDestinationEdit, kSourceEdit,
                                   kSourceLabel, kDestinationLabel, ZD_END};
constexpr INT kFitControls[] = {kFitWidth, kFitHeight, ZD_END};
constexpr ZDSpinPair kScalePairs[] = {
    {kSourceSpin, kSourceEdit, 3, 0}, {kDestinationSpin, kDestinationEdit, 3, 0}, {ZD_END, ZD_END, ZD_END, ZD_END}};

// The attribute boxes and their settings.
struct Attribute {
  INT control;
  DWORD setting;
};
// The order matters: save writes attributes[0], [1] and [2] to these settings by position, so a
// change here must be repeated there.
constexpr Attribute kAttributes[] = {
    {kScaleToGray, ZVD_bScaleToGray}, {kHorzEmphasis, ZVD_bHorzEmphasis}, {kVertEmphasis, ZVD_bVertEmphasis}};

bool checked(HWND dialog, INT id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Enables the fields that belong to the chosen scaling. Fitting disables the fixed ratios and
// choosing custom enables them again; with a fixed ratio chosen they are left as they are, while
// the custom and fit fields are both disabled.
void scaling_rule(HWND dialog) {
  const bool custom = checked(dialog, kCustom);
  const bool fit = checked(dialog, kFitTo);
  ZDEnableItems(dialog, kCustomControls, custom);
  if (custom) ZDEnableItems(dialog, kFixedRatios, TRUE);
  ZDEnableItems(dialog, kFitControls, fit);
  if (fit) ZDEnableItems(dialog, kFixedRatios, FALSE);
}

// The limits of nHorzScaleM, which both spins share.
ZERR scale_limits(HANDLE h, LONG* lowest, LONG* highest) {
  // Both limits are read into locals first, so a failed read leaves the caller's values untouched.
  DWORD low = 0, high = 0;
  if (ZERR status = read_selector(h, ZVD_nHorzScaleM, -3, &low)) return status;
  if (ZERR status = read_selector(h, ZVD_nHorzScaleM, -4, &high)) return status;
  *lowest = static_cast<LONG>(low);
  *highest = static_cast<LONG>(high);
  return ZERR_OK;
}

// The dialog's values on their way between the handle and the controls. The zero defaults matter
// to save: unless fitting is chosen, fitWidth and fitHeight stay 0 and so switch fitting off in
// the handle.
struct Shown {
  DWORD attributes[std::size(kAttributes)] = {};
  DWORD n = 0, m = 0, fitWidth = 0, fitHeight = 0, rotation = 0;
};

// Stops at the first setting that cannot be read, leaving s partly filled, so callers must not use
// it after an error.
ZERR read_shown(HANDLE h, Shown& s) {
  for (size_t i = 0; i < std::size(kAttributes); ++i) {
    if (ZERR status = read_number(h, kAttributes[i].setting, &s.attributes[i])) return status;
  }
  const std::pair<DWORD, DWORD*> reads[] = {{ZVD_nHorzScaleN, &s.n},         {ZVD_nHorzScaleM, &s.m},
                                            {ZVD_bFitWidth, &s.fitWidth},     {ZVD_bFitHeight, &s.fitHeight},
                                            {ZVD_uRotation, &s.rotation}};
  for (const auto& [id, value] : reads) {
    if (ZERR status = read_number(h, id, value)) return status;
  }
  return ZERR_OK;
}

// Reads the settings and limits before touching a control, so a failure there leaves the dialog
// unchanged.
ZERR load(HWND dialog, ZDDialogRequest& r) {
  Shown s;
  if (ZERR status = read_shown(r.handle, s)) return status;
  LONG lowest = 0, highest = 0;
  if (ZERR status = scale_limits(r.handle, &lowest, &highest)) return status;
  ZDSetWindowText(dialog, r.caption);
  const bool fit = s.fitWidth != 0 || s.fitHeight != 0;
  // A stored ratio is shown as custom even when a fixed button would match: 2:1 opens with kCustom
  // chosen and 2 and 1 in the spins, not with kHalf.
  if (ZERR status = ZDSetRadioGroup(dialog, kScalingButtons.data(), fit ? kFitScale : kCustomScale)) return status;
  for (size_t i = 0; i < std::size(kAttributes); ++i) {
    if (ZERR status = ZDSetCheck(dialog, kAttributes[i].control, TRUE, s.attributes[i] != 0)) return status;
  }
  if (ZERR status = ZDSetCheck(dialog, kFitWidth, TRUE, s.fitWidth != 0)) return status;
  if (ZERR status = ZDSetCheck(dialog, kFitHeight, TRUE, s.fitHeight != 0)) return status;
  if (ZERR status = ZDSetRadioGroup(dialog, kRotations, static_cast<LONG>(s.rotation))) return status;
  if (ZERR status = ZDSetSpinNumber(dialog, lowest, highest, kDestinationSpin, static_cast<LONG>(s.m), kScalePairs, 0)) {
    return status;
  }
  if (ZERR status = ZDSetSpinNumber(dialog, lowest, highest, kSourceSpin, static_cast<LONG>(s.n), kScalePairs, 0)) {
    return status;
  }
  // Must follow the radio group setup, because the rule reads the buttons' state back from the
  // dialog.
  scaling_rule(dialog);
  return ZERR_OK;
}

// The bit starts at 0, which no row carries, so if the helper leaves it unset the search ends in
// nullptr.
const Scaling* chosen_scaling(HWND dialog) {
  LONG bit = 0;
  ZDGetRadioGroup(dialog, kScalingButtons.data(), &bit);
  for (const Scaling& s : kScalings) {
    if (s.bit == static_cast<DWORD>(bit)) return &s;
  }
  return nullptr;
}

// What OK writes: the ratio of the chosen scaling, the fit switches only
// for "&Fit To:" (the factors then stay as they are).
ZERR read_scaling(HWND dialog, HANDLE h, Shown& s) {
  // save writes the factors in every case, so the handle's present ones are loaded first; fitting,
  // or no choice at all, then writes them back unchanged.
  if (ZERR status = read_number(h, ZVD_nHorzScaleN, &s.n)) return status;
  if (ZERR status = read_number(h, ZVD_nHorzScaleM, &s.m)) return status;
  const Scaling* chosen = chosen_scaling(dialog);
  if (chosen == nullptr) return ZERR_OK;
  if (chosen->bit == kCustomScale) {
    LONG lowest = 0, highest = 0, n = 0, m = 0;
    if (ZERR status = scale_limits(h, &lowest, &highest)) return status;
    // The spins are read against the limits the handle reports now, and an error from either ends
    // the save before anything is written.
    if (ZERR status = ZDGetSpinNumber(dialog, lowest, highest, kDestinationSpin, kScalePairs, 0, 0, &m)) return status;
    if (ZERR status = ZDGetSpinNumber(dialog, lowest, highest, kSourceSpin, kScalePairs, 0, 0, &n)) return status;
    s.n = static_cast<DWORD>(n);
    s.m = static_cast<DWORD>(m);
  } else if (chosen->bit == kFitScale) {
    // With both boxes clear the handle ends up without fitting, and the next load shows its
    // factors as a custom ratio.
    s.fitWidth = checked(dialog, kFitWidth);
    s.fitHeight = checked(dialog, kFitHeight);
  } else {
    // Choosing kThird, for example, gives n = 3 and m = 1.
    s.n = static_cast<DWORD>(chosen->n);
    s.m = static_cast<DWORD>(chosen->m);
  }
  return ZERR_OK;
}

// Gathers everything from the dialog before the first write, so a value that cannot be read leaves
// the handle as it was.
ZERR save(HWND dialog, ZDDialogRequest& r) {
  Shown s;
  for (size_t i = 0; i < std::size(kAttributes); ++i) s.attributes[i] = checked(dialog, kAttributes[i].control);
  LONG rotation = 0;
  if (ZERR status = ZDGetRadioGroup(dialog, kRotations, &rotation)) return status;
  s.rotation = static_cast<DWORD>(rotation);
  if (ZERR status = read_scaling(dialog, r.handle, s)) return status;
  // The vertical factors receive the same n and m as the horizontal ones. The dialog shows just
  // the horizontal pair, so a differing vertical ratio in the handle is replaced on OK.
  const std::pair<DWORD, DWORD> writes[] = {
      {ZVD_bScaleToGray, s.attributes[0]}, {ZVD_bHorzEmphasis, s.attributes[1]}, {ZVD_bVertEmphasis, s.attributes[2]},
      {ZVD_nHorzScaleN, s.n},              {ZVD_nHorzScaleM, s.m},               {ZVD_nVertScaleN, s.n},
      {ZVD_nVertScaleM, s.m},              {ZVD_bFitWidth, s.fitWidth},          {ZVD_bFitHeight, s.fitHeight},
      {ZVD_uRotation, s.rotation}};
  // The writes run in table order and stop at the first error, without undoing earlier ones: if
  // ZVD_nVertScaleN fails, the attributes and horizontal factors are already changed.
  for (const auto& [id, value] : writes) {
    if (ZERR status = ZVSetSetting(r.handle, id, value, sizeof value)) return status;
  }
  return ZERR_OK;
}

// A click on a scaling button leaves the fit boxes unchecked until the
// rule enables them again.
BOOL scaling_clicked(HWND dialog, WPARAM wParam) {
  if (HIWORD(wParam) != BN_CLICKED) return FALSE;
  const auto id = static_cast<INT>(LOWORD(wParam));
  for (const Scaling& s : kScalings) {
    if (s.control != id) continue;
    // This happens for kFitTo as well: its click clears both boxes, then the rule enables them for
    // the user to tick afresh.
    ZDSetCheck(dialog, kFitWidth, FALSE, FALSE);
    ZDSetCheck(dialog, kFitHeight, FALSE, FALSE);
    scaling_rule(dialog);
    return TRUE;
  }
  return FALSE;
}

// The spins step their edits; an edit that loses the focus is clamped.
BOOL pair_command(HWND dialog, WPARAM wParam, LPARAM lParam) {
  const auto id = static_cast<INT>(LOWORD(wParam));
  BOOL handled = FALSE;
  // The helpers find the partner control through kScalePairs and report through handled, which
  // stays FALSE for other controls and notifications.
  if (id == kSourceSpin || id == kDestinationSpin) {
    ZDSpinNotify(dialog, wParam, lParam, kScalePairs, &handled);
  } else if ((id == kSourceEdit || id == kDestinationEdit) && HIWORD(wParam) == EN_KILLFOCUS) {
    ZDEditKillFocus(dialog, wParam, lParam, kScalePairs, &handled);
  }
  return handled;
}

}  // namespace
}  // namespace zvdlg

using namespace zvdlg;

INT_PTR CALLBACK DisplayProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  BOOL handled = FALSE;
  switch (message) {
    case WM_INITDIALOG: handled = start(dialog, lParam, load); break;
    case WM_COMMAND:
      // OK and Cancel are tested first; other commands go to the scaling buttons, and to the spins
      // and edits only if no scaling button took them.
      if (LOWORD(wParam) == IDOK) handled = finish_ok(dialog, save);
      else if (LOWORD(wParam) == IDCANCEL) handled = finish_cancel(dialog);
      else handled = scaling_clicked(dialog, wParam) || pair_command(dialog, wParam, lParam);
      break;
  }
  // The single bar is deliberate in effect: unlike a double bar it does not short-circuit, so
  // ZDDefaultMessage is called even for messages handled above.
  return handled | ZDDefaultMessage(dialog, message, wParam, lParam);
}
