// The default handling of window messages.

#include <algorithm>
#include <cstring>

#include "caption_drag.h"
#include "controls/control_draw.h"
#include "gdi/gdi_object.h"
#include "nonclient.h"
#include "display_link.h"
#include "ui_core.h"
#include "win/ui/controls.h"
#include "win/ui/paint.h"

namespace zwin::ui {
namespace {

// Gives the fallback answer for window messages. DefWindowProcA first offers a few mouse, key,
// capture and destroy messages to the caption drag, then picks a case by message, and what has no
// work to do returns 0. Window state is looked up through window_of_quiet under the UI mutex, and
// a null window is tolerated there. Cases that go on to send messages or fill with a brush copy
// what they need in an inner block first, so the mutex is free before other window procedures run.
void shrink_by_frame(HWND window, RECT* r) {
  DWORD style, ex_style;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(window);
    if (w == nullptr) return;
    style = w->style;
    ex_style = w->ex_style;
  }
  RECT in = frame_insets(style, ex_style);
  r->left += in.left;
  r->top += in.top;
  r->right -= in.right;
  r->bottom -= in.bottom;
  // A window smaller than its frame becomes an empty rectangle, not an inverted one: with width 4
  // and insets of 3 on both sides, left is 3 and right is 1, so right is raised to 3.
  if (r->right < r->left) r->right = r->left;
  if (r->bottom < r->top) r->bottom = r->top;
}

// Copies the text under the mutex and writes the caller's buffer after releasing it. The size
// includes the terminator: "Button" into 5 bytes gives "Butt" and returns 4.
LRESULT get_text(HWND window, WPARAM size, LPARAM buffer) {
  // Rejecting size 0 also keeps the size - 1 below from wrapping to a huge count.
  if (buffer == 0 || size == 0) return 0;
  std::string text;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(window);
    if (w == nullptr) return 0;
    text = w->text;
  }
  auto* out = reinterpret_cast<char*>(buffer);
  size_t n = std::min(text.size(), static_cast<size_t>(size) - 1);
  std::memcpy(out, text.data(), n);
  out[n] = '\0';
  return static_cast<LRESULT>(n);
}

// Turns one press on a window's own scroll bar into two messages to that window: the part that was
// hit, then SB_ENDSCROLL. A press on the thumb is not followed as a drag; it is reported as a
// single SB_THUMBPOSITION.
void nc_scroll(HWND window, int hit, POINT screen) {
  int bar = hit == HTVSCROLL ? SB_VERT : SB_HORZ;
  RECT r;
  ScrollBarState s;
  POINT p;
  {
    UiLock lock(ui_mutex());
    Window* w = window_of_quiet(window);
    if (w == nullptr) return;
    r = scroll_bar_rect(w, bar);
    s = bar == SB_VERT ? w->vscroll : w->hscroll;
    RECT wr = window_screen_rect(w);
    // The bar's rectangle is relative to the window's corner, so the point must be too: screen
    // (110, 220) in a window at (100, 200) becomes (10, 20).
    p = POINT{screen.x - wr.left, screen.y - wr.top};
  }
  int part = scroll_bar_part(r, bar == SB_VERT, s, p);
  if (part < 0) return;
  UINT msg = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  if (part == SB_THUMBTRACK) {
    int pos = scroll_pos_at(r, bar == SB_VERT, s, bar == SB_VERT ? p.y - r.top : p.x - r.left);
    SendMessageA(window, msg, MAKEWPARAM(SB_THUMBPOSITION, pos), 0);
  } else {
    SendMessageA(window, msg, MAKEWPARAM(part, 0), 0);
  }
  SendMessageA(window, msg, MAKEWPARAM(SB_ENDSCROLL, 0), 0);
}

}  // namespace
}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
    case WM_KEYDOWN:
    case WM_CAPTURECHANGED:
    case WM_NCDESTROY:
      // A true result means the drag consumed the message; otherwise it goes on to the normal
      // handling below.
      if (caption_drag_message(window, message, wparam)) return 0;
      break;
    default:
      break;
  }
  switch (message) {
    case WM_NCCREATE: {
      auto* cs = reinterpret_cast<CREATESTRUCTA*>(lparam);
      UiLock lock(ui_mutex());
      Window* w = window_of_quiet(window);
      // The name may be a resource number packed into the pointer, which must not be read as a
      // string.
      if (w != nullptr && cs != nullptr && cs->lpszName != nullptr && !IS_INTRESOURCE(cs->lpszName)) {
        w->text = cs->lpszName;
      }
      return TRUE;
    }
    case WM_NCCALCSIZE: {
      if (lparam == 0) return 0;
      // With wparam set, lparam points to a larger structure whose first rectangle is the proposed
      // window; otherwise it is a bare RECT. Either is shrunk in place to the client area.
      RECT* r = wparam ? &reinterpret_cast<NCCALCSIZE_PARAMS*>(lparam)->rgrc[0] : reinterpret_cast<RECT*>(lparam);
      shrink_by_frame(window, r);
      return 0;
    }
    case WM_NCHITTEST:
      // These macros keep the sign, which matters for points left of or above the primary screen's
      // origin.
      return nc_hit_test(window, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
    case WM_NCPAINT: {
      HDC dc = GetWindowDC(window);
      paint_frame(window, dc);
      ReleaseDC(window, dc);
      return 0;
    }
    case WM_NCACTIVATE: {
      UiLock lock(ui_mutex());
      if (Window* w = window_of_quiet(window)) invalidate_frame(w);
      return TRUE;
    }
    case WM_PAINT: {
      PAINTSTRUCT ps;
      // The empty pair validates the update region; without it WM_PAINT would keep being
      // generated.
      BeginPaint(window, &ps);
      EndPaint(window, &ps);
      return 0;
    }
    case WM_ERASEBKGND: {
      HBRUSH brush = 0;
      {
        UiLock lock(ui_mutex());
        Window* w = window_of_quiet(window);
        if (w == nullptr || !w->cls) return 0;
        brush = w->cls->background;
      }
      // Returning 0 reports the background as not erased.
      if (brush == 0) return 0;
      RECT r = client_rect(window);
      FillRect(static_cast<HDC>(wparam), &r, brush);
      return 1;
    }
    case WM_SETTEXT: {
      UiLock lock(ui_mutex());
      Window* w = window_of_quiet(window);
      if (w == nullptr) return FALSE;
      const char* text = reinterpret_cast<const char*>(lparam);
      w->text = text != nullptr ? text : "";
      // WS_CAPTION is made of two bits, so the test needs equality: a window with only a border
      // must not count as captioned.
      if ((w->style & WS_CAPTION) == WS_CAPTION) invalidate_frame(w);
      display_note(w);
      return TRUE;
    }
    case WM_GETTEXT:
      return get_text(window, wparam, lparam);
    case WM_GETTEXTLENGTH: {
      UiLock lock(ui_mutex());
      Window* w = window_of_quiet(window);
      return w != nullptr ? static_cast<LRESULT>(w->text.size()) : 0;
    }
    case WM_CLOSE:
      DestroyWindow(window);
      return 0;
    case WM_SYSCOMMAND:
      // The low four bits of a system command are reserved, so 0xF063 still counts as SC_CLOSE
      // (0xF060). WM_CLOSE is sent, not acted on here, so the window's own procedure can refuse to
      // close.
      if ((wparam & 0xFFF0) == SC_CLOSE) SendMessageA(window, WM_CLOSE, 0, 0);
      return 0;
    case WM_WINDOWPOSCHANGED: {
      auto* pos = reinterpret_cast<WINDOWPOS*>(lparam);
      if (pos == nullptr) return 0;
      RECT client{};
      POINT origin{};
      {
        UiLock lock(ui_mutex());
        Window* w = window_of_quiet(window);
        if (w == nullptr) return 0;
        client = w->client;
        origin = POINT{w->rect.left + client.left, w->rect.top + client.top};
      }
      // Bit 0x1000 in the flags suppresses WM_MOVE and bit 0x0800 suppresses WM_SIZE. A window
      // procedure that handles this message without passing it on gets neither from here.
      if (!(pos->flags & 0x1000)) SendMessageA(window, WM_MOVE, 0, MAKELPARAM(origin.x, origin.y));
      if (!(pos->flags & 0x0800)) {
        SendMessageA(window, WM_SIZE, SIZE_RESTORED,
                     MAKELPARAM(client.right - client.left, client.bottom - client.top));
      }
      return 0;
    }
    case WM_ACTIVATE:
      if (LOWORD(wparam) != WA_INACTIVE) {
        HWND focus = GetFocus();
        // Focus already inside the window stays where it is; otherwise activation would take it
        // away from a child control.
        if (focus == 0 || (focus != window && !IsChild(window, focus))) SetFocus(window);
      }
      return 0;
    case WM_MOUSEACTIVATE: {
      HWND parent = 0;
      {
        UiLock lock(ui_mutex());
        Window* w = window_of_quiet(window);
        if (w != nullptr && (w->style & WS_CHILD) && w->parent != nullptr) parent = w->parent->handle;
      }
      if (parent != 0) {
        // The parent's nonzero answer wins. If the parent also passes the message here, the
        // question climbs to its own parent in turn.
        LRESULT r = SendMessageA(parent, WM_MOUSEACTIVATE, wparam, lparam);
        if (r != 0) return r;
      }
      return MA_ACTIVATE;
    }
    case WM_CANCELMODE:
      // Only a window that holds the capture gives it up, so another window's capture is left
      // alone.
      if (GetCapture() == window) ReleaseCapture();
      return 0;
    case WM_SETREDRAW: {
      UiLock lock(ui_mutex());
      Window* w = window_of_quiet(window);
      if (w == nullptr) return 0;
      bool on = wparam != 0;
      // The layout is reported as changed only on a real switch, so repeating the same setting has
      // no effect.
      if (w->redraw != on) {
        w->redraw = on;
        layout_changed();
      }
      return 0;
    }
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
      // The colours are set on the control's own device context, and the returned brush fills its
      // background. System colour brushes belong to the system and must not be deleted.
      HDC dc = static_cast<HDC>(wparam);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
      return static_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
      HDC dc = static_cast<HDC>(wparam);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_WINDOW));
      return static_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_CTLCOLORSCROLLBAR: {
      HDC dc = static_cast<HDC>(wparam);
      SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
      SetBkColor(dc, GetSysColor(COLOR_SCROLLBAR));
      return static_cast<LRESULT>(GetSysColorBrush(COLOR_SCROLLBAR));
    }
    case WM_NCLBUTTONDOWN:
    case WM_NCLBUTTONDBLCLK:
      if (wparam == HTVSCROLL || wparam == HTHSCROLL) {
        nc_scroll(window, static_cast<int>(wparam), POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      } else if (wparam == HTCLOSE) {
        // Going through WM_SYSCOMMAND gives the window a chance to intercept the command before
        // WM_CLOSE is sent.
        SendMessageA(window, WM_SYSCOMMAND, SC_CLOSE, lparam);
      } else if (wparam == HTCAPTION && message == WM_NCLBUTTONDOWN && !(GetWindowLongA(window, GWL_STYLE) & WS_CHILD)) {
        // Only a single press on a window without WS_CHILD starts a drag; a double click on the
        // caption does nothing here.
        caption_drag_begin(window, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      }
      return 0;
    case WM_SHOWWINDOW:
    case WM_GETDLGCODE:
    case WM_GETFONT:
    case WM_SETFONT:
    default:
      return 0;
  }
}

}  // extern "C"
