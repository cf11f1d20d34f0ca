#pragma once
// What the probe source and its tests share.

#include "twain/protocol.h"

// DG_CONTROL / DAT_CUSTOMBASE + 2: the probe notifies, then fills in how
// many notifications the manager had recorded by then and destroys
// `destroy` (when not 0) before its call returns.
struct ProbeInsideCall {
  HWND destroy;
  UINT recorded_inside;
};
