// How a spin control looks: a framed face split into two raised buttons,
// each with a small triangle pointing outwards; a pressed button is flat, a
// disabled spin's triangles are engraved outlines.

#include <algorithm>

#include "spin_state.h"

namespace zd {

namespace {

// The system colour each slot falls back to; the highlight is white.
constexpr int kSystemColour[] = {COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_BTNSHADOW, -1, COLOR_WINDOWFRAME};
// A slot number indexes both this table and SpinState::colours, so the build stops if one array
// grows without the other.
static_assert(std::size(kSystemColour) == std::size(SpinState{}.colours));

// A colour set on the spin wins and CLR_INVALID means none was set. The fallback is looked up at
// each call, so a changed system colour shows at the next paint.
COLORREF colour(const SpinState& s, int slot) {
  if (s.colours[slot] != CLR_INVALID) return s.colours[slot];
  return kSystemColour[slot] < 0 ? RGB(255, 255, 255) : GetSysColor(kSystemColour[slot]);
}

bool vertical(const SpinState& s) { return (s.style & ZDS_VERTICAL) != 0; }

// LineTo leaves out its end point, so callers pass a coordinate one past the last pixel they want.
// The old pen goes back in before the delete, because a pen must not be deleted while a device
// context still holds it.
void line(HDC dc, int x1, int y1, int x2, int y2, COLORREF c) {
  HPEN pen = CreatePen(PS_SOLID, 1, c);
  HGDIOBJ old = SelectObject(dc, pen);
  MoveToEx(dc, x1, y1, nullptr);
  LineTo(dc, x2, y2);
  SelectObject(dc, old);
  DeleteObject(pen);
}

// Highlight along the top and left, shadow along the bottom and right.
void raised_edge(HDC dc, const RECT& r, const SpinState& s) {
  const COLORREF light = colour(s, ZDS_COLOR_HIGHLIGHT);
  const COLORREF dark = colour(s, ZDS_COLOR_SHADOW);
  // The light lines stop one pixel short, which leaves the top right and bottom left corners to
  // the dark ones. For a rectangle from 0 to 10 both ways, light covers 0 to 8 and dark covers 0
  // to 9 along row and column 9.
  line(dc, r.left, r.top, r.right - 1, r.top, light);
  line(dc, r.left, r.top, r.left, r.bottom - 1, light);
  line(dc, r.left, r.bottom - 1, r.right, r.bottom - 1, dark);
  line(dc, r.right - 1, r.top, r.right - 1, r.bottom, dark);
}

// The triangle of a button, pointing up, down, left or right.
void triangle(HDC dc, const RECT& r, const SpinState& s, bool first, int offset) {
  const int cx = (r.left + r.right) / 2 + offset;
  const int cy = (r.top + r.bottom) / 2 + offset;
  // A quarter of the shorter side, but at least 1 so that a tiny button still gets a mark: a 20 by
  // 12 button gives 3.
  const int size = std::max(1, std::min(r.right - r.left, r.bottom - r.top) / 4);
  POINT p[3];
  if (vertical(s)) {
    // Tip and base lie on either side of the centre. With cy 10 and size 4 the first button has
    // its tip at 8 and base at 12, the second its tip at 12 and base at 8.
    const int tip = first ? cy - size / 2 : cy + size / 2;
    const int base = first ? tip + size : tip - size;
    p[0] = {cx, tip};
    p[1] = {cx - size, base};
    p[2] = {cx + size, base};
  } else {
    const int tip = first ? cx - size / 2 : cx + size / 2;
    const int base = first ? tip + size : tip - size;
    p[0] = {tip, cy};
    p[1] = {base, cy - size};
    p[2] = {base, cy + size};
  }
  const bool disabled = (s.state & kSpinDisabled) != 0;
  auto draw = [&](COLORREF c, int shift, bool filled) {
    POINT q[3];
    for (int i = 0; i < 3; ++i) q[i] = {p[i].x + shift, p[i].y + shift};
    HPEN pen = CreatePen(PS_SOLID, 1, c);
    // The hollow brush is a stock object and is not deleted below; a solid brush is created for
    // this call and has to be.
    HBRUSH brush = filled ? CreateSolidBrush(c) : static_cast<HBRUSH>(GetStockObject(NULL_BRUSH));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    HGDIOBJ oldBrush = SelectObject(dc, brush);
    Polygon(dc, q, 3);
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(pen);
    if (filled) DeleteObject(brush);
  };
  // The highlight goes first and one pixel down and right, so that the shadow outline lies on top
  // of it. Both are hollow, since a filled second triangle would cover the first.
  if (disabled) {
    draw(colour(s, ZDS_COLOR_HIGHLIGHT), 1, false);
    draw(colour(s, ZDS_COLOR_SHADOW), 0, false);
  } else {
    draw(colour(s, ZDS_COLOR_ARROW), 0, true);
  }
}

}  // namespace

RECT spin_button_rect(HWND spin, const SpinState& s, bool first) {
  RECT r;
  GetClientRect(spin, &r);
  if (vertical(s)) {
    // The two rectangles share this edge without overlapping, as a RECT leaves out its right and
    // bottom: a height of 21 gives rows 0 to 9 and 10 to 20.
    const int middle = (r.top + r.bottom) / 2;
    if (first) r.bottom = middle; else r.top = middle;
  } else {
    const int middle = (r.left + r.right) / 2;
    if (first) r.right = middle; else r.left = middle;
  }
  return r;
}

bool spin_on_first(HWND spin, const SpinState& s, POINT point) {
  RECT r;
  GetClientRect(spin, &r);
  return vertical(s) ? point.y <= (r.top + r.bottom) / 2 : point.x <= (r.left + r.right) / 2;
}

void spin_paint(HWND spin, const SpinState& s) {
  PAINTSTRUCT ps;
  HDC dc = BeginPaint(spin, &ps);
  RECT client;
  GetClientRect(spin, &client);
  HBRUSH face = CreateSolidBrush(colour(s, ZDS_COLOR_FACE));
  FillRect(dc, &client, face);
  DeleteObject(face);
  HBRUSH frame = CreateSolidBrush(colour(s, ZDS_COLOR_FRAME));
  FrameRect(dc, &client, frame);
  DeleteObject(frame);
  for (bool first : {true, false}) {
    RECT r = spin_button_rect(spin, s, first);
    // Shrinking by one keeps the edges off the outer frame, and the side at the middle is then
    // moved back. With a height of 21 the first button covers rows 1 to 9 and the second starts at
    // row 10.
    InflateRect(&r, -1, -1);
    if (vertical(s)) {
      if (first) ++r.bottom; else --r.top;
    } else {
      if (first) ++r.right; else --r.left;
    }
    // The pressed bit alone is not enough: while kSpinOutside is set the button is drawn raised
    // although its press is still recorded.
    const bool pressed = (s.state & (first ? kSpinFirstPressed : kSpinSecondPressed)) != 0 &&
                         (s.state & kSpinOutside) == 0;
    if (!pressed) raised_edge(dc, r, s);
    triangle(dc, r, s, first, pressed ? 1 : 0);
  }
  // The line between the buttons.
  const COLORREF divider = colour(s, ZDS_COLOR_FRAME);
  if (vertical(s)) {
    // Drawn after the buttons, because it runs along the row or column where the second button
    // begins and would otherwise be painted over.
    const int middle = (client.top + client.bottom) / 2;
    line(dc, client.left, middle, client.right, middle, divider);
  } else {
    const int middle = (client.left + client.right) / 2;
    line(dc, middle, client.top, middle, client.bottom, divider);
  }
  EndPaint(spin, &ps);
}

}  // namespace zd
