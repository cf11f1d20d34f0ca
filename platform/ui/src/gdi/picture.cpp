// Pictures of windows and bitmaps, and PNG files of them.

#include "win/ui/picture.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>

#include "../ui_core.h"
#include "gdi_object.h"
#include "surface.h"
#include "win/error.h"
#include "win/file_replacement.h"
#include "win/path.h"
#include "win/ui/png_link.h"

namespace zwin::ui {

namespace {

// Fills a top-down picture of blue, green, red bytes with no padding between rows. The area may
// reach past the surface: those pixels are skipped and keep the black of the assign. In a picture
// 5 wide, pixel (2, 1) starts at byte (1 x 5 + 2) x 3 = 21.
void copy_surface(const Surface& s, const RECT& area, Picture* out) {
  out->width = area.right - area.left;
  out->height = area.bottom - area.top;
  out->bgr.assign(static_cast<size_t>(out->width) * static_cast<size_t>(out->height) * 3, 0);
  for (int y = 0; y < out->height; ++y) {
    int sy = area.top + y;
    if (sy < 0 || sy >= s.height()) continue;
    for (int x = 0; x < out->width; ++x) {
      int sx = area.left + x;
      if (sx < 0 || sx >= s.width()) continue;
      COLORREF c = s.colour_of(s.get_pixel(sx, sy));
      BYTE* p = &out->bgr[(static_cast<size_t>(y) * static_cast<size_t>(out->width) + static_cast<size_t>(x)) * 3];
      p[0] = GetBValue(c);
      p[1] = GetGValue(c);
      p[2] = GetRValue(c);
    }
  }
}

}  // namespace

bool render_window(HWND window, Picture* picture) {
  if (picture == nullptr || !IsWindowVisible(window)) return false;
  // RDW_UPDATENOW has the window and its children painted before the call returns, so the backing
  // surface is current when it is copied. The lock is taken only after that, and the window is
  // then looked up afresh, since it may have gone in the meantime.
  RedrawWindow(window, nullptr, 0, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  UiLock lock(ui_mutex());
  Window* w = window_of_quiet(window);
  if (w == nullptr) return false;
  Window* top = top_level_of(w);
  if (!top->backing) return false;
  POINT o = window_origin_in_top(w);
  // The pixels lie in the top-level window's backing surface, so the window's size is placed at
  // its origin within that window.
  RECT area{o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top)};
  copy_surface(*top->backing, area, picture);
  return true;
}

bool render_bitmap(HBITMAP bitmap, Picture* picture) {
  auto b = get<Bitmap>(bitmap, OBJ_BITMAP);
  if (!b || picture == nullptr) return false;
  copy_surface(*b->surface, RECT{0, 0, b->surface->width(), b->surface->height()}, picture);
  return true;
}

namespace {

// libpng reports failures by longjmp: this frame holds nothing that needs
// destroying, so the jump skips no destructor.
bool write_png_rows(const PngCalls& lib, png_structp png, png_infop info, FILE* f, const Picture& picture,
                    png_bytep row, size_t row_bytes) {
  // setjmp returns 0 when first called. A libpng error in any call below comes back here with a
  // nonzero value, and the function reports failure.
  if (setjmp(lib.jump_buffer(png))) return false;
  lib.init_io(png, f);
  lib.set_IHDR(png, info, static_cast<png_uint_32>(picture.width), static_cast<png_uint_32>(picture.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  lib.write_info(png, info);
  for (int y = 0; y < picture.height; ++y) {
    const BYTE* src = &picture.bgr[static_cast<size_t>(y) * row_bytes];
    for (size_t x = 0; x < row_bytes; x += 3) {
      // The picture holds blue first and PNG wants red first. The swap goes through the row buffer
      // because the picture is const.
      row[x] = src[x + 2];
      row[x + 1] = src[x + 1];
      row[x + 2] = src[x];
    }
    lib.write_row(png, row);
  }
  lib.write_end(png, info);
  return true;
}

}  // namespace

// The picture is written beside the file and takes its place once whole
// (the platform's file replacement), so a writer killed or failing part way
// leaves the old file as it was.
bool save_png(const Picture& picture, const std::string& path) {
  // write_png_rows indexes bgr from width and height alone, so a size that disagrees with them
  // must be refused here.
  if (picture.width <= 0 || picture.height <= 0 ||
      picture.bgr.size() != static_cast<size_t>(picture.width) * static_cast<size_t>(picture.height) * 3) {
    return false;
  }
  const PngCalls* lib = png_calls();
  if (lib == nullptr) return false;
  std::string native = zwin::native_path(path.c_str());
  std::error_code ec;
  std::filesystem::create_directories(std::filesystem::path(native).parent_path(), ec);
  zwin::FileReplacement replacement(native.c_str());
  if (!replacement.ok()) return false;
  FILE* f = std::fopen(replacement.temporary().c_str(), "wb");
  if (f == nullptr) return zwin::fail_errno(errno);
  png_structp png = lib->create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png != nullptr ? lib->create_info_struct(png) : nullptr;
  bool written = png != nullptr && info != nullptr;
  // Cleared so that a value found after a failure comes from the writing. If it is still 0, EIO is
  // reported below.
  errno = 0;
  if (written) {
    // The buffer lives in this frame and not in the one that calls setjmp, so a jump cannot skip
    // its destructor.
    std::vector<png_byte> row(static_cast<size_t>(picture.width) * 3);
    written = write_png_rows(*lib, png, info, f, picture, row.data(), row.size());
  }
  // Saved at once, because the cleanup calls that follow may change errno.
  int error = written ? 0 : errno;
  lib->destroy_write_struct(&png, &info);
  // fclose writes out what is still buffered, so a write error may show up only here. The file
  // must also be closed before Commit puts it in place.
  const bool closed = std::fclose(f) == 0;
  if (!closed && error == 0) error = errno;
  // The last error says why, as on a full disk.
  if (!written || !closed) return zwin::fail_errno(error != 0 ? error : EIO);
  return replacement.Commit();
}

bool save_window_png(HWND window, const std::string& path) {
  Picture p;
  return render_window(window, &p) && save_png(p, path);
}

}  // namespace zwin::ui
