// Scroll bars: the scroll-bar control and the bars of windows.

#include <algorithm>

#include "../message_table.h"
#include "../windows/nonclient.h"
#include "control_draw.h"

namespace zwin::ui {
namespace {

// Runs the scroll-bar control and the scroll functions for both that control and the bars in a
// window's frame. User input does not move the control's position: it is reported to the parent as
// WM_HSCROLL or WM_VSCROLL, and the parent answers by setting a new position. The functions below
// forward SB_CTL to the control as SBM_ messages and work on the Window's own bar state under
// ui_mutex otherwise. Setting range, page or position by SCROLLINFO ends in apply_info on either
// path, so both kinds of bar follow the same limits.
constexpr UINT_PTR kRepeatTimer = 0x5C01;

struct BarState {
  ScrollBarState bar;
  // -1 while nothing is held; otherwise the part's code, which is also the SB_ code sent to the
  // parent.
  int pressed = -1;  // the part held down
  bool tracking_thumb = false;
  int track_offset = 0;
};

bool vertical(HWND w) { return (window_style(w) & SBS_VERT) != 0; }

int clamp_pos(const ScrollBarState& s, int pos) {
  // The last position is the one that shows the final page: 0 to 100 with a page of 10 stops at
  // 91. A page of 0 counts as 1, which leaves max itself reachable.
  int top = s.max - std::max<int>(static_cast<int>(s.page) - 1, 0);
  // A range set without a page can leave the old page larger than the range, which puts top below
  // min; the inner max keeps the clamp's bounds in order.
  return std::clamp(pos, s.min, std::max(s.min, top));
}

// The order matters: the page is limited by the new range, and the position by both. The position
// is clamped even when the mask leaves it out, since a smaller range or a larger page may have
// pushed it outside. Returns the position that results.
int apply_info(ScrollBarState& s, const SCROLLINFO& info) {
  if (info.fMask & SIF_RANGE) {
    s.min = info.nMin;
    s.max = std::max(info.nMin, info.nMax);
  }
  // No page is larger than the count of positions, which is 101 for 0 to 100.
  if (info.fMask & SIF_PAGE) s.page = std::min<UINT>(info.nPage, static_cast<UINT>(s.max - s.min + 1));
  if (info.fMask & SIF_POS) s.pos = info.nPos;
  s.pos = clamp_pos(s, s.pos);
  return s.pos;
}

// Fields that the mask does not name keep what the caller had in them.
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
  // The send is synchronous, so the parent may have set a new position by the time it returns. The
  // message has 16 bits for the position: 70000 arrives as 4464, and a parent with a longer range
  // reads the full value with SIF_TRACKPOS.
  SendMessageA(parent, vertical(w) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), static_cast<LPARAM>(w));
}

// One message to the scroll-bar control.
struct BarCall {
  HWND w;
  BarState& s;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;
};

// Keeps a dialog from using the arrow keys to move the focus, so that they reach on_key_down.
LRESULT on_get_dlg_code(BarCall&) { return DLGC_WANTARROWS; }

// A press on an arrow or the track scrolls at once and repeats while held;
// a press on the thumb starts tracking it.
LRESULT on_button_down(BarCall& c) {
  POINT p{GET_X_LPARAM(c.lparam), GET_Y_LPARAM(c.lparam)};
  int part = scroll_bar_part(client_rect(c.w), vertical(c.w), c.s.bar, p);
  if (part < 0) return 0;
  // With the capture, moves and the release still arrive here when the mouse has left the bar.
  SetCapture(c.w);
  c.s.pressed = part;
  if (part == SB_THUMBTRACK) {
    c.s.tracking_thumb = true;
    // Tracking starts from the current position, so a thumb pressed and let go without a move
    // reports the place it had.
    c.s.bar.track_pos = c.s.bar.pos;
    return 0;
  }
  send_scroll(c.w, part, 0);
  // The first repeat waits 400 ms; on_timer then sets the same timer to 50 ms.
  SetTimer(c.w, kRepeatTimer, 400, nullptr);
  return 0;
}

LRESULT on_timer(BarCall& c) {
  // A timer message may still come after the button is up, so the press is checked again.
  if (c.wparam == kRepeatTimer && c.s.pressed >= 0 && !c.s.tracking_thumb) {
    SetTimer(c.w, kRepeatTimer, 50, nullptr);
    send_scroll(c.w, c.s.pressed, 0);
  }
  return 0;
}

LRESULT on_mouse_move(BarCall& c) {
  if (!c.s.tracking_thumb) return 0;
  int along = vertical(c.w) ? GET_Y_LPARAM(c.lparam) : GET_X_LPARAM(c.lparam);
  int pos = scroll_pos_at(client_rect(c.w), vertical(c.w), c.s.bar, along);
  // Mouse moves that stay within one position send nothing. Just track_pos follows the thumb; the
  // parent decides whether pos does.
  if (pos != c.s.bar.track_pos) {
    c.s.bar.track_pos = pos;
    send_scroll(c.w, SB_THUMBTRACK, pos);
  }
  return 0;
}

// The press ends: a thumb let go (not cancelled) says where it ended.
LRESULT on_button_up(BarCall& c) {
  // Also serves WM_CANCELMODE, and ignores a release whose press was not on a part of the bar.
  if (c.s.pressed < 0) return 0;
  KillTimer(c.w, kRepeatTimer);
  if (GetCapture() == c.w) ReleaseCapture();
  // Remembered before the state is cleared. Clearing comes before the sends, because the parent's
  // handler can send messages back to this bar and should find the press over.
  bool thumb = c.s.tracking_thumb;
  c.s.pressed = -1;
  c.s.tracking_thumb = false;
  if (thumb && c.message == WM_LBUTTONUP) send_scroll(c.w, SB_THUMBPOSITION, c.s.bar.track_pos);
  send_scroll(c.w, SB_ENDSCROLL, 0);
  return 0;
}

// Both pairs of arrow keys work in either direction of bar, as the up and left codes share a
// value, and so do down and right. Each key ends with SB_ENDSCROLL, like a finished press.
LRESULT on_key_down(BarCall& c) {
  int code = -1;
  switch (c.wparam) {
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
  send_scroll(c.w, code, 0);
  send_scroll(c.w, SB_ENDSCROLL, 0);
  return 0;
}

LRESULT on_set_pos(BarCall& c) {
  int old = c.s.bar.pos;
  // The new position is held to the range; the answer is the one before it.
  c.s.bar.pos = clamp_pos(c.s.bar, static_cast<int>(c.wparam));
  if (c.lparam) repaint(c.w);
  return old;
}

LRESULT on_get_pos(BarCall& c) { return c.s.bar.pos; }

LRESULT on_set_range(BarCall& c) {
  int old = c.s.bar.pos;
  SCROLLINFO info{sizeof info, SIF_RANGE, static_cast<int>(c.wparam), static_cast<int>(c.lparam), 0, 0, 0};
  apply_info(c.s.bar, info);
  if (c.message == SBM_SETRANGEREDRAW) repaint(c.w);
  // The answer is the position before the new range was applied, which may have clamped it.
  return old;
}

LRESULT on_get_range(BarCall& c) {
  if (c.wparam != 0) *reinterpret_cast<LPINT>(c.wparam) = c.s.bar.min;
  if (c.lparam != 0) *reinterpret_cast<LPINT>(c.lparam) = c.s.bar.max;
  return 0;
}

LRESULT on_set_scroll_info(BarCall& c) {
  auto* info = reinterpret_cast<const SCROLLINFO*>(c.lparam);
  if (info == nullptr) return c.s.bar.pos;
  int pos = apply_info(c.s.bar, *info);
  if (c.wparam) repaint(c.w);
  return pos;
}

LRESULT on_get_scroll_info(BarCall& c) {
  auto* info = reinterpret_cast<SCROLLINFO*>(c.lparam);
  if (info == nullptr) return FALSE;
  fill_info(c.s.bar, info);
  return TRUE;
}

LRESULT on_enable_arrows(BarCall& c) {
  c.s.bar.disabled_arrows = static_cast<UINT>(c.wparam);
  repaint(c.w);
  return TRUE;
}

// Messages without an entry go on to default_control_proc. A double click is handled as a press,
// since with CS_DBLCLKS the second of two quick clicks comes as WM_LBUTTONDBLCLK and would
// otherwise not scroll.
constexpr MessageHandler<BarCall> kBarMessages[] = {
    {WM_GETDLGCODE, on_get_dlg_code},
    {WM_LBUTTONDOWN, on_button_down},
    {WM_LBUTTONDBLCLK, on_button_down},
    {WM_TIMER, on_timer},
    {WM_MOUSEMOVE, on_mouse_move},
    {WM_LBUTTONUP, on_button_up},
    {WM_CANCELMODE, on_button_up},
    {WM_KEYDOWN, on_key_down},
    {SBM_SETPOS, on_set_pos},
    {SBM_GETPOS, on_get_pos},
    {SBM_SETRANGE, on_set_range},
    {SBM_SETRANGEREDRAW, on_set_range},
    {SBM_GETRANGE, on_get_range},
    {SBM_SETSCROLLINFO, on_set_scroll_info},
    {SBM_GETSCROLLINFO, on_get_scroll_info},
    {SBM_ENABLE_ARROWS, on_enable_arrows},
};

LRESULT CALLBACK scrollbar_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<BarState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  if (auto handle = handler_for(kBarMessages, message)) {
    BarCall call{w, *s, message, wparam, lparam};
    return handle(call);
  }
  return default_control_proc(w, message, wparam, lparam, nullptr, [&](HDC dc) {
    control_colours(w, dc, WM_CTLCOLORSCROLLBAR);
    draw_scroll_bar(dc, client_rect(w), vertical(w), s->bar, IsWindowEnabled(w) != FALSE);
  });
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
  // Sent before the lock below is taken, so this call does not hold ui_mutex while the control's
  // procedure runs.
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
  // Read first, as the set replaces it; the answer stays 0 if the read fails.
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
  // On failure the caller's min and max stay untouched.
  if (!GetScrollInfo(window, bar, &info)) return FALSE;
  if (min != nullptr) *min = info.nMin;
  if (max != nullptr) *max = info.nMax;
  return TRUE;
}

BOOL ShowScrollBar(HWND window, int bar, BOOL show) {
  // The comma drops ShowWindow's result, which tells the earlier visibility and not success.
  if (bar == SB_CTL) return ShowWindow(window, show ? SW_SHOW : SW_HIDE), TRUE;
  // A value other than SB_VERT or SB_HORZ means both bars.
  DWORD bits = bar == SB_VERT ? WS_VSCROLL : bar == SB_HORZ ? WS_HSCROLL : (WS_VSCROLL | WS_HSCROLL);
  DWORD style = static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE));
  DWORD next = show ? (style | bits) : (style & ~bits);
  if (next != style) {
    SetWindowLongA(window, GWL_STYLE, static_cast<LONG>(next));
    // SWP_FRAMECHANGED has the frame worked out again, as a bar that comes or goes changes the
    // client area; the other flags leave size, place and order alone.
    SetWindowPos(window, 0, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
  return TRUE;
}

BOOL EnableScrollBar(HWND window, UINT bar, UINT arrows) {
  if (bar == SB_CTL) return static_cast<BOOL>(SendMessageA(window, SBM_ENABLE_ARROWS, arrows, 0));
  UiLock lock(ui_mutex());
  Window* w = window_of(window);
  if (w == nullptr) return FALSE;
  // SB_BOTH matches this line and the next, so both bars take the same arrow flags.
  if (bar == SB_VERT || bar == SB_BOTH) w->vscroll.disabled_arrows = arrows;
  if (bar == SB_HORZ || bar == SB_BOTH) w->hscroll.disabled_arrows = arrows;
  invalidate_frame(w);
  return TRUE;
}

}  // extern "C"
