#pragma once
// Making a logical palette from its entries.

#include <span>

#include "win/ui/gdi.h"

namespace imglib::palette {

// A palette object of the entries (at most 256); 0 when it cannot be made.
HPALETTE create_palette(std::span<const PALETTEENTRY> entries);

}  // namespace imglib::palette
