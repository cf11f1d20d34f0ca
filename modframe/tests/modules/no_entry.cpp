// A library that is no process module: it has no ZPM_ProcessProc.

#include "win/export.h"

ZEXPORT int NotAProcessProc() { return 0; }
