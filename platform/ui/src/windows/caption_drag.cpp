// Moving a top-level window by its caption: the press captures the pointer
// and the window follows it until the release (or Escape puts it back).
// Nothing loops inside the press, so a thread that feeds its own input
// (the test automation) drives a move as a person's pointer does.

#include "caption_drag.h"

#include <map>
#include <mutex>

#include "../ui_core.h"

namespace zwin::ui {
namespace {

struct Drag {
  POINT start{};   // the pointer at the press, screen coordinates
  RECT origin{};   // the window's rectangle then
};

std::mutex g_mutex;
std::map<HWND, Drag>& drags() {
  static auto* d = new std::map<HWND, Drag>;
  return *d;
}

bool take_drag(HWND window, Drag* out) {
  std::lock_guard<std::mutex> lock(g_mutex);
  auto it = drags().find(window);
  if (it == drags().end()) return false;
  if (out != nullptr) *out = it->second;
  return true;
}

void end_drag(HWND window) {
  std::lock_guard<std::mutex> lock(g_mutex);
  drags().erase(window);
}

void place(HWND window, const Drag& d, POINT at) {
  SetWindowPos(window, 0, d.origin.left + at.x - d.start.x, d.origin.top + at.y - d.start.y, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace

void caption_drag_begin(HWND window, POINT screen) {
  RECT r{};
  if (!GetWindowRect(window, &r)) return;
  {
    std::lock_guard<std::mutex> lock(g_mutex);
    drags()[window] = Drag{screen, r};
  }
  SetCapture(window);
}

bool caption_drag_takes(HWND window, UINT message, WPARAM wparam) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_CAPTURECHANGED:
    case WM_NCDESTROY:
      break;
    default:
      return false;
  }
  Drag d;
  if (!take_drag(window, &d)) return false;
  switch (message) {
    case WM_MOUSEMOVE:
      place(window, d, cursor_position());
      return true;
    case WM_LBUTTONUP:
      place(window, d, cursor_position());
      end_drag(window);
      ReleaseCapture();
      return true;
    case WM_KEYDOWN:
      if (wparam != VK_ESCAPE) return false;
      place(window, d, d.start);
      end_drag(window);
      ReleaseCapture();
      return true;
    case WM_CAPTURECHANGED:
    case WM_NCDESTROY:
      end_drag(window);
      return false;
    default:
      return false;
  }
}

}  // namespace zwin::ui
