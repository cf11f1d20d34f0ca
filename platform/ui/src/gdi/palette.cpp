// Logical palettes and the system palette they are realized into.

#include <algorithm>
#include <utility>
#include <mutex>

#include "drawing.h"
#include "win/error.h"

namespace zwin::ui {
namespace {

// The mutex guards both fields and the shared table returned by system_palette(), so the functions
// below hold it while they touch either. next_free is the next table index to hand out. It starts
// at 10 because SYSPAL_STATIC, the initial use, keeps the first ten entries out of reach.
struct SystemPalette {
  std::mutex mutex;
  UINT use = SYSPAL_STATIC;
  int next_free = 10;
};

// The object is allocated once and not deleted, so its mutex stays usable even in code that runs
// during static destruction.
SystemPalette& sys() {
  static SystemPalette* s = new SystemPalette;
  return *s;
}

std::shared_ptr<Palette> palette_of(HPALETTE handle) { return get<Palette>(handle, OBJ_PAL); }

// Compares the colour only. peFlags is left out because it steers how an entry is realized and is
// no part of the colour.
bool same(const PALETTEENTRY& a, const PALETTEENTRY& b) {
  return a.peRed == b.peRed && a.peGreen == b.peGreen && a.peBlue == b.peBlue;
}

}  // namespace
}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

HPALETTE CreatePalette(const LOGPALETTE* palette) {
  if (palette == nullptr || palette->palVersion != 0x300 || palette->palNumEntries == 0 ||
      palette->palNumEntries > 1024) {
    return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  }
  auto p = std::make_shared<Palette>();
  p->entries.assign(palette->palPalEntry, palette->palPalEntry + palette->palNumEntries);
  return add_object(p);
}

HPALETTE SelectPalette(HDC dc, HPALETTE palette, BOOL) {
  auto c = get_dc(dc);
  auto p = palette_of(palette);
  if (!c || !p) return 0;
  auto old = c->state.palette;
  // The selection count moves from the old palette to the new one. Stock palettes are not counted.
  // Selecting the palette that is already current lowers and raises the same count, which leaves
  // it unchanged.
  if (old && !old->stock) --old->selected;
  if (!p->stock) ++p->selected;
  c->state.palette = p;
  return old ? old->handle : 0;
}

UINT RealizePalette(HDC dc) {
  auto c = get_dc(dc);
  if (!c) return GDI_ERROR;
  auto p = c->state.palette;
  if (!p || p->stock) return 0;
  SystemPalette& s = sys();
  std::lock_guard<std::mutex> lock(s.mutex);
  auto& entries = system_palette();
  UINT changed = 0;
  // With SYSPAL_STATIC the indexes 10 to 245 may be filled, which leaves ten entries at each end.
  // Otherwise only 0 and 255 are kept back.
  int first = s.use == SYSPAL_STATIC ? 10 : 1;
  int last = s.use == SYSPAL_STATIC ? 245 : 254;
  for (const PALETTEENTRY& e : p->entries) {
    bool found = false;
    // An entry whose colour the table already holds takes no new slot. PC_NOCOLLAPSE skips that
    // search, so such an entry takes a slot even for a duplicate colour.
    if (!(e.peFlags & PC_NOCOLLAPSE)) {
      found = std::any_of(entries.begin(), entries.end(), [&](const PALETTEENTRY& x) { return same(x, e); });
    }
    if (found || e.peFlags & PC_EXPLICIT) continue;
    if (s.next_free < first) s.next_free = first;
    if (s.next_free > last) continue;  // full: the nearest colours serve
    entries[static_cast<size_t>(s.next_free++)] = PALETTEENTRY{e.peRed, e.peGreen, e.peBlue, 0};
    ++changed;
  }
  // Records which contents were realized. SetPaletteEntries and ResizePalette raise version, so
  // the two numbers differ after a change.
  p->realized_version = p->version;
  return changed;
}

UINT GetPaletteEntries(HPALETTE palette, UINT start, UINT count, LPPALETTEENTRY entries) {
  auto p = palette_of(palette);
  if (!p) return 0;
  UINT n = static_cast<UINT>(p->entries.size());
  if (entries == nullptr) return n;
  if (start >= n) return 0;
  // The subtraction cannot wrap, because start >= n has already returned. With 16 entries, start
  // 12 and count 10 give 4.
  count = std::min(count, n - start);
  std::copy_n(p->entries.begin() + start, count, entries);
  return count;
}

UINT SetPaletteEntries(HPALETTE palette, UINT start, UINT count, const PALETTEENTRY* entries) {
  auto p = palette_of(palette);
  if (!p || p->stock || entries == nullptr) return 0;
  UINT n = static_cast<UINT>(p->entries.size());
  if (start >= n) return 0;
  count = std::min(count, n - start);
  std::copy_n(entries, count, p->entries.begin() + start);
  ++p->version;
  return count;
}

BOOL ResizePalette(HPALETTE palette, UINT count) {
  auto p = palette_of(palette);
  if (!p || p->stock || count == 0 || count > 1024) return FALSE;
  // Growing adds black entries with no flags, and shrinking drops the tail.
  p->entries.resize(count, PALETTEENTRY{0, 0, 0, 0});
  ++p->version;
  return TRUE;
}

UINT GetNearestPaletteIndex(HPALETTE palette, COLORREF colour) {
  auto p = palette_of(palette);
  if (!p || p->entries.empty()) return CLR_INVALID;
  std::vector<RGBQUAD> q;
  // RGBQUAD stores blue first, so the channels are named one by one. The mask on the colour below
  // drops the top byte, which in a COLORREF holds flags and no channel.
  for (const auto& e : p->entries) q.push_back(RGBQUAD{e.peBlue, e.peGreen, e.peRed, 0});
  return static_cast<UINT>(nearest_index(q.data(), static_cast<int>(q.size()), colour & 0xFFFFFF));
}

COLORREF GetNearestColor(HDC dc, COLORREF colour) {
  Drawing d;
  if (!begin_reading(dc, d)) return CLR_INVALID;
  COLORREF c = resolve_colour(*d.dc, colour);
  // The trip from colour to pixel value and back yields the colour that the surface really stores.
  return d.surface->colour_of(d.surface->pixel_for(c));
}

BOOL UnrealizeObject(HGDIOBJ object) { return get_object(object) ? TRUE : FALSE; }

UINT GetSystemPaletteEntries(HDC dc, UINT start, UINT count, LPPALETTEENTRY entries) {
  if (!get_dc(dc)) return 0;
  if (entries == nullptr) return 256;
  if (start >= 256) return 0;
  count = std::min(count, 256 - start);
  std::lock_guard<std::mutex> lock(sys().mutex);
  std::copy_n(system_palette().begin() + start, count, entries);
  return count;
}

UINT GetSystemPaletteUse(HDC dc) {
  if (!get_dc(dc)) return SYSPAL_ERROR;
  std::lock_guard<std::mutex> lock(sys().mutex);
  return sys().use;
}

UINT SetSystemPaletteUse(HDC dc, UINT use) {
  if (!get_dc(dc) || use < SYSPAL_STATIC || use > SYSPAL_NOSTATIC256) return SYSPAL_ERROR;
  std::lock_guard<std::mutex> lock(sys().mutex);
  return std::exchange(sys().use, use);
}

}  // extern "C"
