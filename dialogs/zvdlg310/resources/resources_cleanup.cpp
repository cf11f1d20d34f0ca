// The templates of the image clean-up pages: Black Border (3300), Deshade
// (3400), Despeckle (3900), Line Removal (3800) and Streak (3600).

#include <iterator>

#include "image_pages/cleanup_pages.h"
#include "resources/resources.h"

namespace zvdlg {
namespace {

using namespace styles;

namespace b = border;
namespace ds = deshade;
namespace sp = despeckle;
namespace l = lines;
namespace st = streak;

// The gap line is written out by hand because this dialog is narrower than the lines of
// ZD_VALUE_LINE: one starting at 14 would end at 14 + 173 + 9 = 196, past the width of 180. The
// unit is fixed in the label, so unlike the labels with %s it needs no formatting. The group box
// has the ID -1, which can't serve to find one particular control.
const ZwinDialogItem kBorderItems[] = {
    {"Button", "Removal", -1, kGroup, 0, 7, 4, 166, 62},
    {"Button", "&Enable", b::kEnable, kCheck | WS_GROUP, 0, 14, 16, 60, 10},
    {"Button", "&Crop", b::kCrop, kCheck, 0, 90, 16, 60, 10},
    {"Static", "&White Noise Gap (pixels):", b::kGapLabel, kLabel, 0, 14, 36, 100, 8},
    {"Edit", "", b::kGapEdit, kEdit | WS_GROUP, 0, 118, 34, 30, 12},
    {ZD_SPIN_CLASS, "", b::kGapSpin, kSpin, 0, 149, 34, 9, 12},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 22, 72, 60, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 98, 72, 60, 14},
};

// A label, its edit and its spin on one line.
#define ZD_VALUE_LINE(label, text, edit, spin, x, y)                              \
  {"Static", text, label, kLabel, 0, x, (y) + 2, 130, 8},                         \
      {"Edit", "", edit, kEdit | WS_GROUP, 0, (x) + 132, y, 40, 12},              \
      {ZD_SPIN_CLASS, "", spin, kSpin, 0, (x) + 173, y, 9, 12}

// Each ZD_VALUE_LINE expands to three rows, so this table has 24 rows and not 12, and the caller
// writes the comma after it. With x 10 and y 40, the label lands at 10, 42, the edit at 142, 40
// and the spin at 183, 40. The IDs are plain numbers in the order label, edit, spin, six apart
// within a line: spin 3403, edit 3409, label 3415. The two check boxes have the same word but
// different Alt keys, E for detection and N for removal.
const ZwinDialogItem kDeshadeItems[] = {
    {"Button", "Detection", -1, kGroup, 0, 7, 4, 96, 28},
    {"Button", "&Enable", ds::kDetect, kCheck | WS_GROUP, 0, 14, 16, 60, 10},
    {"Button", "Removal", -1, kGroup, 0, 110, 4, 96, 28},
    {"Button", "E&nable", ds::kCorrect, kCheck | WS_GROUP, 0, 117, 16, 60, 10},
    ZD_VALUE_LINE(3415, "Minimum &Width of Area (%s):", 3409, 3403, 10, 40),
    ZD_VALUE_LINE(3416, "Minimum &Height of Area (%s):", 3410, 3404, 10, 56),
    ZD_VALUE_LINE(3417, "&Maximum Speckle Width (%s):", 3411, 3405, 10, 72),
    ZD_VALUE_LINE(3418, "Maximum &Speckle Height (%s):", 3412, 3406, 10, 88),
    ZD_VALUE_LINE(3419, "Speckle Width &Compensation (%s):", 3413, 3407, 10, 104),
    ZD_VALUE_LINE(3420, "Speckle Height C&ompensation (%s):", 3414, 3408, 10, 120),
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 40, 142, 60, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 114, 142, 60, 14},
};

// The lines start at x 14, so their spins end at 14 + 173 + 9 = 196, still inside the group box
// that ends at 207. Height comes before width here, the reverse of the deshade table, so take care
// when copying rows between them.
const ZwinDialogItem kDespeckleItems[] = {
    {"Button", "Removal", -1, kGroup, 0, 7, 4, 200, 70},
    {"Button", "&Enable", sp::kEnable, kCheck | WS_GROUP, 0, 14, 16, 60, 10},
    ZD_VALUE_LINE(sp::kHeightLabel, "&Height (%s):", sp::kHeightEdit, sp::kHeightSpin, 14, 32),
    ZD_VALUE_LINE(sp::kWidthLabel, "&Width (%s):", sp::kWidthEdit, sp::kWidthSpin, 14, 50),
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 36, 80, 60, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 114, 80, 60, 14},
};

// The two columns are 203 units apart and use the same y values, so a line moved on one side
// should move on the other as well. Their fields don't match by name: the long side of a
// horizontal line is its length and that of a vertical line its height. So the counterpart of
// kHLength is kVHeight, both minimums, and that of kHHeight is kVWidth, both maximums. The
// reconstruction boxes lie inside the outer ones and have IDs of their own, while the outer boxes
// share -1. The edge factors are fixed to pixels and have no %s to fill.
const ZwinDialogItem kLineItems[] = {
    {"Button", "Horizontal", -1, kGroup, 0, 7, 4, 196, 176},
    {"Button", "&Enable", l::kHorizontal, kCheck | WS_GROUP, 0, 14, 16, 60, 10},
    ZD_VALUE_LINE(l::kHLengthLabel, "Minimum &Length (%s):", l::kHLengthEdit, l::kHLengthSpin, 14, 30),
    ZD_VALUE_LINE(l::kHHeightLabel, "Maximum &Height (%s):", l::kHHeightEdit, l::kHHeightSpin, 14, 46),
    ZD_VALUE_LINE(l::kHBreakLabel, "Maximum &Break (%s):", l::kHBreakEdit, l::kHBreakSpin, 14, 62),
    ZD_VALUE_LINE(l::kHEdgeLabel, "E&dge Clean Factor (pixels):", l::kHEdgeEdit, l::kHEdgeSpin, 14, 78),
    {"Button", "Character Reconstruction", l::kHorizontalRepairGroup, kGroup, 0, 10, 96, 190, 78},
    {"Button", "En&able", l::kHorizontalRepair, kCheck | WS_GROUP, 0, 14, 110, 60, 10},
    ZD_VALUE_LINE(l::kHRepairHeightLabel, "Minimum &Repair Height (%s):", l::kHRepairHeightEdit,
                  l::kHRepairHeightSpin, 14, 126),
    ZD_VALUE_LINE(l::kHRepairWidthLabel, "Maxim&um Repair Width (%s):", l::kHRepairWidthEdit,
                  l::kHRepairWidthSpin, 14, 144),
    {"Button", "Vertical", -1, kGroup, 0, 210, 4, 196, 176},
    {"Button", "E&nable", l::kVertical, kCheck | WS_GROUP, 0, 217, 16, 60, 10},
    ZD_VALUE_LINE(l::kVHeightLabel, "M&inimum Height (%s):", l::kVHeightEdit, l::kVHeightSpin, 217, 30),
    ZD_VALUE_LINE(l::kVWidthLabel, "Maximum &Width (%s):", l::kVWidthEdit, l::kVWidthSpin, 217, 46),
    ZD_VALUE_LINE(l::kVBreakLabel, "Ma&ximum Break (%s):", l::kVBreakEdit, l::kVBreakSpin, 217, 62),
    ZD_VALUE_LINE(l::kVEdgeLabel, "Edge &Clean Factor (pixels):", l::kVEdgeEdit, l::kVEdgeSpin, 217, 78),
    {"Button", "Character Reconstruction", l::kVerticalRepairGroup, kGroup, 0, 213, 96, 190, 78},
    {"Button", "Enabl&e", l::kVerticalRepair, kCheck | WS_GROUP, 0, 217, 110, 60, 10},
    ZD_VALUE_LINE(l::kVRepairHeightLabel, "&Minimum Repair Height (%s):", l::kVRepairHeightEdit,
                  l::kVRepairHeightSpin, 217, 126),
    ZD_VALUE_LINE(l::kVRepairWidthLabel, "Maximum Repair Wid&th (%s):", l::kVRepairWidthEdit,
                  l::kVRepairWidthSpin, 217, 144),
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 140, 188, 60, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 214, 188, 60, 14},
};

// The width line uses the same columns as the gap line of the border dialog, with the edit at 118
// and the spin at 149, as this dialog is also only 180 wide.
const ZwinDialogItem kStreakItems[] = {
    {"Button", "Streak Removal", -1, kGroup, 0, 7, 4, 166, 48},
    {"Button", "&Enable", st::kEnable, kCheck | WS_GROUP, 0, 14, 16, 60, 10},
    {"Static", "&Streak Width (pixels):", st::kWidthLabel, kLabel, 0, 14, 34, 100, 8},
    {"Edit", "", st::kWidthEdit, kEdit | WS_GROUP, 0, 118, 32, 30, 12},
    {ZD_SPIN_CLASS, "", st::kWidthSpin, kSpin, 0, 149, 32, 9, 12},
    {"Button", "OK", IDOK, kTab | BS_DEFPUSHBUTTON | WS_GROUP, 0, 22, 58, 60, 14},
    {"Button", "Cancel", IDCANCEL, kPush, 0, 98, 58, 60, 14},
};

#undef ZD_VALUE_LINE

// Every page's namespace has its own kDialog, so the prefix alone decides which ID a template
// gets. The item array and the array inside std::size must be the same one; a count from a longer
// table would run past the end of the rows, and one from a shorter table would drop controls,
// perhaps OK and Cancel, which come last.
const ZwinDialogTemplate kTemplates[] = {
    {MAKEINTRESOURCE(b::kDialog), kFrame, 0, 0, 0, 180, 92, "Black Border Properties", "MS Sans Serif", 8,
     kBorderItems, static_cast<UINT>(std::size(kBorderItems))},
    {MAKEINTRESOURCE(ds::kDialog), kFrame, 0, 0, 0, 214, 162, "Deshade Properties", "MS Sans Serif", 8,
     kDeshadeItems, static_cast<UINT>(std::size(kDeshadeItems))},
    {MAKEINTRESOURCE(sp::kDialog), kFrame, 0, 0, 0, 214, 100, "Despeckle Properties", "MS Sans Serif", 8,
     kDespeckleItems, static_cast<UINT>(std::size(kDespeckleItems))},
    {MAKEINTRESOURCE(l::kDialog), kFrame, 0, 0, 0, 413, 208, "Line Removal Properties", "MS Sans Serif", 8,
     kLineItems, static_cast<UINT>(std::size(kLineItems))},
    {MAKEINTRESOURCE(st::kDialog), kFrame, 0, 0, 0, 180, 78, "Streak Properties", "MS Sans Serif", 8,
     kStreakItems, static_cast<UINT>(std::size(kStreakItems))},
};

}  // namespace
}  // namespace zvdlg

// These pages bring no strings of their own, so the string table is nullptr; their wording is all
// in the templates.
ZWIN_RESOURCES(zvdlg::kTemplates, nullptr)
