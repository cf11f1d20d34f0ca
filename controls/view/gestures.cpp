// The mouse: the dispatcher that gives each mouse message to the gesture
// handler of the left or right button, and the handlers of the modes
// normal, band zoom, click zoom and pan. A handler ends its gesture by
// raising "Aborted"; the dispatcher then makes both buttons inactive.

#include <algorithm>

#include "view_ctrl.h"
#include "view_cursors.h"

namespace {

// Turns mouse messages into zooms and pans. DispatchMouse marks the first button pressed as active
// and keeps sending it messages until its handler throws, which clears both active flags; moves go
// to the handlers of both buttons. EndGesture sends kCancel down the same path, so an unfinished
// gesture is undone by the handler that began it. The band and pan fields are shared by both
// buttons and carry a gesture from one message to the next.
constexpr UINT kCancel = 2;
constexpr LONG kSmallestBand = 4;

// A message of the button whose handler does not run.
bool other_button(UINT m, BOOL left) { return left ? zview::is_right_button(m) : zview::is_left_button(m); }
// The right button's messages lie at a fixed distance of 3 from the left's: WM_LBUTTONUP 0x202
// becomes WM_RBUTTONUP 0x205.
UINT own(UINT left_message, BOOL left) { return left ? left_message : left_message + (WM_RBUTTONDOWN - WM_LBUTTONDOWN); }
UINT other(UINT left_message, BOOL left) { return own(left_message, !left); }

void arrow_cursor() { SetCursor(LoadCursorA(0, IDC_ARROW)); }

// Puts the corners in order for a band dragged up or to the left: left 90, right 40 becomes left
// 40, right 90.
RECT normalised(RECT r) {
  if (r.left > r.right) std::swap(r.left, r.right);
  if (r.top > r.bottom) std::swap(r.top, r.bottom);
  return r;
}

}  // namespace

CZViewCtrl::GestureHandler CZViewCtrl::HandlerOfMode(SHORT mode) {
  switch (mode) {
    case 1: return &CZViewCtrl::BandZoomGestureHandler;
    case 2: return &CZViewCtrl::ClickZoomGestureHandler;
    case 3: return &CZViewCtrl::PanGestureHandler;
    case 4:
    case 5:
    case 6: return &CZViewCtrl::ZoneGestureHandler;
    // Mode 0 and unknown modes land here, where a button message ends the gesture at once.
    default: return &CZViewCtrl::NormalGestureHandler;
  }
}

void CZViewCtrl::DispatchMouse(UINT message, UINT keys, LONG x, LONG y) {
  if (GetHwnd() == 0 || image_ == 0) return;
  // A button claims the gesture only while none is active. A second button pressed meanwhile goes
  // to the first one's handler, which can treat it as a cancel.
  if (!left_active_ && !right_active_) {
    if (zview::is_left_button(message)) {
      left_active_ = TRUE;
      right_active_ = FALSE;
    } else if (zview::is_right_button(message)) {
      right_active_ = TRUE;
      left_active_ = FALSE;
    }
  }
  auto run = [&](SHORT mode, BOOL left) {
    try {
      (this->*HandlerOfMode(mode))(message, keys, x, y, left);
    } catch (const COleDispatchException&) {
      // Any dispatch exception ends the gesture, not just the aborted one, and goes no further
      // than this.
      left_active_ = right_active_ = FALSE;
    }
  };
  if (left_active_ || message == WM_MOUSEMOVE) run(BandingMode, TRUE);
  if (right_active_ || message == WM_MOUSEMOVE) run(BandingRight, FALSE);
  if (message != WM_MOUSEMOVE) return;
  const POINT p = WindowToImagePoint(x, y);
  SHORT ix = static_cast<SHORT>(p.x), iy = static_cast<SHORT>(p.y);
  // Points beyond the page's right or bottom edge raise no event.
  if (ix <= ActualWidth && iy <= ActualHeight) {
    VARIANT args[2] = {zwin::ocx::arg_ref(ix), zwin::ocx::arg_ref(iy)};
    FireEvent(zview::kMouseMoveActual, std::span<VARIANT>(args, 2));
  }
}

void CZViewCtrl::EndGesture() { DispatchMouse(kCancel, 0, 0, 0); }

RECT CZViewCtrl::UsableArea() {
  RECT area = ClientArea();
  // The smaller of window and page counts: a page 300 wide in a window 800 wide gives 300, a page
  // 2000 wide gives 800.
  area.right = std::min<LONG>(area.right, area.left + DisplayWidth);
  area.bottom = std::min<LONG>(area.bottom, area.top + DisplayHeight);
  return area;
}

BOOL CZViewCtrl::InUsableArea(LONG x, LONG y) {
  const RECT area = UsableArea();
  return PtInRect(&area, POINT{x, y});
}

void CZViewCtrl::ClipCursorToUsableArea() {
  RECT area = UsableArea();
  POINT corners[2] = {{area.left, area.top}, {area.right, area.bottom}};
  // ClipCursor works in screen coordinates, while the area is in client coordinates.
  MapWindowPoints(GetHwnd(), 0, corners, 2);
  area = RECT{corners[0].x, corners[0].y, corners[1].x, corners[1].y};
  ClipCursor(&area);
}

// --- Mode 0 ---------------------------------------------------------------------

void CZViewCtrl::NormalGestureHandler(UINT message, UINT, LONG, LONG, BOOL) {
  if (message != WM_MOUSEMOVE) ThrowErrorId(ZGERRABORTED);
}

// --- Modes 1 and 2: the band --------------------------------------------------------

void CZViewCtrl::StartBand(LONG x, LONG y) {
  SetCursor(LoadCursorA(0, IDC_CROSS));
  banding_ = TRUE;
  band_ = RECT{x, y, x, y};
  SetCapture(GetHwnd());
  ClipCursorToUsableArea();
  // Drawing the same outline a second time takes it away, so later calls must pass band_ exactly
  // as last drawn.
  DrawTrackingOutline(0, band_);
}

// Erases the band and lets the mouse go; ends the gesture. In click-zoom a
// ready band is taken down too.
void CZViewCtrl::FinishBand(BOOL click_zoom) {
  // A click-zoom cancel with no band on the window has no outline to take down and no capture to
  // release.
  if (!click_zoom || banding_ || band_ready_) {
    DrawTrackingOutline(0, band_);
    band_ = RECT{};
    ClipCursor(nullptr);
    arrow_cursor();
    ReleaseCapture();
  }
  banding_ = band_ready_ = FALSE;
  expected_up_ = 0;
  // Callers count on this throw: nothing after a call to FinishBand runs.
  ThrowErrorId(ZGERRABORTED);
}

void CZViewCtrl::ZoomToBand(const POINT* point, RECT band) {
  // Only the copy is put in order; band_ keeps the corners it was drawn with, which are needed to
  // erase it.
  band = normalised(band);
  // A click outside the ready band does not zoom, though the caller still ends the gesture.
  if (point != nullptr && !PtInRect(&band, *point)) return;
  // Both sides must reach 4 pixels: a band of 3 by 50 is dropped, one of 4 by 4 zooms. This keeps
  // a plain click from zooming.
  if (band.right - band.left < kSmallestBand || band.bottom - band.top < kSmallestBand) return;
  ZoomToRect(band, TRUE);
  HCURSOR previous = SetCursor(LoadCursorA(0, IDC_WAIT));
  try {
    DisplayImage(TRUE);
    FireViewEvent(zview::kDisplayChange);
    UpdateScrollBars();
  } catch (const COleDispatchException&) {
    // The zoom stands; what the repaint met is not the gesture's business.
  }
  SetCursor(previous);
}

void CZViewCtrl::BandZoomGestureHandler(UINT message, UINT, LONG x, LONG y, BOOL left) {
  if (message == kCancel || other_button(message, left)) FinishBand(FALSE);
  if (message == WM_MOUSEMOVE) {
    if (!banding_) return;
    // Erase, move the corner, draw again: changing band_ first would leave the old outline behind.
    DrawTrackingOutline(0, band_);
    band_.right = x;
    band_.bottom = y;
    DrawTrackingOutline(0, band_);
  } else if (message == own(WM_LBUTTONDOWN, left)) {
    if (InUsableArea(x, y)) StartBand(x, y);
  } else if (message == own(WM_LBUTTONUP, left) && banding_) {
    // A zoom that fails ends the gesture as a finished one does.
    try {
      ZoomToBand(nullptr, band_);
    } catch (const COleDispatchException&) {
      FinishBand(FALSE);
    }
    FinishBand(FALSE);
  }
}

// Works in two clicks. The first press and release draw the band and leave it standing; the second
// press zooms if it falls inside the band, and ends the gesture either way.
void CZViewCtrl::ClickZoomGestureHandler(UINT message, UINT, LONG x, LONG y, BOOL left) {
  if (message == kCancel || message == other(WM_LBUTTONDBLCLK, left)) FinishBand(TRUE);
  if (message == other(WM_LBUTTONDOWN, left) && InUsableArea(x, y)) FinishBand(TRUE);
  if (message == WM_MOUSEMOVE) {
    if (!banding_) return;
    DrawTrackingOutline(0, band_);
    band_.right = x;
    band_.bottom = y;
    DrawTrackingOutline(0, band_);
  } else if (message == own(WM_LBUTTONDOWN, left)) {
    if (!InUsableArea(x, y)) return;
    if (band_ready_) {
      const POINT p{x, y};
      try {
        ZoomToBand(&p, band_);
      } catch (const COleDispatchException&) {
        FinishBand(TRUE);
      }
      // Does not return, so StartBand below is reached only when no band was ready.
      FinishBand(TRUE);
    }
    StartBand(x, y);
    // Remembers which release completes the band; FinishBand resets it to 0.
    expected_up_ = own(WM_LBUTTONUP, left);
  } else if (message == expected_up_ && banding_) {
    // The band stays drawn, ready for the click that zooms.
    ClipCursor(nullptr);
    arrow_cursor();
    ReleaseCapture();
    // With banding_ off, moves no longer stretch the band, while the button stays active for the
    // second click.
    banding_ = FALSE;
    band_ready_ = TRUE;
  }
}

// --- Mode 3: the pan ------------------------------------------------------------------

void CZViewCtrl::EndPan() {
  if (!panning_) return;
  panning_ = FALSE;
  ClipCursor(nullptr);
  arrow_cursor();
  // Destroyed only after the arrow has replaced it, since a cursor in use must not be destroyed.
  DestroyCursor(hand_cursor_);
  hand_cursor_ = 0;
  ReleaseCapture();
  ThrowErrorId(ZGERRABORTED);
}

// An error of a scroll ends the pan as its button's release does.
void CZViewCtrl::PanGestureHandler(UINT message, UINT, LONG x, LONG y, BOOL left) {
  try {
    PanStep(message, x, y, left);
  } catch (const COleDispatchException& e) {
    // The aborted error has to reach DispatchMouse, which makes the buttons inactive on it.
    if (zview::is_aborted(e)) throw;
    EndPan();
  }
}

void CZViewCtrl::PanStep(UINT message, LONG x, LONG y, BOOL left) {
  if (message == kCancel || other_button(message, left)) {
    EndPan();
  } else if (message == own(WM_LBUTTONDOWN, left)) {
    if (!InUsableArea(x, y)) return;
    hand_cursor_ = zview::LoadViewCursor(zview::kHandCursor);
    SetCursor(hand_cursor_);
    pan_last_ = POINT{x, y};
    panning_ = TRUE;
    // Holds the offset the window currently shows, from which each move works out how far to
    // scroll.
    pan_scrolled_x_ = XOffset;
    pan_scrolled_y_ = YOffset;
    SetCapture(GetHwnd());
    ClipCursorToUsableArea();
  } else if (message == WM_MOUSEMOVE && panning_) {
    // Content follows the hand: moving from x 100 to 90 gives dx 10, so an XOffset of 50 becomes
    // 60 and the contents shift by -10.
    const LONG dx = pan_last_.x - x, dy = pan_last_.y - y;
    pan_last_ = POINT{x, y};
    XOffset = static_cast<SHORT>(std::clamp<LONG>(XOffset + dx, 0, std::max<LONG>(ScrollWidth, 0)));
    YOffset = static_cast<SHORT>(std::clamp<LONG>(YOffset + dy, 0, std::max<LONG>(ScrollLength, 0)));
    // Uses the change in the clamped offsets rather than dx and dy, so nothing shifts once the
    // edge is reached.
    ScrollContents(pan_scrolled_x_ - XOffset, pan_scrolled_y_ - YOffset);
    pan_scrolled_x_ = XOffset;
    pan_scrolled_y_ = YOffset;
  } else if (message == own(WM_LBUTTONUP, left)) {
    EndPan();
  }
}
