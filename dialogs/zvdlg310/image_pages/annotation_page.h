#pragma once
// Annotation Properties (dialog 6, resource 1200): its control ids.

#include "frame/frame.h"

namespace zvdlg::annotation {
enum : INT {
  kDialog = 1200,
  kSample = 1201,      // the sample box
  kFont = 1202,        // "&Font:"
  kSize = 1203,        // "&Size:"
  kResolution = 1204,  // "&DPI:"
  kBackground = 1205,  // "&Background:"
  kHorizontal = 1206,  // "&Horizontal"
  kVertical = 1207,    // "&Vertical"
  kRotate0 = 1209, kRotate90 = 1210, kRotate180 = 1211, kRotate270 = 1212,
  kEnable = 1213,      // "&Enable"
  kFirstLabel = 1214,  // 1214 to 1221: labels and group boxes
  kLastLabel = 1221,
};
enum : UINT {
  kSampleText = 11204,  // "ABYZ12"
};
}  // namespace zvdlg::annotation
