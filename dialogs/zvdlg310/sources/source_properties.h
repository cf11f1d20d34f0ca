#pragma once
// Source Properties (dialog 19): the unit switch of a side's rectangle,
// reachable by the suite.

#include "frame/frame.h"

namespace zvdlg {

// Converts the side's rectangle (the back one when `back`) to the unit (1
// inches, 2 centimetres, 4 pixels) at the source's resolution and refills
// its pairs and unit radios; -24 for another unit, -108 outside a running
// Source Properties dialog. The controls stay as they were on failure.
ZERR switch_source_unit(HWND dialog, BOOL back, DWORD unit);

}  // namespace zvdlg
