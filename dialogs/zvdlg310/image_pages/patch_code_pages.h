#pragma once
// The patch code dialogs: Patch Code Properties (7, resource 2000) and
// Patch Code Properties (Advanced) (21, resource 3200). Their control ids.

#include "frame/frame.h"

namespace zvdlg {

namespace patch {
enum : INT {
  kDialog = 2000,
  kOffsetLabel = 2001,  // "&Left Offset To Center of Patch Code (%s):"
  kOffsetEdit = 2002,
  kOffsetSpin = 2003,
  kEnable = 2004,       // "&Enable Detection"
};
}  // namespace patch

namespace patchadv {
enum : INT {
  kDialog = 3200,
  kOffsetLabel = 3201,  // "&Left Offset To Center of Patch Code (%s):"
  kOffsetEdit = 3202,
  kOffsetSpin = 3203,
  kEnable = 3204,       // "&Enable" in "Detection"
  kAvailable = 3205,    // list of the types that do not stop the scan
  kAdd = 3206,          // "&Add->"
  kRemove = 3207,       // "<-&Remove"
  kAddAll = 3208,       // "A&dd All"
  kInUse = 3209,        // list of the types that stop the scan
  kScanStop = 3210,     // "Enable &Scan Stop"
  kAvailableLabel = 3211,
  kInUseLabel = 3212,
  kStopGroup = 3213,    // "Stop On Patch Code"
  kUseScanner = 3214,   // "&Use Scanner"
};
}  // namespace patchadv

}  // namespace zvdlg
