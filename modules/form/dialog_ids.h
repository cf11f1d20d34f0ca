#pragma once
// The controls of the module's two dialogs: the properties dialog, where
// forms are added and the recognition options set, and the test dialog.

#include "win/types.h"

namespace frm::ids {

enum : INT {
  kProperties = 1000,
  kEnableFront = 1001,
  kHorzRegister = 1002,
  kScaleCompensate = 1003,
  kForms = 1004,            // list box: page, tab, file
  kAdd = 1005,
  kRemoveAll = 1006,
  kRemove = 1007,
  kLow = 1009, kNormal = 1010, kHigh = 1011,
  kCandidateSpin = 1012,
  kCandidateEdit = 1013,
  kPageSpin = 1014,
  kPageEdit = 1015,
  kPageLabel = 1016,        // "&Page to recognize within document:"
  kQualityGroup = 1017,
  kOptionsGroup = 1018,
  kCandidateLabel = 1019,   // "Top Candidates:"
  kFormsGroup = 1020,
  kEnableBack = 1021,
  kRecognitionGroup = 1022,

  kTest = 2000,
  kRecognize = 2001,
  kResults = 2002,
  kTime = 2003,
  kTimeLabel = 2004,
};

}  // namespace frm::ids
