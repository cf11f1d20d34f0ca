// The fixed colours of the global palette and the palette made from them.

#include "palette/global_palette.h"
#include "palette/palette_make.h"

#include <algorithm>

#include "core/window_calls.h"

namespace imglib::palette {
namespace {

// Grays at the start of the table, then the seven half-intensity colours.
constexpr Rgb kLeadingGrays[] = {{4, 4, 4},     {8, 8, 8},     {12, 12, 12}, {17, 17, 17},
                                 {22, 22, 22},  {28, 28, 28},  {34, 34, 34}, {41, 41, 41},
                                 {85, 85, 85},  {77, 77, 77},  {66, 66, 66}, {57, 57, 57}};
constexpr Rgb kHalfIntensity[] = {{129, 129, 129}, {129, 0, 0},   {0, 129, 0},  {129, 129, 0},
                                  {0, 0, 129},     {129, 0, 129}, {0, 129, 129}};
// Grays at the end of the table.
constexpr Rgb kTrailingGrays[] = {{193, 193, 193}, {95, 95, 95},    {119, 119, 119}, {134, 134, 134},
                                  {150, 150, 150}, {203, 203, 203}, {178, 178, 178}, {215, 215, 215},
                                  {221, 221, 221}, {227, 227, 227}, {234, 234, 234}, {241, 241, 241},
                                  {248, 248, 248}};

// Cube colours (levels 0 to 5) that the static colours stand for: those made
// of levels 0 and 5 only, and four near-primaries next to them.
struct Level {
  unsigned r, g, b;
  uint8_t entry;
};
constexpr Level kStaticCube[] = {
    {0, 0, 0, 0},   {5, 0, 0, 249}, {0, 5, 0, 250}, {5, 5, 0, 251}, {0, 0, 5, 252}, {5, 0, 5, 253},
    {0, 5, 5, 254}, {5, 5, 5, 255}, {1, 5, 0, 250}, {0, 5, 1, 250}, {1, 0, 5, 252}, {0, 1, 5, 252},
};
constexpr size_t kCubeInTable = 216 - std::size(kStaticCube);
static_assert(std::size(kLeadingGrays) + std::size(kHalfIntensity) + kCubeInTable + std::size(kTrailingGrays) ==
              kFreeEntries);

constexpr int static_entry(unsigned r, unsigned g, unsigned b) {
  for (const Level& l : kStaticCube) {
    if (l.r == r && l.g == g && l.b == b) return l.entry;
  }
  return -1;
}

// Palette entry of every cube colour, red varying slowest; the table's cube
// colours follow each other in that order.
constexpr std::array<uint8_t, 216> make_cube_entries() {
  std::array<uint8_t, 216> t{};
  size_t next = kFirstFree + std::size(kLeadingGrays) + std::size(kHalfIntensity);
  for (unsigned i = 0; i < 216; ++i) {
    const int fixed = static_entry(i / 36, i / 6 % 6, i % 6);
    t[i] = static_cast<uint8_t>(fixed >= 0 ? fixed : next++);
  }
  return t;
}
constexpr auto kCubeEntries = make_cube_entries();

constexpr std::array<Rgb, kFreeEntries> make_table() {
  std::array<Rgb, kFreeEntries> t{};
  size_t n = 0;
  for (const Rgb& c : kLeadingGrays) t[n++] = c;
  for (const Rgb& c : kHalfIntensity) t[n++] = c;
  for (unsigned i = 0; i < 216; ++i) {
    if (static_entry(i / 36, i / 6 % 6, i % 6) >= 0) continue;
    t[n++] = Rgb{static_cast<uint8_t>(i / 36 * 51), static_cast<uint8_t>(i / 6 % 6 * 51),
                 static_cast<uint8_t>(i % 6 * 51)};
  }
  for (const Rgb& c : kTrailingGrays) t[n++] = c;
  return t;
}

// The table's landmarks: the cube starts at entry 29 and ends at 232.
static_assert(kCubeEntries[1] == 29 && kCubeEntries[214] == 232);

}  // namespace

const std::array<Rgb, kFreeEntries> kGlobalColours = make_table();

uint8_t cube_entry(unsigned r, unsigned g, unsigned b) { return kCubeEntries[(r * 6 + g) * 6 + b]; }

void global_entries(std::array<PALETTEENTRY, 256>& entries) {
  entries.fill(PALETTEENTRY{0, 0, 0, 0});
  HDC screen = ui::GetDC(0);
  if (screen != 0) {
    ui::GetSystemPaletteEntries(screen, 0, 256, entries.data());
    ui::ReleaseDC(0, screen);
  }
  for (PALETTEENTRY& e : entries) e.peFlags = 0;
  for (size_t i = 0; i < kFreeEntries; ++i) {
    const Rgb& c = kGlobalColours[i];
    entries[kFirstFree + i] = PALETTEENTRY{c.r, c.g, c.b, 0};
  }
}

HPALETTE create_global_palette() {
  std::array<PALETTEENTRY, 256> entries;
  global_entries(entries);
  return create_palette(entries);
}

HPALETTE shared_global_palette() {
  static HPALETTE palette = 0;
  if (palette == 0) palette = create_global_palette();
  return palette;
}

}  // namespace imglib::palette
