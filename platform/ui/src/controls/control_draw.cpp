// Shared drawing of the controls.

#include "control_draw.h"

#include <algorithm>

#include "../gdi/gdi_object.h"
#include "win/ui/controls.h"
#include "win/ui/paint.h"

namespace zwin::ui {

// Paints the pieces that controls share straight onto a device context in system colours, and adds
// small helpers for fonts, styles, colours and class registration. Nothing is kept between calls:
// callers pass the rectangle and state each time, and the drawing code puts back the pens, brushes
// and colours it changes. Scroll bar drawing, hit testing and thumb dragging work out the same
// arrow length from the same rectangle and share scroll_thumb, so a click lands on the part that
// was painted. Change that geometry in all of them together.
void fill_sys(HDC dc, const RECT& r, int colour) { FillRect(dc, &r, GetSysColorBrush(colour)); }

// The rectangle is a copy, so each frame can shrink it for the next step without touching the
// caller's. A default button of 75 x 23 leaves 73 x 21 for the face.
void draw_button_face(HDC dc, RECT r, bool pushed, bool default_button) {
  if (default_button) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
    InflateRect(&r, -1, -1);
  }
  // The pushed face has a one-pixel shadow frame and no raised edge. The rectangle shrinks before
  // the fill, or the fill would cover the frame.
  if (pushed) {
    FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNSHADOW));
    InflateRect(&r, -1, -1);
    fill_sys(dc, r, COLOR_BTNFACE);
    return;
  }
  // BF_MIDDLE fills the inside along with the edge, so the raised case needs no fill of its own.
  DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE | BF_ADJUST);
}

void draw_arrow(HDC dc, const RECT& box, int direction, bool enabled) {
  int cx = (box.left + box.right) / 2, cy = (box.top + box.bottom) / 2;
  // A quarter of the shorter side, but at least 2 so a tiny box still shows a triangle. A 16 x 16
  // box at the origin gives size 4 and, for left, the points (5,8), (10,4) and (10,12).
  int size = std::max(2, std::min(box.right - box.left, box.bottom - box.top) / 4);
  POINT p[3];
  switch (direction) {
    case 0:  // left
      p[0] = {cx - size / 2 - 1, cy};
      p[1] = {cx + size / 2, cy - size};
      p[2] = {cx + size / 2, cy + size};
      break;
    case 1:  // up
      p[0] = {cx, cy - size / 2 - 1};
      p[1] = {cx - size, cy + size / 2};
      p[2] = {cx + size, cy + size / 2};
      break;
    case 2:  // right
      p[0] = {cx + size / 2 + 1, cy};
      p[1] = {cx - size / 2, cy - size};
      p[2] = {cx - size / 2, cy + size};
      break;
    default:  // down
      p[0] = {cx, cy + size / 2 + 1};
      p[1] = {cx - size, cy - size / 2};
      p[2] = {cx + size, cy - size / 2};
      break;
  }
  int colour = enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT;
  // Polygon fills with the brush and outlines with the pen, so both are selected in the same
  // colour. The brush belongs to the system and is not deleted; the pen is created here.
  HGDIOBJ old_brush = SelectObject(dc, GetSysColorBrush(colour));
  HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(colour));
  HGDIOBJ old_pen = SelectObject(dc, pen);
  Polygon(dc, p, 3);
  // The old pen goes back first, because a pen must not be deleted while it is selected into a
  // device context.
  SelectObject(dc, old_pen);
  SelectObject(dc, old_brush);
  DeleteObject(pen);
}

// Take a vertical bar 16 wide and 132 high with range 0 to 99, page 20 and position 40. The arrows
// take 16 each and leave a track of 100, the thumb is 20 long, and 80 * 40 / 80 puts it 40 into
// the track, from 56 to 76.
RECT scroll_thumb(const RECT& r, bool vertical, const ScrollBarState& s) {
  int len = vertical ? r.bottom - r.top : r.right - r.left;
  // Arrow buttons are square until the bar gets too short, then they split its length. A bar 16
  // wide and 20 high has two arrows of 10 and no track.
  int arrow = vertical ? std::min(r.right - r.left, len / 2) : std::min(r.bottom - r.top, len / 2);
  int track = len - 2 * arrow;
  int range = s.max - s.min + 1;
  // An empty rectangle means no thumb: the track is too short, or one page already covers the
  // whole range. Callers test for it with rect_empty.
  if (track < 8 || range <= 0 || (s.page > 0 && static_cast<int>(s.page) >= range)) return RECT{0, 0, 0, 0};
  // The product is taken in 64 bits, since track times page can exceed an int. Without a page size
  // the thumb is as long as an arrow.
  int thumb = s.page > 0 ? std::max(8, static_cast<int>(static_cast<int64_t>(track) * s.page / range)) : arrow;
  thumb = std::min(thumb, track);
  // The number of steps the position can take: the last page stops at the end of the range, so 100
  // values with a page of 20 leave 80. It is zero for a single value, hence the check before
  // dividing.
  int span = range - std::max<int>(static_cast<int>(s.page) - 1, 0) - 1;
  int at = span > 0 ? static_cast<int>(static_cast<int64_t>(track - thumb) * (s.pos - s.min) / span) : 0;
  // A position outside the range still leaves the thumb within the track.
  at = std::clamp(at, 0, track - thumb);
  if (vertical) return RECT{r.left, r.top + arrow + at, r.right, r.top + arrow + at + thumb};
  return RECT{r.left + arrow + at, r.top, r.left + arrow + at + thumb, r.bottom};
}

// Reverses scroll_thumb for a point measured from the start of the bar, first arrow included. In
// the bar of 132 with a thumb of 20, along 66 gives offset 40 and position 40 again.
int scroll_pos_at(const RECT& r, bool vertical, const ScrollBarState& s, int along) {
  int len = vertical ? r.bottom - r.top : r.right - r.left;
  int arrow = vertical ? std::min(r.right - r.left, len / 2) : std::min(r.bottom - r.top, len / 2);
  RECT t = scroll_thumb(r, vertical, s);
  int thumb = vertical ? t.bottom - t.top : t.right - t.left;
  int track = len - 2 * arrow - thumb;
  int range = s.max - s.min + 1;
  int span = range - std::max<int>(static_cast<int>(s.page) - 1, 0) - 1;
  if (track <= 0 || span <= 0) return s.min;
  // Half the thumb comes off so that its middle, not its leading edge, follows the point.
  int offset = along - arrow - thumb / 2;
  return std::clamp(s.min + static_cast<int>(static_cast<int64_t>(offset) * span / track), s.min, s.min + span);
}

// Horizontal bars use the same codes, because the left and right codes have the same values as up
// and down. Arrows are tested before the thumb, so they still answer when there is no thumb.
int scroll_bar_part(const RECT& r, bool vertical, const ScrollBarState& s, POINT p) {
  if (!rect_contains(r, p.x, p.y)) return -1;
  int len = vertical ? r.bottom - r.top : r.right - r.left;
  int arrow = vertical ? std::min(r.right - r.left, len / 2) : std::min(r.bottom - r.top, len / 2);
  int along = vertical ? p.y - r.top : p.x - r.left;
  if (along < arrow) return SB_LINEUP;
  if (along >= len - arrow) return SB_LINEDOWN;
  RECT t = scroll_thumb(r, vertical, s);
  if (rect_empty(t)) return -1;
  int t0 = vertical ? t.top - r.top : t.left - r.left;
  int t1 = vertical ? t.bottom - r.top : t.right - r.left;
  // Ends are exclusive: with a thumb from 56 to 76, 55 pages up, 56 and 75 hit the thumb, and 76
  // pages down.
  if (along < t0) return SB_PAGEUP;
  if (along >= t1) return SB_PAGEDOWN;
  return SB_THUMBTRACK;
}

void draw_scroll_bar(HDC dc, const RECT& r, bool vertical, const ScrollBarState& s, bool enabled) {
  if (rect_empty(r)) return;
  int len = vertical ? r.bottom - r.top : r.right - r.left;
  int arrow = vertical ? std::min(r.right - r.left, len / 2) : std::min(r.bottom - r.top, len / 2);
  RECT a1 = vertical ? RECT{r.left, r.top, r.right, r.top + arrow} : RECT{r.left, r.top, r.left + arrow, r.bottom};
  RECT a2 = vertical ? RECT{r.left, r.bottom - arrow, r.right, r.bottom} : RECT{r.right - arrow, r.top, r.right, r.bottom};
  RECT track = vertical ? RECT{r.left, a1.bottom, r.right, a2.top} : RECT{a1.right, r.top, a2.left, r.bottom};
  // The track is a fine check of the face and white.
  HBITMAP bits;
  {
    const WORD pattern[8] = {0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA, 0x5555, 0xAAAA};
    bits = CreateBitmap(8, 8, 1, 1, pattern);
  }
  HBRUSH check = CreatePatternBrush(bits);
  // A monochrome pattern brush takes its two colours from the text and background colours of the
  // device context, so they must be set before the fill and restored after it.
  COLORREF old_text = SetTextColor(dc, GetSysColor(COLOR_BTNFACE));
  COLORREF old_bk = SetBkColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
  FillRect(dc, &track, check);
  SetTextColor(dc, old_text);
  SetBkColor(dc, old_bk);
  DeleteObject(check);
  DeleteObject(bits);
  bool can_scroll = enabled && s.max > s.min;
  for (int i = 0; i < 2; ++i) {
    RECT a = i == 0 ? a1 : a2;
    draw_button_face(dc, a, false, false);
    draw_arrow(dc, a, vertical ? (i == 0 ? 1 : 3) : (i == 0 ? 0 : 2), can_scroll);
  }
  // The thumb is painted last, over the track.
  RECT thumb = scroll_thumb(r, vertical, s);
  if (can_scroll && !rect_empty(thumb)) draw_button_face(dc, thumb, false, false);
}

void draw_check_box(HDC dc, int x, int y, int state, bool enabled, bool pushed) {
  RECT box{x, y, x + 13, y + 13};
  // BF_ADJUST shrinks the box by the two-pixel edge, so the fill below covers the inner 9 x 9 and
  // spares the edge.
  DrawEdge(dc, &box, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
  fill_sys(dc, box, (pushed || !enabled || state == 2) ? COLOR_BTNFACE : COLOR_WINDOW);
  if (state == 0) return;
  // A check mark of 7 x 7 pixels, 3 thick.
  COLORREF ink = GetSysColor(enabled && state != 2 ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
  int cx = box.left + 1, cy = box.top + 3;
  for (int i = 0; i < 7; ++i) {
    // The top of the stroke steps down through rows 2, 3, 4 for the short arm, then up through 3,
    // 2, 1, 0 for the long one.
    int yy = i < 3 ? cy + 2 + i : cy + 4 - (i - 2);
    for (int t = 0; t < 3; ++t) SetPixelV(dc, cx + i, yy + t, ink);
  }
}

void draw_radio(HDC dc, int x, int y, bool checked, bool enabled, bool pushed) {
  // Rows of the circle: shadow arc, dark arc, face, light arcs (a 12 x 12 cell).
  static const char* kShape[12] = {
      "....ssss....", "..ssddddss..", ".sdd....ddl.", ".sd......hl.", "sd........hl", "sd........hl",
      "sd........hl", "sd........hl", ".sd......hl.", ".lhh....hhl.", "..llhhhhll..", "....llll....",
  };
  COLORREF shadow = GetSysColor(COLOR_BTNSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW),
           light = GetSysColor(COLOR_BTNHIGHLIGHT), face = GetSysColor(COLOR_3DLIGHT),
           inside = GetSysColor((pushed || !enabled) ? COLOR_BTNFACE : COLOR_WINDOW);
  for (int r = 0; r < 12; ++r) {
    int first = -1, last = -1;
    for (int c = 0; c < 12; ++c) {
      char k = kShape[r][c];
      if (k != '.') {
        if (first < 0) first = c;
        last = c;
      }
      COLORREF col = k == 's' ? shadow : k == 'd' ? dark : k == 'l' ? light : k == 'h' ? face : CLR_INVALID;
      if (col != CLR_INVALID) SetPixelV(dc, x + c, y + r, col);
    }
    // Only dots between the first and last marked column are filled. In the third row these are
    // columns 4 to 7, while columns 0 and 11 stay untouched and show the parent's background.
    for (int c = first + 1; c < last; ++c) {
      if (kShape[r][c] == '.') SetPixelV(dc, x + c, y + r, inside);
    }
  }
  if (checked) {
    COLORREF ink = GetSysColor(enabled ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT);
    static const char* kDot[4] = {".##.", "####", "####", ".##."};
    for (int r = 0; r < 4; ++r) {
      for (int c = 0; c < 4; ++c) {
        if (kDot[r][c] == '#') SetPixelV(dc, x + 4 + c, y + 4 + r, ink);
      }
    }
  }
}

// Disabled text is drawn twice: a highlight copy one pixel down and right, then the gray text over
// it. The order matters, and so does the transparent mode, which keeps the second pass from wiping
// out the first.
void draw_label(HDC dc, const std::string& text, RECT r, UINT format, bool enabled) {
  int old = SetBkMode(dc, TRANSPARENT);
  if (enabled) {
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
  } else {
    COLORREF c = SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
    RECT shifted = r;
    OffsetRect(&shifted, 1, 1);
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &shifted, format);
    SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    DrawTextA(dc, text.c_str(), static_cast<int>(text.size()), &r, format);
    SetTextColor(dc, c);
  }
  SetBkMode(dc, old);
}

// A handle that get_object no longer finds falls back to the system font, so a control still draws
// after its font is gone.
HFONT control_font(HFONT font) {
  if (font != 0 && get_object(font)) return font;
  return static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
}

DWORD window_style(HWND window) { return static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)); }

RECT client_rect(HWND window) {
  RECT r{};
  GetClientRect(window, &r);
  return r;
}

// The parent gets the first say and may set colours on the device context while answering. With no
// parent, or a zero answer, the default procedure supplies the brush.
HBRUSH control_colours(HWND window, HDC dc, UINT message) {
  HWND parent = GetParent(window);
  LRESULT brush = 0;
  if (parent != 0) brush = SendMessageA(parent, message, static_cast<WPARAM>(dc), static_cast<LPARAM>(window));
  if (brush == 0) brush = DefWindowProcA(window, message, static_cast<WPARAM>(dc), static_cast<LPARAM>(window));
  return static_cast<HBRUSH>(brush);
}

void repaint(HWND window, bool erase) { InvalidateRect(window, nullptr, erase ? TRUE : FALSE); }

void register_control_class(LPCSTR name, WNDPROC proc, UINT style) {
  WNDCLASSEXA wc{};
  wc.cbSize = sizeof wc;
  wc.style = style;
  wc.lpfnWndProc = proc;
  wc.lpszClassName = name;
  register_system_class(wc);
}

}  // namespace zwin::ui
