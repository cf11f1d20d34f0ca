// Scroll bars: the scroll-bar control and the bars of windows.

#include <algorithm>

#include "../nonclient.h"
#include "control_draw.h"

namespace zwin::ui {
namespace {

constexpr UINT_PTR kRepeatTimer = 0x5C01;

struct BarState {
  ScrollBarState bar;
  int pressed = -1;  // the part held down
  bool tracking_thumb = false;
  int track_offset = 0;
};

bool vertical(HWND w) { return (window_style(w) & SBS_VERT) != 0; }

int clamp_pos(const ScrollBarState& s, int pos) {
  int top = s.max - std::max<int>(static_cast<int>(s.page) - 1, 0);
  return std::clamp(pos, s.min, std::max(s.min, top));
}

int apply_info(ScrollBarState& s, const SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    s.min = info.nMin;
    s.max = std::max(info.nMin, info.nMax);
  }
  if (info.fMask & SIF_PAGE) s.page = std::min<UINT>(info.nPage, static_cast<UINT>(s.max - s.min + 1));
  if (info.fMask & SIF_POS) s.pos = info.nPos;
  s.pos = clamp_pos(s, s.pos);
  return s.pos;
}

void fill_info(const ScrollBarState& s, SCROLLINFO* info) {
  if (info->fMask & SIF_RANGE) {
    info->nMin = s.min;
    info->nMax = s.max;
  }
  if (info->fMask & SIF_PAGE) info->nPage = s.page;
  if (info->fMask & SIF_POS) info->nPos = s.pos;
  if (info->fMask & SIF_TRACKPOS) info->nTrackPos = s.track_pos;
}

void send_scroll(HWND w, int code, int pos) {
  HWND parent = GetParent(w);
  if (parent == 0) return;
  SendMessageA(parent, vertical(w) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), static_cast<LPARAM>(w));
}

LRESULT CALLBACK scrollbar_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<BarState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      RECT r = client_rect(w);
      int part = scroll_bar_part(r, vertical(w), s->bar, p);
      if (part < 0) return 0;
      SetCapture(w);
      s->pressed = part;
      if (part == SB_THUMBTRACK) {
        s->tracking_thumb = true;
        s->bar.track_pos = s->bar.pos;
        return 0;
      }
      send_scroll(w, part, 0);
      SetTimer(w, kRepeatTimer, 400, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wparam == kRepeatTimer && s->pressed >= 0 && !s->tracking_thumb) {
        SetTimer(w, kRepeatTimer, 50, nullptr);
        send_scroll(w, s->pressed, 0);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (s->tracking_thumb) {
        RECT r = client_rect(w);
        int along = vertical(w) ? GET_Y_LPARAM(lparam) : GET_X_LPARAM(lparam);
        int pos = scroll_pos_at(r, vertical(w), s->bar, along);
        if (pos != s->bar.track_pos) {
          s->bar.track_pos = pos;
          send_scroll(w, SB_THUMBTRACK, pos);
        }
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
      if (s->pressed >= 0) {
        KillTimer(w, kRepeatTimer);
        if (GetCapture() == w) ReleaseCapture();
        bool thumb = s->tracking_thumb;
        s->pressed = -1;
        s->tracking_thumb = false;
        if (thumb && message == WM_LBUTTONUP) send_scroll(w, SB_THUMBPOSITION, s->bar.track_pos);
        send_scroll(w, SB_ENDSCROLL, 0);
      }
      return 0;
    case WM_KEYDOWN: {
      int code = -1;
      switch (wparam) {
        case VK_UP:
        case VK_LEFT: code = SB_LINEUP; break;
        case VK_DOWN:
        case VK_RIGHT: code = SB_LINEDOWN; break;
        case VK_PRIOR: code = SB_PAGEUP; break;
        case VK_NEXT: code = SB_PAGEDOWN; break;
        case VK_HOME: code = SB_TOP; break;
        case VK_END: code = SB_BOTTOM; break;
        default: return 0;
      }
      send_scroll(w, code, 0);
      send_scroll(w, SB_ENDSCROLL, 0);
      return 0;
    }
    case SBM_SETPOS: {
      int old = s->bar.pos;
      s->bar.pos = clamp_pos(s->bar, static_cast<int>(wparam));
      if (lparam) repaint(w);
      return old;
    }
    case SBM_GETPOS:
      return s->bar.pos;
    case SBM_SETRANGE:
    case SBM_SETRANGEREDRAW: {
      int old = s->bar.pos;
      SCROLLINFO info{sizeof info, SIF_RANGE, static_cast<int>(wparam), static_cast<int>(lparam), 0, 0, 0};
      apply_info(s->bar, info);
      if (message == SBM_SETRANGEREDRAW) repaint(w);
      return old;
    }
    case SBM_GETRANGE:
      if (wparam != 0) *reinterpret_cast<LPINT>(wparam) = s->bar.min;
      if (lparam != 0) *reinterpret_cast<LPINT>(lparam) = s->bar.max;
      return 0;
    case SBM_SETSCROLLINFO: {
      auto* info = reinterpret_cast<const SCROLLINFO*>(lparam);
      if (info == nullptr) return s->bar.pos;
      int pos = apply_info(s->bar, *info);
      if (wparam) repaint(w);
      return pos;
    }
    case SBM_GETSCROLLINFO: {
      auto* info = reinterpret_cast<SCROLLINFO*>(lparam);
      if (info == nullptr) return FALSE;
      fill_info(s->bar, info);
      return TRUE;
    }
    case SBM_ENABLE_ARROWS:
      s->bar.disabled_arrows = static_cast<UINT>(wparam);
      repaint(w);
      return TRUE;
    default:
      return default_control_proc(w, message, wparam, lparam, nullptr, [&](HDC dc) {
        control_colours(w, dc, WM_CTLCOLORSCROLLBAR);
        draw_scroll_bar(dc, client_rect(w), vertical(w), s->bar, IsWindowEnabled(w) != FALSE);
      });
  }
}

}  // namespace

void register_scrollbar_class() {
  register_control_class(WC_SCROLLBARA, scrollbar_proc, CS_DBLCLKS | CS_PARENTDC | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace zwin::ui

using namespace zwin::ui;

extern "C" {

int SetScrollInfo(HWND window, int bar, LPCSCROLLINFO info, BOOL redraw) {
  if (info == nullptr) return 0;
  if (bar == SB_CTL) return static_cast<int>(SendMessageA(window, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
  if (bar != SB_HORZ && bar != SB_VERT) return 0;
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return 0;
  ScrollBarState& s = bar == SB_VERT ? w->vscroll : w->hscroll;
  int pos = apply_info(s, *info);
  if (redraw) invalidate_frame(w);
  return pos;
}

BOOL GetScrollInfo(HWND window, int bar, LPSCROLLINFO info) {
  if (info == nullptr) return FALSE;
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageA(window, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)));
  if (bar != SB_HORZ && bar != SB_VERT) return FALSE;
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return FALSE;
  fill_info(bar == SB_VERT ? w->vscroll : w->hscroll, info);
  return TRUE;
}

int SetScrollPos(HWND window, int bar, int pos, BOOL redraw) {
  SCROLLINFO old{sizeof old, SIF_POS, 0, 0, 0, 0, 0};
  GetScrollInfo(window, bar, &old);
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, pos, 0};
  SetScrollInfo(window, bar, &info, redraw);
  return old.nPos;
}

int GetScrollPos(HWND window, int bar) {
  SCROLLINFO info{sizeof info, SIF_POS, 0, 0, 0, 0, 0};
  return GetScrollInfo(window, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND window, int bar, int min, int max, BOOL redraw) {
  SCROLLINFO info{sizeof info, SIF_RANGE, min, max, 0, 0, 0};
  SetScrollInfo(window, bar, &info, redraw);
  return TRUE;
}

BOOL GetScrollRange(HWND window, int bar, LPINT min, LPINT max) {
  SCROLLINFO info{sizeof info, SIF_RANGE, 0, 0, 0, 0, 0};
  if (!GetScrollInfo(window, bar, &info)) return FALSE;
  if (min != nullptr) *min = info.nMin;
  if (max != nullptr) *max = info.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show) {
  if (bar == SB_CTL) return ShowWindow(window, show ? SW_SHOW : SW_HIDE), TRUE;
  DWORD bits = bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : (WS_VSCROLL | WS_HSCROLL);
  DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  DWORD next = show ? (style | bits) : (style & ~bits);
  if (next != style) {
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(next));
    SetWindowPos(window, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return TRUE;
}

BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows) {
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageA(window, SBM_ENABLE_ARROWS, arrows, 0));
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return FALSE;
  if (bar == SB_VERT || bar == SB_BOTH) w->vscroll.disabled_arrows = arrows;
  if (bar == SB_HORZ || bar == SB_BOTH) w->hscroll.disabled_arrows = arrows;
  invalidate_frame(w);
  return TRUE;
}

}  // extern "C"
