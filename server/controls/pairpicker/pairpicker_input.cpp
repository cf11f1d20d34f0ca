// The picker's pointer tracking on picMain and its sliders.

#include <algorithm>
#include <cmath>

#include "pairpicker_ctrl.h"
#include "pairpicker_face.h"

namespace zf = zwin::forms;

namespace {
enum EventId : DISPID { kMouseUpLeftButton = 1, kMouseDownLeftButton, kXAndOrYExtChanged, kXAndOrYDragged };

// A value that must fit 16 bits, rounded with halves to even.
SHORT to_short(double v) {
  // The range is tested after rounding, so 32767.4 passes and 32767.5 throws. The negated test
  // also rejects NaN.
  const double r = std::nearbyint(v);
  if (!(r >= -32768.0 && r <= 32767.0)) COleControl::ThrowError(0x800A0000 | 6, "Overflow");
  return static_cast<SHORT>(r);
}
// A failure inside event handling has no caller to reach: it is shown.
template <class F>
void guarded(F&& f) {
  // Only COleDispatchException stops here; another exception type goes on to the caller.
  try {
    f();
  } catch (const COleDispatchException& e) {
    MessageBoxA(0, e.m_strDescription.c_str(), "PairPickerProj", MB_OK | MB_ICONHAND);
  }
}
}  // namespace

void CPairPickerCtrl::wire(PickerFace& f) {
  f.picMain.OnMouseDown = [this](int button, int, int x, int y) { guarded([&] { picture_down(button, x, y); }); };
  f.picMain.OnMouseMove = [this](int button, int, int x, int y) { guarded([&] { picture_move(button, x, y); }); };
  f.picMain.OnMouseUp = [this](int button, int, int, int) { picture_up(button); };
  f.SliderX.OnMouseDown = [this](int button, int, int x, int y) { guarded([&] { slider_down(false, button, x, y); }); };
  f.SliderY.OnMouseDown = [this](int button, int, int x, int y) { guarded([&] { slider_down(true, button, x, y); }); };
  f.SliderX.OnMouseUp = [this](int button, int, int, int) { slider_up(false, button); };
  f.SliderY.OnMouseUp = [this](int button, int, int, int) { slider_up(true, button); };
  f.SliderX.OnScroll = [this] { slider_scroll(false); };
  f.SliderY.OnScroll = [this] { slider_scroll(true); };
}

void CPairPickerCtrl::TrackPointer(float px, float py) {
  // The clamp below depends on this too: std::clamp requires a lower bound that does not exceed
  // the upper one.
  if (!plot_usable()) return;
  const float right = static_cast<float>(width() - 500), bottom = static_cast<float>(height() - 750);
  PaintTicks();
  // A point outside counts as the nearest edge: pixel 25 at 15 twips a pixel is 375, moved to 600,
  // which gives the lower X limit.
  if (!(px > 600 && px < right && py > 200 && py < bottom)) {
    px = std::clamp(px, 600.0f, right);
    py = std::clamp(py, 200.0f, bottom);
  }
  const SHORT x = to_short(px), y = to_short(py);
  // Drawn at the pointer itself; the next UpdateCrosshairs moves the lines to the place of the
  // whole-number value.
  DrawCrossLines(x, y);
  SetXYFromPoint(x, y);
  PaintTicks();
  DrawBox();
}

void CPairPickerCtrl::SetXYFromPoint(int px, int py) {
  const double w = width(), h = height();
  // Expects a point within or on the edge of a usable plot. With W = 3525 and limits 0..100, px =
  // 615 gives 15 / 2425 * 100 + 0.5 = 1.12, so X becomes 1. The fields are set directly, which
  // raises no XAndOrYExtChanged.
  const double fx = (px - 600) / ((w - 500) - 600);
  const double fy = ((h - 750) - py) / ((h - 750) - 200);
  x_ = static_cast<LONG>(std::trunc(x_lower_ + (static_cast<double>(x_upper_) - x_lower_) * fx + 0.5));
  y_ = static_cast<LONG>(std::trunc(y_lower_ + (static_cast<double>(y_upper_) - y_lower_) * fy + 0.5));
  slider_value(false, x_);
  slider_value(true, NormalizedY(y_));
}

void CPairPickerCtrl::picture_down(int button, int x, int y) {
  if (button != zf::vbLeftButton) return;
  // Set before the event, so that a put of X or Y from the container's handler stays silent. The
  // values are updated before it as well, so the handler reads the new ones.
  button_held_ = true;
  TrackPointer(static_cast<float>(x), static_cast<float>(y));
  fire(kMouseDownLeftButton, ElseWhere);
}

void CPairPickerCtrl::picture_move(int button, int x, int y) {
  if (face() != nullptr) {
    const bool inside = x > 600 && x < width() - 500 && y > 200 && y < height() - 750;
    face()->SetMousePointer(inside ? zf::vbSizeAll : zf::vbArrow);
  }
  if (button != zf::vbLeftButton) return;
  TrackPointer(static_cast<float>(x), static_cast<float>(y));
  fire(kXAndOrYDragged, ElseWhere);
}

void CPairPickerCtrl::picture_up(int button) {
  if (button != zf::vbLeftButton) return;
  // Cleared before the event: a put made from the release handler raises XAndOrYExtChanged again.
  button_held_ = false;
  fire(kMouseUpLeftButton, ElseWhere);
}

// The track is taken to start and end 9 pixels inside the slider's ends.
void CPairPickerCtrl::slider_down(bool vertical, int button, int x, int y) {
  if (button != zf::vbLeftButton || face() == nullptr) return;
  zf::Slider& s = vertical ? face()->SliderY : face()->SliderX;
  const double span = static_cast<double>(s.Max()) - s.Min();
  button_held_ = true;
  if (!vertical) {
    const double p = zf::twips_per_pixel_x();
    // Both 9-pixel insets come off the width. For a slider 2740 twips wide at 15 twips a pixel the
    // track is 2470, and with 0..100 a press at 1370 gives 1235 * 100 / 2470 = 50. A press at 30
    // gives -4, which SetX refuses.
    const double track = s.Width() - 18 * p;
    if (track > 0) {
      const SHORT v = to_short((x - 9 * p) * span / track + s.Min());
      SetX(v);
    }
    s.SetValue(x_);  // a refused value leaves the thumb at the current X
    fire(kMouseDownLeftButton, XSlider);
  } else {
    const double q = zf::twips_per_pixel_y();
    const double track = s.Height() - 18 * q;
    if (track > 0) {
      // t counts from the top, so with limits 0..100 a press at the track's upper end, t = 0, sets
      // Y to 100; NormalizedY below turns that back into position 0.
      const SHORT t = to_short((y - 9 * q) * span / track);
      SetY(static_cast<LONG>(s.Min() + (span - t)));
    }
    s.SetValue(NormalizedY(y_));
    fire(kMouseDownLeftButton, YSlider);
  }
  // The scroll notice that follows belongs to the press and must not count as a drag step: four
  // notices after a press raise three drag events.
  skip_next_scroll_ = true;
}

void CPairPickerCtrl::slider_up(bool vertical, int button) {
  if (button != zf::vbLeftButton) return;
  button_held_ = false;
  fire(kMouseUpLeftButton, vertical ? YSlider : XSlider);
  // The first notice after the release is silent as well, so the first arrow key then moves X
  // without an event and the second raises one.
  skip_next_scroll_ = true;
}

void CPairPickerCtrl::slider_scroll(bool vertical) {
  if (face() == nullptr) return;
  if (vertical) {
    y_ = NormalizedY(face()->SliderY.Value());
  } else {
    x_ = face()->SliderX.Value();
  }
  // A silent notice has already updated the value above; it leaves out just the crosshair and the
  // event. The flag is shared by both sliders and used up by one notice, whichever sent it.
  if (!skip_next_scroll_) {
    UpdateCrosshairs();
    fire(kXAndOrYDragged, vertical ? YSlider : XSlider);
  }
  skip_next_scroll_ = false;
}
