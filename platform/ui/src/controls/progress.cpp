// The progress bar.

#include <algorithm>

#include "control_draw.h"

namespace zwin::ui {
namespace {

// Keeps a position within a range and draws it as a smooth or a blocked bar. The messages that
// move the position or change the range go through set_pos, which clamps it and repaints on a
// change; paint then works out the filled length afresh from the state. Colours left at
// CLR_DEFAULT are looked up at paint time, so they follow the system colours.
struct ProgressState {
  int low = 0;
  int high = 100;
  int pos = 0;
  int step = 10;
  COLORREF bar = CLR_DEFAULT;
  COLORREF back = CLR_DEFAULT;
};

int set_pos(HWND w, ProgressState& s, int pos) {
  int old = s.pos;
  // The inner max keeps the upper bound from falling below the lower one, which std::clamp does
  // not allow, when a range arrives with high under low.
  s.pos = std::clamp(pos, s.low, std::max(s.low, s.high));
  if (s.pos != old) repaint(w, false);
  return old;
}

void paint(HWND w, ProgressState& s, HDC dc) {
  RECT r = client_rect(w);
  DrawEdge(dc, &r, BDR_SUNKENOUTER, BF_RECT | BF_ADJUST);
  HBRUSH back = CreateSolidBrush(s.back == CLR_DEFAULT ? GetSysColor(COLOR_BTNFACE) : s.back);
  FillRect(dc, &r, back);
  DeleteObject(back);
  InflateRect(&r, -1, -1);
  // An empty range counts as 1, so that the division below has no zero divisor.
  int span = std::max(s.high - s.low, 1);
  bool vertical = (window_style(w) & PBS_VERTICAL) != 0;
  int len = vertical ? r.bottom - r.top : r.right - r.left;
  // Multiplied in 64 bits, as a wide range times the length can exceed an int. Position 30 of 0 to
  // 100 on a length of 200 fills 60 pixels.
  int filled = static_cast<int>(static_cast<int64_t>(s.pos - s.low) * len / span);
  HBRUSH bar = CreateSolidBrush(s.bar == CLR_DEFAULT ? GetSysColor(COLOR_HIGHLIGHT) : s.bar);
  if (window_style(w) & PBS_SMOOTH) {
    RECT f = vertical ? RECT{r.left, r.bottom - filled, r.right, r.bottom} : RECT{r.left, r.top, r.left + filled, r.bottom};
    FillRect(dc, &f, bar);
  } else {
    // Blocks two thirds as wide as the bar is high, two pixels apart.
    int block = std::max(2, ((vertical ? r.right - r.left : r.bottom - r.top) * 2) / 3);
    // A block that starts within the filled length is drawn whole, cut at the bar's end only: with
    // blocks of 8 and 25 pixels filled, blocks start at 0, 10 and 20 and the last ends at 28.
    for (int at = 0; at < filled; at += block + 2) {
      int end = std::min(at + block, len);
      RECT f = vertical ? RECT{r.left, r.bottom - end, r.right, r.bottom - at} : RECT{r.left + at, r.top, r.left + end, r.bottom};
      FillRect(dc, &f, bar);
    }
  }
  DeleteObject(bar);
}

LRESULT CALLBACK progress_proc(HWND w, UINT message, WPARAM wparam, LPARAM lparam) {
  auto s = control_state<ProgressState>(w);
  if (!s) return DefWindowProcA(w, message, wparam, lparam);
  switch (message) {
    case PBM_SETRANGE: {
      LRESULT old = MAKELONG(s->low, s->high);
      s->low = LOWORD(lparam);
      s->high = HIWORD(lparam);
      set_pos(w, *s, s->pos);
      // Needed even if set_pos left the position alone, as the same position is another share of
      // the new range.
      repaint(w, false);
      return old;
    }
    case PBM_SETRANGE32: {
      LRESULT old = MAKELONG(s->low, s->high);
      s->low = static_cast<int>(wparam);
      s->high = static_cast<int>(lparam);
      set_pos(w, *s, s->pos);
      repaint(w, false);
      return old;
    }
    case PBM_GETRANGE: {
      if (lparam != 0) *reinterpret_cast<PBRANGE*>(lparam) = PBRANGE{s->low, s->high};
      return wparam ? s->low : s->high;
    }
    case PBM_SETPOS:
      return set_pos(w, *s, static_cast<int>(wparam));
    case PBM_DELTAPOS:
      return set_pos(w, *s, s->pos + static_cast<int>(wparam));
    case PBM_SETSTEP: {
      int old = s->step;
      s->step = static_cast<int>(wparam);
      return old;
    }
    case PBM_STEPIT: {
      int old = s->pos;
      int next = s->pos + s->step;
      // Past the end the bar starts over.
      if (next > s->high) next = s->low + (next - s->high);
      // A negative step wraps the other way: in 0 to 100, from 5 by -10 gives 95, as from 95 by 10
      // gives 5. What still lies outside after one wrap is clamped by set_pos.
      if (next < s->low) next = s->high - (s->low - next);
      set_pos(w, *s, next);
      return old;
    }
    case PBM_GETPOS:
      return s->pos;
    case PBM_SETBARCOLOR: {
      COLORREF old = s->bar;
      s->bar = static_cast<COLORREF>(lparam);
      repaint(w, false);
      return old;
    }
    case PBM_SETBKCOLOR: {
      COLORREF old = s->back;
      s->back = static_cast<COLORREF>(lparam);
      repaint(w, false);
      return old;
    }
    default:
      return default_control_proc(w, message, wparam, lparam, nullptr, [&](HDC dc) { paint(w, *s, dc); });
  }
}

}  // namespace

void register_progress_class() {
  register_control_class(PROGRESS_CLASSA, progress_proc, CS_HREDRAW | CS_VREDRAW);
}

}  // namespace zwin::ui
