// The gauge window class: a progress bar with its position as a label.

#include <algorithm>
#include <cstdio>
#include <memory>

#include "internal.h"

using namespace zd;

namespace {

// Draws a progress bar whose state lives in a heap object, one per window, with its pointer in the
// window's extra bytes. WM_CREATE makes the object with the colours chosen at class registration,
// and WM_DESTROY frees it. Messages that set the range, position or direction store the value and
// repaint before they return. Painting divides the inner area into a filled and an empty part and
// writes the label over both. The class has to be registered before a gauge can be created.
struct GaugeState {
  WORD range = 100;
  WORD position = 0;
  WORD direction = ZVG_FILL_LEFT;
  WORD extra1 = 0;
  WORD extra2 = 0;
  HFONT font = 0;  // 0: the stock system font
  COLORREF fill = 0;
  COLORREF background = 0;
};

// The colours of new gauges, chosen from the display when the class is
// registered.
COLORREF g_fill = 0xFF0000;
COLORREF g_background = 0xFFFFFF;

GaugeState* state_of(HWND gauge) { return reinterpret_cast<GaugeState*>(GetWindowLongPtrA(gauge, 0)); }

// Repaints at once, so a gauge moves while its thread is busy with the work
// it shows.
void repaint_now(HWND gauge, bool inner) {
  RECT area;
  GetClientRect(gauge, &area);
  // Keeps the frame, which the values do not change, out of the repaint.
  if (inner) InflateRect(&area, -2, -2);
  InvalidateRect(gauge, &area, FALSE);
  UpdateWindow(gauge);
}

// The filled and the empty part of the inner rectangle. The width (or
// height) of the filled part is position * size / range; the product is
// taken in 32 bits, so a wide gauge with a large range fills right.
void split(const GaugeState& s, const RECT& inner, RECT* filled, RECT* empty) {
  // A range of 0 would divide by zero and a position above the range would overrun the bar, so
  // both are limited for drawing while the stored values stay.
  const DWORD range = s.range != 0 ? s.range : 1;
  const DWORD position = std::min<DWORD>(s.position, range);
  const int width = inner.right - inner.left;
  const int height = inner.bottom - inner.top;
  // With range 100, position 30 and a width of 200 this gives 60: the default direction fills the
  // left 60 pixels and leaves 140 empty.
  const int across = static_cast<int>(position * static_cast<DWORD>(width) / range);
  const int up = static_cast<int>(position * static_cast<DWORD>(height) / range);
  *filled = inner;
  *empty = inner;
  switch (s.direction) {
    case ZVG_FILL_RIGHT:
      filled->left = inner.right - across;
      empty->right = filled->left;
      break;
    case ZVG_FILL_BOTTOM:
      filled->top = inner.bottom - up;
      empty->bottom = filled->top;
      break;
    case ZVG_FILL_TOP:
      filled->bottom = inner.top + up;
      empty->top = filled->bottom;
      break;
    default:
      filled->right = inner.left + across;
      empty->left = filled->right;
      break;
  }
}

void paint(HWND gauge, const GaugeState& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(gauge, &ps);
  HGDIOBJ oldFont = SelectObject(dc, s.font != 0 ? s.font : GetStockObject(SYSTEM_FONT));
  SetTextColor(dc, s.fill);
  SetBkColor(dc, s.background);
  RECT inner;
  GetClientRect(gauge, &inner);
  FrameRect(dc, &inner, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  InflateRect(&inner, -1, -1);
  RECT filled, empty;
  split(s, inner, &filled, &empty);

  const DWORD range = s.range != 0 ? s.range : 1;
  char label[16];
  const int length = std::snprintf(label, sizeof label, "%u%%", static_cast<unsigned>(std::min<DWORD>(s.position, range)));
  SIZE extent{};
  GetTextExtentPoint32A(dc, label, length, &extent);
  // The 1 added is the frame's width, as inner starts at 1: a client area 102 wide and a label 20
  // wide give (100 - 20) / 2 + 1 = 41.
  const int x = (inner.right - inner.left - extent.cx) / 2 + 1;
  const int y = (inner.bottom - inner.top - extent.cy) / 2 + 1;
  // The label once over each part, in the other part's colours.
  ExtTextOutA(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &empty, label, static_cast<UINT>(length), nullptr);
  // Swapping the colours lets a label that crosses the edge change colour there; ETO_OPAQUE also
  // paints the bar itself.
  SetTextColor(dc, s.background);
  SetBkColor(dc, s.fill);
  ExtTextOutA(dc, x, y, ETO_CLIPPED | ETO_OPAQUE, &filled, label, static_cast<UINT>(length), nullptr);
  SelectObject(dc, oldFont);
  EndPaint(gauge, &ps);
}

// The messages that read or set a value.
LRESULT value_message(HWND gauge, GaugeState& s, UINT message, WPARAM wParam, LPARAM lParam) {
  const auto word = static_cast<WORD>(wParam);
  switch (message) {
    case ZVG_SETRANGE: s.range = word; repaint_now(gauge, true); return 0;
    case ZVG_GETRANGE: return s.range;
    case ZVG_SETPOS: s.position = word; repaint_now(gauge, true); return 0;
    case ZVG_GETPOS: return s.position;
    case ZVG_SETORIENT: s.direction = word; repaint_now(gauge, true); return 0;
    case ZVG_GETORIENT: return s.direction;
    // Colours are stored without a repaint and show at the next one.
    case ZVG_SETFILLCOLOR: s.fill = static_cast<COLORREF>(lParam); return 0;
    case ZVG_GETBKCOLOR: return s.background;
    case ZVG_SETBKCOLOR: s.background = static_cast<COLORREF>(lParam); return 0;
    case ZVG_GETFILLCOLOR: return s.fill;
    case ZVG_SETEXTRA1: s.extra1 = word; repaint_now(gauge, false); return 0;
    case ZVG_GETEXTRA1: return s.extra1;
    case ZVG_SETEXTRA2: s.extra2 = word; repaint_now(gauge, false); return 0;
    case ZVG_GETEXTRA2: return s.extra2;
    // The sum wraps at 16 bits, so a negative step works: 50 plus 0xFFF6 (-10) gives 40.
    case ZVG_DELTAPOS: s.position = static_cast<WORD>(s.position + word); repaint_now(gauge, true); return 0;
    default: return 0;
  }
}

LRESULT CALLBACK gauge_proc(HWND gauge, UINT message, WPARAM wParam, LPARAM lParam) {
  GaugeState* s = state_of(gauge);
  switch (message) {
    case WM_CREATE: {
      auto made = std::make_unique<GaugeState>();
      made->fill = g_fill;
      made->background = g_background;
      SetWindowLongPtrA(gauge, 0, reinterpret_cast<LONG_PTR>(made.release()));
      return 0;
    }
    case WM_DESTROY:
      // The slot is cleared before the object is freed, so messages that still come find no state
      // and go to DefWindowProcA.
      SetWindowLongPtrA(gauge, 0, 0);
      std::unique_ptr<GaugeState>{s};
      return 0;
    default:
      break;
  }
  // Messages such as WM_NCCREATE arrive before WM_CREATE, when there is no state yet.
  if (s == nullptr) return DefWindowProcA(gauge, message, wParam, lParam);
  if (message >= ZVG_SETRANGE && message <= ZVG_DELTAPOS) return value_message(gauge, *s, message, wParam, lParam);
  switch (message) {
    case WM_PAINT:
      paint(gauge, *s);
      return 0;
    case WM_SETFONT:
      // Only the handle is kept and the gauge does not delete it, so the font has to live as long
      // as the gauge uses it.
      s->font = static_cast<HFONT>(wParam);
      if (lParam != 0) repaint_now(gauge, false);
      return 0;
    case WM_GETFONT:
      return s->font;
    default:
      return DefWindowProcA(gauge, message, wParam, lParam);
  }
}

}  // namespace

ZERR ZDGaugeClassRegister(HINSTANCE instance) {
  HDC screen = GetDC(0);
  if (screen == 0) return kGdiFailed;
  // One bit in one plane leaves only two colours, so the bar is drawn white on black there instead
  // of blue on white.
  const bool monochrome = GetDeviceCaps(screen, BITSPIXEL) == 1 && GetDeviceCaps(screen, PLANES) == 1;
  ReleaseDC(0, screen);
  g_fill = monochrome ? 0xFFFFFF : 0xFF0000;
  g_background = monochrome ? 0x000000 : 0xFFFFFF;

  WNDCLASSA wc{};
  wc.style = CS_HREDRAW | CS_VREDRAW;
  wc.lpfnWndProc = gauge_proc;
  // Room for the state pointer that state_of reads at offset 0.
  wc.cbWndExtra = sizeof(GaugeState*);
  wc.hInstance = instance;
  wc.hCursor = LoadCursorA(0, IDC_ARROW);
  wc.hbrBackground = static_cast<HBRUSH>(COLOR_WINDOW + 1);
  wc.lpszClassName = ZD_GAUGE_CLASS;
  // A class that is already registered counts as success, so a repeated call does no harm.
  if (RegisterClassA(&wc) == 0 && GetLastError() != ERROR_CLASS_ALREADY_EXISTS) return kGdiFailed;
  return ZERR_OK;
}
