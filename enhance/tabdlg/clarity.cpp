// The Clarity page: brightness and contrast on the pair picker or in two
// numeric boxes with spinners, gamma on a slider or in a third box. The
// boxes hold the values the class sends; the picker and the slider only
// feed them, and every change is sent at once so the viewer shows it.

#include "control_ids.h"
#include "module_routines.h"
#include "page_support.h"
#include "tabdlg_window.h"

namespace osprey {
namespace {

using zwin::forms::OleControl;

constexpr int kLimit = 100;  // brightness and contrast run 0 to 100, gamma -100 to 100

// A picker event's MouseLocation argument.
LONG location_of(const zwin::forms::ControlEvent& e) {
  if (e.args.empty()) return kPickerElseWhere;
  VARIANT value;
  VariantInit(&value);
  if (FAILED(VariantChangeType(&value, &e.args[0], 0, VT_I4))) return kPickerElseWhere;
  return value.lVal;
}

LONG picker_value(OleControl& picker, DISPID id) {
  try {
    return picker.GetLong(id);
  } catch (const CException&) {
    return 0;
  }
}

void put_picker(OleControl& picker, DISPID id, double value) {
  try {
    picker.PutLong(id, rounded_short(value));
  } catch (const CException&) {
    // The picker refuses a value outside its limits, and nothing is sent.
  }
}

// The whole box text selected, so typing replaces it.
void select_all(OleControl& box) {
  try {
    box.PutLong(kTextNumSelStart, 0);
    box.PutLong(kTextNumSelLength, static_cast<LONG>(box_text(box).size()));
  } catch (const CException&) {
  }
}

// A box's KeyPress: Enter runs the box's LostFocus handler.
void on_enter(OleControl& box, std::function<void()> handler) {
  box.On("KeyPress", [handler = std::move(handler)](const zwin::forms::ControlEvent& e) {
    if (e.args.empty()) return;
    VARIANT key;
    VariantInit(&key);
    if (SUCCEEDED(VariantChangeType(&key, &e.args[0], 0, VT_I4)) && key.lVal == VK_RETURN) handler();
  });
}

}  // namespace

void TabDlgWindow::BuildClarityPage() {
  Frame4.Move(0, 0, 5280, 3720);
  lblBrightness.Move(120, 1200, 900, 255);
  lblContrast.Move(1755, 3330, 1080, 255);
  lblContrast.SetAlignment(zwin::forms::vbRightJustify);
  Frame3.Move(0, 3765, 5280, 1540);
  sliderGamma.Move(120, 540, 4968, 468);
  sliderGamma.SetRange(-100, 100);
  sliderGamma.SetSmallChange(1);
  sliderGamma.SetLargeChange(1);
  sliderGamma.SetTickFrequency(5);
  struct GammaLabel {
    int index, left, top, width, alignment;
    const char* caption;
  };
  constexpr GammaLabel labels[] = {
      {2, 180, 300, 900, zwin::forms::vbLeftJustify, "Dark"},   {1, 2154, 300, 1000, zwin::forms::vbCenter, "Normal"},
      {0, 4128, 300, 900, zwin::forms::vbRightJustify, "Light"}, {3, 120, 1008, 600, zwin::forms::vbLeftJustify, "-100"},
      {4, 4488, 1008, 600, zwin::forms::vbRightJustify, "100"},  {5, 1272, 1176, 1440, zwin::forms::vbRightJustify, "Gamma Correct:"},
  };
  for (const GammaLabel& l : labels) {
    zwin::forms::Label& label = lblGamma.Load(l.index);
    label.SetCaption(l.caption);
    label.SetAlignment(l.alignment);
    label.Move(l.left, l.top, l.width, 255);
  }
  struct Box {
    OleControl* box;
    const char* text;
    const char* lower;
    const char* upper;
  };
  const Box boxes[] = {{&txtBrightness, "50", "0", "100"}, {&txtContrast, "50", "0", "100"}, {&txtGamma, "0", "-100", "100"}};
  for (const Box& b : boxes) {
    if (!b.box->created()) continue;
    try {
      // The lower limit first: the box checks each limit against 0.
      b.box->PutString(kTextNumLowerLimit, b.lower);
      b.box->PutString(kTextNumUpperLimit, b.upper);
      b.box->PutString(kTextNumDecimalPlaces, "0");
      b.box->PutString(DISPID_VALUE, b.text);
    } catch (const CException&) {
      // A box that refuses keeps its own defaults.
    }
  }
}

void TabDlgWindow::WireClarityPage() {
  ctrBrightnessContrast.On("MouseDownLeftButton", [this](const auto& e) { PickerDown(location_of(e)); });
  ctrBrightnessContrast.On("XAndOrYDragged", [this](const auto&) { PickerDragged(); });
  ctrBrightnessContrast.On("MouseUpLeftButton", [this](const auto&) { PickerUp(); });
  ctrBrightnessContrast.On("XAndOrYExtChanged", [this](const auto&) { PickerSetByCode(); });
  spinBrightness.OnUpClick = [this] { SpinBox(txtBrightness, true); };
  spinBrightness.OnDownClick = [this] { SpinBox(txtBrightness, false); };
  spinContrast.OnUpClick = [this] { SpinBox(txtContrast, true); };
  spinContrast.OnDownClick = [this] { SpinBox(txtContrast, false); };
  for (OleControl* box : {&txtBrightness, &txtContrast}) {
    box->OnLostFocus = [this, box] { BoxLeft(*box); };
    on_enter(*box, [this, box] { BoxLeft(*box); });
  }
  txtGamma.OnLostFocus = [this] { GammaLeft(); };
  on_enter(txtGamma, [this] { GammaLeft(); });
  for (OleControl* box : {&txtBrightness, &txtContrast, &txtGamma}) {
    box->OnGotFocus = [box] { select_all(*box); };
  }
  sliderGamma.OnMouseDown = [this](int button, int, int x, int) { GammaDown(button, x); };
  sliderGamma.OnMouseUp = [this](int, int, int, int) {
    bGammaMouseUp = true;
    bMouseDown = false;
    // The trackbar's notice of the release comes before this event, so the
    // step that follows the release runs here: a dragged value goes once
    // more at full scale.
    GammaScroll();
  };
  sliderGamma.OnScroll = [this] { GammaScroll(); };
  spinGamma.OnUpClick = [this] { SpinGamma(true); };
  spinGamma.OnDownClick = [this] { SpinGamma(false); };
}

void TabDlgWindow::PickerDown(LONG location) {
  bMouseDown = true;
  // The operator overrides the automatic brightness and contrast.
  g_bBrightnessOverride = true;
  g_bContrastOverride = true;
  if (location != kPickerXSlider) {
    set_box_text(txtBrightness, std::to_string(picker_value(ctrBrightnessContrast, kPickerY)));
  }
  if (location != kPickerYSlider) {
    set_box_text(txtContrast, std::to_string(picker_value(ctrBrightnessContrast, kPickerX)));
  }
  SendScale(1, 100);
}

void TabDlgWindow::PickerDragged() {
  set_box_text(txtBrightness, std::to_string(picker_value(ctrBrightnessContrast, kPickerY)));
  set_box_text(txtContrast, std::to_string(picker_value(ctrBrightnessContrast, kPickerX)));
  const double brightness = box_number(txtBrightness);
  const double contrast = box_number(txtContrast);
  if (brightness == nLastBrightness && contrast == nLastContrast) return;
  if (bFastRefresh) nRescanScale = 50;
  // While the class applies, the boxes follow but nothing is sent.
  if (!g_bApplying) SendLiveScale(1);
  nLastBrightness = rounded_short(brightness);
  nLastContrast = rounded_short(contrast);
}

void TabDlgWindow::PickerUp() {
  if (bFastRefresh && bMouseDown) SendScale(1, 100);
  bMouseDown = false;
}

void TabDlgWindow::PickerSetByCode() {
  g_bBrightnessOverride = true;
  g_bContrastOverride = true;
  SendLiveScale(1);
}

void TabDlgWindow::SpinBox(OleControl& box, bool up) {
  const double value = box_number(box);
  if (up ? !(value < kLimit) : !(value > 0)) return;
  const double next = value + (up ? 1 : -1);
  set_box_text(box, std::to_string(rounded_short(next)));
  nRescanScale = 100;
  put_picker(ctrBrightnessContrast, &box == &txtBrightness ? kPickerY : kPickerX, box_number(box));
}

void TabDlgWindow::BoxLeft(OleControl& box) {
  // An empty contrast box means the middle; an empty brightness box counts
  // as 0 and stays empty.
  if (&box == &txtContrast && box_text(box).empty()) set_box_text(box, "50");
  nRescanScale = 100;
  put_picker(ctrBrightnessContrast, &box == &txtBrightness ? kPickerY : kPickerX, box_number(box));
}

void TabDlgWindow::ApplyGamma() {
  const double gamma = box_number(txtGamma);
  if (gamma == nLastGamma) return;
  nLastGamma = rounded_short(gamma);
  SendLiveScale(1);
}

void TabDlgWindow::GammaDown(int button, int x) {
  if (button != zwin::forms::vbLeftButton) return;
  bGammaMouseUp = false;
  bGammaDragged = false;
  bMouseDown = true;
  const int v = SliderClickValue(sliderGamma, x);
  if (v == kNoSliderValue) return;
  sliderGamma.SetValue(v);
  set_box_text(txtGamma, std::to_string(v));
  ApplyGamma();
}

void TabDlgWindow::GammaScroll() {
  set_box_text(txtGamma, std::to_string(sliderGamma.Value()));
  if (bMouseDown) {
    // The first notice after a press.
    nRescanScale = 100;
    bMouseDown = false;
  } else if (bGammaMouseUp) {
    // The first notice after the release: a dragged value goes again at full scale.
    nRescanScale = 100;
    bGammaMouseUp = false;
    if (bGammaDragged) nLastGamma = -1;
  } else {
    bGammaDragged = true;
    nRescanScale = bFastRefresh ? 50 : 100;
  }
  ApplyGamma();
}

void TabDlgWindow::SpinGamma(bool up) {
  const double value = box_number(txtGamma);
  if (up ? !(value < kLimit) : !(value > -kLimit)) return;
  const SHORT next = rounded_short(value + (up ? 1 : -1));
  set_box_text(txtGamma, std::to_string(next));
  sliderGamma.SetValue(next);
  nRescanScale = 100;
  ApplyGamma();
}

void TabDlgWindow::GammaLeft() {
  if (box_text(txtGamma).empty()) set_box_text(txtGamma, "0");
  sliderGamma.SetValue(rounded_short(box_number(txtGamma)));
  ApplyGamma();
}

}  // namespace osprey
