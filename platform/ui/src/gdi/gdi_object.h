#pragma once
// GDI objects behind handle-table tokens of the kind ZWIN_KIND_GDI. The
// table of owners holds every live object; a DC holds what is selected into
// it, so an object lives while it is selected.

#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include "region.h"
#include "surface.h"
#include "win/ui/device.h"
#include "win/ui/gdi.h"
#include "win/ui/text.h"

namespace zwin::ui {

constexpr DWORD kObjCursor = 0x100;

struct GdiObject : std::enable_shared_from_this<GdiObject> {
  explicit GdiObject(DWORD t) : type(t) {}
  virtual ~GdiObject() = default;
  HGDIOBJ handle = 0;
  DWORD type;
  bool stock = false;
  int selected = 0;  // DCs it is selected into now
};

struct Pen : GdiObject {
  Pen() : GdiObject(OBJ_PEN) {}
  LOGPEN log{};
  bool dc_pen = false;  // DC_PEN: the DC's pen colour
};

struct Brush : GdiObject {
  Brush() : GdiObject(OBJ_BRUSH) {}
  LOGBRUSH log{};
  std::shared_ptr<Surface> pattern;  // BS_PATTERN: an 8 x 8 copy
  int system_colour = -1;            // a brush of a system colour follows it
  bool dc_brush = false;
};

class FontFace;
struct Font : GdiObject {
  Font() : GdiObject(OBJ_FONT) {}
  LOGFONTA log{};
};

struct Bitmap : GdiObject {
  Bitmap() : GdiObject(OBJ_BITMAP) {}
  std::shared_ptr<Surface> surface;
  HDC selected_in = 0;
  bool dib_section = false;
};

struct RegionObject : GdiObject {
  RegionObject() : GdiObject(OBJ_REGION) {}
  Region region;
};

struct Palette : GdiObject {
  Palette() : GdiObject(OBJ_PAL) {}
  std::vector<PALETTEENTRY> entries;
  uint64_t realized_version = 0;
  uint64_t version = 1;
};

struct Cursor : GdiObject {
  Cursor() : GdiObject(kObjCursor) {}
  ULONG_PTR id = 0;
};

// What SaveDC keeps.
struct DcState {
  std::shared_ptr<Pen> pen;
  std::shared_ptr<Brush> brush;
  std::shared_ptr<Font> font;
  std::shared_ptr<Bitmap> bitmap;
  std::shared_ptr<Palette> palette;
  COLORREF text = RGB(0, 0, 0);
  COLORREF bk = RGB(255, 255, 255);
  int bk_mode = OPAQUE;
  int rop2 = R2_COPYPEN;
  int stretch_mode = BLACKONWHITE;
  int poly_fill = ALTERNATE;
  UINT text_align = TA_LEFT | TA_TOP;
  POINT brush_org{0, 0};
  POINT pos{0, 0};
  POINT viewport_org{0, 0};
  POINT window_org{0, 0};
  std::optional<Region> clip;  // device coordinates
  COLORREF dc_brush_colour = RGB(255, 255, 255);
  COLORREF dc_pen_colour = RGB(0, 0, 0);
};

struct DeviceContext : GdiObject {
  enum Kind { kMemory, kWindow, kScreen, kDevice };
  DeviceContext() : GdiObject(OBJ_DC) {}
  Kind kind = kMemory;
  HWND window = 0;
  bool whole_window = false;  // GetWindowDC
  std::optional<Region> paint_region;  // BeginPaint: client coordinates
  ZwinDeviceInfo device{};
  ZwinPaper paper{};  // printer DCs: physical_width > 0
  bool printer = false;
  bool takes_drawing = true;  // a printer's DC only on a started page
  DcState state;
  std::vector<DcState> saved;
  // A window DC's last drawing target, good while no window has moved,
  // shown, hidden or gone (the layout generation) and the DC's clip is the
  // one it was cut with.
  struct Target {
    uint64_t layout = 0;  // 0: none kept
    std::optional<Region> dc_clip;
    std::shared_ptr<Surface> surface;
    POINT origin{};
    Region clip;
    HWND shown_top = 0;
  } target;
};

// Registers an object; 0 when the table is full.
HGDIOBJ add_object(const std::shared_ptr<GdiObject>& object);
// The object of a handle of the type (OBJ_DC also takes memory DCs), or null.
std::shared_ptr<GdiObject> get_object(HGDIOBJ handle);
template <class T>
std::shared_ptr<T> get(HGDIOBJ handle, DWORD type) {
  auto o = get_object(handle);
  if (!o) return nullptr;
  if (o->type != type && !(type == OBJ_DC && o->type == OBJ_MEMDC)) return nullptr;
  return std::static_pointer_cast<T>(o);
}
std::shared_ptr<DeviceContext> get_dc(HDC dc);

// A setting of a DC's state: set when the DC and the value are good, giving
// the old value, or `none`; read, or `none` for a bad DC.
template <class T>
T exchange_setting(HDC handle, T DcState::*field, T value, bool valid, T none) {
  auto dc = get_dc(handle);
  if (!dc || !valid) return none;
  return std::exchange(dc->state.*field, value);
}
template <class T>
T read_setting(HDC handle, T DcState::*field, T none) {
  auto dc = get_dc(handle);
  return dc ? dc->state.*field : none;
}
// The same for points, the old one given through `old` when not null.
BOOL exchange_point(HDC handle, POINT DcState::*field, POINT value, LPPOINT old);
BOOL read_point(HDC handle, POINT DcState::*field, LPPOINT point);
// Ends a handle (the object lives on while held).
void remove_object(HGDIOBJ handle);

// A brush for a system colour, also for the "colour index + 1" values.
std::shared_ptr<Brush> brush_of(HBRUSH handle);
std::shared_ptr<Brush> stock_brush(int index);
std::shared_ptr<Pen> stock_pen(int index);
std::shared_ptr<Font> stock_font(int index);
std::shared_ptr<Palette> default_palette();
std::shared_ptr<Bitmap> default_bitmap();
std::shared_ptr<Brush> system_colour_brush(int index);

// Screen device capabilities.
ZwinDeviceInfo screen_device();
// The depth the screen reports (tests make it a palette device with 8).
void set_screen_bits(int bits);

// COLORREF to and from the packed 0x00RRGGBB of 24-bit pixels.
inline uint32_t rgb24(COLORREF c) { return ((c & 0xFF) << 16) | (c & 0xFF00) | ((c >> 16) & 0xFF); }
inline COLORREF colorref(uint32_t p) { return ((p >> 16) & 0xFF) | (p & 0xFF00) | ((p & 0xFF) << 16); }

// A colour of a DC: PALETTEINDEX through the selected palette, PALETTERGB as
// the colour.
COLORREF resolve_colour(const DeviceContext& dc, COLORREF colour);

// The system palette entries (256) and their version.
std::vector<PALETTEENTRY>& system_palette();

}  // namespace zwin::ui
