// The unit and frame bridge to the scan control.

#include "capabilities/scan_bridge.h"

#include <cmath>

#include "capabilities/cap_conversions.h"

namespace zivrads {

namespace {

// What the control's numbers are in.
enum class Measure { Pixels, Inches, Centimetres };

// From the unit properties already read.
Measure control_measure(const ControlUnit& read) {
  if (read.pixels) return Measure::Pixels;
  return read.unit == zscan::kUnitMetric ? Measure::Centimetres : Measure::Inches;
}

// Unit is read only when the numbers are not in pixels.
Measure control_measure(ScanControl& control, bool pixels) {
  return control_measure(ControlUnit{pixels, pixels ? 0 : control.Unit()});
}

// A number of the control's in a TWAIN unit; false for a unit the bridge
// does not know. Pixels are whole before they become a length.
bool to_unit(double v, Measure from, TW_UINT16 unit, int dpi, double& out) {
  switch (unit) {
    case TWUN_INCHES:
      out = from == Measure::Pixels ? PixelsToInches(std::trunc(v), dpi)
                                    : from == Measure::Centimetres ? CentimetresToInches(v) : v;
      return true;
    case TWUN_CENTIMETERS:
      out = from == Measure::Pixels ? PixelsToCentimetres(std::trunc(v), dpi)
                                    : from == Measure::Inches ? InchesToCentimetres(v) : v;
      return true;
    case TWUN_PIXELS:
      out = from == Measure::Pixels ? v
                                    : from == Measure::Inches ? InchesToPixels(v, dpi) : CentimetresToPixels(v, dpi);
      return true;
    default:
      return false;
  }
}

TW_FIX32 fix(double v) { return FloatToFix32(static_cast<float>(v)); }

}  // namespace

TW_UINT16 CurrentTwainUnit(ScanControl& control) { return TwainUnitOf(ReadControlUnit(control)); }

ControlUnit ReadControlUnit(ScanControl& control) {
  ControlUnit read;
  read.pixels = control.ScanSizePixels() != 0;
  if (!read.pixels) read.unit = control.Unit();
  return read;
}

TW_UINT16 TwainUnitOf(const ControlUnit& read) {
  if (read.pixels) return TWUN_PIXELS;
  return read.unit != 0 ? TWUN_CENTIMETERS : TWUN_INCHES;
}

bool ApplyTwainUnit(ScanControl& control, TW_UINT16 unit) {
  switch (unit) {
    case TWUN_INCHES:
    case TWUN_CENTIMETERS:
      control.SetScanSizePixels(FALSE);
      control.SetDevicePickingPixels(FALSE);
      control.SetUnit(unit == TWUN_INCHES ? zscan::kUnitEnglish : zscan::kUnitMetric);
      return true;
    case TWUN_PIXELS:
      control.SetScanSizePixels(TRUE);
      control.SetDevicePickingPixels(TRUE);
      return true;
    default:
      return false;
  }
}

namespace {

// Left = Top = 0, Right and Bottom the page size (the control's numbers in
// `from`) in `unit`.
void SizeFrame(double width, double length, Measure from, TW_FRAME& frame, TW_UINT16 unit, int dpi) {
  frame.Left = frame.Top = TW_FIX32{};
  if (from == Measure::Pixels) {
    width = std::trunc(width);
    length = std::trunc(length);
  }
  double right = 0, bottom = 0;
  if (!to_unit(width, from, unit, dpi, right) || !to_unit(length, from, unit, dpi, bottom)) return;
  frame.Right = fix(right);
  frame.Bottom = fix(bottom);
}

}  // namespace

void PageSizeFrame(ScanControl& control, TW_FRAME& frame, TW_UINT16 unit, int dpi) {
  const bool pixels = control.ScanSizePixels() != 0;
  const double width = control.ScanSizeWidth();
  const double length = control.ScanSizeLength();
  SizeFrame(width, length, control_measure(control, pixels), frame, unit, dpi);
}

namespace {

// The rectangle read from the control (left, top, width, height, in its
// measure) as a frame in `unit`.
void FrameOfRectangle(Measure from, const double (&rect)[4], TW_FRAME& frame, TW_UINT16 unit, int dpi) {
  double edges[4] = {};
  const double in[4] = {rect[0], rect[1], rect[0] + rect[2], rect[1] + rect[3]};
  for (int i = 0; i < 4; ++i) {
    if (!to_unit(in[i], from, unit, dpi, edges[i])) return;
  }
  frame.Left = fix(edges[0]);
  frame.Top = fix(edges[1]);
  frame.Right = fix(edges[2]);
  frame.Bottom = fix(edges[3]);
}

// The side's picking rectangle; every property a call across processes.
void ReadPickingRect(ScanControl& control, LONG side, double (&rect)[4]) {
  control.SetScanSideMode(side);
  rect[0] = control.DevicePickingLeft();
  rect[1] = control.DevicePickingTop();
  rect[2] = control.DevicePickingWidth();
  rect[3] = control.DevicePickingHeight();
}

bool all_zero(const double (&rect)[4]) {
  const float left = static_cast<float>(rect[0]), top = static_cast<float>(rect[1]);
  return left == 0 && top == 0 && left + static_cast<float>(rect[2]) == 0 && top + static_cast<float>(rect[3]) == 0;
}

}  // namespace

// The rectangle is read once: the picking frame is made of what the zero
// test read (a page's layout is asked for every page).
TW_UINT16 CurrentFrameInCurrentUnit(ScanControl& control, LONG side, TW_FRAME& frame, int dpi) {
  const ControlUnit read = ReadControlUnit(control);
  const TW_UINT16 unit = TwainUnitOf(read);
  double rect[4] = {};
  ReadPickingRect(control, side, rect);
  if (all_zero(rect)) {
    const double width = control.ScanSizeWidth();
    const double length = control.ScanSizeLength();
    SizeFrame(width, length, control_measure(read), frame, unit, dpi);
  } else if (control.DevicePickingPixels() != 0) {
    FrameOfRectangle(Measure::Pixels, rect, frame, unit, dpi);
  } else {
    // Unit was not read when the page size is in pixels.
    FrameOfRectangle(read.pixels ? control_measure(control, false) : control_measure(read), rect, frame, unit, dpi);
  }
  return unit;
}

void WritePickingRect(Automation* automation, const TW_FRAME* frame, LONG side) {
  if (automation == nullptr || frame == nullptr) return;
  const float left = Fix32ToFloat(frame->Left);
  const float top = Fix32ToFloat(frame->Top);
  const float width = Fix32ToFloat(frame->Right) - left;
  const float height = Fix32ToFloat(frame->Bottom) - top;
  ScanControl control(*automation);
  try {
    control.SetScanSideMode(side);
    control.SetDevicePickingRect(TRUE);
    control.SetDevicePickingTop(top);
    control.SetDevicePickingLeft(left);
    control.SetDevicePickingWidth(width);
    control.SetDevicePickingHeight(height);
  } catch (...) {
    // The rectangle stays as far as it was written.
  }
}

bool PickingRectInForce(ScanControl& control) {
  return control.DevicePickingRect() && (control.DevicePickingTop() != 0 || control.DevicePickingLeft() != 0 ||
                                         control.DevicePickingWidth() != 0 || control.DevicePickingHeight() != 0);
}

void SetSideAtOpen(ScanControl& control) {
  const bool back = control.DevicePickingRect() && control.ScanDuplexCap() && control.ScanDuplex() &&
                    control.ScanBackCap() && control.ScanBack();
  control.SetScanSideMode(back ? zscan::kSideBack : zscan::kSideFront);
}

}  // namespace zivrads
