// Device contexts: memory, screen and device DCs, their state and objects.

#include <atomic>
#include <algorithm>
#include <utility>
#include <cstring>
#include <strings.h>

#include "drawing.h"
#include "../ui_core.h"
#include "win/error.h"
#include "win/ui/devmode.h"

namespace zwin::ui {

namespace {

// Creates, resolves, saves and deletes the device contexts behind GDI handles. A creating call
// fills a DeviceContext through new_dc and registers it with add_object; later calls find it with
// get_dc and work on its state. Drawing code comes in by begin_drawing or begin_reading, which
// yield a surface, an origin and a clip. Selecting, restoring and deleting share one bookkeeping:
// a non-stock object carries a count of its selections, and a non-stock bitmap also the handle of
// the one DC that has it. Code that swaps an object in a state must keep both in step.
void count_selection(const std::shared_ptr<GdiObject>& object, int delta) {
  if (object && !object->stock) object->selected += delta;
}

// The clip and the plain settings of the state carry no count. SaveDC does not call this for its
// copies, so an object held only by a saved state does not count as selected.
void count_state(const DcState& s, int delta) {
  count_selection(s.pen, delta);
  count_selection(s.brush, delta);
  count_selection(s.font, delta);
  count_selection(s.bitmap, delta);
  count_selection(s.palette, delta);
}

// Only a memory DC gets a bitmap here. Window and screen DCs leave it empty, because begin finds
// their surface through window_target instead. The caller still has to fill in device and register
// the DC.
std::shared_ptr<DeviceContext> new_dc(DeviceContext::Kind kind) {
  auto dc = std::make_shared<DeviceContext>();
  dc->kind = kind;
  dc->state.pen = stock_pen(BLACK_PEN);
  dc->state.brush = stock_brush(WHITE_BRUSH);
  dc->state.font = stock_font(SYSTEM_FONT);
  dc->state.palette = default_palette();
  if (kind == DeviceContext::kMemory) {
    dc->type = OBJ_MEMDC;
    dc->state.bitmap = default_bitmap();
  }
  return dc;
}

// Takes over the target worked out by an earlier call, which spares the caller the ui lock. It
// holds only while both the layout generation and the DC's own clip are those it was kept under;
// layout 0 counts as nothing kept.
bool reuse_target(const DeviceContext& dc, Drawing& d) {
  const DeviceContext::Target& t = dc.target;
  if (t.layout == 0 || t.layout != layout_generation() || t.dc_clip != dc.state.clip) return false;
  d.surface = t.surface;
  d.origin = t.origin;
  d.clip = t.clip;
  d.shown_top = t.shown_top;
  d.ok = true;
  return true;
}

// The layout number is handed in, not read here, because by now the current one may be newer than
// the target in d.
void keep_target(DeviceContext& dc, const Drawing& d, uint64_t layout) {
  DeviceContext::Target& t = dc.target;
  t.layout = layout;
  t.dc_clip = dc.state.clip;
  t.surface = d.surface;
  t.origin = d.origin;
  t.clip = d.clip;
  t.shown_top = d.shown_top;
}

bool device_raster(DeviceContext& dc);

// Resolves a DC for a call that draws on it or only reads it.
bool begin(HDC handle, Drawing& d, bool drawing) {
  d.ok = false;
  // The Drawing holds a shared pointer, so the context outlives a DeleteDC that comes while the
  // drawing is still going on.
  d.dc = get_dc(handle);
  if (!d.dc || (drawing && !d.dc->takes_drawing)) return false;
  DeviceContext& dc = *d.dc;
  if (dc.kind == DeviceContext::kMemory || dc.kind == DeviceContext::kDevice) {
    // A memory DC passes device_raster untouched. A device DC gets its white page here at first
    // use, for reading as well as for drawing.
    if (!device_raster(dc) || !dc.state.bitmap || !dc.state.bitmap->surface) return false;
    d.surface = dc.state.bitmap->surface;
    d.origin = POINT{0, 0};
    d.clip = Region(RECT{0, 0, d.surface->width(), d.surface->height()});
    // Device and surface coordinates are the same here, as the origin is (0, 0), so the DC's clip
    // needs no shift.
    if (dc.state.clip) d.clip.intersect(*dc.state.clip);
    d.ok = true;
    return true;
  }
  // A screen DC is worked out afresh at each call, under the ui lock, and its target is not kept.
  if (dc.kind != DeviceContext::kWindow) {
    UiLock lock(ui_mutex());
    return window_target(dc, d);
  }
  if (reuse_target(dc, d)) return true;
  // Read before the target is worked out: a change in between leaves the
  // kept target under an old number, to be worked out again next time.
  uint64_t layout = layout_generation();
  UiLock lock(ui_mutex());
  if (!window_target(dc, d)) return false;
  keep_target(dc, d, layout);
  return true;
}

}  // namespace

bool begin_drawing(HDC handle, Drawing& d) { return begin(handle, d, true); }

bool begin_reading(HDC handle, Drawing& d) { return begin(handle, d, false); }

// Returns the handle of the object replaced, so that the caller can select it back later. The
// casts rely on type matching the real class of the object. A failing case returns before the
// state or a count has changed.
HGDIOBJ select_into(DeviceContext& dc, const std::shared_ptr<GdiObject>& object) {
  DcState& s = dc.state;
  std::shared_ptr<GdiObject> old;
  switch (object->type) {
    case OBJ_PEN:
      old = s.pen;
      s.pen = std::static_pointer_cast<Pen>(object);
      break;
    case OBJ_BRUSH:
      old = s.brush;
      s.brush = std::static_pointer_cast<Brush>(object);
      break;
    case OBJ_FONT:
      old = s.font;
      s.font = std::static_pointer_cast<Font>(object);
      break;
    case OBJ_BITMAP: {
      if (dc.kind != DeviceContext::kMemory) return 0;
      auto bitmap = std::static_pointer_cast<Bitmap>(object);
      // A bitmap can be in one DC at a time. Selecting it again into the DC that has it is
      // allowed, and stock bitmaps may be in many.
      if (bitmap->selected_in != 0 && bitmap->selected_in != dc.handle && !bitmap->stock) return 0;
      old = s.bitmap;
      // The old bitmap is released before the new one is claimed. If both are the same bitmap, the
      // reverse order would leave it marked as free while still selected.
      if (s.bitmap && !s.bitmap->stock) s.bitmap->selected_in = 0;
      s.bitmap = bitmap;
      if (!bitmap->stock) bitmap->selected_in = dc.handle;
      break;
    }
    default:
      return 0;
  }
  // Counting up before down keeps the count of an object that replaces itself from touching zero
  // in between.
  count_selection(object, 1);
  count_selection(old, -1);
  return old ? old->handle : 0;
}

Paint pen_paint(const Drawing& d) {
  const Pen& pen = *d.dc->state.pen;
  // A null pen gives an empty Paint, so no colour is resolved for it.
  if ((pen.log.lopnStyle & PS_STYLE_MASK) == PS_NULL) return Paint{};
  // The DC pen takes its colour from the DC's state at the time of drawing, not from the pen, so
  // one shared pen can differ in colour from DC to DC.
  COLORREF c = pen.dc_pen ? d.dc->state.dc_pen_colour : resolve_colour(*d.dc, pen.log.lopnColor);
  return solid_paint(*d.surface, c);
}

// The device origin goes along so that the pattern is aligned to the DC and not to the corner of
// the surface, which for a window DC may lie elsewhere.
Paint brush_paint(const Drawing& d) {
  return realize_brush(*d.dc, *d.dc->state.brush, *d.surface, d.device_origin());
}

// Serves the brush, viewport and window origins through a member pointer. The old value is written
// before the new one is stored, and a null old just skips that.
BOOL exchange_point(HDC handle, POINT DcState::*field, POINT value, LPPOINT old) {
  auto dc = get_dc(handle);
  if (!dc) return FALSE;
  if (old != nullptr) *old = dc->state.*field;
  dc->state.*field = value;
  return TRUE;
}

BOOL read_point(HDC handle, POINT DcState::*field, LPPOINT point) {
  auto dc = get_dc(handle);
  if (!dc || point == nullptr) return FALSE;
  *point = dc->state.*field;
  return TRUE;
}

namespace {

// The driver is kept as a bare pointer, so the structure must stay alive as long as it is
// registered. The atomic lets it be swapped while other threads load it.
std::atomic<const ZwinPrinterDriver*>& printer_driver() {
  static std::atomic<const ZwinPrinterDriver*> driver{nullptr};
  return driver;
}

HDC printer_dc(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devmode, BOOL info_only) {
  const ZwinPrinterDriver* d = printer_driver().load();
  // With no driver registered a printer DC cannot be made. The comma drops the result of fail,
  // which only records the error, and yields a null handle.
  if (d == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  return d->create(driver, device, port, devmode, info_only);
}

// The upper limit also keeps later arithmetic within an int: 20000 x 20000 pixels at 3 bytes are
// 1,200,000,000 bytes, and 20000 * 254 in GetDeviceCaps is 5,080,000.
bool valid_device(const ZwinDeviceInfo* device) {
  return device != nullptr && device->width > 0 && device->height > 0 && device->width <= 20000 &&
         device->height <= 20000 &&
         (device->bits_per_pixel == 1 || device->bits_per_pixel == 8 || device->bits_per_pixel == 24);
}

// A raster of white paper.
std::shared_ptr<Surface> white_surface(int width, int height, int bits) {
  auto surface = Surface::make(width, height, bits, 2);
  if (!surface) return nullptr;
  for (int y = 0; y < height; ++y) std::memset(surface->row(y), 0xFF, surface->row_bytes());
  return surface;
}

// The raster of a device DC, still without pixels: they are made when the
// DC is first drawn on or its raster asked for (device_raster).
std::shared_ptr<Bitmap> unmade_raster() { return std::make_shared<Bitmap>(); }

// Makes the white pixels of a device DC's raster that has none yet: a
// printer DC whose job draws elsewhere (a page printed to file draws into a
// bitmap of its own) never holds a page. False when they cannot be made.
bool device_raster(DeviceContext& dc) {
  // True also means that there was nothing to do: another kind of DC, no bitmap, or pixels already
  // there. An information context stays at its 1 x 1 raster for that last reason.
  if (dc.kind != DeviceContext::kDevice || !dc.state.bitmap || dc.state.bitmap->surface) return true;
  dc.state.bitmap->surface = white_surface(dc.device.width, dc.device.height, dc.device.bits_per_pixel);
  return dc.state.bitmap->surface != nullptr;
}

HDC make_device_dc(const ZwinDeviceInfo* device, const ZwinPaper* paper, bool info_only) {
  if (!valid_device(device)) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  auto bitmap = unmade_raster();
  // An information context answers over a 1 x 1 raster.
  if (info_only && !(bitmap->surface = white_surface(1, 1, device->bits_per_pixel))) {
    return zwin::fail(ERROR_NOT_ENOUGH_MEMORY), 0;
  }
  // The raster is registered like any bitmap, so GetCurrentObject can hand out its handle. From
  // here on a failure has to remove it again.
  if (add_object(bitmap) == 0) return zwin::fail(ERROR_NOT_ENOUGH_MEMORY), 0;
  // Starting as a memory DC supplies the usual pen, brush, font and palette. Kind, type and bitmap
  // are then replaced.
  auto dc = new_dc(DeviceContext::kMemory);
  dc->kind = DeviceContext::kDevice;
  dc->type = OBJ_DC;
  dc->device = *device;
  if (paper != nullptr) {
    dc->paper = *paper;
    // Only a DC made with paper is marked as a printer's, and only for such a DC does DeleteDC
    // notify the driver.
    dc->printer = true;
  }
  dc->state.bitmap = bitmap;
  bitmap->selected_in = 0;
  HDC handle = add_object(dc);
  if (handle == 0) {
    remove_object(bitmap->handle);
    return zwin::fail(ERROR_NOT_ENOUGH_MEMORY), 0;
  }
  // The bitmap can name its owner only once add_object has given the DC a handle. Being set by
  // hand, the count must be 1 here for DeleteDC to bring it back to 0.
  bitmap->selected_in = handle;
  bitmap->selected = 1;
  return handle;
}

}  // namespace
}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

HDC CreateCompatibleDC(HDC other) {
  auto dc = new_dc(DeviceContext::kMemory);
  // The screen's description is the default; a given DC replaces it with a copy of its own, so a
  // DC compatible with a printer reports the printer's resolution. The bitmap remains the default
  // one either way.
  dc->device = screen_device();
  if (other != 0) {
    auto o = get_dc(other);
    if (!o) return zwin::fail(ERROR_INVALID_HANDLE), 0;
    dc->device = o->device;
  }
  return add_object(dc);
}

HDC CreateDCA(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devmode) {
  // The device name stands in when the driver is null. "DISPLAY" in any letter case means the
  // screen; other names go to the printer driver.
  const char* name = driver != nullptr ? driver : device;
  if (name == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  if (::strcasecmp(name, "DISPLAY") != 0) return printer_dc(driver, device, port, devmode, FALSE);
  auto dc = new_dc(DeviceContext::kScreen);
  dc->device = screen_device();
  return add_object(dc);
}

HDC CreateICA(LPCSTR driver, LPCSTR device, LPCSTR port, const void* devmode) {
  const char* name = driver != nullptr ? driver : device;
  // Only printers tell an information context from a full one. For the screen, and for the failure
  // when both names are null, CreateDCA does the work.
  if (name != nullptr && ::strcasecmp(name, "DISPLAY") != 0) return printer_dc(driver, device, port, devmode, TRUE);
  return CreateDCA(driver, device, port, devmode);
}

// Null takes the driver away again, after which printer_dc fails and DeleteDC notifies nobody.
void zwin_set_printer_driver(const ZwinPrinterDriver* driver) { printer_driver().store(driver); }

BOOL zwin_set_device_drawing(HDC handle, BOOL takes_drawing) {
  auto dc = get_dc(handle);
  if (!dc || dc->kind != DeviceContext::kDevice) return zwin::fail(ERROR_INVALID_PARAMETER);
  // This turns away begin_drawing only. Calls that come by begin_reading, such as measuring text,
  // go on working.
  dc->takes_drawing = takes_drawing != FALSE;
  return TRUE;
}

void zwin_test_screen_depth(int bits_per_pixel) { set_screen_bits(bits_per_pixel); }

BOOL EnumDisplaySettingsA(LPCSTR device, DWORD mode, DEVMODEA* devmode) {
  // The current mode is the only one there is, so an enumeration counting up from 0 succeeds once
  // and ends at 1.
  if (device != nullptr || devmode == nullptr || (mode != ENUM_CURRENT_SETTINGS && mode != 0)) return FALSE;
  const ZwinDeviceInfo screen = screen_device();
  devmode->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
  devmode->dmBitsPerPel = static_cast<DWORD>(screen.bits_per_pixel);
  devmode->dmPelsWidth = static_cast<DWORD>(screen.width);
  devmode->dmPelsHeight = static_cast<DWORD>(screen.height);
  devmode->dmDisplayFrequency = 60;
  return TRUE;
}

HDC zwin_create_device_dc(const ZwinDeviceInfo* device) { return make_device_dc(device, nullptr, false); }

HDC zwin_create_printer_dc(const ZwinDeviceInfo* device, const ZwinPaper* paper, BOOL info_only) {
  if (paper == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  return make_device_dc(device, paper, info_only != FALSE);
}

BOOL zwin_reset_device_dc(HDC handle, const ZwinDeviceInfo* device, const ZwinPaper* paper) {
  auto dc = get_dc(handle);
  if (!dc || dc->kind != DeviceContext::kDevice || !valid_device(device)) return zwin::fail(ERROR_INVALID_PARAMETER);
  auto bitmap = unmade_raster();
  // The new raster is registered before the old one is removed, so a failure here leaves the DC as
  // it was.
  if (add_object(bitmap) == 0) return zwin::fail(ERROR_NOT_ENOUGH_MEMORY);
  if (dc->state.bitmap) remove_object(dc->state.bitmap->handle);
  // The new raster has no pixels yet, so the next page starts white and takes the size and depth
  // of the new device. Pen, brush, font and the other settings stay as they are.
  dc->state.bitmap = bitmap;
  bitmap->selected_in = handle;
  bitmap->selected = 1;
  dc->device = *device;
  dc->paper = paper != nullptr ? *paper : ZwinPaper{};
  return TRUE;
}

BOOL DeleteDC(HDC handle) {
  auto dc = get_dc(handle);
  if (!dc) return zwin::fail(ERROR_INVALID_HANDLE);
  if (dc->kind == DeviceContext::kWindow) return FALSE;  // ReleaseDC ends those
  if (dc->printer) {
    // The driver is told first, while the handle still resolves and the state is whole.
    if (const ZwinPrinterDriver* driver = printer_driver().load()) driver->deleted(handle);
  }
  count_state(dc->state, -1);
  if (dc->state.bitmap && dc->state.bitmap->selected_in == handle) dc->state.bitmap->selected_in = 0;
  // A device DC's raster was made along with it and goes with it. A bitmap selected into a memory
  // DC belongs to the application and is only released.
  if (dc->kind == DeviceContext::kDevice && dc->state.bitmap) remove_object(dc->state.bitmap->handle);
  remove_object(handle);
  return TRUE;
}

int GetDeviceCaps(HDC handle, int index) {
  auto dc = get_dc(handle);
  if (!dc) return 0;
  const ZwinDeviceInfo& dev = dc->device;
  switch (index) {
    case DRIVERVERSION:
      return 0x400;
    case TECHNOLOGY:
      return dev.technology;
    case HORZSIZE:
      // Pixels to millimetres at 25.4 to the inch, in whole numbers: 640 pixels at 96 dpi give
      // 162560 / 960 = 169. An unknown resolution of 0 gives 0 in place of a division by zero.
      return dev.dpi_x > 0 ? dev.width * 254 / (dev.dpi_x * 10) : 0;
    case VERTSIZE:
      return dev.dpi_y > 0 ? dev.height * 254 / (dev.dpi_y * 10) : 0;
    case HORZRES:
      return dev.width;
    case VERTRES:
      return dev.height;
    case PHYSICALWIDTH:
      return dc->paper.physical_width > 0 ? dc->paper.physical_width : dev.width;
    case PHYSICALHEIGHT:
      return dc->paper.physical_width > 0 ? dc->paper.physical_height : dev.height;
    case BITSPIXEL:
      return dev.bits_per_pixel;
    case PLANES:
      return 1;
    case NUMBRUSHES:
    case NUMPENS:
    case NUMCOLORS:
      // 1 bit gives 2 and 8 bits give 256; deeper devices answer -1, the customary reply for too
      // many to count.
      return dev.bits_per_pixel <= 8 ? (1 << dev.bits_per_pixel) : -1;
    case NUMFONTS:
      return 0;
    case CURVECAPS:
    case LINECAPS:
    case POLYGONALCAPS:
      return 0xFF;
    case TEXTCAPS:
      return 0x7E00;
    case CLIPCAPS:
      return 1;
    case RASTERCAPS:
      return RC_BITBLT | RC_BITMAP64 | RC_DI_BITMAP | RC_DIBTODEV | RC_STRETCHBLT | RC_STRETCHDIB |
             (dev.bits_per_pixel == 8 ? RC_PALETTE : 0);
    case ASPECTX:
    case ASPECTY:
      return 36;
    case ASPECTXY:
      // The diagonal of the two aspects above: the root of 36 * 36 + 36 * 36 is about 50.9.
      return 51;
    case LOGPIXELSX:
      return dev.dpi_x;
    case LOGPIXELSY:
      return dev.dpi_y;
    case SIZEPALETTE:
      return dev.bits_per_pixel == 8 ? 256 : 0;
    case NUMRESERVED:
      return dev.bits_per_pixel == 8 ? 20 : 0;
    case COLORRES:
      return 24;
    case PHYSICALOFFSETX:
      return dc->paper.offset_x;
    case PHYSICALOFFSETY:
      return dc->paper.offset_y;
    default:
      return 0;
  }
}

int SaveDC(HDC handle) {
  auto dc = get_dc(handle);
  if (!dc) return 0;
  dc->saved.push_back(dc->state);
  // Levels count from 1, so the number returned is the one RestoreDC takes to come back to this
  // state.
  return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC handle, int saved) {
  auto dc = get_dc(handle);
  if (!dc) return FALSE;
  int depth = static_cast<int>(dc->saved.size());
  // Negative numbers count back from the latest save. With three saved, -1 gives 3 + -1 + 1 = 3
  // and -3 gives 1; 0 stays 0 and is refused below.
  int target = saved < 0 ? depth + saved + 1 : saved;
  if (target < 1 || target > depth) return FALSE;
  DcState state = dc->saved[static_cast<size_t>(target - 1)];
  // Drops the restored level and those saved after it, which is why the state was copied out
  // first. Restoring level 1 of three leaves none.
  dc->saved.resize(static_cast<size_t>(target - 1));
  // A bitmap that another DC took since cannot come back.
  if (state.bitmap != dc->state.bitmap && state.bitmap && !state.bitmap->stock &&
      state.bitmap->selected_in != 0 && state.bitmap->selected_in != handle) {
    state.bitmap = dc->state.bitmap;
  }
  // Both counts are taken before the states change places, the incoming one first, so an object
  // that is in both does not pass through zero.
  count_state(state, 1);
  count_state(dc->state, -1);
  // An outgoing bitmap must be marked free, or no other DC could select it.
  if (dc->state.bitmap && dc->state.bitmap != state.bitmap && !dc->state.bitmap->stock) dc->state.bitmap->selected_in = 0;
  if (state.bitmap && !state.bitmap->stock) state.bitmap->selected_in = handle;
  dc->state = std::move(state);
  return TRUE;
}

HGDIOBJ SelectObject(HDC handle, HGDIOBJ object) {
  auto dc = get_dc(handle);
  auto o = get_object(object);
  if (!dc || !o) return zwin::fail(ERROR_INVALID_HANDLE), 0;
  // A region is not kept as a selected object: it becomes the clip, and the result is the kind of
  // region, not a previous handle.
  if (o->type == OBJ_REGION) {
    int kind = SelectClipRgn(handle, object);
    return kind == ERROR ? HGDI_ERROR : static_cast<HGDIOBJ>(kind);
  }
  return select_into(*dc, o);
}

HGDIOBJ GetCurrentObject(HDC handle, UINT type) {
  auto dc = get_dc(handle);
  if (!dc) return 0;
  const DcState& s = dc->state;
  switch (type) {
    case OBJ_PEN:
      return s.pen ? s.pen->handle : 0;
    case OBJ_BRUSH:
      return s.brush ? s.brush->handle : 0;
    case OBJ_FONT:
      return s.font ? s.font->handle : 0;
    case OBJ_BITMAP:
      // The caller may go on to read the bitmap's pixels, so a device DC has to have them before
      // the handle is given out.
      if (!device_raster(*dc)) return zwin::fail(ERROR_NOT_ENOUGH_MEMORY), 0;
      return s.bitmap ? s.bitmap->handle : 0;
    case OBJ_PAL:
      return s.palette ? s.palette->handle : 0;
    default:
      return 0;
  }
}

COLORREF SetTextColor(HDC handle, COLORREF colour) {
  return exchange_setting(handle, &DcState::text, colour, true, CLR_INVALID);
}

COLORREF GetTextColor(HDC handle) { return read_setting(handle, &DcState::text, CLR_INVALID); }

COLORREF SetBkColor(HDC handle, COLORREF colour) {
  return exchange_setting(handle, &DcState::bk, colour, true, CLR_INVALID);
}

COLORREF GetBkColor(HDC handle) { return read_setting(handle, &DcState::bk, CLR_INVALID); }

int SetBkMode(HDC handle, int mode) {
  return exchange_setting(handle, &DcState::bk_mode, mode, mode == OPAQUE || mode == TRANSPARENT, 0);
}

int GetBkMode(HDC handle) { return read_setting(handle, &DcState::bk_mode, 0); }

int SetROP2(HDC handle, int rop2) {
  // The range test works because the R2 codes run without gaps from R2_BLACK, 1, to R2_WHITE, 16.
  return exchange_setting(handle, &DcState::rop2, rop2, rop2 >= R2_BLACK && rop2 <= R2_WHITE, 0);
}

int GetROP2(HDC handle) { return read_setting(handle, &DcState::rop2, 0); }

int SetStretchBltMode(HDC handle, int mode) {
  return exchange_setting(handle, &DcState::stretch_mode, mode, mode >= BLACKONWHITE && mode <= HALFTONE, 0);
}

int GetStretchBltMode(HDC handle) { return read_setting(handle, &DcState::stretch_mode, 0); }

int SetPolyFillMode(HDC handle, int mode) {
  return exchange_setting(handle, &DcState::poly_fill, mode, mode == ALTERNATE || mode == WINDING, 0);
}

int GetPolyFillMode(HDC handle) { return read_setting(handle, &DcState::poly_fill, 0); }

BOOL SetBrushOrgEx(HDC handle, int x, int y, LPPOINT old) {
  return exchange_point(handle, &DcState::brush_org, POINT{x, y}, old);
}

BOOL GetBrushOrgEx(HDC handle, LPPOINT origin) { return read_point(handle, &DcState::brush_org, origin); }

int SetMapMode(HDC handle, int mode) {
  auto dc = get_dc(handle);
  // MM_TEXT is the one mapping mode, so a unit is always a pixel and only the origins shift
  // coordinates. The previous mode returned is therefore MM_TEXT as well.
  if (!dc || mode != MM_TEXT) return 0;
  return MM_TEXT;
}

int GetMapMode(HDC handle) { return get_dc(handle) ? MM_TEXT : 0; }

BOOL SetViewportOrgEx(HDC handle, int x, int y, LPPOINT old) {
  return exchange_point(handle, &DcState::viewport_org, POINT{x, y}, old);
}

BOOL GetViewportOrgEx(HDC handle, LPPOINT origin) { return read_point(handle, &DcState::viewport_org, origin); }

BOOL OffsetViewportOrgEx(HDC handle, int dx, int dy, LPPOINT old) {
  auto dc = get_dc(handle);
  if (!dc) return FALSE;
  if (old != nullptr) *old = dc->state.viewport_org;
  dc->state.viewport_org.x += dx;
  dc->state.viewport_org.y += dy;
  return TRUE;
}

BOOL SetWindowOrgEx(HDC handle, int x, int y, LPPOINT old) {
  return exchange_point(handle, &DcState::window_org, POINT{x, y}, old);
}

BOOL GetWindowOrgEx(HDC handle, LPPOINT origin) { return read_point(handle, &DcState::window_org, origin); }

// Takes off the viewport origin and adds the window origin. With window x 100 and viewport x 20,
// device x 50 becomes 130, and LPtoDP turns 130 back into 50. A count of 0 or less succeeds
// without touching points, even if that is null.
BOOL DPtoLP(HDC handle, LPPOINT points, int count) {
  auto dc = get_dc(handle);
  if (!dc || (points == nullptr && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) {
    points[i].x += dc->state.window_org.x - dc->state.viewport_org.x;
    points[i].y += dc->state.window_org.y - dc->state.viewport_org.y;
  }
  return TRUE;
}

// The same shift as Drawing::sx and sy, but without the surface origin: the result is relative to
// the DC, not to the surface it draws on.
BOOL LPtoDP(HDC handle, LPPOINT points, int count) {
  auto dc = get_dc(handle);
  if (!dc || (points == nullptr && count > 0)) return FALSE;
  for (int i = 0; i < count; ++i) {
    points[i].x += dc->state.viewport_org.x - dc->state.window_org.x;
    points[i].y += dc->state.viewport_org.y - dc->state.window_org.y;
  }
  return TRUE;
}

BOOL GdiFlush(void) { return TRUE; }

}  // extern "C"
