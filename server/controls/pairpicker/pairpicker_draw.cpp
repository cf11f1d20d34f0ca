// What the picker draws: axes with ticks and labels, the dotted crosshair,
// the baseline marker and the deviation box; and the sliders' places.

#include <cmath>
#include <string>

#include "pairpicker_ctrl.h"
#include "pairpicker_face.h"

namespace zf = zwin::forms;

namespace {

// A COLORREF keeps blue in the highest of its three colour bytes, so this is cyan; with the XOR
// pen it flips the green and blue beneath the line.
constexpr COLORREF kCrossColour = 0x00FFFF00;
constexpr COLORREF kBoxColour = 0x00FF7F00;

int round_even(double v) { return static_cast<int>(std::nearbyint(v)); }

// Shapes and sliders change only when they must: each change repaints the
// surface, and these run while it paints.
void pen(zf::LineShape& line, int mode, int style, int width, COLORREF colour) {
  // A style or width of 0 keeps what the line has. The fields below are plain assignments, so
  // Refresh has to follow them; when nothing differs both are skipped, or a paint would bring on
  // the next one.
  const int new_style = style != 0 ? style : line.BorderStyle, new_width = width != 0 ? width : line.BorderWidth;
  if (line.DrawMode == mode && line.BorderStyle == new_style && line.BorderWidth == new_width &&
      line.BorderColor == colour) {
    return;
  }
  line.DrawMode = mode;
  line.BorderStyle = new_style;
  line.BorderWidth = new_width;
  line.BorderColor = colour;
  line.Refresh();
}

void place(zf::LineShape& line, int x1, int y1, int x2, int y2) {
  if (line.X1() != x1 || line.Y1() != y1 || line.X2() != x2 || line.Y2() != y2) line.SetPoints(x1, y1, x2, y2);
}

void show(zf::LineShape& line, bool visible) {
  if (line.Visible() != visible) line.SetVisible(visible);
}

void place(zf::Control& control, int left, int top, int width, int height) {
  // A negative size keeps the control's own, which is how PaintTicks leaves the sliders' thickness
  // alone.
  if (width < 0) width = control.Width();
  if (height < 0) height = control.Height();
  if (control.Left() != left || control.Top() != top || control.Width() != width || control.Height() != height) {
    control.Move(left, top, width, height);
  }
}

}  // namespace

void CPairPickerCtrl::PaintPicker() {
  DrawBox();
  UpdateCrosshairs();
  PaintTicks();
}

void CPairPickerCtrl::PaintTicks() {
  if (face() == nullptr || !plot_usable()) return;
  PickerFace& f = *face();
  zf::PictureBox& pic = f.picMain;
  const int w = width(), h = height();
  // A tenth of the plot's width: at W = 3528 it is 242.8 twips, so tick 1 falls at 842.8, rounded
  // to 843, and tick 10 at 3028.
  const double x_step = (w - 1100) / 10.0;
  for (int i = 0; i <= 10; ++i) {
    const int x = round_even(600 + i * x_step);
    pic.Line(x, h - 850, x, h - 750);
    if (i % 5 != 0) continue;
    // Ticks 0, 5 and 10 are labelled. Widening to double first keeps the difference of the limits
    // from overflowing; a half goes to the even number, so limits 0..5 label the middle 2.
    const std::string label = std::to_string(round_even(x_lower_ + i * (static_cast<double>(x_upper_) - x_lower_) / 10));
    pic.CurrentX = x - (label.size() == 1 ? 20 : label.size() == 3 ? 120 : 60);
    pic.CurrentY = h - 750 + 70;
    pic.Print(label);
  }
  pic.Line(600, h - 750, w - 499, h - 750);
  // The slider overhangs the plot by 158 twips on the left and 157 on the right, since its track
  // starts and ends inside the control.
  place(f.SliderX, 442, h - f.SliderX.Height(), (w - 1100) + 315, -1);
  f.SliderX.SetSmallChange(x_step_);
  pic.Line(600, 200, 600, h - 750);
  place(f.SliderY, 0, 50, -1, (h - 950) + 315);
  const double y_step = (h - 950) / 10.0;
  for (int i = 0; i <= 10; ++i) {
    // Counts upwards from the X axis: at H = 3036, i = 5 gives 2286 - 1043 = 1243 and i = 10 gives
    // 200, the upper limit's place.
    const int y = round_even(h - 750 - i * y_step);
    pic.Line(600, y, 700, y);
    if (i % 5 != 0) continue;
    const long value = round_even(y_lower_ + i * (static_cast<double>(y_upper_) - y_lower_) / 10);
    const std::string digits = std::to_string(value);
    pic.CurrentX = 700 - (digits.size() == 1 ? 280 : digits.size() == 3 ? 400 : 350);
    pic.CurrentY = y - 75;
    // The leading blank takes the place of a minus sign. It is not part of digits, whose length
    // chose the offset above.
    pic.Print(value < 0 ? digits : " " + digits);
  }
}

void CPairPickerCtrl::DrawCrossLines(int px, int py) {
  if (face() == nullptr) return;
  PickerFace& f = *face();
  const int h = height();
  pen(f.linCrossVert, zf::vbXorPen, zf::vbBSDot, 0, kCrossColour);
  place(f.linCrossVert, px, py, px, h - 750);
  pen(f.linCrossHorz, zf::vbXorPen, zf::vbBSDot, 0, kCrossColour);
  place(f.linCrossHorz, px, py, 600, py);
}

void CPairPickerCtrl::UpdateCrosshairs() {
  if (!plot_usable()) return;
  const double pw = width() - 1100, ph = height() - 950;
  // With W = 3528, limits 0..100 and X = 50 this is 600 + 1214 + 0.5 = 1814.5, cut to 1814.
  // SetXYFromPoint goes the other way.
  const int px = static_cast<int>(std::trunc(600 + pw * (x_ - x_lower_) / (static_cast<double>(x_upper_) - x_lower_) + 0.5));
  const int py = static_cast<int>(std::trunc(200 + ph * (y_upper_ - static_cast<double>(y_)) / (static_cast<double>(y_upper_) - y_lower_) + 0.5));
  DrawCrossLines(px, py);
}

void CPairPickerCtrl::DrawBox() {
  if (face() == nullptr || !plot_usable()) return;
  PickerFace& f = *face();
  const float pw = static_cast<float>(width() - 1100), ph = static_cast<float>(height() - 950);
  const float rx = static_cast<float>(x_upper_ - x_lower_), ry = static_cast<float>(y_upper_ - y_lower_);
  // Positions here are cut, not rounded: with W = 3528 and limits 0..100, 70 lies at 2299.6 and
  // becomes 2299, while the crosshair for the same value goes to 2300.
  auto xpos = [&](float v) { return static_cast<int>(600 + pw * v / rx); };
  auto ypos = [&](float v) { return static_cast<int>(200 + ph * (ry - v) / ry); };
  const float xlo = std::max(0.0f, static_cast<float>(x_base_ - x_dev_));
  // Baseline 90 with deviation 20 would reach 110; the box stops at 100.
  const float xhi = std::min(100.0f, static_cast<float>(x_base_ + x_dev_));
  const float ylo = std::max(0.0f, static_cast<float>(y_base_ - y_dev_));
  const float yhi = std::min(100.0f, static_cast<float>(y_base_ + y_dev_));
  const int bx = xpos(static_cast<float>(x_base_)), by = ypos(static_cast<float>(y_base_));
  pen(f.linBaseHorz, zf::vbBlackness, 0, 1, 0);
  // Despite its name this is the upright part of the marker, from the baseline point down to the X
  // axis; linBaseVert is the level part, from the Y axis to the point.
  place(f.linBaseHorz, bx, by, bx, height() - 750);
  pen(f.linBaseVert, zf::vbBlackness, 0, 1, 0);
  place(f.linBaseVert, 600, by, bx, by);
  zf::LineShape* box[] = {&f.linBoxTop, &f.linboxBottom, &f.linBoxLeft, &f.linBoxRight};
  // A deviation of 0 on either axis hides the whole box. The marker is already placed by now and
  // stays visible.
  const bool shown = x_dev_ >= 1 && y_dev_ >= 1;
  for (auto* line : box) {
    show(*line, shown);
    if (shown) pen(*line, zf::vbCopyPen, 0, 3, kBoxColour);
  }
  if (!shown) return;
  place(f.linBoxTop, xpos(xlo), ypos(yhi), xpos(xhi), ypos(yhi));
  place(f.linboxBottom, xpos(xlo), ypos(ylo), xpos(xhi), ypos(ylo));
  place(f.linBoxLeft, xpos(xlo), ypos(yhi), xpos(xlo), ypos(ylo));
  place(f.linBoxRight, xpos(xhi), ypos(yhi), xpos(xhi), ypos(ylo));
}
