#pragma once
// Drawing pieces the controls and window frames share, in the system
// colours, and the messages every control answers alike.

#include <string>

#include "../ui_core.h"
#include "win/ui/gdi.h"
#include "win/ui/dialog.h"
#include "win/ui/text.h"

namespace zwin::ui {

struct ScrollBarState;

// Fills a rectangle with a system colour.
void fill_sys(HDC dc, const RECT& r, int colour);
// A button face: raised (pushed: sunken and flat), with the default
// button's black frame when asked.
void draw_button_face(HDC dc, RECT r, bool pushed, bool default_button);
// A small filled triangle pointing left, up, right or down (0 to 3).
void draw_arrow(HDC dc, const RECT& box, int direction, bool enabled);
// A scroll bar in a rectangle: arrows, track and thumb for the state.
void draw_scroll_bar(HDC dc, const RECT& r, bool vertical, const ScrollBarState& s, bool enabled);
// The part of a scroll bar at a point: SB_LINEUP, SB_LINEDOWN, SB_PAGEUP,
// SB_PAGEDOWN, SB_THUMBTRACK (the thumb) or -1.
int scroll_bar_part(const RECT& r, bool vertical, const ScrollBarState& s, POINT p);
// The thumb's rectangle and the position for a point along the track.
RECT scroll_thumb(const RECT& r, bool vertical, const ScrollBarState& s);
int scroll_pos_at(const RECT& r, bool vertical, const ScrollBarState& s, int along);
// A check box square (13 x 13) with its mark (0, 1, 2 grayed).
void draw_check_box(HDC dc, int x, int y, int state, bool enabled, bool pushed);
// A radio button circle (12 x 12) with its dot.
void draw_radio(HDC dc, int x, int y, bool checked, bool enabled, bool pushed);
// Text with '&' prefixes, disabled as engraved gray.
void draw_label(HDC dc, const std::string& text, RECT r, UINT format, bool enabled);
// The font a control draws with: its WM_SETFONT font or the system font.
HFONT control_font(HFONT font);

// A control's state kept with its window; the procedure holds a reference
// for the length of each message, so the window may go meanwhile.
template <class T>
std::shared_ptr<T> control_state(HWND window) {
  UiLock lock(ui_mutex());
  Window* w = window_of_quiet(window);
  if (w == nullptr) return nullptr;
  if (!w->control) w->control = std::make_shared<T>();
  return std::static_pointer_cast<T>(w->control);
}

DWORD window_style(HWND window);
RECT client_rect(HWND window);
// Sends WM_CTLCOLORxxx to the parent and sets up the DC; the brush.
HBRUSH control_colours(HWND window, HDC dc, UINT message);
// Invalidates a control unless its redraw is off.
void repaint(HWND window, bool erase = true);

// Registers one of the platform's control classes.
void register_control_class(LPCSTR name, WNDPROC proc, UINT style);

// What is left of a control's messages after its own: WM_SETFONT (kept in
// `*font`, repainting when asked) and WM_GETFONT for a control with text
// (`font` not null), WM_ENABLE (a repaint), WM_ERASEBKGND (the paint covers
// every pixel) and WM_PAINT through `paint(dc)`; the rest goes to
// DefWindowProc.
template <class Paint>
LRESULT default_control_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam, HFONT* font, Paint&& paint) {
  switch (message) {
    case WM_SETFONT:
      if (font == nullptr) break;
      *font = static_cast<HFONT>(wparam);
      if (lparam) repaint(w);
      return 0;
    case WM_GETFONT:
      if (font == nullptr) break;
      return static_cast<LRESULT>(*font);
    case WM_ENABLE:
      repaint(w);
      return 0;
    case WM_ERASEBKGND:
      return 1;
    case WM_PAINT: {
      PAINTSTRUCT ps;
      HDC dc = BeginPaint(w, &ps);
      paint(dc);
      EndPaint(w, &ps);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcA(w, message, wparam, lparam);
}

}  // namespace zwin::ui
