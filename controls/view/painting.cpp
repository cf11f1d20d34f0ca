// Painting the page with its margins, the scroll bars, scrolling by the
// bars and moving the contents for a pan.

#include "view_ctrl.h"

namespace {

// Paints the view and keeps its scroll state in step with what is shown. UpdateScrollBars derives
// ScrollWidth and ScrollLength from the display size and the client area and limits XOffset and
// YOffset, which OnDraw passes to the display. A scroll bar message goes through OnScroll, which
// moves the pixels, stores the new offset and refreshes. ScrollContents expects the offsets to be
// set already and only moves the pixels and paints what that uncovers.
constexpr int kDrawLine = 64;
// Ranges and offsets are kept in a SHORT. A display of 40000 in a client of 500 gives 39501, which
// the cast would turn negative, so it is cut to 32767.
constexpr SHORT kLargestOffset = 0x7FFF;

}  // namespace

// The background brush paints BackColor; a system colour (0x800000nn) is
// that colour.
void CZViewCtrl::FillBackground(HDC dc, int x, int y, int width, int height) {
  HBRUSH brush = CreateSolidBrush(TranslateColor(GetBackColor()));
  HGDIOBJ old = SelectObject(dc, brush);
  PatBlt(dc, x, y, width, height, PATCOPY);
  // The brush has to leave the device context before it can be deleted.
  SelectObject(dc, old);
  DeleteObject(brush);
}

void CZViewCtrl::OnDraw(HDC dc, const RECT& bounds, const RECT& invalid) {
  RunGuarded(zview::kSource, kDrawLine, [&] {
    draw_error_ = 0;
    // Without a page to show, only the invalid part is filled, and neither Prepaint nor Paint
    // fires.
    if (display_pending_ || image_ == 0) {
      FillBackground(dc, invalid.left, invalid.top, invalid.right - invalid.left, invalid.bottom - invalid.top);
    } else {
      SetBkColor(dc, RGB(255, 255, 255));
      SetTextColor(dc, RGB(0, 0, 0));
      FireViewEvent(zview::kPrepaint);
      const LONG bw = bounds.right - bounds.left, bh = bounds.bottom - bounds.top;
      // The page ends inside the window. With a page 100 high, a window 300 high and offset 0, the
      // fill starts at row 99, one row inside the page, so it has to come before the page is
      // drawn.
      if (bh + YOffset > DisplayHeight) {
        FillBackground(dc, 0, bounds.top + DisplayHeight - YOffset - 1, bounds.right, bounds.bottom);
      }
      if (bw + XOffset > DisplayWidth) {
        FillBackground(dc, bounds.left + DisplayWidth - XOffset - 1, 0, bounds.right, bounds.bottom);
      }
      HWND target = GetHwnd();
      // Without a window of its own the control uses the one behind the device context. A memory
      // context has none, and then the page, the zones and the Paint event are left out.
      if (target == 0) {
        if (dc == 0) ThrowErrorId(ZGERRBADPOINTER);
        target = WindowFromDC(dc);
      }
      if (target != 0) {
        const ZERR drawn = ZVDisplay(image_, display_, nullptr, dc, target, &bounds, &invalid, XOffset, YOffset, 0);
        // The error is recorded rather than thrown, so the zones and the Paint event still follow.
        if (drawn != 0) draw_error_ = MapZerrStatus(drawn);
        DrawZones(dc, invalid);
        FireViewEvent(zview::kPaint);
      }
    }
    if (!AmbientUserMode()) {
      HPEN pen = CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
      HGDIOBJ old = SelectObject(dc, pen);
      MoveToEx(dc, 0, bounds.bottom, nullptr);
      LineTo(dc, bounds.right, bounds.bottom);
      LineTo(dc, bounds.right, 0);
      SelectObject(dc, old);
      DeleteObject(pen);
    }
  });
}

// One direction of the scroll bars: the range is what of the page passes
// the window (ranges of 2 or less count as none); the offset stays within it.
void CZViewCtrl::UpdateScrollBar(int bar, LONG display, LONG client, BOOL fit, SHORT& range, SHORT& offset) {
  // A page 1 pixel past the window gives 2 and so no bar; 2 pixels past gives a range of 3.
  LONG r = display - client + 1;
  if (r > kLargestOffset) r = kLargestOffset;
  if (r <= 2) r = 0;
  range = static_cast<SHORT>(r);
  const HWND window = GetHwnd();
  if (image_ != 0 && range != 0 && !fit) {
    if (offset < 0) offset = 0;
    if (offset > range) offset = range;
    // With ScrollBars off the range and the limited offset still stand; only the bar is hidden.
    if (ScrollBars && window != 0) {
      SetScrollRange(window, bar, 0, range, FALSE);
      SetScrollPos(window, bar, offset, TRUE);
    }
    if (window != 0) ShowScrollBar(window, bar, ScrollBars);
  } else {
    range = 0;
    offset = 0;
    if (window != 0) ShowScrollBar(window, bar, FALSE);
  }
}

void CZViewCtrl::UpdateScrollBars() {
  // Showing or hiding a bar changes the client size, and Windows reports that during the call.
  // Should that lead back here, the inner call returns at once instead of working on half-updated
  // ranges.
  if (scroll_guard_) return;
  scroll_guard_ = TRUE;
  try {
    RECT client = ClientArea();
    const LONG width = client.right - client.left;
    UpdateScrollBar(SB_HORZ, DisplayWidth, width, FitWidth, ScrollWidth, XOffset);
    client = ClientArea();
    const LONG height = client.bottom - client.top;
    UpdateScrollBar(SB_VERT, DisplayHeight, height, FitHeight, ScrollLength, YOffset);
    // A vertical bar that came or went changed the width the horizontal
    // range was taken from (the page's right edge would stay out of reach);
    // a horizontal bar that then comes or goes changes the height in turn.
    client = ClientArea();
    // Take a client of 200 by 100, bars 16 thick and a page of 250 by 98. The first range is 51;
    // the horizontal bar leaves a height of 84, so the vertical range is 15. That bar leaves a
    // width of 184, and the horizontal range becomes 67.
    if (client.right - client.left != width) {
      UpdateScrollBar(SB_HORZ, DisplayWidth, client.right - client.left, FitWidth, ScrollWidth, XOffset);
      client = ClientArea();
      if (client.bottom - client.top != height) {
        UpdateScrollBar(SB_VERT, DisplayHeight, client.bottom - client.top, FitHeight, ScrollLength, YOffset);
      }
    }
  } catch (...) {
    scroll_guard_ = FALSE;
    throw;
  }
  scroll_guard_ = FALSE;
}

void CZViewCtrl::OnScroll(int bar, UINT code, int position) {
  const HWND window = GetHwnd();
  if (window != 0 && GetFocus() != window) SetFocus(window);
  const bool vertical = bar == SB_VERT;
  SHORT& offset = vertical ? YOffset : XOffset;
  const LONG range = vertical ? ScrollLength : ScrollWidth;
  const LONG o = offset;
  LONG d = 0;
  switch (code) {
    // A range of 40 gives a line of 2 and a page of 10. Below 16 the division gives 0, and the
    // request ends at the test for d == 0.
    case SB_LINEUP: d = -(range / 16); break;
    case SB_LINEDOWN: d = range / 16; break;
    case SB_PAGEUP: d = -(range / 4); break;
    case SB_PAGEDOWN: d = range / 4; break;
    // The position is absolute, so the old offset is taken off. The final thumb position falls to
    // the default, as tracking has already moved the page.
    case SB_THUMBTRACK: d = position - o; break;
    // The horizontal bar has no left and right edge requests.
    case SB_TOP: d = vertical ? -o : 0; break;
    case SB_BOTTOM: d = vertical ? range - o : 0; break;
    default: d = 0; break;
  }
  // These two limits keep the new offset from 0 to range: from 35 of 40, a page step of 10 becomes
  // 5.
  if (d < -o) d = -o;
  if (d > range - o) d = range - o;
  if (d == 0) return;
  EndGesture();
  if (window != 0) {
    RECT client{};
    GetClientRect(window, &client);
    // A larger offset shows a part further down or right, so the pixels move the opposite way. No
    // flag is passed, so nothing is invalidated here; Refresh does the painting.
    ScrollWindowEx(window, vertical ? 0 : -d, vertical ? -d : 0, nullptr, &client, 0, nullptr, 0);
  }
  offset = static_cast<SHORT>(o + d);
  if (window != 0) SetScrollPos(window, bar, offset, TRUE);
  UpdateZoneRects();
  COleControl::Refresh();
}

void CZViewCtrl::ScrollContents(LONG dx, LONG dy) {
  if (dx == 0 && dy == 0) return;
  const HWND window = GetHwnd();
  if (window == 0) return;
  RECT u{};
  const int kind = ScrollWindowEx(window, dx, dy, nullptr, nullptr, 0, &u, 0);
  SetScrollPos(window, SB_HORZ, XOffset, TRUE);
  SetScrollPos(window, SB_VERT, YOffset, TRUE);
  UpdateZoneRects();
  // UpdateWindow paints at once instead of waiting for the message queue.
  auto repaint = [window](const RECT* r) {
    InvalidateRect(window, r, TRUE);
    UpdateWindow(window);
  };
  // A move in both directions uncovers an L-shaped area that no single strip describes, so the
  // whole window is painted.
  if (kind == COMPLEXREGION) {
    repaint(nullptr);
    return;
  }
  RECT client{};
  GetClientRect(window, &client);
  const LONG w = client.right, h = client.bottom;
  // A move to the right uncovers the left edge: dx = 30 paints columns 0 to 30. In a client 200
  // wide, dx = -30 paints 170 to 200.
  if (dx > 0) {
    const RECT r{u.left, 0, u.left + dx, h};
    repaint(&r);
  } else if (dx < 0) {
    const RECT r{u.right + dx, 0, u.right, h};
    repaint(&r);
  }
  if (dy > 0) {
    const RECT r{0, u.top, w, u.top + dy};
    repaint(&r);
  } else if (dy < 0) {
    const RECT r{0, u.bottom + dy, w, u.bottom};
    repaint(&r);
  }
}
