#pragma once
// Export marking of ZRQ310's entry points.
#include "win/export.h"
#define ZRQAPI extern "C" ZWINAPI_EXPORT
