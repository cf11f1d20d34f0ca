#pragma once
// Export marking of ZCL310's entry points.
#include "win/export.h"
#define ZCLAPI extern "C" ZWINAPI_EXPORT
