// The owners of GDI objects and the stock objects.

#include "gdi_object.h"

#include <atomic>
#include <mutex>
#include <unordered_map>

#include "win/error.h"
#include "win/handles.h"
#include "win/ui/window.h"

namespace zwin::ui {

namespace {

// The map's references keep registered objects alive, while the handle table is given raw
// pointers. One mutex covers both, so that they change together.
struct Owners {
  std::mutex mutex;
  std::unordered_map<HGDIOBJ, std::shared_ptr<GdiObject>> objects;
};

Owners& owners() {
  // Not destroyed at exit, so objects released by other static destructors still find the table.
  static Owners* o = new Owners;
  return *o;
}

// Sets the flag before the object gets its handle, so DeleteObject cannot meet it unmarked and
// remove it.
template <class T>
std::shared_ptr<T> make_stock(const std::shared_ptr<T>& object) {
  object->stock = true;
  add_object(object);
  return object;
}

std::shared_ptr<Brush> solid(COLORREF c) {
  auto b = std::make_shared<Brush>();
  b->log = LOGBRUSH{BS_SOLID, c, 0};
  return b;
}

}  // namespace

HGDIOBJ add_object(const std::shared_ptr<GdiObject>& object) {
  Owners& o = owners();
  std::lock_guard<std::mutex> lock(o.mutex);
  HGDIOBJ h = zwin_handle_register(ZWIN_KIND_GDI, object.get());
  // With the table full nothing is stored, and the object is freed when the caller drops its
  // reference.
  if (h == 0) return 0;
  object->handle = h;
  o.objects[h] = object;
  return h;
}

std::shared_ptr<GdiObject> get_object(HGDIOBJ handle) {
  if (handle == 0) return nullptr;
  Owners& o = owners();
  std::lock_guard<std::mutex> lock(o.mutex);
  auto* raw = zwin::resolve<GdiObject>(handle, ZWIN_KIND_GDI);
  if (raw == nullptr) return nullptr;
  // The raw pointer becomes a counted reference while the lock is held. Without that,
  // remove_object on another thread could free the object between the lookup and the new
  // reference.
  return raw->shared_from_this();
}

std::shared_ptr<DeviceContext> get_dc(HDC dc) {
  auto o = get_object(dc);
  // The cast below is unchecked and rests on this test: both types belong to DeviceContext.
  if (!o || (o->type != OBJ_DC && o->type != OBJ_MEMDC)) return nullptr;
  return std::static_pointer_cast<DeviceContext>(o);
}

void remove_object(HGDIOBJ handle) {
  Owners& o = owners();
  // Declared before the lock because locals are destroyed in reverse order: the mutex is released
  // first, then the object. A destructor that came back to this table would otherwise wait on a
  // mutex its own thread holds.
  std::shared_ptr<GdiObject> gone;  // freed after the lock
  std::lock_guard<std::mutex> lock(o.mutex);
  // A handle already removed, or of another kind, stops here, so a second removal does nothing.
  if (zwin_handle_unregister(handle, ZWIN_KIND_GDI) == nullptr) return;
  auto it = o.objects.find(handle);
  if (it != o.objects.end()) {
    gone = std::move(it->second);
    o.objects.erase(it);
  }
}

std::shared_ptr<Brush> stock_brush(int index) {
  // Built once, on first use, in the order of the index constants: the position is the index from
  // WHITE_BRUSH to NULL_BRUSH, and the DC brush follows at 6. Adding one in the middle would shift
  // the rest.
  static const std::vector<std::shared_ptr<Brush>> brushes = [] {
    std::vector<std::shared_ptr<Brush>> v;
    v.push_back(make_stock(solid(RGB(255, 255, 255))));
    v.push_back(make_stock(solid(RGB(192, 192, 192))));
    v.push_back(make_stock(solid(RGB(128, 128, 128))));
    v.push_back(make_stock(solid(RGB(64, 64, 64))));
    v.push_back(make_stock(solid(RGB(0, 0, 0))));
    auto null = std::make_shared<Brush>();
    null->log = LOGBRUSH{BS_NULL, 0, 0};
    v.push_back(make_stock(null));
    auto dc = std::make_shared<Brush>();
    dc->log = LOGBRUSH{BS_SOLID, RGB(255, 255, 255), 0};
    // The flag tells this brush from an ordinary white one; its changeable colour is kept in
    // DcState, separately for each DC.
    dc->dc_brush = true;
    v.push_back(make_stock(dc));
    return v;
  }();
  if (index >= WHITE_BRUSH && index <= NULL_BRUSH) return brushes[static_cast<size_t>(index)];
  if (index == DC_BRUSH) return brushes[6];
  return nullptr;
}

std::shared_ptr<Pen> stock_pen(int index) {
  static const std::vector<std::shared_ptr<Pen>> pens = [] {
    std::vector<std::shared_ptr<Pen>> v;
    auto make = [](UINT style, COLORREF c) {
      auto p = std::make_shared<Pen>();
      p->log = LOGPEN{style, POINT{0, 0}, c};
      return make_stock(p);
    };
    v.push_back(make(PS_SOLID, RGB(255, 255, 255)));
    v.push_back(make(PS_SOLID, RGB(0, 0, 0)));
    v.push_back(make(PS_NULL, RGB(0, 0, 0)));
    auto dc = std::make_shared<Pen>();
    dc->log = LOGPEN{PS_SOLID, POINT{0, 0}, RGB(0, 0, 0)};
    dc->dc_pen = true;
    v.push_back(make_stock(dc));
    return v;
  }();
  // Pens are numbered after the brushes, so the first constant is subtracted: NULL_PEN, 8, less
  // WHITE_PEN, 6, reads slot 2. The DC pen sits apart at slot 3.
  if (index >= WHITE_PEN && index <= NULL_PEN) return pens[static_cast<size_t>(index - WHITE_PEN)];
  if (index == DC_PEN) return pens[3];
  return nullptr;
}

std::shared_ptr<Font> stock_font(int index) {
  static const std::vector<std::shared_ptr<Font>> fonts = [] {
    std::vector<std::shared_ptr<Font>> v;
    auto make = [](LONG height, LONG weight, BYTE pitch, const char* face) {
      auto f = std::make_shared<Font>();
      // The heights passed in are negative, which FontInstance::load reads as em sizes: -11 draws
      // at 11 pixels per em.
      f->log.lfHeight = height;
      f->log.lfWeight = weight;
      f->log.lfPitchAndFamily = pitch;
      std::snprintf(f->log.lfFaceName, LF_FACESIZE, "%s", face);
      return make_stock(f);
    };
    // OEM_FIXED_FONT .. DEFAULT_GUI_FONT (10 .. 17)
    v.push_back(make(-12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New"));
    v.push_back(make(-12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New"));
    v.push_back(make(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"));
    v.push_back(make(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"));
    v.push_back(make(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"));
    // Index 15 is DEFAULT_PALETTE, not a font. The empty slot keeps the two fonts after it at
    // their offsets and makes the function return null for it.
    v.push_back(nullptr);
    v.push_back(make(-12, FW_NORMAL, FIXED_PITCH | FF_MODERN, "Courier New"));
    v.push_back(make(-11, FW_NORMAL, VARIABLE_PITCH | FF_SWISS, "MS Sans Serif"));
    return v;
  }();
  if (index < OEM_FIXED_FONT || index > DEFAULT_GUI_FONT) return nullptr;
  return fonts[static_cast<size_t>(index - OEM_FIXED_FONT)];
}

std::shared_ptr<Palette> default_palette() {
  static const std::shared_ptr<Palette> palette = [] {
    auto p = std::make_shared<Palette>();
    const auto& table = default_color_table();
    // Takes the first and last ten colours of the 256-entry table and packs them together, so
    // palette entry 10 is table entry 246.
    for (size_t i : {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 246, 247, 248, 249, 250, 251, 252, 253, 254, 255}) {
      p->entries.push_back(PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0});
    }
    return make_stock(p);
  }();
  return palette;
}

std::shared_ptr<Bitmap> default_bitmap() {
  static const std::shared_ptr<Bitmap> bitmap = [] {
    auto b = std::make_shared<Bitmap>();
    b->surface = Surface::make(1, 1, 1, 2);
    return make_stock(b);
  }();
  return bitmap;
}

std::shared_ptr<Brush> system_colour_brush(int index) {
  static const std::vector<std::shared_ptr<Brush>> brushes = [] {
    std::vector<std::shared_ptr<Brush>> v;
    for (int i = 0; i <= COLOR_GRADIENTINACTIVECAPTION; ++i) {
      // The black given here is a placeholder; system_colour is what identifies the brush, and
      // GetObjectA looks the current colour up through it.
      auto b = solid(0);
      b->system_colour = i;
      v.push_back(make_stock(b));
    }
    return v;
  }();
  if (index < 0 || index > COLOR_GRADIENTINACTIVECAPTION) return nullptr;
  return brushes[static_cast<size_t>(index)];
}

// Small values are taken as colours before the handle table is asked: 6 means system colour 5.
// Anything else has to be a live brush handle, or the result is null.
std::shared_ptr<Brush> brush_of(HBRUSH handle) {
  // A class or FillRect brush may be a system colour index + 1.
  if (handle > 0 && handle <= COLOR_GRADIENTINACTIVECAPTION + 1) return system_colour_brush(static_cast<int>(handle) - 1);
  return get<Brush>(handle, OBJ_BRUSH);
}

namespace {
// A single independent value, so relaxed atomic access is enough.
std::atomic<int> screen_bits{24};
}  // namespace

ZwinDeviceInfo screen_device() {
  return ZwinDeviceInfo{DT_RASDISPLAY, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                        screen_bits.load(std::memory_order_relaxed), 96, 96};
}

void set_screen_bits(int bits) {
  // Other depths are ignored and the previous one stays.
  if (bits == 8 || bits == 24) screen_bits.store(bits, std::memory_order_relaxed);
}

COLORREF resolve_colour(const DeviceContext& dc, COLORREF colour) {
  // A top byte of 1 marks a palette index in the low 16 bits: 0x01000003 is entry 3 of the
  // selected palette, or of the default one when none is selected. An index past the end gives
  // black. For other values the top byte is cut off, so 0x02FF8040 becomes 0x00FF8040.
  if ((colour & 0xFF000000u) == 0x01000000u) {
    const auto& pal = dc.state.palette ? dc.state.palette : default_palette();
    size_t i = colour & 0xFFFFu;
    if (i < pal->entries.size()) {
      const PALETTEENTRY& e = pal->entries[i];
      return RGB(e.peRed, e.peGreen, e.peBlue);
    }
    return RGB(0, 0, 0);
  }
  return colour & 0x00FFFFFFu;
}

// Starts as a copy of the default colour table. Callers get a reference to the one shared vector,
// so a change made through it is seen by all of them, and no lock is taken here.
std::vector<PALETTEENTRY>& system_palette() {
  static std::vector<PALETTEENTRY>* entries = [] {
    auto* v = new std::vector<PALETTEENTRY>(256);
    const auto& table = default_color_table();
    for (size_t i = 0; i < 256; ++i) (*v)[i] = PALETTEENTRY{table[i].rgbRed, table[i].rgbGreen, table[i].rgbBlue, 0};
    return v;
  }();
  return *entries;
}

}  // namespace zwin::ui
