// The trackbar: a thumb that slides along a channel between two limits.

#include <algorithm>
#include <vector>

#include "control_draw.h"

namespace zwin::ui {
namespace {

constexpr int kMargin = 8;
constexpr int kThumbWidth = 11;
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
  int span = std::max(s.max - s.min, 1);
  return static_cast<int>(static_cast<int64_t>(s.pos - s.min) * len / span) + (vertical(w) ? c.top : c.left);
}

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
  int v = s.min + static_cast<int>((static_cast<int64_t>(along) * span + (along >= 0 ? len / 2 : -len / 2)) / len);
  return std::clamp(v, s.min, s.max);
}

void notify(HWND w, int code, int pos) {
  HWND parent = GetParent(w);
  if (parent == 0) return;
  SendMessageA(parent, vertical(w) ? WM_VSCROLL : WM_HSCROLL, MAKEWPARAM(code, pos), static_cast<LPARAM>(w));
}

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
      for (int v = s.min; v <= s.max && s.tic_freq > 0 && tics.size() < 1000; v += s.tic_freq) tics.push_back(v);
    } else {
      tics = s.tics;
      tics.push_back(s.min);
      tics.push_back(s.max);
    }
    TrackState probe = s;
    for (int v : tics) {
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

LRESULT CALLBACK trackbar_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<TrackState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  switch (message) {
    case WM_GETDLGCODE:
      return DLGC_WANTARROWS;
    case WM_SETFOCUS:
      s->focused = true;
      repaint(w);
      return 0;
    case WM_KILLFOCUS:
      s->focused = false;
      repaint(w);
      return 0;
    case WM_LBUTTONDOWN: {
      if (GetFocus() != w) SetFocus(w);
      if (!IsWindow(w)) return 0;
      POINT p{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      RECT thumb = thumb_of(w, *s);
      SetCapture(w);
      if (PtInRect(&thumb, p)) {
        s->dragging = true;
        return 0;
      }
      // A press on the channel pages towards the point.
      int at = at_of(w, *s);
      bool before = vertical(w) ? p.y < at : p.x < at;
      s->paging = (before ? TB_PAGEUP : TB_PAGEDOWN) + 1;
      set_pos(w, *s, s->pos + (before ? -s->page : s->page));
      notify(w, before ? TB_PAGEUP : TB_PAGEDOWN, 0);
      SetTimer(w, kPageTimer, 400, nullptr);
      return 0;
    }
    case WM_TIMER:
      if (wparam == kPageTimer && s->paging) {
        SetTimer(w, kPageTimer, 100, nullptr);
        bool up = s->paging - 1 == TB_PAGEUP;
        set_pos(w, *s, s->pos + (up ? -s->page : s->page));
        notify(w, up ? TB_PAGEUP : TB_PAGEDOWN, 0);
      }
      return 0;
    case WM_MOUSEMOVE:
      if (s->dragging) {
        int pos = pos_at(w, *s, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
        if (pos != s->pos) {
          set_pos(w, *s, pos);
          notify(w, TB_THUMBTRACK, s->pos);
        }
      }
      return 0;
    case WM_LBUTTONUP:
    case WM_CANCELMODE:
      if (s->dragging || s->paging) {
        bool dragged = s->dragging;
        s->dragging = false;
        s->paging = 0;
        KillTimer(w, kPageTimer);
        if (GetCapture() == w) ReleaseCapture();
        if (dragged && message == WM_LBUTTONUP) notify(w, TB_THUMBPOSITION, s->pos);
        notify(w, TB_ENDTRACK, 0);
      }
      return 0;
    case WM_KEYDOWN: {
      int code;
      int to;
      switch (wparam) {
        case VK_LEFT:
        case VK_UP: code = TB_LINEUP; to = s->pos - s->line; break;
        case VK_RIGHT:
        case VK_DOWN: code = TB_LINEDOWN; to = s->pos + s->line; break;
        case VK_PRIOR: code = TB_PAGEUP; to = s->pos - s->page; break;
        case VK_NEXT: code = TB_PAGEDOWN; to = s->pos + s->page; break;
        case VK_HOME: code = TB_TOP; to = s->min; break;
        case VK_END: code = TB_BOTTOM; to = s->max; break;
        default: return 0;
      }
      set_pos(w, *s, to);
      notify(w, code, 0);
      return 0;
    }
    case WM_KEYUP:
      if (wparam == VK_LEFT || wparam == VK_RIGHT || wparam == VK_UP || wparam == VK_DOWN || wparam == VK_PRIOR ||
          wparam == VK_NEXT || wparam == VK_HOME || wparam == VK_END) {
        notify(w, TB_ENDTRACK, 0);
      }
      return 0;
    case TBM_GETPOS:
      return s->pos;
    case TBM_GETRANGEMIN:
      return s->min;
    case TBM_GETRANGEMAX:
      return s->max;
    case TBM_SETPOS:
      set_pos(w, *s, static_cast<int>(lparam));
      return 0;
    case TBM_SETRANGE:
      s->min = static_cast<SHORT>(LOWORD(lparam));
      s->max = std::max<int>(s->min, static_cast<SHORT>(HIWORD(lparam)));
      s->page = std::max(1, (s->max - s->min) / 5);
      s->pos = std::clamp(s->pos, s->min, s->max);
      if (wparam) repaint(w);
      return 0;
    case TBM_SETRANGEMIN:
      s->min = static_cast<int>(lparam);
      s->max = std::max(s->max, s->min);
      s->pos = std::clamp(s->pos, s->min, s->max);
      if (wparam) repaint(w);
      return 0;
    case TBM_SETRANGEMAX:
      s->max = std::max(static_cast<int>(lparam), s->min);
      s->pos = std::clamp(s->pos, s->min, s->max);
      if (wparam) repaint(w);
      return 0;
    case TBM_SETTICFREQ:
      s->tic_freq = std::max<int>(1, static_cast<int>(wparam));
      repaint(w);
      return 0;
    case TBM_SETTIC:
      if (lparam < s->min || lparam > s->max) return FALSE;
      s->tics.push_back(static_cast<int>(lparam));
      repaint(w);
      return TRUE;
    case TBM_GETTIC:
      if (wparam >= s->tics.size()) return -1;
      return s->tics[wparam];
    case TBM_CLEARTICS:
      s->tics.clear();
      if (wparam) repaint(w);
      return 0;
    case TBM_GETNUMTICS:
      if (window_style(w) & TBS_NOTICKS) return 0;
      if (window_style(w) & TBS_AUTOTICKS) return (s->max - s->min) / s->tic_freq + 1;
      return static_cast<LRESULT>(s->tics.size()) + 2;
    case TBM_SETPAGESIZE: {
      int old = s->page;
      s->page = static_cast<int>(lparam);
      return old;
    }
    case TBM_GETPAGESIZE:
      return s->page;
    case TBM_SETLINESIZE: {
      int old = s->line;
      s->line = static_cast<int>(lparam);
      return old;
    }
    case TBM_GETLINESIZE:
      return s->line;
    case TBM_SETSEL:
      s->sel_start = static_cast<SHORT>(LOWORD(lparam));
      s->sel_end = static_cast<SHORT>(HIWORD(lparam));
      if (wparam) repaint(w);
      return 0;
    case TBM_SETSELSTART:
      s->sel_start = static_cast<int>(lparam);
      if (wparam) repaint(w);
      return 0;
    case TBM_SETSELEND:
      s->sel_end = static_cast<int>(lparam);
      if (wparam) repaint(w);
      return 0;
    case TBM_GETSELSTART:
      return s->sel_start;
    case TBM_GETSELEND:
      return s->sel_end;
    case TBM_CLEARSEL:
      s->sel_start = s->sel_end = 0;
      if (wparam) repaint(w);
      return 0;
    case TBM_GETTHUMBRECT:
      if (lparam != 0) *reinterpret_cast<RECT*>(lparam) = thumb_of(w, *s);
      return 0;
    case TBM_GETCHANNELRECT:
      if (lparam != 0) *reinterpret_cast<RECT*>(lparam) = channel_of(w);
      return 0;
    default:
      return default_control_proc(w, message, wparam, lparam, nullptr, [&](HDC dc) { paint(w, *s, dc); });
  }
}

}  // namespace

void register_trackbar_class() {
  register_control_class(TRACKBAR_CLASSA, trackbar_proc, CS_DBLCLKS | CS_HREDRAW | CS_VREDRAW);
}

}  // namespace zwin::ui
