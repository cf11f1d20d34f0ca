#pragma once
// Helpers of the user-interface tests: a window class that records the
// messages it gets, and pixel checks of rasters.

#include <functional>
#include <string>
#include <vector>

#include "windows.h"

namespace uitest {

struct Received {
  HWND window;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// Every message of the recording class lands here.
std::vector<Received>& received();
// Messages of one kind to one window (0: any), in order.
std::vector<Received> received_of(UINT message, HWND window = 0);
// The messages of the list, in the order they came, to the window.
std::vector<UINT> sequence(HWND window, const std::vector<UINT>& of_interest);

// Handlers the tests put in for a message; the answer replaces
// DefWindowProc's.
using Handler = std::function<LRESULT(HWND, UINT, WPARAM, LPARAM)>;
void on(UINT message, Handler handler);
void clear_handlers();

// The recording class "UiTestWindow" (CS_DBLCLKS, white background).
const char* recording_class();
HWND make_top(const char* title = "Test", DWORD style = WS_OVERLAPPEDWINDOW | WS_VISIBLE, int w = 300, int h = 200);
HWND make_child(HWND parent, int id, int x, int y, int w, int h, DWORD style = WS_CHILD | WS_VISIBLE);

// Runs the thread's messages until none is left.
void pump();

// A 24-bit DIB section with a memory DC selected, white at the start.
struct Canvas {
  Canvas(int width, int height, int bpp = 24);
  ~Canvas();
  Canvas(const Canvas&) = delete;
  Canvas& operator=(const Canvas&) = delete;
  COLORREF at(int x, int y) const;
  // Pixels as text rows: '#' for the colour `ink`, '.' for anything else.
  std::vector<std::string> rows(COLORREF ink, int x0, int y0, int w, int h) const;
  HDC dc = 0;
  HBITMAP bitmap = 0;
  HGDIOBJ old = 0;
  void* bits = nullptr;
  int width;
  int height;
  int bpp;
};

}  // namespace uitest
