// Bitmaps, DIB sections and copying DIB rows in and out of bitmaps.

#include <algorithm>
#include <cstring>

#include "dib.h"
#include "drawing.h"
#include "win/error.h"

namespace zwin::ui {

// Checks a caller's header and flattens it into `out`, with the colour table already resolved to
// 24-bit values, so the DIB functions below need not look at `info` or the palette again. On false
// `out` may be untouched, and the callers give up. `dc` may be null; it matters only for
// DIB_PAL_COLORS.
bool read_dib_format(const BITMAPINFO* info, UINT usage, const DeviceContext* dc, DibFormat* out) {
  if (info == nullptr) return false;
  const BITMAPINFOHEADER& h = info->bmiHeader;
  // Longer headers are accepted and their extra fields ignored, but biSize must be plausible
  // because the colour table is found by adding it to `info`.
  if (h.biSize < sizeof(BITMAPINFOHEADER) || h.biSize > 1024) return false;
  // A negative height is legal and means top-down rows. The bounds also keep the negation below
  // from overflowing.
  if (h.biWidth <= 0 || h.biWidth > 65535 || h.biHeight == 0 || h.biHeight < -65535 || h.biHeight > 65535) {
    return false;
  }
  if (h.biPlanes != 1 || h.biCompression != BI_RGB) return false;
  if (h.biBitCount != 1 && h.biBitCount != 8 && h.biBitCount != 24) return false;
  if (usage != DIB_RGB_COLORS && usage != DIB_PAL_COLORS) return false;
  out->width = h.biWidth;
  out->height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  out->top_down = h.biHeight < 0;
  out->bpp = h.biBitCount;
  // DIB rows are padded to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 =
  // 4 words, so 16 bytes.
  out->stride = ((static_cast<size_t>(h.biWidth) * h.biBitCount + 31) / 32) * 4;
  out->colours = 0;
  if (h.biBitCount <= 8) {
    int most = 1 << h.biBitCount;
    // Zero means a full table, and a larger count is cut to what the depth can index, so at most
    // 256 entries are read from the caller and stored.
    int count = h.biClrUsed == 0 ? most : static_cast<int>(std::min<DWORD>(h.biClrUsed, static_cast<DWORD>(most)));
    out->colours = count;
    const uint8_t* table = reinterpret_cast<const uint8_t*>(info) + h.biSize;
    for (int i = 0; i < count; ++i) {
      COLORREF c;
      if (usage == DIB_PAL_COLORS) {
        WORD index;
        // The table holds 16-bit palette indices here, not colours. They are copied out with
        // memcpy because the table need not be aligned.
        std::memcpy(&index, table + i * 2, 2);
        auto pal = dc && dc->state.palette ? dc->state.palette : default_palette();
        // An index past the end of the palette becomes black rather than failing the call.
        const PALETTEENTRY& e = index < pal->entries.size() ? pal->entries[index] : PALETTEENTRY{0, 0, 0, 0};
        c = RGB(e.peRed, e.peGreen, e.peBlue);
      } else {
        RGBQUAD q;
        std::memcpy(&q, table + i * 4, 4);
        c = rgb_of(q);
      }
      out->rgb[static_cast<size_t>(i)] = rgb24(c);
    }
  }
  return true;
}

// Describes DIB memory without copying it, so `bits` must outlive the result. Row 0 of the result
// is the top row of the picture whichever way the rows are stored.
SourceImage dib_source(const DibFormat& f, const void* bits) {
  SourceImage s;
  const uint8_t* base = static_cast<const uint8_t*>(bits);
  s.width = f.width;
  s.height = f.height;
  s.bpp = f.bpp;
  s.rgb = f.rgb;
  if (f.top_down) {
    s.row0 = base;
    s.stride = static_cast<ptrdiff_t>(f.stride);
  } else {
    // A bottom-up DIB stores its top row last, so reading starts there and steps backwards. With 3
    // rows of 8 bytes, row 0 is at base + 16 and row 2 at base.
    s.row0 = base + static_cast<ptrdiff_t>(f.height - 1) * static_cast<ptrdiff_t>(f.stride);
    s.stride = -static_cast<ptrdiff_t>(f.stride);
  }
  return s;
}

// Describes a surface's own rows for reading, again without a copy. `dest_state` is the state of
// the DC being drawn to; null, as GetDIBits passes, keeps the surface's own colours.
SourceImage surface_source(const Surface& surface, const DcState* dest_state) {
  SourceImage s;
  s.row0 = surface.row(0);
  s.stride = surface.stride();
  s.width = surface.width();
  s.height = surface.height();
  s.bpp = surface.bpp();
  if (surface.bpp() <= 8) {
    for (size_t i = 0; i < 256; ++i) s.rgb[i] = rgb24(rgb_of(surface.colors()[i]));
  }
  // A monochrome source has no colours of its own in a transfer: 0 bits take the destination's
  // text colour and 1 bits its background colour, replacing the two entries set above.
  if (surface.monochrome_device() && dest_state != nullptr) {
    s.rgb[0] = rgb24(dest_state->text & 0xFFFFFF);
    s.rgb[1] = rgb24(dest_state->bk & 0xFFFFFF);
  }
  return s;
}

namespace {

// Bits of a DDB are given in rows of whole 16-bit words.
size_t ddb_stride(const Surface& s) { return ((static_cast<size_t>(s.width()) * s.bpp() + 15) / 16) * 2; }

std::shared_ptr<Bitmap> bitmap_of(HBITMAP handle) { return get<Bitmap>(handle, OBJ_BITMAP); }

// Shared last step of the creating functions: wraps the surface in an object and gives it a
// handle. A null surface or a failed registration returns 0 with the error set. `dib` is what
// later lets the colour table functions accept the bitmap.
HBITMAP add_bitmap(std::shared_ptr<Surface> surface, bool dib) {
  if (!surface) return zwin::fail(ERROR_NOT_ENOUGH_MEMORY), 0;
  auto b = std::make_shared<Bitmap>();
  b->surface = std::move(surface);
  b->dib_section = dib;
  HBITMAP h = add_object(b);
  if (h == 0) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return h;
}

// A memory DC takes the depth of the bitmap selected into it, not that of its device. So a bitmap
// made compatible with a memory DC holding a 1-bit bitmap is 1-bit too.
int bitmap_depth_of_dc(const std::shared_ptr<DeviceContext>& dc) {
  if (dc->kind == DeviceContext::kMemory && dc->state.bitmap && dc->state.bitmap->surface) {
    return dc->state.bitmap->surface->bpp();
  }
  return dc->device.bits_per_pixel;
}

}  // namespace

}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bpp, const void* bits) {
  if (width < 0 || height < 0 || planes != 1 || (bpp != 1 && bpp != 8 && bpp != 24)) {
    return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  }
  // An empty size is no error: the caller gets the handle of the shared default bitmap, and `bits`
  // is not looked at.
  if (width == 0 || height == 0) return static_cast<HBITMAP>(default_bitmap()->handle);
  auto surface = Surface::make(width, height, static_cast<int>(bpp), 2);
  if (!surface) return zwin::fail(ERROR_NOT_ENOUGH_MEMORY), 0;
  if (bits != nullptr) {
    // The caller's rows are padded to 16 bits, which need not match the surface's row length, so
    // rows are copied one at a time and cut to the shorter of the two. `bits` must hold height *
    // stride bytes.
    size_t stride = ddb_stride(*surface);
    for (int y = 0; y < height; ++y) {
      std::memcpy(surface->row(y), static_cast<const uint8_t*>(bits) + stride * static_cast<size_t>(y),
                  std::min(stride, surface->row_bytes()));
    }
  }
  return add_bitmap(std::move(surface), false);
}

HBITMAP CreateBitmapIndirect(const BITMAP* bitmap) {
  if (bitmap == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  return CreateBitmap(bitmap->bmWidth, bitmap->bmHeight, bitmap->bmPlanes, bitmap->bmBitsPixel, bitmap->bmBits);
}

HBITMAP CreateCompatibleBitmap(HDC handle, int width, int height) {
  auto dc = get_dc(handle);
  if (!dc) return zwin::fail(ERROR_INVALID_HANDLE), 0;
  // Depths other than 1, 8 and 24 are refused by CreateBitmap, so a device with another depth
  // makes this fail with its error.
  return CreateBitmap(width, height, 1, static_cast<UINT>(bitmap_depth_of_dc(dc)), nullptr);
}

// Makes a bitmap whose pixel memory the program writes directly through `*bits`. File mappings are
// not supported, so a non-zero `section` is refused.
HBITMAP CreateDIBSection(HDC handle, const BITMAPINFO* info, UINT usage, void** bits, HANDLE section, DWORD) {
  // Cleared first so that each failing return below leaves the caller with null and not a stale
  // pointer.
  if (bits != nullptr) *bits = nullptr;
  if (section != 0) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  auto dc = handle != 0 ? get_dc(handle) : nullptr;
  DibFormat f;
  if (!read_dib_format(info, usage, dc.get(), &f)) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  auto surface = Surface::make_dib(f.width, f.height, f.bpp, f.top_down);
  if (!surface) return zwin::fail(ERROR_NOT_ENOUGH_MEMORY), 0;
  if (f.bpp <= 8) {
    // The table starts zeroed and is set over the full depth, so entries the header did not supply
    // are black. An 8-bit DIB with 16 colours gets 256 entries set and a colour count of 16.
    std::array<RGBQUAD, 256> table{};
    for (int i = 0; i < f.colours; ++i) table[static_cast<size_t>(i)] = quad_of(colorref(f.rgb[static_cast<size_t>(i)]));
    surface->set_colors(table.data(), 0, 1 << f.bpp);
    surface->set_color_count(f.colours);
  }
  // Taken before the surface pointer is moved away. The memory itself stays put, since only the
  // shared pointer changes hands.
  void* memory = surface->memory();
  HBITMAP h = add_bitmap(std::move(surface), true);
  if (h != 0 && bits != nullptr) *bits = memory;
  return h;
}

// Creates an ordinary bitmap, not a DIB section. Its size comes from `header`, while the initial
// pixels are read as `info` describes them.
HBITMAP CreateDIBitmap(HDC handle, const BITMAPINFOHEADER* header, DWORD init, const void* bits,
                       const BITMAPINFO* info, UINT usage) {
  if (header == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  LONG height = header->biHeight < 0 ? -header->biHeight : header->biHeight;
  HBITMAP h;
  // A 1-bit header gives a monochrome bitmap whatever the DC; otherwise the DC decides the depth,
  // and 24 bits are used when there is none.
  if (header->biBitCount == 1) {
    h = CreateBitmap(header->biWidth, height, 1, 1, nullptr);
  } else if (handle != 0) {
    h = CreateCompatibleBitmap(handle, header->biWidth, height);
  } else {
    h = CreateBitmap(header->biWidth, height, 1, 24, nullptr);
  }
  if (h == 0) return 0;
  if ((init & CBM_INIT) && bits != nullptr && info != nullptr) {
    if (SetDIBits(handle, h, 0, static_cast<UINT>(height), bits, info, usage) == 0) {
      // The new handle has not reached the caller yet, so it must be deleted here or it would
      // leak.
      DeleteObject(h);
      return 0;
    }
  }
  return h;
}

LONG GetBitmapBits(HBITMAP handle, LONG bytes, LPVOID bits) {
  auto b = bitmap_of(handle);
  if (!b || bytes < 0) return 0;
  const Surface& s = *b->surface;
  size_t stride = ddb_stride(s);
  size_t total = stride * static_cast<size_t>(s.height());
  // A null buffer asks for the size needed. A 10 x 4 bitmap of 1 bit has rows of 2 bytes, so the
  // answer is 8.
  if (bits == nullptr) return static_cast<LONG>(total);
  size_t want = std::min(total, static_cast<size_t>(bytes));
  auto* out = static_cast<uint8_t*>(bits);
  for (int y = 0; y < s.height() && want > 0; ++y) {
    size_t n = std::min({stride, want, s.row_bytes()});
    std::memcpy(out, s.row(y), n);
    out += n;
    want -= n;
  }
  return static_cast<LONG>(std::min(total, static_cast<size_t>(bytes)));
}

LONG SetBitmapBits(HBITMAP handle, DWORD bytes, const void* bits) {
  auto b = bitmap_of(handle);
  if (!b || bits == nullptr) return 0;
  Surface& s = *b->surface;
  size_t stride = ddb_stride(s);
  // Extra bytes are ignored and a short buffer ends partway: 5 bytes for rows of 2 fill two rows
  // and the first byte of the third.
  size_t left = std::min<size_t>(bytes, stride * static_cast<size_t>(s.height()));
  size_t copied = 0;
  const auto* in = static_cast<const uint8_t*>(bits);
  for (int y = 0; y < s.height() && left > 0; ++y) {
    size_t n = std::min(stride, left);
    std::memcpy(s.row(y), in, std::min(n, s.row_bytes()));
    in += n;
    left -= n;
    copied += n;
  }
  s.touch();
  return static_cast<LONG>(copied);
}

// Converts DIB rows pixel by pixel into the bitmap. `start` and `lines` count rows in the DIB's
// storage order, and `bits` points at row `start`, not at row 0. Returns the rows taken, including
// ones that fell outside the bitmap.
int SetDIBits(HDC handle, HBITMAP bitmap, UINT start, UINT lines, const void* bits, const BITMAPINFO* info,
              UINT usage) {
  auto b = bitmap_of(bitmap);
  auto dc = handle != 0 ? get_dc(handle) : nullptr;
  DibFormat f;
  if (!b || bits == nullptr || !read_dib_format(info, usage, dc.get(), &f)) return 0;
  // Must come before the next line, whose unsigned subtraction would otherwise wrap.
  if (start >= static_cast<UINT>(f.height)) return 0;
  lines = std::min<UINT>(lines, static_cast<UINT>(f.height) - start);
  // The bits hold only the given rows.
  DibFormat part = f;
  // The shortened height makes dib_source put the top row of a bottom-up band at the last supplied
  // row, not at the end of the whole DIB.
  part.height = static_cast<int>(lines);
  const uint8_t* base = static_cast<const uint8_t*>(bits);
  Surface& s = *b->surface;
  SourceImage src = dib_source(part, base);
  ToDest to;
  to.dst = &s;
  for (UINT i = 0; i < lines; ++i) {
    // DIB row index counted the DIB's own way (from the bottom when bottom-up).
    int dib_row = static_cast<int>(start + i);
    int dst_y = f.top_down ? dib_row : f.height - 1 - dib_row;
    if (dst_y < 0 || dst_y >= s.height()) continue;
    int src_y = f.top_down ? static_cast<int>(i) : static_cast<int>(lines) - 1 - static_cast<int>(i);
    const uint8_t* row = src.row(src_y);
    uint8_t* out = s.row(dst_y);
    int w = std::min(s.width(), f.width);
    for (int x = 0; x < w; ++x) {
      uint32_t c;
      if (f.bpp == 1) {
        c = src.rgb[(row[x >> 3] >> (7 - (x & 7))) & 1u];
      } else if (f.bpp == 8) {
        c = src.rgb[row[x]];
      } else {
        const uint8_t* p = row + static_cast<size_t>(x) * 3;
        // 24-bit pixels are stored blue, green, red; `c` has red in the high byte, like the
        // entries of src.rgb.
        c = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
      }
      write_pixel(out, s.bpp(), x, to(c));
    }
  }
  s.touch();
  return static_cast<int>(lines);
}

// Works in three stages by what the caller passes: a zero bit count fills in the header alone,
// null `bits` fills in header and colour table, and otherwise the rows are converted as well.
int GetDIBits(HDC handle, HBITMAP bitmap, UINT start, UINT lines, LPVOID bits, LPBITMAPINFO info, UINT usage) {
  auto b = bitmap_of(bitmap);
  if (!b || info == nullptr || info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER)) return 0;
  const Surface& s = *b->surface;
  BITMAPINFOHEADER& h = info->bmiHeader;
  if (h.biBitCount == 0) {
    // Only the header is asked for.
    h.biWidth = s.width();
    // The positive height reports the bitmap as bottom-up.
    h.biHeight = s.height();
    h.biPlanes = 1;
    h.biBitCount = static_cast<WORD>(s.bpp());
    h.biCompression = BI_RGB;
    h.biSizeImage = static_cast<DWORD>(((static_cast<size_t>(s.width()) * s.bpp() + 31) / 32) * 4 * s.height());
    h.biClrUsed = 0;
    h.biClrImportant = 0;
    return 1;
  }
  if (h.biBitCount != 1 && h.biBitCount != 8 && h.biBitCount != 24) return 0;
  if (usage != DIB_RGB_COLORS) return 0;
  int bpp = h.biBitCount;
  h.biPlanes = 1;
  h.biCompression = BI_RGB;
  if (h.biWidth <= 0) h.biWidth = s.width();
  if (h.biHeight == 0) h.biHeight = s.height();
  int height = h.biHeight < 0 ? -h.biHeight : h.biHeight;
  bool top_down = h.biHeight < 0;
  size_t stride = ((static_cast<size_t>(h.biWidth) * bpp + 31) / 32) * 4;
  h.biSizeImage = static_cast<DWORD>(stride * static_cast<size_t>(height));
  // The colour table: the bitmap's own for its depth, else black and white
  // or the default table.
  RGBQUAD* table = reinterpret_cast<RGBQUAD*>(reinterpret_cast<uint8_t*>(info) + h.biSize);
  std::array<RGBQUAD, 256> colours{};
  if (bpp <= 8) {
    if (s.bpp() == bpp) {
      colours = s.colors();
    } else if (bpp == 1) {
      colours[0] = {0, 0, 0, 0};
      colours[1] = {255, 255, 255, 0};
    } else {
      colours = default_color_table();
    }
    // Writes the full table for the depth, 2 or 256 entries, so the caller must have that much
    // room after the header.
    for (int i = 0; i < (1 << bpp); ++i) table[i] = colours[static_cast<size_t>(i)];
    h.biClrUsed = 0;
  }
  if (bits == nullptr) return 1;
  if (start >= static_cast<UINT>(height)) return 0;
  lines = std::min<UINT>(lines, static_cast<UINT>(height) - start);
  auto out_surface = Surface::make(1, 1, bpp);
  // Convert through a small surface of the output format for its colours.
  std::shared_ptr<Surface> conv = Surface::make(std::max(1, static_cast<int>(h.biWidth)), 1, bpp, 4);
  if (!conv) return 0;
  if (bpp <= 8) conv->set_colors(colours.data(), 0, 1 << bpp);
  SourceImage src = surface_source(s, nullptr);
  ToDest to;
  // ToDest takes the output format from a surface, so `conv` lends its depth and colour table. The
  // pixels go to the caller's buffer, not into `conv`.
  to.dst = conv.get();
  auto* out = static_cast<uint8_t*>(bits);
  for (UINT i = 0; i < lines; ++i) {
    int dib_row = static_cast<int>(start + i);
    // Counted from the requested height, not the bitmap's. For height 10 and start 2, the first
    // bottom-up row comes from bitmap row 7.
    int sy = top_down ? dib_row : height - 1 - dib_row;
    uint8_t* dst = out + stride * i;
    // Padding, columns beyond the bitmap's width and rows beyond its height thus come out as zero.
    std::memset(dst, 0, stride);
    if (sy < 0 || sy >= s.height()) continue;
    const uint8_t* row = src.row(sy);
    int w = std::min<int>(h.biWidth, s.width());
    // Equal depth and equal colours mean the stored bytes are already right and need no
    // conversion. For 1 bit the table was taken from the bitmap above, so it needs no comparison.
    if (bpp == s.bpp() && (bpp != 8 || std::memcmp(s.colors().data(), colours.data(), sizeof colours) == 0)) {
      std::memcpy(dst, row, std::min(stride, s.row_bytes()));
      continue;
    }
    for (int x = 0; x < w; ++x) {
      uint32_t c;
      if (s.bpp() == 1) {
        c = src.rgb[(row[x >> 3] >> (7 - (x & 7))) & 1u];
      } else if (s.bpp() == 8) {
        c = src.rgb[row[x]];
      } else {
        const uint8_t* p = row + static_cast<size_t>(x) * 3;
        c = (uint32_t{p[2]} << 16) | (uint32_t{p[1]} << 8) | p[0];
      }
      write_pixel(dst, bpp, x, to(c));
    }
  }
  (void)out_surface;
  (void)handle;
  return static_cast<int>(lines);
}

// Reads from the DIB section selected into the DC; other bitmaps and 24-bit ones give 0. The count
// is cut at the table's end: at 8 bits, start 250 and count 20 return 6.
UINT GetDIBColorTable(HDC handle, UINT start, UINT count, RGBQUAD* colours) {
  auto dc = get_dc(handle);
  if (!dc || colours == nullptr || !dc->state.bitmap || !dc->state.bitmap->dib_section) return 0;
  const Surface& s = *dc->state.bitmap->surface;
  if (s.bpp() > 8) return 0;
  UINT n = 1u << s.bpp();
  if (start >= n) return 0;
  count = std::min(count, n - start);
  for (UINT i = 0; i < count; ++i) colours[i] = s.colors()[start + i];
  return count;
}

UINT SetDIBColorTable(HDC handle, UINT start, UINT count, const RGBQUAD* colours) {
  auto dc = get_dc(handle);
  if (!dc || colours == nullptr || !dc->state.bitmap || !dc->state.bitmap->dib_section) return 0;
  Surface& s = *dc->state.bitmap->surface;
  if (s.bpp() > 8) return 0;
  UINT n = 1u << s.bpp();
  // Keeps n - start from wrapping below. For a 1-bit section, start 1 and count 5 change one
  // entry.
  if (start >= n) return 0;
  count = std::min(count, n - start);
  s.set_colors(colours, static_cast<int>(start), static_cast<int>(count));
  return count;
}

}  // extern "C"
