// The Noise page (the enhancement filter, the erosion/dilation and speckle
// strengths) and the Skew page (the rotor whose red bar the operator drags
// around its centre or snaps to an axis, and the fine slider that trims the
// angle by up to a degree). The angle lives in lblLargeAngleDeskew's
// caption: degrees clockwise from straight up, 0 <= angle < 360.

#include <cmath>
#include <cstdio>
#include <string>

#include "module_routines.h"
#include "page_support.h"
#include "tabdlg_pictures.h"
#include "tabdlg_window.h"

namespace osprey {
namespace {

constexpr int kBarLength = 1400;
constexpr int kSliderDelayMs = 50;
constexpr int kSnapPixels = 4;
// The rotor's constants, as its drawing and its drag have always used them.
constexpr double kBarPi = 3.141592653;
constexpr double kDragPi = 3.14159;

// A single-precision number as text, to seven significant digits (so
// 359.99 reads back as 359.99, not 359.98999).
std::string single_text(float value) {
  char text[64];
  std::snprintf(text, sizeof text, "%.7g", static_cast<double>(value));
  if (std::string(text).find('e') != std::string::npos) std::snprintf(text, sizeof text, "%.6f", static_cast<double>(value));
  return text;
}

float caption_angle(const zwin::forms::Label& label) {
  float angle = 0;
  NormalizeDecimal(label.Caption(), angle);
  return angle;
}

int round_int(double value) { return static_cast<int>(std::nearbyint(value)); }

struct BarEnd {
  int x, y;
  float angle;
};

// The bar's end and angle for a pointer at (x, y), the bar starting at (cx, cy).
BarEnd drag_end(int x, int y, int cx, int cy) {
  if (y == cy) return x >= cx ? BarEnd{cx + kBarLength, cy, 90} : BarEnd{cx - kBarLength, cy, 270};
  if (x == cx) return y > cy ? BarEnd{cx, cy + kBarLength, 180} : BarEnd{cx, cy - kBarLength, 0};
  const double d = cy - y;
  const double r = std::hypot(x - cx, y - cy);
  const int x2 = round_int(cx + (x - cx) * kBarLength / r);
  const int y2 = round_int(cy - d * kBarLength / r);
  double angle = std::atan((x - cx) / d) * 180 / kDragPi;
  // The quadrant is the pointer's, not the rounded end's: far from the
  // centre (the rotor holds the mouse while pressed) a pointer just below
  // the horizontal gives an end that rounds onto it, and an end that rounds
  // onto the vertical above the centre while the pointer is just right of it
  // would give 360 and more.
  if (d < 0) {
    angle += 180;
  } else if (x < cx) {
    angle += 360;
  }
  if (angle >= 360) angle -= 360;
  return {x2, y2, static_cast<float>(angle)};
}

}  // namespace

void TabDlgWindow::BuildNoisePage() {
  const struct {
    int index, top, height;
    const char* caption;
  } frames[] = {{0, 0, 1035, "En&hancement Filter"}, {1, 1080, 1245, "E&rosion / Dilation Filter"},
                {2, 2400, 1305, "Spec&kle Removal Filter"}};
  for (const auto& f : frames) {
    Frame1(f.index).Move(0, f.top, 5280, f.height);
    Frame1(f.index).SetCaption(f.caption);
  }
  cboEnhancementFilters.Move(300, 420, 4665, 315);
  sliderErosionDialation.Move(180, 585, 4875, 465);
  sliderErosionDialation.SetRange(1, 9);
  sliderErosionDialation.SetValue(5);
  sliderSpeckleRemoval.Move(180, 660, 4875, 465);
  sliderSpeckleRemoval.SetRange(0, 32);
  sliderSpeckleRemoval.SetValue(0);
  for (auto* s : {&sliderErosionDialation, &sliderSpeckleRemoval}) {
    s->SetSmallChange(1);
    s->SetLargeChange(1);
    s->SetTickFrequency(1);
  }
  // Labels above each slider: left, centre, right.
  const struct {
    zwin::forms::ControlArray<zwin::forms::Label>* labels;
    int top;
    const char* captions[3];
  } rows[] = {{&lblErosionDialation, 315, {"Thin", "Normal", "Thick"}},
              {&lblSpeckleRemoval, 390, {"Small", "Medium", "Large"}}};
  for (const auto& row : rows) {
    const int lefts[] = {240, 2117, 3995};
    const int alignments[] = {zwin::forms::vbLeftJustify, zwin::forms::vbCenter, zwin::forms::vbRightJustify};
    for (int i = 0; i < 3; ++i) {
      zwin::forms::Label& l = row.labels->Load(i);
      l.SetCaption(row.captions[i]);
      l.SetAlignment(alignments[i]);
      l.Move(lefts[i], row.top, 1000, 255);
    }
  }
}

void TabDlgWindow::WireNoisePage() {
  cboEnhancementFilters.OnClick = [this] { FilterClick(); };
  sliderErosionDialation.OnMouseDown = [this](int button, int, int x, int) {
    NoiseSliderDown(sliderErosionDialation, 1, button, x);
  };
  sliderErosionDialation.OnScroll = [this] { ErosionScroll(); };
  sliderSpeckleRemoval.OnMouseDown = [this](int button, int, int x, int) {
    NoiseSliderDown(sliderSpeckleRemoval, 2, button, x);
  };
  sliderSpeckleRemoval.OnScroll = [this] { SpeckleScroll(); };
  for (auto* s : {&sliderErosionDialation, &sliderSpeckleRemoval}) {
    s->OnMouseUp = [this](int, int, int, int) { bMouseDown = false; };
  }
  Timer1.OnTimer = [this] { Timer1_Timer(); };
}

void TabDlgWindow::FilterClick() {
  const int index = cboEnhancementFilters.ListIndex();
  if (index == nLastFilter) return;
  SendScale(2, 100);
  nLastFilter = static_cast<SHORT>(index);
}

void TabDlgWindow::NoiseSliderDown(zwin::forms::Slider& slider, SHORT timer_slider, int button, int x) {
  if (button != zwin::forms::vbLeftButton) return;
  const int v = SliderClickValue(slider, x);
  if (v == kNoSliderValue) return;
  slider.SetValue(v);
  nTimerSlider = timer_slider;
  Timer1.SetInterval(kSliderDelayMs);
  Timer1.SetEnabled(true);
  bMouseDown = true;
}

void TabDlgWindow::ErosionScroll() {
  if (bMouseDown) {
    bMouseDown = false;
    return;
  }
  // Notices closer than the delay come to one send.
  nTimerSlider = 1;
  Timer1.SetInterval(kSliderDelayMs);
  Timer1.SetEnabled(true);
}

void TabDlgWindow::SpeckleScroll() {
  if (bMouseDown) {
    bMouseDown = false;
    return;
  }
  ApplyNoiseSlider(sliderSpeckleRemoval, nLastSpeckle);
}

void TabDlgWindow::Timer1_Timer() {
  Timer1.SetEnabled(false);
  if (nTimerSlider == 1) ApplyNoiseSlider(sliderErosionDialation, nLastErosion);
  if (nTimerSlider == 2) ApplyNoiseSlider(sliderSpeckleRemoval, nLastSpeckle);
}

void TabDlgWindow::ApplyNoiseSlider(zwin::forms::Slider& slider, SHORT& last) {
  const int value = slider.Value();
  if (value == last) return;
  SendScale(2, 100);
  last = static_cast<SHORT>(value);
}

void TabDlgWindow::BuildSkewPage() {
  Frame5.Move(0, 0, 5280, 3375);
  ctrSkewRotate.Move(240, 300, 4776, 2865);
  ctrSkewRotate.SetBackColor(GetSysColor(COLOR_BTNFACE));
  lineSkewRotate.BorderWidth = 3;
  lineSkewRotate.BorderColor = RGB(0x80, 0, 0);
  Shape1.FillStyle = 0;
  Frame2.Move(0, 3420, 5280, 1880);
  sliderSmallAngleDeskew.Move(90, 585, 5085, 480);
  sliderSmallAngleDeskew.SetRange(-100, 100);
  sliderSmallAngleDeskew.SetSmallChange(1);
  sliderSmallAngleDeskew.SetLargeChange(40);
  sliderSmallAngleDeskew.SetTickFrequency(5);
  const struct {
    int index, left, alignment;
    const char* caption;
  } fine[] = {{6, 150, zwin::forms::vbLeftJustify, "-1.00"},
              {8, 2132, zwin::forms::vbCenter, "0"},
              {7, 4115, zwin::forms::vbRightJustify, "+1.00"}};
  for (const auto& f : fine) {
    zwin::forms::Label& l = lblGamma.Load(f.index);
    l.SetCaption(f.caption);
    l.SetAlignment(f.alignment);
    l.Move(f.left, 330, 1000, 255);
  }
  zwin::forms::Label& angle = lblDeskew.Load(0);
  angle.SetCaption("Angle:");
  angle.SetAlignment(zwin::forms::vbRightJustify);
  angle.Move(1200, 1356, 1300, 252);
  lblLargeAngleDeskew.Move(2640, 1356, 1572, 252);
}

void TabDlgWindow::WireSkewPage() {
  ctrSkewRotate.OnMouseDown = [this](int button, int, int x, int y) { RotorDown(button, x, y); };
  ctrSkewRotate.OnMouseMove = [this](int button, int, int x, int y) { RotorMove(button, x, y); };
  ctrSkewRotate.OnMouseUp = [this](int, int, int, int) { RotorUp(); };
  sliderSmallAngleDeskew.OnMouseDown = [this](int button, int, int x, int) { FineDown(button, x); };
  sliderSmallAngleDeskew.OnScroll = [this] {
    nRescanScale = 100;
    ApplyFineAngle();
  };
  sliderSmallAngleDeskew.OnMouseUp = [this](int, int, int, int) { bMouseDown = false; };
}

void TabDlgWindow::RotorDown(int button, int x, int y) {
  if (button != zwin::forms::vbLeftButton) return;
  // The pointer is captured while the bar turns: no window chooses it then.
  ctrSkewRotate.SetMousePointer(zwin::forms::vbCustom);
  SetCursor(ctrSkewRotate.MouseIcon());
  nRescanScale = 100;
  const int dx = kSnapPixels * zwin::forms::twips_per_pixel_x();
  const int dy = kSnapPixels * zwin::forms::twips_per_pixel_y();
  const int cx = LineVert.X1();
  const int cy = LineHorz.Y1();
  if (cx - dx <= x && x <= cx + dx) {
    if (y < cy) {
      SetSkewBar(cx, cy - kBarLength, 0);
    } else {
      SetSkewBar(cx, cy + kBarLength, 180);
    }
  } else if (cy - dy <= y && y <= cy + dy) {
    if (x < cx) {
      SetSkewBar(cx - kBarLength, cy, 270);
    } else {
      SetSkewBar(cx + kBarLength, cy, 90);
    }
  } else {
    bRotorSnapped = false;
    RotorDrag(x, y);
    return;
  }
  bRotorSnapped = true;
}

void TabDlgWindow::RotorMove(int button, int x, int y) {
  if ((button & zwin::forms::vbLeftButton) == 0) return;
  // The first move after a snap leaves the bar where it snapped.
  if (bRotorSnapped) {
    bRotorSnapped = false;
    return;
  }
  nRescanScale = bFastRefresh ? 50 : 100;
  RotorDrag(x, y);
}

void TabDlgWindow::RotorUp() {
  ctrSkewRotate.SetMousePointer(zwin::forms::vbDefault);
  SetCursor(LoadCursor(0, IDC_ARROW));
  if (bFastRefresh) SendScale(3, 100);
}

void TabDlgWindow::RotorDrag(int x, int y) {
  const BarEnd end = drag_end(x, y, lineSkewRotate.X1(), lineSkewRotate.Y1());
  SetSkewBar(end.x, end.y, end.angle);
}

void TabDlgWindow::SetSkewBar(int x2, int y2, float angle) {
  lineSkewRotate.SetPoints(lineSkewRotate.X1(), lineSkewRotate.Y1(), x2, y2);
  bRotorSetting = true;
  float shown = 0;
  lblLargeAngleDeskew.SetCaption(NormalizeDecimal(single_text(angle), shown));
  ApplyAngle();
  bRotorSetting = false;
  fCoarseAngle = angle;
}

void TabDlgWindow::FineDown(int button, int x) {
  if (button != zwin::forms::vbLeftButton) return;
  bMouseDown = true;
  const int v = SliderClickValue(sliderSmallAngleDeskew, x);
  if (v != kNoSliderValue) sliderSmallAngleDeskew.SetValue(v);
  ApplyFineAngle();
}

void TabDlgWindow::ApplyFineAngle() {
  float coarse = fCoarseAngle;
  if (!(coarse > 0)) coarse = 0;
  if (coarse >= 360) coarse = 360;
  float angle = static_cast<float>(sliderSmallAngleDeskew.Value()) / 100 + coarse;
  if (angle < 0) {
    angle += 360;
  } else if (angle >= 360) {
    angle -= 360;
  }
  bFineAdjusting = true;
  float shown = 0;
  lblLargeAngleDeskew.SetCaption(NormalizeDecimal(single_text(angle), shown));
  ApplyAngle();
  bFineAdjusting = false;
}

void TabDlgWindow::ApplyAngle() {
  const float angle = caption_angle(lblLargeAngleDeskew);
  if (!bFineAdjusting) {
    // Choosing on the rotor resets the trim.
    fCoarseAngle = angle;
    if (sliderSmallAngleDeskew.Value() != 0) sliderSmallAngleDeskew.SetValue(0);
  }
  if (angle == fLastAngle) return;
  fLastAngle = angle;
  if (!bRotorSetting) DrawSkewBar();
  SendLiveScale(3);
}

void TabDlgWindow::DrawSkewBar() {
  const double radians = caption_angle(lblLargeAngleDeskew) * kBarPi / 180.0;
  const int x1 = lineSkewRotate.X1();
  const int y1 = lineSkewRotate.Y1();
  const int x2 = round_int(x1 + kBarLength * std::sin(radians));
  const int y2 = round_int(y1 - kBarLength * std::cos(radians));
  if (x2 != lineSkewRotate.X2() || y2 != lineSkewRotate.Y2()) lineSkewRotate.SetPoints(x1, y1, x2, y2);
}

}  // namespace osprey
