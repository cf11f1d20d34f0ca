#pragma once
// The device context a routine draws with: the one given, or else the
// window's own, got here and released when the routine ends.

#include "core/window_calls.h"
#include "win/ui/gdi.h"

namespace imglib {

class TargetDC {
 public:
  // With `prefer_window` the window's DC is taken whenever a window is
  // given; otherwise only when no DC is.
  TargetDC(HWND window, HDC dc, bool prefer_window = false) {
    if (window != 0 && (prefer_window || dc == 0)) {
      dc_ = ui::GetDC(window);
      window_ = window;
      owned_ = true;
    } else {
      dc_ = dc;
    }
  }
  ~TargetDC() {
    if (owned_ && dc_ != 0) ui::ReleaseDC(window_, dc_);
  }
  TargetDC(const TargetDC&) = delete;
  TargetDC& operator=(const TargetDC&) = delete;

  HDC get() const { return dc_; }

 private:
  HWND window_ = 0;
  HDC dc_ = 0;
  bool owned_ = false;
};

}  // namespace imglib
