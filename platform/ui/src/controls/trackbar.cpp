// The trackbar: a thumb that slides along a channel between two limits.

#include <algorithm>
#include <vector>

#include "../message_table.h"
#include "control_draw.h"

namespace zwin::ui {
namespace {

// Keeps a position between two limits and shows it as a thumb on a channel. trackbar_proc finds
// the window's TrackState and picks a handler from kTrackMessages, which gets a TrackCall. at_of
// turns a position into a pixel and pos_at turns a pixel back, both along channel_of, so drawing,
// ticks and dragging agree. Mouse, timer and keys move the thumb with set_pos and then report
// through notify as scroll messages; the TBM_ messages change the state without telling the
// parent. The range setters keep min <= max and pos between them, which the clamping relies on.
constexpr int kMargin = 8;
// Odd, so the thumb has a middle pixel: 5 on either side of the position.
constexpr int kThumbWidth = 11;
// on_timer compares wparam with this id and ignores other timers.
constexpr UINT_PTR kPageTimer = 0x7B01;

struct TrackState {
  int min = 0;
  int max = 100;
  int pos = 0;
  int line = 1;
  int page = 20;
  int tic_freq = 1;
  std::vector<int> tics;
  int sel_start = 0;
  int sel_end = 0;
  bool dragging = false;
  int paging = 0;  // TB_PAGEUP or TB_PAGEDOWN + 1 while the channel is held
  bool focused = false;
};

bool vertical(HWND w) { return (window_style(w) & TBS_VERT) != 0; }

// The channel is 4 pixels thick and stops kMargin short of both ends: a 200 pixel wide client
// gives x 8 to 192. TBS_LEFT or TBS_TOP moves it to the opposite side of the window. The max keeps
// it at least 1 pixel long in a tiny window, so pos_at can divide by its length.
RECT channel_of(HWND w) {
  RECT r = client_rect(w);
  if (vertical(w)) {
    int x = (window_style(w) & TBS_LEFT) ? r.right - 14 : 8;
    return RECT{x, kMargin, x + 4, std::max(static_cast<int>(r.bottom) - kMargin, kMargin + 1)};
  }
  int y = (window_style(w) & TBS_TOP) ? r.bottom - 14 : 8;
  return RECT{kMargin, y, std::max(static_cast<int>(r.right) - kMargin, kMargin + 1), y + 4};
}

int at_of(HWND w, const TrackState& s) {
  RECT c = channel_of(w);
  int len = vertical(w) ? c.bottom - c.top : c.right - c.left;
  // An empty range counts as 1 wide, which avoids dividing by zero and puts the thumb at the
  // channel's start.
  int span = std::max(s.max - s.min, 1);
  // The product is taken in 64 bits because a large range times the length can overflow an int.
  // Position 25 of 0 to 100 on a channel from 8 to 192 gives 25 * 184 / 100 + 8 = 54.
  return static_cast<int>(static_cast<int64_t>(s.pos - s.min) * len / span) + (vertical(w) ? c.top : c.left);
}

// Centred on at_of along the channel and wider than the channel across it; also used for hit
// testing and TBM_GETTHUMBRECT.
RECT thumb_of(HWND w, const TrackState& s) {
  RECT c = channel_of(w);
  int at = at_of(w, s);
  if (vertical(w)) return RECT{c.left - 8, at - kThumbWidth / 2, c.right + 8, at - kThumbWidth / 2 + kThumbWidth};
  return RECT{at - kThumbWidth / 2, c.top - 6, at - kThumbWidth / 2 + kThumbWidth, c.bottom + 12};
}

int pos_at(HWND w, const TrackState& s, POINT p) {
  RECT c = channel_of(w);
  int len = vertical(w) ? c.bottom - c.top : c.right - c.left;
  int along = vertical(w) ? p.y - c.top : p.x - c.left;
  if (len <= 0) return s.min;
  int span = s.max - s.min;
  // Half the length is added, with the sign of the distance, so the truncating division rounds to
  // the nearest position. For pixel 54 in the example of at_of, (46 * 100 + 92) / 184 gives 25
  // again.
  int v = s.min + static_cast<int>((static_cast<int64_t>(along) * span + (along >= 0 ? len / 2 : -len / 2)) / len);
  // While captured the mouse can be far outside the channel; such points count as the nearer
  // limit.
  return std::clamp(v, s.min, s.max);
}

void notify(HWND w, int code, int pos) {
  HWND parent = GetParent(w);
  if (parent == 0) return;
  // The position shares wparam with the code, so only its low 16 bits arrive; TBM_GETPOS returns
  // the whole value.
  SendMessageA(parent, vertical(w) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), static_cast<LPARAM>(w));
}

// Clamps and repaints on a change, but does not tell the parent; callers that act for the user
// call notify afterwards.
void set_pos(HWND w, TrackState& s, int pos) {
  pos = std::clamp(pos, s.min, s.max);
  if (pos == s.pos) return;
  s.pos = pos;
  repaint(w);
}

void paint(HWND w, TrackState& s, HDC dc) {
  RECT r = client_rect(w);
  HBRUSH brush = control_colours(w, dc, WM_CTLCOLORSTATIC);
  FillRect(dc, &r, brush);
  DWORD style = window_style(w);
  RECT c = channel_of(w);
  DrawEdge(dc, &c, EDGE_SUNKEN, BF_RECT);
  if (!(style & TBS_NOTICKS)) {
    std::vector<int> tics;
    if (style & TBS_AUTOTICKS) {
      // The cap of 1000 ticks bounds the painting work when a huge range has a small frequency.
      for (int v = s.min; v <= s.max && s.tic_freq > 0 && tics.size() < 1000; v += s.tic_freq) tics.push_back(v);
    } else {
      // Works on a copy, since the ticks at both limits are drawn but not stored among those set
      // by TBM_SETTIC.
      tics = s.tics;
      tics.push_back(s.min);
      tics.push_back(s.max);
    }
    // A copy of the state carries each tick's value through at_of, so ticks line up exactly with
    // the thumb's centre.
    TrackState probe = s;
    for (int v : tics) {
      // A tick set before the range was narrowed is drawn at the limit: 80 in a range now ending
      // at 50 appears at 50.
      probe.pos = std::clamp(v, s.min, s.max);
      int at = at_of(w, probe);
      RECT tick = vertical(w) ? RECT{c.right + 9, at, c.right + 12, at + 1} : RECT{at, c.bottom + 14, at + 1, c.bottom + 17};
      fill_sys(dc, tick, COLOR_BTNTEXT);
    }
  }
  if (!(style & TBS_NOTHUMB)) draw_button_face(dc, thumb_of(w, s), false, false);
  if (s.focused) {
    RECT f = r;
    InflateRect(&f, -1, -1);
    DrawFocusRect(dc, &f);
  }
}

// One message to the trackbar.
struct TrackCall {
  HWND w;
  TrackState& s;
  UINT message;
  WPARAM wparam;
  LPARAM lparam;

  // Redraws when the message's wparam asks for it.
  void redraw_if_asked() const {
    if (wparam) repaint(w);
  }
};

// Asks a dialog to leave the arrow keys to the control instead of using them to move between
// controls.
LRESULT on_get_dlg_code(TrackCall&) { return DLGC_WANTARROWS; }

LRESULT on_focus(TrackCall& c) {
  c.s.focused = c.message == WM_SETFOCUS;
  repaint(c.w);
  return 0;
}

// Moves the thumb a page towards one end and tells the parent.
void page(TrackCall& c, bool up) {
  // At a limit set_pos changes nothing, but the parent still gets the page message.
  set_pos(c.w, c.s, c.s.pos + (up ? -c.s.page : c.s.page));
  notify(c.w, up ? TB_PAGEUP : TB_PAGEDOWN, 0);
}

// A press on the thumb drags it; a press on the channel pages towards the
// point, and goes on paging while held.
LRESULT on_button_down(TrackCall& c) {
  if (GetFocus() != c.w) SetFocus(c.w);
  // The focus change runs other handlers, which may have destroyed the window.
  if (!IsWindow(c.w)) return 0;
  POINT p{GET_X_LPARAM(c.lparam), GET_Y_LPARAM(c.lparam)};
  RECT thumb = thumb_of(c.w, c.s);
  // Without the capture, moves and the release outside the window would not arrive and the drag
  // would not end.
  SetCapture(c.w);
  if (PtInRect(&thumb, p)) {
    c.s.dragging = true;
    return 0;
  }
  int at = at_of(c.w, c.s);
  bool before = vertical(c.w) ? p.y < at : p.x < at;
  // The direction is fixed at the press, and on_timer reads it back. The added 1 keeps 0 free to
  // mean that nothing is held.
  c.s.paging = (before ? TB_PAGEUP : TB_PAGEDOWN) + 1;
  page(c, before);
  SetTimer(c.w, kPageTimer, 400, nullptr);
  return 0;
}

LRESULT on_timer(TrackCall& c) {
  if (c.wparam == kPageTimer && c.s.paging) {
    // Setting the same id again replaces the 400 ms first delay with 100 ms repeats. It comes
    // before page, so that a release handled while the parent is being told can still kill the
    // timer.
    SetTimer(c.w, kPageTimer, 100, nullptr);
    page(c, c.s.paging - 1 == TB_PAGEUP);
  }
  return 0;
}

LRESULT on_mouse_move(TrackCall& c) {
  if (!c.s.dragging) return 0;
  int pos = pos_at(c.w, c.s, POINT{GET_X_LPARAM(c.lparam), GET_Y_LPARAM(c.lparam)});
  // Many mouse moves map to the same position; the parent hears only of real changes.
  if (pos != c.s.pos) {
    set_pos(c.w, c.s, pos);
    notify(c.w, TB_THUMBTRACK, c.s.pos);
  }
  return 0;
}

// The drag or paging ends: a thumb let go (not cancelled) says where.
LRESULT on_button_up(TrackCall& c) {
  // A release or WM_CANCELMODE with nothing in progress must not send TB_ENDTRACK.
  if (!c.s.dragging && !c.s.paging) return 0;
  bool dragged = c.s.dragging;
  // The state is cleared before the parent is told, so a message that comes back in meanwhile
  // finds no drag to end twice.
  c.s.dragging = false;
  c.s.paging = 0;
  KillTimer(c.w, kPageTimer);
  if (GetCapture() == c.w) ReleaseCapture();
  if (dragged && c.message == WM_LBUTTONUP) notify(c.w, TB_THUMBPOSITION, c.s.pos);
  notify(c.w, TB_ENDTRACK, 0);
  return 0;
}

// Left and Up go towards min in both orientations. The target may lie beyond a limit, as set_pos
// clamps it, and the code is sent even if the thumb stays put.
LRESULT on_key_down(TrackCall& c) {
  const TrackState& s = c.s;
  int code;
  int to;
  switch (c.wparam) {
    case VK_LEFT:
    case VK_UP: code = TB_LINEUP; to = s.pos - s.line; break;
    case VK_RIGHT:
    case VK_DOWN: code = TB_LINEDOWN; to = s.pos + s.line; break;
    case VK_PRIOR: code = TB_PAGEUP; to = s.pos - s.page; break;
    case VK_NEXT: code = TB_PAGEDOWN; to = s.pos + s.page; break;
    case VK_HOME: code = TB_TOP; to = s.min; break;
    case VK_END: code = TB_BOTTOM; to = s.max; break;
    default: return 0;
  }
  set_pos(c.w, c.s, to);
  notify(c.w, code, 0);
  return 0;
}

// Ends the tracking on_key_down began, so both switches must list the same keys.
LRESULT on_key_up(TrackCall& c) {
  switch (c.wparam) {
    case VK_LEFT:
    case VK_RIGHT:
    case VK_UP:
    case VK_DOWN:
    case VK_PRIOR:
    case VK_NEXT:
    case VK_HOME:
    case VK_END:
      notify(c.w, TB_ENDTRACK, 0);
      break;
    default:
      break;
  }
  return 0;
}

LRESULT on_get_pos(TrackCall& c) { return c.s.pos; }
LRESULT on_get_range_min(TrackCall& c) { return c.s.min; }
LRESULT on_get_range_max(TrackCall& c) { return c.s.max; }

LRESULT on_set_pos(TrackCall& c) {
  set_pos(c.w, c.s, static_cast<int>(c.lparam));
  return 0;
}

// Both limits are signed 16-bit halves, and a max below min is raised to min. This also resets the
// page to a fifth of the range, at least 1: -10 to 10 gives 4. The single-limit setters leave the
// page alone.
LRESULT on_set_range(TrackCall& c) {
  TrackState& s = c.s;
  s.min = static_cast<SHORT>(LOWORD(c.lparam));
  s.max = std::max<int>(s.min, static_cast<SHORT>(HIWORD(c.lparam)));
  s.page = std::max(1, (s.max - s.min) / 5);
  s.pos = std::clamp(s.pos, s.min, s.max);
  c.redraw_if_asked();
  return 0;
}

LRESULT on_set_range_min(TrackCall& c) {
  TrackState& s = c.s;
  s.min = static_cast<int>(c.lparam);
  // A min above max pulls max up with it: 150 on a range of 0 to 100 leaves 150 to 150.
  s.max = std::max(s.max, s.min);
  s.pos = std::clamp(s.pos, s.min, s.max);
  c.redraw_if_asked();
  return 0;
}

LRESULT on_set_range_max(TrackCall& c) {
  TrackState& s = c.s;
  // Here min wins instead: a max of -5 on a range from 0 becomes 0.
  s.max = std::max(static_cast<int>(c.lparam), s.min);
  s.pos = std::clamp(s.pos, s.min, s.max);
  c.redraw_if_asked();
  return 0;
}

LRESULT on_set_tic_freq(TrackCall& c) {
  // At least 1, because on_get_num_tics divides by it and paint steps by it.
  c.s.tic_freq = std::max<int>(1, static_cast<int>(c.wparam));
  repaint(c.w);
  return 0;
}

LRESULT on_set_tic(TrackCall& c) {
  if (c.lparam < c.s.min || c.lparam > c.s.max) return FALSE;
  c.s.tics.push_back(static_cast<int>(c.lparam));
  repaint(c.w);
  return TRUE;
}

LRESULT on_get_tic(TrackCall& c) {
  // Indexes only the ticks added by TBM_SETTIC, in the order they were added, without the two at
  // the limits.
  if (c.wparam >= c.s.tics.size()) return -1;
  return c.s.tics[c.wparam];
}

LRESULT on_clear_tics(TrackCall& c) {
  c.s.tics.clear();
  c.redraw_if_asked();
  return 0;
}

LRESULT on_get_num_tics(TrackCall& c) {
  if (window_style(c.w) & TBS_NOTICKS) return 0;
  // Counts the start as well: 0 to 100 at frequency 30 has ticks at 0, 30, 60 and 90, so 100 / 30
  // + 1 = 4.
  if (window_style(c.w) & TBS_AUTOTICKS) return (c.s.max - c.s.min) / c.s.tic_freq + 1;
  // The 2 stands for the ticks paint adds at min and max.
  return static_cast<LRESULT>(c.s.tics.size()) + 2;
}

LRESULT on_set_page_size(TrackCall& c) {
  int old = c.s.page;
  // Lasts until the next TBM_SETRANGE, which works out a new page.
  c.s.page = static_cast<int>(c.lparam);
  return old;
}

LRESULT on_get_page_size(TrackCall& c) { return c.s.page; }

LRESULT on_set_line_size(TrackCall& c) {
  int old = c.s.line;
  c.s.line = static_cast<int>(c.lparam);
  return old;
}

LRESULT on_get_line_size(TrackCall& c) { return c.s.line; }

LRESULT on_set_sel(TrackCall& c) {
  c.s.sel_start = static_cast<SHORT>(LOWORD(c.lparam));
  c.s.sel_end = static_cast<SHORT>(HIWORD(c.lparam));
  c.redraw_if_asked();
  return 0;
}

LRESULT on_set_sel_start(TrackCall& c) {
  c.s.sel_start = static_cast<int>(c.lparam);
  c.redraw_if_asked();
  return 0;
}

LRESULT on_set_sel_end(TrackCall& c) {
  c.s.sel_end = static_cast<int>(c.lparam);
  c.redraw_if_asked();
  return 0;
}

LRESULT on_get_sel_start(TrackCall& c) { return c.s.sel_start; }
LRESULT on_get_sel_end(TrackCall& c) { return c.s.sel_end; }

LRESULT on_clear_sel(TrackCall& c) {
  c.s.sel_start = c.s.sel_end = 0;
  c.redraw_if_asked();
  return 0;
}

LRESULT on_get_thumb_rect(TrackCall& c) {
  if (c.lparam != 0) *reinterpret_cast<RECT*>(c.lparam) = thumb_of(c.w, c.s);
  return 0;
}

LRESULT on_get_channel_rect(TrackCall& c) {
  if (c.lparam != 0) *reinterpret_cast<RECT*>(c.lparam) = channel_of(c.w);
  return 0;
}

// A release and WM_CANCELMODE share on_button_up, which tells them apart by the message, as
// on_focus does for its two.
constexpr MessageHandler<TrackCall> kTrackMessages[] = {
    {WM_GETDLGCODE, on_get_dlg_code},
    {WM_SETFOCUS, on_focus},
    {WM_KILLFOCUS, on_focus},
    {WM_LBUTTONDOWN, on_button_down},
    {WM_TIMER, on_timer},
    {WM_MOUSEMOVE, on_mouse_move},
    {WM_LBUTTONUP, on_button_up},
    {WM_CANCELMODE, on_button_up},
    {WM_KEYDOWN, on_key_down},
    {WM_KEYUP, on_key_up},
    {TBM_GETPOS, on_get_pos},
    {TBM_GETRANGEMIN, on_get_range_min},
    {TBM_GETRANGEMAX, on_get_range_max},
    {TBM_SETPOS, on_set_pos},
    {TBM_SETRANGE, on_set_range},
    {TBM_SETRANGEMIN, on_set_range_min},
    {TBM_SETRANGEMAX, on_set_range_max},
    {TBM_SETTICFREQ, on_set_tic_freq},
    {TBM_SETTIC, on_set_tic},
    {TBM_GETTIC, on_get_tic},
    {TBM_CLEARTICS, on_clear_tics},
    {TBM_GETNUMTICS, on_get_num_tics},
    {TBM_SETPAGESIZE, on_set_page_size},
    {TBM_GETPAGESIZE, on_get_page_size},
    {TBM_SETLINESIZE, on_set_line_size},
    {TBM_GETLINESIZE, on_get_line_size},
    {TBM_SETSEL, on_set_sel},
    {TBM_SETSELSTART, on_set_sel_start},
    {TBM_SETSELEND, on_set_sel_end},
    {TBM_GETSELSTART, on_get_sel_start},
    {TBM_GETSELEND, on_get_sel_end},
    {TBM_CLEARSEL, on_clear_sel},
    {TBM_GETTHUMBRECT, on_get_thumb_rect},
    {TBM_GETCHANNELRECT, on_get_channel_rect},
};

LRESULT CALLBACK trackbar_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<TrackState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  if (auto handle = handler_for(kTrackMessages, message)) {
    TrackCall call{w, *s, message, wparam, lparam};
    return handle(call);
  }
  return default_control_proc(w, message, wparam, lparam, nullptr, [&](HDC dc) { paint(w, *s, dc); });
}

}  // namespace

void register_trackbar_class() {
  register_control_class(TRACKBAR_CLASSA, trackbar_proc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace zwin::ui
