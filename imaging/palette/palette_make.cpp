// Logical palettes from entries.

#include "palette/palette_make.h"

#include <algorithm>
#include <vector>

#include "core/window_calls.h"

namespace imglib::palette {

HPALETTE create_palette(std::span<const PALETTEENTRY> entries) {
  if (entries.empty() || entries.size() > 256) return 0;
  // LOGPALETTE ends in an array of one entry: the block holds them all.
  std::vector<std::byte> block(sizeof(LOGPALETTE) + (entries.size() - 1) * sizeof(PALETTEENTRY));
  auto* log = reinterpret_cast<LOGPALETTE*>(block.data());
  log->palVersion = 0x300;
  log->palNumEntries = static_cast<WORD>(entries.size());
  std::copy(entries.begin(), entries.end(), log->palPalEntry);
  return ui::CreatePalette(log);
}

}  // namespace imglib::palette
