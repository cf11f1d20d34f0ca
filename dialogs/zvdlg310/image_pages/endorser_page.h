#pragma once
// Automatic Endorser/Annotation Properties (dialog 37, resource 4500), run
// by the table procedure: its table and control ids.

#include "frame/frame.h"

namespace zvdlg {

extern const ZDControlTable kEndorserTable;

namespace endorser {
enum : INT {
  kDialog = 4500,
  kAnnotate = 4501,      // "E&nable Automatic Annotation"
  kEndorse = 4502,       // "Enable Auto&matic Endorser"
  kTextGroup = 4503,
  kPrefixLabel = 4504,
  kPrefix = 4505,        // edit beside "&Prefix:"
  kTopLabel = 4506, kTopEdit = 4507, kTopSpin = 4508,
  kLeftLabel = 4509, kLeftEdit = 4510, kLeftSpin = 4511,
  kFontGroup = 4512,     // "Font Setting"
  kTypeLabel = 4513,
  kFontType = 4514,      // "T&ype:"
  kOrientation = 4515,   // "Or&ientation:"
  kOrientationLabel = 4516,
  kStartGroup = 4517,
  kStartLabel = 4518, kStartEdit = 4519, kStartSpin = 4520,
  kDigitLabel = 4521, kDigitEdit = 4522, kDigitSpin = 4523,
  kIncrementGroup = 4524,
  kIncValueLabel = 4525, kIncValueEdit = 4526, kIncValueSpin = 4527,
  kIncOnPage = 4528,     // "Inc On P&age:"
  kIncPageEdit = 4529, kIncPageSpin = 4530,
  kIncOnPatch = 4531,    // "Inc On Patc&h:"
  kIncPatch = 4532,
  kSkipFirst = 4533,     // "S&kip First Patch Code"
  kResetGroup = 4534,
  kResetValueLabel = 4535, kResetValueEdit = 4536, kResetValueSpin = 4537,
  kResetOnPage = 4538,   // "Re&set On Page:"
  kResetPageEdit = 4539, kResetPageSpin = 4540,
  kResetOnPatch = 4541,  // "&Reset On Patch:"
  kResetPatch = 4542,
  kResetOff = 4543,      // "R&eset Off"
  kIncOff = 4544,        // "Inc Of&f"
};
enum : UINT {
  kTooLongStart = 16025,  // "Text prefix + counter digit exceeds"
  kTooLongEnd = 16026,    // "characters; the maximum the scanner supports"
};
}  // namespace endorser

}  // namespace zvdlg
