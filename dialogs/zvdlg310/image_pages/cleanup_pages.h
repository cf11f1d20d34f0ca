#pragma once
// The image clean-up pages, run by the table procedure: black border (22),
// deshade (23), despeckle (24), line removal (25) and streak removal (26).
// Their control ids.

#include "frame/frame.h"

namespace zvdlg {

extern const ZDControlTable kBorderTable;       // dialog 22, resource 3300
extern const ZDControlTable kDeshadeTable;      // dialog 23, resource 3400
extern const ZDControlTable kDespeckleTable;    // dialog 24, resource 3900
extern const ZDControlTable kLineRemovalTable;  // dialog 25, resource 3800
extern const ZDControlTable kStreakTable;       // dialog 26, resource 3600

namespace border {
enum : INT {
  kDialog = 3300,
  kEnable = 3301,  // "&Enable" in "Removal"
  kGapSpin = 3302,
  kGapEdit = 3303,
  kGapLabel = 3304,
  kCrop = 3305,    // "&Crop"
};
}  // namespace border

namespace deshade {
enum : INT {
  kDialog = 3400,
  kDetect = 3401,   // "&Enable" in "Detection"
  kCorrect = 3402,  // "E&nable" in "Removal"
  kFirstSpin = 3403,  // 3403 to 3408: area width, height, speckle width, height, compensations
  kFirstEdit = 3409,  // 3409 to 3414
  kFirstLabel = 3415, // 3415 to 3420, each with "%s"
  kLastLabel = 3420,
};
}  // namespace deshade

namespace despeckle {
enum : INT {
  kDialog = 3900,
  kEnable = 3901,
  kHeightSpin = 3902,
  kWidthSpin = 3903,
  kHeightEdit = 3904,
  kWidthEdit = 3905,
  kHeightLabel = 3906,
  kWidthLabel = 3907,
};
}  // namespace despeckle

namespace lines {
enum : INT {
  kDialog = 3800,
  kHorizontal = 3801,     // "&Enable"
  kVertical = 3802,       // "E&nable"
  kHorizontalRepair = 3803,  // "En&able" in "Character Reconstruction"
  kVerticalRepair = 3804,    // "Enabl&e"
  kHLengthSpin = 3805, kVHeightSpin = 3806, kVWidthSpin = 3807, kHHeightSpin = 3808, kHBreakSpin = 3809,
  kVBreakSpin = 3810, kHEdgeSpin = 3811, kVEdgeSpin = 3812, kHRepairHeightSpin = 3813,
  kVRepairHeightSpin = 3814, kHRepairWidthSpin = 3815, kVRepairWidthSpin = 3816,
  kHLengthEdit = 3817, kVHeightEdit = 3818, kVWidthEdit = 3819, kHHeightEdit = 3820, kHBreakEdit = 3821,
  kVBreakEdit = 3822, kHEdgeEdit = 3823, kVEdgeEdit = 3824, kHRepairHeightEdit = 3825,
  kVRepairHeightEdit = 3826, kHRepairWidthEdit = 3827, kVRepairWidthEdit = 3828,
  kHLengthLabel = 3829, kHHeightLabel = 3830, kVHeightLabel = 3831, kVWidthLabel = 3832, kHBreakLabel = 3833,
  kVBreakLabel = 3834, kHEdgeLabel = 3835, kVEdgeLabel = 3836, kHRepairHeightLabel = 3837,
  kVRepairHeightLabel = 3838, kHRepairWidthLabel = 3839, kVRepairWidthLabel = 3840,
  kHorizontalRepairGroup = 3841,
  kVerticalRepairGroup = 3842,
};
}  // namespace lines

namespace streak {
enum : INT {
  kDialog = 3600,
  kEnable = 3601,  // "&Enable" in "Streak Removal"
  kWidthSpin = 3602,
  kWidthEdit = 3603,
  kWidthLabel = 3604,
};
}  // namespace streak

}  // namespace zvdlg
