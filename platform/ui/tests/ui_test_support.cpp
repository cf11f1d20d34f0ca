/*
 * Records the messages that reach the test windows and gives tests a bitmap to draw on and read
 * back. Windows from make_top and make_child share one class, whose procedure adds each message of
 * the recording thread to the list behind received() and then calls the handler set with on(), or
 * DefWindowProcA if there is none. List and handlers belong to the whole process and last until
 * cleared, so tests clear them between runs. Canvas stands apart: it owns a memory DC and its
 * bitmap, white at first.
 */
#include "ui_test_support.h"

#include <map>

#include "win/ui/automation.h"


namespace uitest {

namespace {

std::map<UINT, Handler>& handlers() {
  static std::map<UINT, Handler> h;
  return h;
}

// The thread that records; windows of other threads are not recorded.
DWORD recording_thread() {
  // Fixed by the first call. recording_class makes that call, so the thread that first creates a
  // test window is the one recorded.
  static DWORD id = GetCurrentThreadId();
  return id;
}

LRESULT CALLBACK record_proc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  if (GetCurrentThreadId() != recording_thread()) return DefWindowProcA(window, message, wparam, lparam);
  // Recorded before the handler runs, so messages that the handler itself causes come later in the
  // list.
  received().push_back({window, message, wparam, lparam});
  auto it = handlers().find(message);
  if (it != handlers().end()) return it->second(window, message, wparam, lparam);
  return DefWindowProcA(window, message, wparam, lparam);
}

}  // namespace

std::vector<Received>& received() {
  static std::vector<Received> r;
  return r;
}

std::vector<Received> received_of(UINT message, HWND window) {
  std::vector<Received> out;
  for (const Received& r : received()) {
    // Window 0 matches every window.
    if (r.message == message && (window == 0 || r.window == window)) out.push_back(r);
  }
  return out;
}

// The result follows the order of arrival, not that of of_interest.
std::vector<UINT> sequence(HWND window, const std::vector<UINT>& of_interest) {
  std::vector<UINT> out;
  for (const Received& r : received()) {
    if (r.window != window) continue;
    for (UINT m : of_interest) {
      if (r.message == m) out.push_back(m);
    }
  }
  return out;
}

void on(UINT message, Handler handler) { handlers()[message] = std::move(handler); }
void clear_handlers() { handlers().clear(); }

const char* recording_class() {
  recording_thread();
  // The static's initializer runs once, so the class is registered only on the first call.
  static bool registered = [] {
    WNDCLASSA wc{};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = record_proc;
    wc.cbWndExtra = 16;
    wc.cbClsExtra = 8;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = "UiTestWindow";
    return RegisterClassA(&wc) != 0;
  }();
  (void)registered;
  return "UiTestWindow";
}

HWND make_top(const char* title, DWORD style, int w, int h) {
  return CreateWindowExA(0, recording_class(), title, style, 10, 10, w, h, 0, 0, GetModuleHandleA(nullptr), nullptr);
}

HWND make_child(HWND parent, int id, int x, int y, int w, int h, DWORD style) {
  return CreateWindowExA(0, recording_class(), "child", style, x, y, w, h, parent, static_cast<HMENU>(id),
                         GetModuleHandleA(nullptr), nullptr);
}

void pump() { zwin::automation::settle(); }

Canvas::Canvas(int w, int h, int b) : width(w), height(h), bpp(b) {
  // BITMAPINFO declares a single colour, so room is made for the 256 an 8-bit bitmap needs.
  std::vector<uint8_t> info(sizeof(BITMAPINFOHEADER) + 256 * sizeof(RGBQUAD));
  auto* bi = reinterpret_cast<BITMAPINFO*>(info.data());
  bi->bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi->bmiHeader.biWidth = w;
  // A negative height puts the top row first in bits.
  bi->bmiHeader.biHeight = -h;
  bi->bmiHeader.biPlanes = 1;
  bi->bmiHeader.biBitCount = static_cast<WORD>(b);
  // Index 1 is white at 1 bit, and index i is the grey (i, i, i) at 8 bits; other depths get no
  // colour table.
  if (b == 1) {
    bi->bmiColors[0] = {0, 0, 0, 0};
    bi->bmiColors[1] = {255, 255, 255, 0};
  } else if (b == 8) {
    for (int i = 0; i < 256; ++i) {
      BYTE v = static_cast<BYTE>(i);
      bi->bmiColors[i] = {v, v, v, 0};
    }
  }
  dc = CreateCompatibleDC(0);
  bitmap = CreateDIBSection(dc, bi, DIB_RGB_COLORS, &bits, 0, 0);
  old = SelectObject(dc, bitmap);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
}

Canvas::~Canvas() {
  // The bitmap must leave the DC before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(bitmap);
  DeleteDC(dc);
}

COLORREF Canvas::at(int x, int y) const { return GetPixel(dc, x, y); }

std::vector<std::string> Canvas::rows(COLORREF ink, int x0, int y0, int w, int h) const {
  std::vector<std::string> out;
  for (int y = y0; y < y0 + h; ++y) {
    std::string row;
    for (int x = x0; x < x0 + w; ++x) row += at(x, y) == ink ? '#' : '.';
    out.push_back(row);
  }
  return out;
}

}  // namespace uitest
