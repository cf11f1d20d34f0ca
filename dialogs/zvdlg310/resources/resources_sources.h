#pragma once
// Resource ids of the source, scheduler, storage and display dialogs.

#include "resources/resources.h"

namespace zvdlg {

// Select Source (dialogs 33, 34 and 35).
namespace select_source {
enum : INT {
  kDialog = 4401,
  kList = 4402,        // sorted drop-down list, item data = source index
  kProperties = 4403,  // "&Properties..."
  kAdvanced = 4404,    // "Ad&vanced..."
  kGroup = 4405,       // "Source"
  kKept = 4408,        // hidden: the source active at the start
};
enum : UINT {
  kDiskCaption = 14400,     // "Select Disk Source"
  kScanCaption = 14401,     // "Select Scan Source"
  kNoProperties = 14402,    // "No Properties Dialog Available For Source"
};
}  // namespace select_source

// Advanced Source Properties (dialog 38).
namespace advanced_source {
enum : INT {
  kDialog = 4600,
  kEnhancementGroup = 4601, kEnhancement = 4602, kEnhancementKind = 4603,
  kFormattingGroup = 4610, kAlignmentKind = 4611, kAlignment = 4612,
  kQualityEdit = 4613, kQualitySpin = 4614, kQualityLabel = 4615,
  kPaperGroup = 4620, kZivraPaper = 4621, kIsoPaper = 4622,
  kExtensionsGroup = 4630, kExtensions = 4631,
};
enum : UINT {
  kDescreening = 14600, kSmoothing = 14601, kByteAlign = 14602, kWordAlign = 14603,
};
}  // namespace advanced_source

// ZPM Scheduler (dialog 29).
namespace scheduler {
enum : INT {
  kDialog = 4100,
  kUp = 4101, kDown = 4102, kAdd = 4103, kRemove = 4104, kSettings = 4105,
  kBrowse = 4106, kProjectFileEdit = 4107, kInUse = 4108, kSaveAs = 4109,
  kProjectGroup = 4110, kTaskGroup = 4111, kInUseLabel = 4112,
};
}  // namespace scheduler

// Storage Properties (dialog 11).
namespace storage {
enum : INT {
  kDialog = 2500,
  kCompression = 2501, kFileType = 2502, kCompressionLabel = 2503, kFileTypeLabel = 2504,
};
enum : UINT { kFirstCompression = 12500 };  // the compression names, in table order
}  // namespace storage

// Display Properties (dialog 9).
namespace display {
enum : INT {
  kDialog = 2600,
  kSourceSpin = 2601, kDestinationSpin = 2602, kDestinationEdit = 2603, kSourceEdit = 2604,
  kFitTo = 2605, kActual = 2606, kScaleToGray = 2607, kScalingGroup = 2608, kAttributeGroup = 2609,
  kEighth = 2610, kHorzEmphasis = 2611, kVertEmphasis = 2612, kFitWidth = 2613, kFitHeight = 2614,
  kSixth = 2615, kQuarter = 2616, kThird = 2617, kHalf = 2618, kCustom = 2619,
  kSourceLabel = 2620, kDestinationLabel = 2621,
  kRotate0 = 2622, kRotate90 = 2623, kRotate180 = 2624, kRotate270 = 2625,
  kDouble = 2626, kRotationGroup = 2627, kQuadruple = 2628,
};
}  // namespace display

}  // namespace zvdlg
