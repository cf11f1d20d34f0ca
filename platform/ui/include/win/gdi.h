#pragma once
// Drawing: device contexts, bitmaps, pens, brushes, regions, palettes, fonts
// and text.

#include "win/ui/gdi.h"
#include "win/ui/text.h"
#include "win/ui/device.h"
