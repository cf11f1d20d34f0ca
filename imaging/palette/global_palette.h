#pragma once
// The global palette: the screen's 20 static colours at entries 0 to 9 and
// 246 to 255 and a fixed table of 236 colours between them (grays, the
// half-intensity colours and most of the 6 x 6 x 6 colour cube), the palette
// that colour pages are reduced to and shown with.

#include <array>
#include <cstdint>

#include "win/ui/gdi.h"
#include "zerr.h"

namespace imglib::palette {

struct Rgb {
  uint8_t r, g, b;
};

// Entries 10 to 245.
inline constexpr size_t kFirstFree = 10;
inline constexpr size_t kFreeEntries = 236;
extern const std::array<Rgb, kFreeEntries> kGlobalColours;

// The entry of the global palette that holds the cube colour of levels r, g,
// b (0 to 5, the colour 51 x level): a static entry for the colours the
// static ones give (black, white, the primaries and their mixes) and for the
// four cube colours the table leaves to them.
uint8_t cube_entry(unsigned r, unsigned g, unsigned b);

// The 256 entries of the global palette over the screen's system palette,
// flags 0.
void global_entries(std::array<PALETTEENTRY, 256>& entries);

// A new palette object of the global palette (the caller deletes it); 0 when
// it cannot be made.
HPALETTE create_global_palette();

// The one global palette object the library hands to descriptors and
// selects into device contexts itself: made on first use and kept for the
// rest of the process, never deleted, so that no descriptor or DC is left
// holding a dead handle. 0 when it cannot be made.
HPALETTE shared_global_palette();

}  // namespace imglib::palette
