// The image clean-up pages: black border (22), deshade (23), despeckle
// (24), line removal (25) and streak removal (26). Each has an enable
// switch whose rule enables its value controls; the table procedure loads
// and saves the values. A length of type 15 shows its own unit, and the
// labels holding "%s" get the unit word of their spin.

#include "image_pages/cleanup_pages.h"

#include "table/table_proc.h"

namespace zvdlg {
namespace {

// Closes each row table below. The tables carry no length, so a new row must go before it.
constexpr ZDControlRow kEnd = {0, 0, 0, 0, nullptr, nullptr};
// Value spins: no capability, and a whole number (a count of pixels) is never
// converted for a caller in centimetres.
constexpr DWORD kValue = ZD_CTL_NO_CAP | ZD_CTL_NO_UNITS;
// Closes each spin pair table below, as kEnd does for the rows.
constexpr ZDSpinPair kPairEnd = {ZD_END, ZD_END, ZD_END, ZD_END};

// Only BST_CHECKED counts; an indeterminate box or a missing control reads as off.
bool checked(HWND dialog, INT id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

// Pairs a label with the spin whose unit it names, so the text follows the unit the spin really
// uses.
struct UnitLabel {
  INT label;
  INT spin;
};

// The unit word of each spin into its label; -24 for a missing spin.
template <size_t N>
ZERR unit_words(HWND dialog, const UnitLabel (&labels)[N]) {
  // Stops at the first failure, so labels further down keep their "%s" text.
  for (const UnitLabel& l : labels) {
    const HWND spin = GetDlgItem(dialog, l.spin);
    if (spin == 0) return ZERR_BAD_PARAM;
    WORD units = 0;
    if (ZERR status = ZDSpinGetUnits(spin, &units)) return status;
    if (ZERR status = ZDSetUnitLabel(dialog, l.label, units)) return status;
  }
  return ZERR_OK;
}

// Tells two failures apart: no request gives ZERR_BAD_POINTER, a request with a zero handle gives
// ZERR_BAD_SPEC.
ZERR page_request(HWND dialog) {
  const ZDDialogRequest* r = request_of(dialog);
  if (r == nullptr) return ZERR_BAD_POINTER;
  return r->handle == 0 ? ZERR_BAD_SPEC : ZERR_OK;
}

// A rule's controls follow the switch.
ZERR follow(HWND dialog, INT box, const INT* controls, BOOL* handled) {
  if (handled != nullptr) *handled = TRUE;
  // Reads the box at the time of the call, so the same rule serves a click and the opening of the
  // page. The box must already hold its value when the page opens.
  return ZDEnableItems(dialog, controls, checked(dialog, box));
}

// ---- Black border (22) --------------------------------------------------------------------

namespace b = border;

constexpr ZDSpinPair kBorderPairs[] = {{b::kGapSpin, b::kGapEdit, 2, 0}, kPairEnd};
// What the border switch governs. The crop box is among them, so it is greyed along with the gap;
// its check mark isn't changed by that.
constexpr INT kBorderControls[] = {b::kGapSpin, b::kGapEdit, b::kGapLabel, b::kCrop, ZD_END};

// Serves both as the rule of the "Enable" row and as the init rule in kBorderTable, because this
// page has no unit labels to prepare.
ZERR border_rule(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  return follow(dialog, b::kEnable, kBorderControls, handled);
}

// The setting id sits on the spin row. The edit row has id 0 and is inert, so the gap has one row
// that carries its value; the pair table joins the two controls.
constexpr ZDControlRow kBorderRows[] = {
    {ZD_CTL_CHECK, b::kEnable, 0x10050001, 0, nullptr, border_rule},
    {ZD_CTL_CHECK, b::kCrop, 0x10050003, 0, nullptr, nullptr},
    {ZD_CTL_SPIN, b::kGapSpin, 0x10050002, kValue, kBorderPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, b::kGapEdit, 0, ZD_CTL_INERT, kBorderPairs, nullptr},
    kEnd,
};

// ---- Deshade (23) -------------------------------------------------------------------------

namespace ds = deshade;

// The control ids run in step: an edit is its spin plus 6 and a label its spin plus 12. Spin 3403
// has edit 3409 and label 3415. Keep that in mind when adding a value, as the tables below use the
// same bare numbers.
constexpr ZDSpinPair kDeshadePairs[] = {{3403, 3409, 5, 3}, {3404, 3410, 5, 3}, {3405, 3411, 5, 3},
                                        {3406, 3412, 5, 3}, {3407, 3413, 3, 0}, {3408, 3414, 3, 0},
                                        kPairEnd};
// All six values have a label with a unit word, listed here as label first, then spin.
constexpr UnitLabel kDeshadeLabels[] = {{3415, 3403}, {3416, 3404}, {3417, 3405},
                                        {3418, 3406}, {3419, 3407}, {3420, 3408}};
// Spins, edits and labels, 3403 to 3420. The two check boxes are left out: detection_rule sets the
// correction box itself.
constexpr INT kDeshadeValues[] = {3403, 3404, 3405, 3406, 3407, 3408, 3409, 3410, 3411,
                                  3412, 3413, 3414, 3415, 3416, 3417, 3418, 3419, 3420, ZD_END};

// The removal values describe the shaded areas detection looks for: they
// follow the detection box.
ZERR removal_rule(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  return follow(dialog, ds::kDetect, kDeshadeValues, handled);
}

// Detection governs the correction box as well as the values. It enables the box first, then lets
// removal_rule do the values from the same switch, so both always agree on a successful call.
ZERR detection_rule(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  if (ZERR status = ZDEnableItem(dialog, ds::kCorrect, checked(dialog, ds::kDetect))) return status;
  return removal_rule(dialog, message, wParam, lParam, handled);
}

// Checks the request, fills in the unit words, then brings the controls in line with the detection
// box. A failure in an early step leaves the enabling undone.
ZERR deshade_init(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  if (ZERR status = page_request(dialog)) return status;
  if (ZERR status = unit_words(dialog, kDeshadeLabels)) return status;
  return detection_rule(dialog, message, wParam, lParam, handled);
}

// A click on the correction box runs removal_rule, which looks at the detection box, so it doesn't
// change which values are enabled. The setting ids don't run on with the control ids: 3405 goes
// with 0x10060018, but 3407 with 0x10060007.
constexpr ZDControlRow kDeshadeRows[] = {
    {ZD_CTL_CHECK, ds::kDetect, 0x10060001, 0, nullptr, detection_rule},
    {ZD_CTL_CHECK, ds::kCorrect, 0x10060002, 0, nullptr, removal_rule},
    {ZD_CTL_SPIN, 3403, 0x10060012, kValue, kDeshadePairs, nullptr},
    {ZD_CTL_SPIN, 3404, 0x10060013, kValue, kDeshadePairs, nullptr},
    {ZD_CTL_SPIN, 3405, 0x10060018, kValue, kDeshadePairs, nullptr},
    {ZD_CTL_SPIN, 3406, 0x10060019, kValue, kDeshadePairs, nullptr},
    {ZD_CTL_SPIN, 3407, 0x10060007, kValue, kDeshadePairs, nullptr},
    {ZD_CTL_SPIN, 3408, 0x10060008, kValue, kDeshadePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, 3409, 0, ZD_CTL_INERT, kDeshadePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, 3410, 0, ZD_CTL_INERT, kDeshadePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, 3411, 0, ZD_CTL_INERT, kDeshadePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, 3412, 0, ZD_CTL_INERT, kDeshadePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, 3413, 0, ZD_CTL_INERT, kDeshadePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, 3414, 0, ZD_CTL_INERT, kDeshadePairs, nullptr},
    kEnd,
};

// ---- Despeckle (24) -----------------------------------------------------------------------

namespace sp = despeckle;

constexpr ZDSpinPair kDespecklePairs[] = {
    {sp::kHeightSpin, sp::kHeightEdit, 5, 3}, {sp::kWidthSpin, sp::kWidthEdit, 5, 3}, kPairEnd};
// Each label must name the spin of its own dimension, since the unit is asked from that spin and
// not from the page.
constexpr UnitLabel kDespeckleLabels[] = {{sp::kHeightLabel, sp::kHeightSpin}, {sp::kWidthLabel, sp::kWidthSpin}};
// Labels are listed too, so a switched-off value is greyed together with its caption.
constexpr INT kDespeckleValues[] = {sp::kHeightSpin, sp::kWidthSpin,   sp::kHeightEdit, sp::kWidthEdit,
                                    sp::kHeightLabel, sp::kWidthLabel, ZD_END};

ZERR despeckle_rule(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  return follow(dialog, sp::kEnable, kDespeckleValues, handled);
}

// Writes the unit words before applying the switch, as later clicks run only despeckle_rule and
// never touch the labels.
ZERR despeckle_init(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  if (ZERR status = unit_words(dialog, kDespeckleLabels)) return status;
  return despeckle_rule(dialog, message, wParam, lParam, handled);
}

// Height is setting 0x1004000A and width 0x10040009, the reverse of the row order, so don't number
// them by position.
constexpr ZDControlRow kDespeckleRows[] = {
    {ZD_CTL_CHECK, sp::kEnable, 0x10040001, 0, nullptr, despeckle_rule},
    {ZD_CTL_SPIN, sp::kHeightSpin, 0x1004000A, kValue, kDespecklePairs, nullptr},
    {ZD_CTL_SPIN, sp::kWidthSpin, 0x10040009, kValue, kDespecklePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, sp::kHeightEdit, 0, ZD_CTL_INERT, kDespecklePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, sp::kWidthEdit, 0, ZD_CTL_INERT, kDespecklePairs, nullptr},
    kEnd,
};

// ---- Line removal (25) --------------------------------------------------------------------

namespace l = lines;

// One table for both sides of the page, twelve spins in all. The spin and edit rows in kLineRows
// all point to it.
constexpr ZDSpinPair kLinePairs[] = {
    {l::kHLengthSpin, l::kHLengthEdit, 5, 3},         {l::kHHeightSpin, l::kHHeightEdit, 5, 3},
    {l::kHBreakSpin, l::kHBreakEdit, 5, 3},           {l::kHEdgeSpin, l::kHEdgeEdit, 2, 0},
    {l::kHRepairHeightSpin, l::kHRepairHeightEdit, 5, 3}, {l::kHRepairWidthSpin, l::kHRepairWidthEdit, 5, 3},
    {l::kVHeightSpin, l::kVHeightEdit, 5, 3},         {l::kVWidthSpin, l::kVWidthEdit, 5, 3},
    {l::kVBreakSpin, l::kVBreakEdit, 5, 0},           {l::kVEdgeSpin, l::kVEdgeEdit, 2, 0},
    {l::kVRepairHeightSpin, l::kVRepairHeightEdit, 5, 3}, {l::kVRepairWidthSpin, l::kVRepairWidthEdit, 5, 3},
    kPairEnd};
// Ten of the twelve spins are listed. The two edge spins have no entry, so their labels keep the
// text they come with.
constexpr UnitLabel kLineLabels[] = {
    {l::kHLengthLabel, l::kHLengthSpin},   {l::kHHeightLabel, l::kHHeightSpin},
    {l::kVHeightLabel, l::kVHeightSpin},   {l::kVWidthLabel, l::kVWidthSpin},
    {l::kHBreakLabel, l::kHBreakSpin},     {l::kVBreakLabel, l::kVBreakSpin},
    {l::kHRepairHeightLabel, l::kHRepairHeightSpin}, {l::kVRepairHeightLabel, l::kVRepairHeightSpin},
    {l::kHRepairWidthLabel, l::kHRepairWidthSpin},   {l::kVRepairWidthLabel, l::kVRepairWidthSpin}};

// One side of the page: its switch, its fields and its repair fields.
struct LineSide {
  // The check box that switches the whole side on.
  INT removal;
  // The check box for repair. It is also in fields, because it can only be used while removal is
  // on.
  INT repair;
  // Holds exactly 14 ids and no ZD_END, since side_rule walks the array by its size. Another
  // control needs a larger size here and an entry on both sides, or the gap would be filled with
  // id 0.
  INT fields[14];
  // Six ids and ZD_END, because this list goes to ZDEnableItems, which is given no length.
  INT repairFields[7];
};
constexpr LineSide kHorizontalSide = {
    l::kHorizontal,
    l::kHorizontalRepair,
    {l::kHorizontalRepairGroup, l::kHorizontalRepair, l::kHLengthSpin, l::kHLengthEdit, l::kHHeightSpin,
     l::kHHeightEdit, l::kHBreakSpin, l::kHBreakEdit, l::kHEdgeSpin, l::kHEdgeEdit, l::kHLengthLabel,
     l::kHHeightLabel, l::kHBreakLabel, l::kHEdgeLabel},
    {l::kHRepairHeightSpin, l::kHRepairWidthSpin, l::kHRepairHeightEdit, l::kHRepairWidthEdit,
     l::kHRepairHeightLabel, l::kHRepairWidthLabel, ZD_END}};
constexpr LineSide kVerticalSide = {
    l::kVertical,
    l::kVerticalRepair,
    {l::kVerticalRepairGroup, l::kVerticalRepair, l::kVHeightSpin, l::kVHeightEdit, l::kVWidthSpin,
     l::kVWidthEdit, l::kVBreakSpin, l::kVBreakEdit, l::kVEdgeSpin, l::kVEdgeEdit, l::kVHeightLabel,
     l::kVWidthLabel, l::kVBreakLabel, l::kVEdgeLabel},
    {l::kVRepairHeightSpin, l::kVRepairWidthSpin, l::kVRepairHeightEdit, l::kVRepairWidthEdit,
     l::kVRepairHeightLabel, l::kVRepairWidthLabel, ZD_END}};

// Sets a whole side from its two boxes, so the horizontal and vertical rules differ only in the
// LineSide they pass.
ZERR side_rule(HWND dialog, const LineSide& side) {
  const bool on = checked(dialog, side.removal);
  for (INT id : side.fields) {
    if (ZERR status = ZDEnableItem(dialog, id, on)) return status;
  }
  // Repair fields need both boxes. With removal off and repair still checked they are disabled,
  // and checking removal again brings them back without a click on repair.
  return ZDEnableItems(dialog, side.repairFields, on && checked(dialog, side.repair));
}

// Runs when the removal box changes and also from lines_init, so it settles the repair fields as
// well as the main ones.
ZERR horizontal_rule(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  *handled = TRUE;
  return side_rule(dialog, kHorizontalSide);
}
ZERR vertical_rule(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  *handled = TRUE;
  return side_rule(dialog, kVerticalSide);
}
// Looks at the repair box alone. That is enough for a click, since side_rule leaves the box
// enabled only while removal is on.
ZERR horizontal_repair_rule(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  return follow(dialog, l::kHorizontalRepair, kHorizontalSide.repairFields, handled);
}
ZERR vertical_repair_rule(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  return follow(dialog, l::kVerticalRepair, kVerticalSide.repairFields, handled);
}

// Unit words first, then the two switches, then both sides. The sides are independent, but an
// error on the horizontal one returns before the vertical one is set.
ZERR lines_init(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam, BOOL* handled) {
  if (ZERR status = unit_words(dialog, kLineLabels)) return status;
  // The two removal boxes belong to no LineSide list, so no rule would enable them later; it is
  // done once here.
  ZDEnableItem(dialog, l::kHorizontal, TRUE);
  ZDEnableItem(dialog, l::kVertical, TRUE);
  if (ZERR status = horizontal_rule(dialog, message, wParam, lParam, handled)) return status;
  return vertical_rule(dialog, message, wParam, lParam, handled);
}

// Four switches, twelve spins with their setting ids, and twelve inert edits. A new value needs a
// spin row, an edit row, a pair in kLinePairs and a place in the lists of its LineSide.
constexpr ZDControlRow kLineRows[] = {
    {ZD_CTL_CHECK, l::kHorizontal, 0x10070002, 0, nullptr, horizontal_rule},
    {ZD_CTL_CHECK, l::kVertical, 0x10070010, 0, nullptr, vertical_rule},
    {ZD_CTL_CHECK, l::kHorizontalRepair, 0x10070003, 0, nullptr, horizontal_repair_rule},
    {ZD_CTL_CHECK, l::kVerticalRepair, 0x10070011, 0, nullptr, vertical_repair_rule},
    {ZD_CTL_SPIN, l::kHLengthSpin, 0x1007001E, kValue, kLinePairs, nullptr},
    {ZD_CTL_SPIN, l::kHHeightSpin, 0x1007001F, kValue, kLinePairs, nullptr},
    {ZD_CTL_SPIN, l::kHBreakSpin, 0x10070020, kValue, kLinePairs, nullptr},
    {ZD_CTL_SPIN, l::kHEdgeSpin, 0x10070007, kValue, kLinePairs, nullptr},
    {ZD_CTL_SPIN, l::kHRepairHeightSpin, 0x10070021, kValue, kLinePairs, nullptr},
    {ZD_CTL_SPIN, l::kHRepairWidthSpin, 0x10070022, kValue, kLinePairs, nullptr},
    {ZD_CTL_SPIN, l::kVHeightSpin, 0x10070027, kValue, kLinePairs, nullptr},
    {ZD_CTL_SPIN, l::kVWidthSpin, 0x10070028, kValue, kLinePairs, nullptr},
    {ZD_CTL_SPIN, l::kVBreakSpin, 0x10070029, kValue, kLinePairs, nullptr},
    {ZD_CTL_SPIN, l::kVEdgeSpin, 0x10070015, kValue, kLinePairs, nullptr},
    {ZD_CTL_SPIN, l::kVRepairHeightSpin, 0x1007002A, kValue, kLinePairs, nullptr},
    {ZD_CTL_SPIN, l::kVRepairWidthSpin, 0x1007002B, kValue, kLinePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, l::kHLengthEdit, 0, ZD_CTL_INERT, kLinePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, l::kHHeightEdit, 0, ZD_CTL_INERT, kLinePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, l::kHBreakEdit, 0, ZD_CTL_INERT, kLinePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, l::kHEdgeEdit, 0, ZD_CTL_INERT, kLinePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, l::kHRepairHeightEdit, 0, ZD_CTL_INERT, kLinePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, l::kHRepairWidthEdit, 0, ZD_CTL_INERT, kLinePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, l::kVHeightEdit, 0, ZD_CTL_INERT, kLinePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, l::kVWidthEdit, 0, ZD_CTL_INERT, kLinePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, l::kVBreakEdit, 0, ZD_CTL_INERT, kLinePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, l::kVEdgeEdit, 0, ZD_CTL_INERT, kLinePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, l::kVRepairHeightEdit, 0, ZD_CTL_INERT, kLinePairs, nullptr},
    {ZD_CTL_SPIN_EDIT, l::kVRepairWidthEdit, 0, ZD_CTL_INERT, kLinePairs, nullptr},
    kEnd,
};

// ---- Streak removal (26) ------------------------------------------------------------------

namespace st = streak;

// This page has a single value, the width, so one pair is enough.
constexpr ZDSpinPair kStreakPairs[] = {{st::kWidthSpin, st::kWidthEdit, 2, 0}, kPairEnd};
constexpr INT kStreakControls[] = {st::kWidthSpin, st::kWidthEdit, st::kWidthLabel, ZD_END};

// Like border_rule, it is both the click rule and the init rule of its page.
ZERR streak_rule(HWND dialog, UINT, WPARAM, LPARAM, BOOL* handled) {
  return follow(dialog, st::kEnable, kStreakControls, handled);
}

// These setting ids share the 0x1004 range with the despeckle page, so check both tables before
// giving out a new number there.
constexpr ZDControlRow kStreakRows[] = {
    {ZD_CTL_CHECK, st::kEnable, 0x10040006, 0, nullptr, streak_rule},
    {ZD_CTL_SPIN, st::kWidthSpin, 0x10040007, kValue, kStreakPairs, nullptr},
    {ZD_CTL_SPIN_EDIT, st::kWidthEdit, 0, ZD_CTL_INERT, kStreakPairs, nullptr},
    kEnd,
};

}  // namespace

// Joins the dialog id, the rule for opening the page and the rows. The row tables stay private to
// this source; only these five tables are visible outside it.
const ZDControlTable kBorderTable = {ZD_CONTROL_TABLE_VERSION, b::kDialog, 0, 0, nullptr, border_rule, kBorderRows};
// Opens with deshade_init and not detection_rule, as the labels need their unit words once.
const ZDControlTable kDeshadeTable = {ZD_CONTROL_TABLE_VERSION, ds::kDialog, 0, 0, nullptr, deshade_init,
                                      kDeshadeRows};
const ZDControlTable kDespeckleTable = {ZD_CONTROL_TABLE_VERSION, sp::kDialog, 0, 0, nullptr, despeckle_init,
                                        kDespeckleRows};
// lines_init covers both sides; the rules in the rows each handle only one.
const ZDControlTable kLineRemovalTable = {ZD_CONTROL_TABLE_VERSION, l::kDialog, 0, 0, nullptr, lines_init,
                                          kLineRows};
const ZDControlTable kStreakTable = {ZD_CONTROL_TABLE_VERSION, st::kDialog, 0, 0, nullptr, streak_rule, kStreakRows};

}  // namespace zvdlg
