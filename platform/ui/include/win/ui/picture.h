#pragma once
// Pictures of windows and bitmaps: a window with its children and frame, as
// it paints itself, in a 24-bit raster that can be saved as a PNG file, so
// that a test, a developer or a reviewer can look at a dialog.

#include <string>
#include <vector>

#include "win/ui/types.h"

namespace zwin::ui {

// A 24-bit raster: rows top-down, 3 bytes a pixel in blue, green, red order,
// no padding.
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<BYTE> bgr;

  // RGB() of a pixel; CLR_INVALID outside.
  COLORREF pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return CLR_INVALID;
    const BYTE* p = &bgr[(static_cast<size_t>(y) * width + x) * 3];
    return RGB(p[2], p[1], p[0]);
  }
};

// Paints what is pending of a visible window and its children (frame
// included) and copies it. false for a bad or hidden window.
WINUSERAPI bool render_window(HWND window, Picture* picture);
// The pixels of a bitmap converted to 24 bits.
WINUSERAPI bool render_bitmap(HBITMAP bitmap, Picture* picture);
// Writes an 8-bit RGB PNG (a Windows or native path; its folder is made).
// false, with the last error set (ERROR_DISK_FULL on a full disk), when it
// cannot be written whole; the file then stays as it was.
WINUSERAPI bool save_png(const Picture& picture, const std::string& path);
WINUSERAPI bool save_window_png(HWND window, const std::string& path);

}  // namespace zwin::ui
