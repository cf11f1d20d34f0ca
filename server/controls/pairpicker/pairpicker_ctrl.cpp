/*
 * Keeps the picker's two values with their limits, steps, baselines and deviations, and passes
 * changes on to the plot, the sliders and the container. The fields hold the state; the face is a
 * view that may not exist yet, so the sliders are touched only when there is one, and
 * OnFaceCreated hands over the limits and steps set before. Setting X or Y redraws, moves the
 * slider and raises an event unless the pointer code has set button_held_. DoPropExchange and
 * OnResetState write the fields without raising events.
 */
#include "pairpicker_ctrl.h"

#include <cmath>
#include <cstdio>

#include "pairpicker_face.h"
#include "win/ocx.h"

namespace zf = zwin::forms;

namespace {
enum EventId : DISPID { kMouseUpLeftButton = 1, kMouseDownLeftButton, kXAndOrYExtChanged, kXAndOrYDragged };
}

CPairPickerCtrl::CPairPickerCtrl() { SetInitialSize(235, 202); }

HRESULT CPairPickerCtrl::GetClassID(LPCLSID clsid) {
  *clsid = GetClassType()->guid;
  return S_OK;
}

CPairPickerCtrl::PickerFace* CPairPickerCtrl::face() const { return static_cast<PickerFace*>(Face()); }

int CPairPickerCtrl::width() const {
  if (face() != nullptr) return face()->picMain.Width();
  int cx = 0, cy = 0;
  const_cast<CPairPickerCtrl*>(this)->GetControlSize(&cx, &cy);
  return zf::to_twips_x(cx);
}

int CPairPickerCtrl::height() const {
  if (face() != nullptr) return face()->picMain.Height();
  int cx = 0, cy = 0;
  const_cast<CPairPickerCtrl*>(this)->GetControlSize(&cx, &cy);
  return zf::to_twips_y(cy);
}

std::unique_ptr<zf::Form> CPairPickerCtrl::CreateFace(HWND parent, int width, int height) {
  auto made = std::make_unique<PickerFace>(parent, width, height);
  wire(*made);
  return made;
}

void CPairPickerCtrl::OnFaceCreated() {
  PickerFace& f = *face();
  f.SliderX.SetRange(x_lower_, x_upper_);
  f.SliderY.SetRange(y_lower_, y_upper_);
  f.SliderX.SetSmallChange(x_step_);
  f.SliderY.SetSmallChange(y_step_);
  f.OnResize = [this] {
    face()->picMain.Move(0, 0, face()->ScaleWidth(), face()->ScaleHeight());
    InvalidateRect(face()->picMain.hwnd(), nullptr, TRUE);
  };
  f.picMain.OnPaint = [this] { PaintPicker(); };
}

void CPairPickerCtrl::fire(DISPID id, LONG location) {
  if (id == kXAndOrYExtChanged) {
    FireEvent(id);
    return;
  }
  VARIANT arg = zwin::ocx::arg_long(location);
  FireEvent(id, std::span<VARIANT>(&arg, 1));
}

void CPairPickerCtrl::slider_value(bool vertical, LONG value) {
  if (face() == nullptr) return;
  (vertical ? face()->SliderY : face()->SliderX).SetValue(value);
}

// --- Values ------------------------------------------------------------------

void CPairPickerCtrl::SetX(LONG v) {
  // Both limits are valid values; anything beyond them is ignored without an error or event. With
  // 0..100, 100 is taken and 101 leaves X as it was.
  if (v < x_lower_ || v > x_upper_) return;
  x_ = v;
  UpdateCrosshairs();
  PaintTicks();
  UpdateCrosshairs();
  slider_value(false, v);
  SetModifiedFlag();
  // A put during a press or drag stays silent, so a container that sets X from its drag handler
  // gets no extra event.
  if (!button_held_) fire(kXAndOrYExtChanged, 0);
}

void CPairPickerCtrl::SetY(LONG v) {
  if (v < y_lower_ || v > y_upper_) return;
  y_ = v;
  UpdateCrosshairs();
  PaintTicks();
  UpdateCrosshairs();
  // The slider has its minimum at the top, so Y = 60 with limits 0..100 becomes position 40.
  slider_value(true, NormalizedY(v));
  SetModifiedFlag();
  if (!button_held_) fire(kXAndOrYExtChanged, 0);
}

void CPairPickerCtrl::SetXLowerLimit(LONG v) {
  // Equal limits are refused because the plot divides by their difference. Moving the range from
  // 0..100 to 200..300 takes the upper limit first: 200 as the lower limit is refused while the
  // upper is still 100.
  if (v >= x_upper_) return;
  x_lower_ = v;
  if (face() != nullptr) face()->SliderX.SetRange(v, x_upper_);
  SetModifiedFlag();
}

void CPairPickerCtrl::SetXUpperLimit(LONG v) {
  // X itself is not adjusted: with X at 100, an upper limit of 50 is accepted and X still reads
  // 100.
  if (v <= x_lower_) return;
  x_upper_ = v;
  if (face() != nullptr) face()->SliderX.SetRange(x_lower_, v);
  SetModifiedFlag();
}

void CPairPickerCtrl::SetYLowerLimit(LONG v) {
  if (v >= y_upper_) return;
  y_lower_ = v;
  if (face() != nullptr) face()->SliderY.SetRange(v, y_upper_);
  SetModifiedFlag();
}

void CPairPickerCtrl::SetYUpperLimit(LONG v) {
  if (v <= y_lower_) return;
  y_upper_ = v;
  if (face() != nullptr) face()->SliderY.SetRange(y_lower_, v);
  SetModifiedFlag();
}

void CPairPickerCtrl::SetXStep(LONG v) {
  if (v < 0) return;
  x_step_ = v;
  if (face() != nullptr) face()->SliderX.SetSmallChange(v);
}

void CPairPickerCtrl::SetYStep(LONG v) {
  if (v < 0) return;
  y_step_ = v;
  if (face() != nullptr) face()->SliderY.SetSmallChange(v);
}

void CPairPickerCtrl::SetXBaseLine(LONG v) {
  if (v < x_lower_ || v > x_upper_) return;
  // Nothing is redrawn here; DrawBox picks up the new baseline the next time the surface paints.
  x_base_ = v;
  SetModifiedFlag();
}

void CPairPickerCtrl::SetYBaseLine(LONG v) {
  if (v < y_lower_ || v > y_upper_) {
    char text[128];
    std::snprintf(text, sizeof text, "Lower = %ld\r\nUpper = %ld\r\nInput = %ld", static_cast<long>(y_lower_),
                  static_cast<long>(y_upper_), static_cast<long>(v));
    MessageBoxA(GetHwnd(), text, "PairPickerProj", MB_OK);
    return;
  }
  y_base_ = v;
  SetModifiedFlag();
}

void CPairPickerCtrl::SetXDeviation(LONG v) {
  if (v < 0) return;
  x_dev_ = v;
  SetModifiedFlag();
}

void CPairPickerCtrl::SetYDeviation(LONG v) {
  if (v < 0) return;
  y_dev_ = v;
  SetModifiedFlag();
}

void CPairPickerCtrl::Refresh() {
  PaintTicks();
  // Putting the current values back brings the sliders and the crosshair in step with them. It
  // raises XAndOrYExtChanged twice when no button is held and both values lie within their limits.
  SetX(x_);
  SetY(y_);
}

// Reflects about half the range: the vertical slider has its minimum at
// the top. Its own inverse.
LONG CPairPickerCtrl::NormalizedY(LONG input) {
  // Amounts to upper - lower - input: with 0..100, 30 gives 50 - (30 - 50) = 70. Doubles keep the
  // intermediate steps from overflowing a LONG, and the result is checked before the cast.
  const double m = (static_cast<double>(y_upper_) - static_cast<double>(y_lower_)) / 2.0;
  const double r = std::nearbyint(m - (static_cast<double>(input) - m));
  if (r < -2147483648.0 || r > 2147483647.0) ThrowError(0x800A0000 | 6, "Overflow");
  return static_cast<LONG>(r);
}

// --- Property bag ------------------------------------------------------------

void CPairPickerCtrl::DoPropExchange(CPropExchange* px) {
  ExchangeVersion(px, MAKELONG(0, 1));
  COleControl::DoPropExchange(px);
  struct Key {
    const char* name;
    LONG& field;
    LONG fallback;
  };
  // The baselines fall back to 50 on loading but start at 0 in a new instance, so a new control
  // writes both keys. The names are the saved format: the key is XBaseline although the property
  // is XBaseLine.
  const Key keys[] = {{"X", x_, 60},           {"XUpperLimit", x_upper_, 100}, {"XLowerLimit", x_lower_, 0},
                      {"Y", y_, 60},           {"YUpperLimit", y_upper_, 100}, {"YLowerLimit", y_lower_, 0},
                      {"XDeviation", x_dev_, 20}, {"YDeviation", y_dev_, 15}, {"XBaseline", x_base_, 50},
                      {"YBaseline", y_base_, 50}};
  for (const Key& k : keys) {
    // Written only when the value differs from its default.
    if (!px->IsLoading() && k.field == k.fallback) continue;
    PX_Long(px, k.name, k.field, k.fallback);
  }
  if (px->IsLoading() && face() != nullptr) {
    face()->SliderX.SetRange(x_lower_, x_upper_);
    face()->SliderY.SetRange(y_lower_, y_upper_);
  }
}

void CPairPickerCtrl::OnResetState() {
  COleControl::OnResetState();
  // Has to follow the base call, which in MFC loads the property defaults: set before it, the
  // baselines would end up at 50 instead of 0.
  x_ = y_ = 60;
  x_lower_ = y_lower_ = 0;
  x_upper_ = y_upper_ = 100;
  x_base_ = y_base_ = 0;
  x_dev_ = 20;
  y_dev_ = 15;
  if (face() != nullptr) {
    face()->SliderX.SetRange(0, 100);
    face()->SliderY.SetRange(0, 100);
  }
}
