// Creating, reading and deleting GDI objects.

#include <algorithm>
#include <cstring>

#include "drawing.h"
#include "win/error.h"
#include "win/ui/window.h"

using namespace zwin::ui;

extern "C" {

// Each stock function returns null for an index outside its own range, so the chain falls through
// to the right kind. DEFAULT_PALETTE lies inside the font range, but its slot there is null, which
// lets the last test take it. An unknown index gives 0.
HGDIOBJ GetStockObject(int index) {
  std::shared_ptr<GdiObject> o;
  if (auto b = stock_brush(index)) o = b;
  else if (auto p = stock_pen(index)) o = p;
  else if (auto f = stock_font(index)) o = f;
  else if (index == DEFAULT_PALETTE) o = default_palette();
  return o ? o->handle : 0;
}

BOOL DeleteObject(HGDIOBJ object) {
  auto o = get_object(object);
  // Device contexts share the handle table but are refused here.
  if (!o || o->type == OBJ_DC || o->type == OBJ_MEMDC) return FALSE;
  if (o->stock) return TRUE;
  // An object in use by a DC stays.
  if (o->selected > 0) return FALSE;
  // Bitmaps record the DC that holds them in selected_in, so they need a test besides the count.
  if (o->type == OBJ_BITMAP && static_cast<Bitmap&>(*o).selected_in != 0) return FALSE;
  // Ends the handle and the table's reference; memory goes once the last other holder lets go.
  remove_object(object);
  return TRUE;
}

DWORD GetObjectType(HGDIOBJ object) {
  auto o = get_object(object);
  // Cursors live in the same table under a private type number, which is hidden from callers.
  if (!o || o->type == kObjCursor) return 0;
  return o->type;
}

int GetObjectA(HGDIOBJ object, int size, LPVOID buffer) {
  auto o = get_object(object);
  if (!o) return 0;
  // A null buffer asks for the size needed. Otherwise at most size bytes are written and their
  // number returned, so a short buffer gets the start of the record; a size of zero or less gives
  // 0.
  auto copy = [&](const void* record, int record_size) {
    if (buffer == nullptr) return record_size;
    int n = std::min(size, record_size);
    if (n <= 0) return 0;
    std::memcpy(buffer, record, static_cast<size_t>(n));
    return n;
  };
  switch (o->type) {
    case OBJ_PEN:
      return copy(&static_cast<Pen&>(*o).log, sizeof(LOGPEN));
    case OBJ_BRUSH: {
      LOGBRUSH lb = static_cast<Brush&>(*o).log;
      // The colour is looked up at each call and put in the local copy, as the stored record of a
      // system colour brush holds just a placeholder.
      if (static_cast<Brush&>(*o).system_colour >= 0) lb.lbColor = GetSysColor(static_cast<Brush&>(*o).system_colour);
      return copy(&lb, sizeof lb);
    }
    case OBJ_FONT:
      return copy(&static_cast<Font&>(*o).log, sizeof(LOGFONTA));
    case OBJ_PAL: {
      // A palette reports its number of entries, not the entries: 20 for the default one.
      WORD n = static_cast<WORD>(static_cast<Palette&>(*o).entries.size());
      return copy(&n, sizeof n);
    }
    case OBJ_BITMAP: {
      auto& b = static_cast<Bitmap&>(*o);
      const Surface& s = *b.surface;
      DIBSECTION ds{};
      ds.dsBm.bmType = 0;
      ds.dsBm.bmWidth = s.width();
      ds.dsBm.bmHeight = s.height();
      // A DIB section reports its real row size. Other bitmaps report rows padded to 16 bits: 17
      // pixels at 1 bit give (17 + 15) / 16 = 2 words, so 4 bytes.
      ds.dsBm.bmWidthBytes = b.dib_section ? static_cast<LONG>(s.row_bytes())
                                           : static_cast<LONG>(((static_cast<size_t>(s.width()) * s.bpp() + 15) / 16) * 2);
      ds.dsBm.bmPlanes = 1;
      ds.dsBm.bmBitsPixel = static_cast<WORD>(s.bpp());
      ds.dsBm.bmBits = b.dib_section ? b.surface->memory() : nullptr;
      // A DIB section also falls back to the plain BITMAP when size is too small for the full
      // record, so a null buffer with size 0 is told the size of BITMAP.
      if (!b.dib_section || size < static_cast<int>(sizeof(DIBSECTION))) return copy(&ds.dsBm, sizeof(BITMAP));
      ds.dsBmih.biSize = sizeof(BITMAPINFOHEADER);
      ds.dsBmih.biWidth = s.width();
      // A negative height marks rows stored from the top down.
      ds.dsBmih.biHeight = s.top_down() ? -s.height() : s.height();
      ds.dsBmih.biPlanes = 1;
      ds.dsBmih.biBitCount = static_cast<WORD>(s.bpp());
      ds.dsBmih.biCompression = BI_RGB;
      ds.dsBmih.biSizeImage = static_cast<DWORD>(s.memory_size());
      ds.dsBmih.biClrUsed = s.bpp() <= 8 ? static_cast<DWORD>(s.color_count()) : 0;
      return copy(&ds, sizeof ds);
    }
    default:
      return 0;
  }
}

HPEN CreatePenIndirect(const LOGPEN* pen) {
  if (pen == nullptr || (pen->lopnStyle & PS_STYLE_MASK) > PS_INSIDEFRAME) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  auto p = std::make_shared<Pen>();
  p->log = *pen;
  // Bits outside the style mask are dropped, so later comparisons and GetObjectA see the bare
  // style.
  p->log.lopnStyle &= PS_STYLE_MASK;
  if (p->log.lopnWidth.x < 0) p->log.lopnWidth.x = 0;
  // Styled pens wider than one pixel draw solid.
  if (p->log.lopnWidth.x > 1 && p->log.lopnStyle >= PS_DASH && p->log.lopnStyle <= PS_DASHDOTDOT) {
    p->log.lopnStyle = PS_SOLID;
  }
  return add_object(p);
}

HPEN CreatePen(int style, int width, COLORREF colour) {
  LOGPEN lp{static_cast<UINT>(style), POINT{width, 0}, colour};
  return CreatePenIndirect(&lp);
}

HBRUSH CreateBrushIndirect(const LOGBRUSH* brush) {
  if (brush == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  auto b = std::make_shared<Brush>();
  b->log = *brush;
  switch (brush->lbStyle) {
    case BS_SOLID:
    case BS_NULL:
      break;
    case BS_HATCHED:
      // lbHatch is unsigned, so a negative hatch from CreateHatchBrush arrives as a huge value and
      // is refused here too.
      if (brush->lbHatch > HS_DIAGCROSS) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
      break;
    case BS_PATTERN: {
      // For a pattern, lbHatch carries a bitmap handle; a dead handle or one of another type gives
      // null.
      auto bitmap = get<Bitmap>(static_cast<HBITMAP>(brush->lbHatch), OBJ_BITMAP);
      if (!bitmap) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
      const Surface& src = *bitmap->surface;
      // The brush keeps its own copy of the top-left 8 x 8 pixels.
      int w = std::min(src.width(), 8), h = std::min(src.height(), 8);
      // Smaller bitmaps keep their own size: 5 x 12 gives a 5 x 8 pattern.
      auto copy = Surface::make(w, h, src.bpp(), 2);
      if (!copy) return zwin::fail(ERROR_NOT_ENOUGH_MEMORY), 0;
      copy->set_colors(src.colors().data(), 0, 256);
      for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) copy->put_pixel(x, y, src.get_pixel(x, y));
      }
      if (!src.monochrome_device() && src.bpp() == 1) {
        // A 1-bit DIB keeps its colours: draw it through its table.
        auto colour = Surface::make(w, h, 24, 4);
        for (int y = 0; y < h; ++y) {
          for (int x = 0; x < w; ++x) colour->put_pixel(x, y, rgb24(src.colour_of(src.get_pixel(x, y))));
        }
        copy = colour;
      }
      b->pattern = copy;
      // The brush no longer depends on the bitmap, which may be deleted, so its handle is not kept
      // where GetObjectA would report it.
      b->log.lbHatch = 0;
      break;
    }
    default:
      return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  }
  return add_object(b);
}

HBRUSH CreateSolidBrush(COLORREF colour) {
  LOGBRUSH lb{BS_SOLID, colour, 0};
  return CreateBrushIndirect(&lb);
}

HBRUSH CreateHatchBrush(int hatch, COLORREF colour) {
  LOGBRUSH lb{BS_HATCHED, colour, static_cast<ULONG_PTR>(hatch)};
  return CreateBrushIndirect(&lb);
}

HBRUSH CreatePatternBrush(HBITMAP bitmap) {
  LOGBRUSH lb{BS_PATTERN, 0, static_cast<ULONG_PTR>(bitmap)};
  return CreateBrushIndirect(&lb);
}

}  // extern "C"
