#pragma once
// The scan control's resolution codes (ZGDPI, one bit per resolution) in
// dots per inch.

#include "windows.h"

namespace zjobresults {

// 0 for a code without a resolution of its own (0, the panel's 256, the
// custom 4096, or anything else).
SHORT dots_per_inch(LONG code);

}  // namespace zjobresults
