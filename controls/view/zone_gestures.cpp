// Editing zones with the mouse (modes 4 to 6): selecting, moving, resizing
// by the handles and creating, with the zone events.

#include <algorithm>

#include "view_ctrl.h"
#include "view_cursors.h"

namespace {

constexpr UINT kCancel = 2;
// Bits, so that a corner handle can name two edges: top and left together are 3. ZoneMouseMove
// tests them one by one against the entries of kHandleEdges.
constexpr int kTop = 1, kLeft = 2, kRight = 4, kBottom = 8;
constexpr SHORT kZoneEdit = 4, kZoneCreateEdit = 5, kZoneClicksOnly = 6;

LPCSTR handle_cursor(int index) {
  // Follows the index order of zone_handles: four diagonal cursors, then the upright and level
  // ones. The index must be 0 to 7, as it is not checked here.
  static const LPCSTR kCursors[8] = {IDC_SIZENWSE, IDC_SIZENESW, IDC_SIZENESW, IDC_SIZENWSE,
                                     IDC_SIZENS,   IDC_SIZEWE,   IDC_SIZEWE,   IDC_SIZENS};
  return kCursors[index];
}

// Right and bottom are exclusive: a rectangle from 10 to 20 holds 10 and 19 but not 20, so zones
// that touch share no point.
bool contains(const RECT& r, POINT p) { return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom; }

bool hits_zone(const zview::ViewZone& z, POINT p) { return z.visible && contains(z.window, p); }

int handle_at(const zview::ViewZone* z, POINT p) {
  if (z == nullptr || !z->visible) return -1;
  const auto handles = zview::zone_handles(z->window);
  for (int i = 0; i < 8; ++i) {
    // Where handles overlap, the lowest index wins.
    if (contains(handles[static_cast<size_t>(i)], p)) return i;
  }
  return -1;
}

bool zone_edit_mode(SHORT mode) { return mode == kZoneEdit || mode == kZoneCreateEdit; }

}  // namespace

LONG CZViewCtrl::ZoneAtPoint(POINT p) {
  for (size_t i = 0; i < zones_.size(); ++i) {
    // Zone numbers start at 1, which leaves 0 for no zone. Where zones overlap, the lowest number
    // wins.
    if (hits_zone(*zones_[i], p)) return static_cast<LONG>(i + 1);
  }
  return 0;
}

void CZViewCtrl::InvalidateZone(const zview::ViewZone* z) {
  const HWND window = GetHwnd();
  if (z == nullptr || window == 0) return;
  RECT r = z->window;
  InflateRect(&r, z->border_width + 4, z->border_width + 4);
  InvalidateRect(window, &r, TRUE);
  // Paints before returning, so callers must first set what DrawZones reads, such as ZoneActive
  // and zone_drag_.
  UpdateWindow(window);
}

void CZViewCtrl::CaptureAndClip() {
  const HWND window = GetHwnd();
  SetCapture(window);
  RECT r{};
  GetWindowRect(window, &r);
  InflateRect(&r, -1, -1);
  // ClipCursor takes screen coordinates, as GetWindowRect gives them. A window from 100 to 500
  // shrinks to 101 to 499, and a page 300 wide then stops the pointer at 401.
  r.right = std::min<LONG>(r.right, r.left + DisplayWidth);
  r.bottom = std::min<LONG>(r.bottom, r.top + DisplayHeight);
  ClipCursor(&r);
}

// The cursor of an edit; the one it replaced comes back when the gesture
// ends (the first one replaced, however many edit cursors followed).
void CZViewCtrl::SetEditCursor(HCURSOR cursor) {
  const HCURSOR previous = SetCursor(cursor);
  if (!cursor_saved_) {
    saved_cursor_ = previous;
    cursor_saved_ = TRUE;
  }
}

void CZViewCtrl::RestoreEditCursor() {
  if (!cursor_saved_) return;
  SetCursor(saved_cursor_);
  cursor_saved_ = FALSE;
}

// An error on the way (a zone that no longer maps into 16 bits) ends the
// gesture as a finish does, so the mouse is never left captured.
void CZViewCtrl::ZoneGestureHandler(UINT message, UINT keys, LONG x, LONG y, BOOL left) {
  try {
    ZoneGestureStep(message, keys, x, y, left);
  } catch (const COleDispatchException& e) {
    // The abort is how FinishZoneGesture ends even a successful gesture, so it passes on to the
    // caller. For any other dispatch error the call below throws the abort in its place.
    if (zview::is_aborted(e)) throw;
    FinishZoneGesture();
  }
}

void CZViewCtrl::ZoneGestureStep(UINT message, UINT, LONG x, LONG y, BOOL left) {
  const SHORT mode = left ? BandingMode : BandingRight;
  const bool own = left ? zview::is_left_button(message) : zview::is_right_button(message);
  // FinishZoneGesture throws, so the switch is not reached: the other button's message during a
  // gesture ends it and does nothing more.
  if (message == kCancel || (message != WM_MOUSEMOVE && !own)) FinishZoneGesture();
  switch (message) {
    case WM_MOUSEMOVE:
      ZoneMouseMove(x, y);
      break;
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
      ZoneButtonDown(x, y, mode);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
      ZoneButtonUp(x, y);
      break;
    default:  // the double click
      double_click_ = TRUE;
      if (ZoneAtPoint(POINT{x, y}) != 0) FireEvent(zview::kZoneDblClick);
      break;
  }
}

void CZViewCtrl::ZoneMouseMove(LONG x, LONG y) {
  if (resizing_) {
    // The outline is drawn with R2_NOTXORPEN, so drawing it twice in one place restores the
    // pixels. Each branch therefore draws it before and after changing it.
    DrawTrackingOutline(0, outline_);
    const int edges = zview::kHandleEdges[handle_index_ & 7];
    // The dragged edge stops one pixel short of the opposite one: with right at 100, a pointer at
    // 120 gives left 99.
    if (edges & kLeft) outline_.left = std::min(x, outline_.right - 1);
    if (edges & kRight) outline_.right = std::max(x, outline_.left + 1);
    if (edges & kTop) outline_.top = std::min(y, outline_.bottom - 1);
    if (edges & kBottom) outline_.bottom = std::max(y, outline_.top + 1);
    DrawTrackingOutline(0, outline_);
  } else if (moving_) {
    DrawTrackingOutline(0, outline_);
    // Puts the corner at the pointer less the grab offset. A zone at 40 grabbed at 55 has offset
    // 15; with the pointer at 75 it moves by 20, to 60.
    OffsetRect(&outline_, x - grab_.x - outline_.left, y - grab_.y - outline_.top);
    DrawTrackingOutline(0, outline_);
  } else if (creating_) {
    DrawTrackingOutline(0, outline_);
    outline_.right = x;
    outline_.bottom = y;
    DrawTrackingOutline(0, outline_);
  } else if (zone_edit_mode(BandingMode) || zone_edit_mode(BandingRight)) {
    // Over a handle of the active zone the cursor says which way it sizes.
    const int h = handle_at(ActiveZone(), POINT{x, y});
    if (h >= 0 && h != handle_index_) {
      handle_index_ = h;
      // Gives back the earlier cursor first, so that SetEditCursor saves that one and not the
      // cursor of the handle just left.
      RestoreEditCursor();
      SetCapture(GetHwnd());
      SetEditCursor(LoadCursorA(0, handle_cursor(h)));
    } else if (h < 0 && handle_index_ >= 0) {
      handle_index_ = -1;
      RestoreEditCursor();
      ReleaseCapture();
    }
  }
}

void CZViewCtrl::ZoneButtonDown(LONG x, LONG y, SHORT mode) {
  const POINT p{x, y};
  if (mode == kZoneClicksOnly) {
    const LONG n = InUsableArea(x, y) ? ZoneAtPoint(p) : 0;
    if (n == 0) return;
    if (n != ZoneActive) {
      const zview::ViewZone* previous = ActiveZone();
      SetZoneActive(static_cast<SHORT>(n));
      InvalidateZone(previous);
      DrawZoneOnWindow(*ActiveZone());
    }
    zone_click_pending_ = TRUE;
    return;
  }
  double_click_ = FALSE;
  if (!InUsableArea(x, y)) return;
  // Handles are tried before zones, so one that lies over another zone still resizes the active
  // zone.
  const int h = handle_at(ActiveZone(), p);
  if (h >= 0) {
    resizing_ = TRUE;
    handle_index_ = h;
    SetEditCursor(LoadCursorA(0, handle_cursor(h)));
  } else {
    const zview::ViewZone* active = ActiveZone();
    // A press inside the active zone keeps it, even where a zone with a lower number covers the
    // same point.
    if (active == nullptr || !hits_zone(*active, p)) {
      const LONG n = ZoneAtPoint(p);
      if (n == 0) {
        if (mode != kZoneCreateEdit) return;
        creating_ = TRUE;
        SetZoneActive(0);
        InvalidateZone(active);
        SetEditCursor(zview::LoadViewCursor(zview::kCreateCursor));
        outline_ = RECT{x, y, x + 1, y + 1};
        CaptureAndClip();
        return;
      }
      SetZoneActive(static_cast<SHORT>(n));
      InvalidateZone(active);
    }
    moving_ = TRUE;
    down_point_ = p;
    SetEditCursor(zview::LoadViewCursor(zview::kMoveCursor));
    grab_ = POINT{x - ActiveZone()->window.left, y - ActiveZone()->window.top};
  }
  outline_ = ActiveZone()->window;
  // Must be set before the repaint below, because DrawZones looks at this flag to choose the
  // outline over the zone.
  zone_drag_ = TRUE;
  CaptureAndClip();
  // The next paint shows the outline in the zone's place.
  InvalidateZone(ActiveZone());
}

// Only a gesture that moved, resized or created a zone changes one; a click
// that started none (in mode 6, or beside the zones) ends with its click.
void CZViewCtrl::ZoneButtonUp(LONG x, LONG y) {
  zone_drag_ = FALSE;
  if (zone_click_pending_) {
    zone_click_pending_ = FALSE;
    FireEvent(zview::kZoneClick);
  }
  if (!resizing_ && !moving_ && !creating_) FinishZoneGesture();
  // A new zone may have been dragged up or left: from 100 to 60 leaves left greater than right,
  // and the swap makes it 60 to 100.
  if (outline_.top > outline_.bottom) std::swap(outline_.top, outline_.bottom);
  if (outline_.left > outline_.right) std::swap(outline_.left, outline_.right);
  // A press released without moving leaves the 1 by 1 outline set at the start, so it creates no
  // zone.
  if ((creating_ && outline_.right - outline_.left < 2) || outline_.bottom - outline_.top < 2) FinishZoneGesture();
  if (creating_) CreateZone(static_cast<LONG>(zones_.size()) + 1);
  zview::ViewZone* active = ActiveZone();
  // Leaves by exception, so the lines below never see a null zone.
  if (active == nullptr) FinishZoneGesture();
  active->window = outline_;
  DisplayRectToZoneClip(*active);
  if (!resizing_) DrawZoneOnWindow(*active);
  if (creating_) {
    FireEvent(zview::kZoneCreate);
  } else {
    if (moving_ && (x != down_point_.x || y != down_point_.y)) {
      InvalidateRect(GetHwnd(), nullptr, TRUE);
      UpdateWindow(GetHwnd());
      FireEvent(zview::kZoneMove);
    }
    if (!double_click_) FireEvent(zview::kZoneClick);
    // Cleared so that FinishZoneGesture does not draw the outline and the zone once more.
    // resizing_ stays set, since a resize still needs that call to take its outline away and draw
    // the zone.
    moving_ = FALSE;
    if (resizing_) FireEvent(zview::kZoneResize);
  }
  creating_ = FALSE;
  FinishZoneGesture();
}

void CZViewCtrl::FinishZoneGesture() {
  RestoreEditCursor();
  if (resizing_ || moving_ || creating_) DrawTrackingOutline(0, outline_);
  zview::ViewZone* active = ZoneActive != 0 ? ActiveZone() : nullptr;
  if ((resizing_ || moving_) && active != nullptr) DrawZoneOnWindow(*active);
  zone_drag_ = FALSE;
  ClipCursor(nullptr);
  ReleaseCapture();
  resizing_ = moving_ = creating_ = zone_click_pending_ = FALSE;
  handle_index_ = -1;
  grab_ = POINT{};
  // Thrown last, after the cursor, the capture and the flags are reset, so the next gesture starts
  // from a clear state. Callers rely on this call not returning.
  ThrowErrorId(ZGERRABORTED);
}
