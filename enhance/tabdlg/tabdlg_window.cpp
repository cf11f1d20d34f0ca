// The correction dialog's shell: layout, loading, activation, page
// switching, the decision buttons, the focus poll and the slider click rule.

#include "tabdlg_window.h"

#include <algorithm>
#include <cmath>

#include "module_routines.h"
#include "pending_call_notice.h"
#include "vendor.h"

namespace osprey {
namespace {

using zwin::forms::CheckBox;
using zwin::forms::Frame;
using zwin::forms::Label;

constexpr int kTabWidth = 5580;
constexpr int kTabHeight = 5856;
constexpr int kButtonTop = 5925;
constexpr int kButtonWidth = 1065;
constexpr int kButtonHeight = 312;
constexpr int kScreenRightMargin = 50;
constexpr int kSpinnerWidth = 255;
constexpr int kCheckWidth = 2400;
constexpr int kCheckHeight = 255;
constexpr int kBarLength = 1400;
// Members of the numeric text box.
constexpr DISPID kTextNumUpperLimit = 0x6803fe03;
constexpr DISPID kTextNumLowerLimit = 0x6803fe02;
constexpr DISPID kTextNumDecimalPlaces = 0x6803fe01;

struct PageFrame {
  int index;
  const char* caption;
  long help_context;
};
constexpr PageFrame kPages[] = {
    {1, "", 1000}, {2, "", 2000},   {3, "", 3000},   {4, "", 4000},   {5, "", 5000},
    {6, "Information", 6000}, {100, "", 7000}, {101, "", 7000}, {102, "", 7000}, {103, "", 7000},
};
static_assert(std::size(kPages) == std::size(kPageFrames));

constexpr const char* kTabs[] = {"&Clarity", "&Noise", "&Skew", "&Profiles", "&Options", "Anal&ysis", "Abo&ut"};
static_assert(std::size(kTabs) == kAboutTab);

struct InfoRow {
  int index;
  const char* caption;
};
constexpr InfoRow kInfoRows[] = {{0, "Dimension:"},  {1, "Brightness:"},    {2, "Contrast:"},
                                 {4, "Skew Angle:"}, {5, "Speckle Count:"}, {6, "Missing Corner:"}};

// The number a numeric text box shows (0 for an empty or foreign text).
double box_number(zwin::forms::OleControl& box) {
  VARIANT text = box.Get(DISPID_VALUE);
  VARIANT number;
  VariantInit(&number);
  const HRESULT hr = VariantChangeType(&number, &text, 0, VT_R8);
  VariantClear(&text);
  return SUCCEEDED(hr) ? number.dblVal : 0.0;
}

SHORT rounded_short(double value) { return static_cast<SHORT>(std::clamp(std::nearbyint(value), -32768.0, 32767.0)); }

void place_check(CheckBox& box, int left, int top) { box.Move(left, top, kCheckWidth, kCheckHeight); }

}  // namespace

TabDlgWindow::TabDlgWindow()
    : Form("Clearvane Interactive Properties", kTabWidth + 230, 7052, zwin::forms::vbFixedSingle),
      tabdlgProperties(*this, "tabdlgProperties"),
      frameProperties([this](int i) { return std::make_unique<Frame>(*this, "frameProperties", "", i); }),
      cmdRetry(*this, "cmdRetry", "&Rescan"),
      cmdOK(*this, "cmdOK", "Apply Pag&e"),
      cmdApply(*this, "cmdApply", "Apply &Batch"),
      cmdCancel(*this, "cmdCancel", "&Ignore"),
      cmdStop(*this, "cmdStop", "&Abort"),
      StatusBar(*this, "StatusBar"),
      Timer1(*this, "Timer1"),
      Timer2(*this, "Timer2"),
      ImageSkewPointer(*this, "ImageSkewPointer"),
      Frame4(frameProperties.Load(1), "Frame4", ""),
      ctrBrightnessContrast(Frame4, "ctrBrightnessContrast", "PairPickerProj.PairPicker", 1200, 180, 3528, 3036),
      lblBrightness(Frame4, "lblBrightness", "Brightness:"),
      txtBrightness(Frame4, "txtBrightness", "ZTextBoxNum.ZTextBoxNumerical", 270, 1485, 744, 315),
      spinBrightness(Frame4, "spinBrightness"),
      lblContrast(Frame4, "lblContrast", "Contrast:"),
      txtContrast(Frame4, "txtContrast", "ZTextBoxNum.ZTextBoxNumerical", 2925, 3300, 756, 315),
      spinContrast(Frame4, "spinContrast"),
      Frame3(frameProperties(1), "Frame3", "Gamma "),
      sliderGamma(Frame3, "sliderGamma"),
      txtGamma(Frame3, "txtGamma", "ZTextBoxNum.ZTextBoxNumerical", 2820, 1140, 705, 315),
      spinGamma(Frame3, "spinGamma"),
      Frame1([this](int i) { return std::make_unique<Frame>(frameProperties.Load(2), "Frame1", "", i); }),
      cboEnhancementFilters(Frame1.Load(0), "cboEnhancementFilters"),
      sliderErosionDialation(Frame1.Load(1), "sliderErosionDialation"),
      sliderSpeckleRemoval(Frame1.Load(2), "sliderSpeckleRemoval"),
      Frame5(frameProperties.Load(3), "Frame5", ""),
      ctrSkewRotate(Frame5, "ctrSkewRotate"),
      LineHorz(ctrSkewRotate, "LineHorz"),
      LineVert(ctrSkewRotate, "LineVert"),
      Shape1(ctrSkewRotate, "Shape1"),
      lineSkewRotate(ctrSkewRotate, "lineSkewRotate"),
      Frame2(frameProperties(3), "Frame2", "Fine Angle Adjustment:"),
      sliderSmallAngleDeskew(Frame2, "sliderSmallAngleDeskew"),
      lblLargeAngleDeskew(Frame2, "lblLargeAngleDeskew", "DeskewCaption"),
      lstProfiles(frameProperties.Load(4), "lstProfiles", true),
      cmdLoadProfile(frameProperties(4), "cmdLoadProfile", "&Load"),
      cmdSaveProfile(frameProperties(4), "cmdSaveProfile", "Sa&ve"),
      cmdRemoveProfile(frameProperties(4), "cmdRemoveProfile", "Re&move"),
      Frame6(frameProperties.Load(5), "Frame6", "Automatic"),
      chkEnableDeskew(Frame6, "chkEnableDeskew", "Deske&w"),
      chkImageCropping(Frame6, "chkImageCropping", "I&mage Crop"),
      Frame7(frameProperties(5), "Frame7", "Accelerated"),
      chkAcceleratedScan(Frame7, "chkAcceleratedScan", "Scannin&g"),
      chkEnableFastRefresh(Frame7, "chkEnableFastRefresh", "&CVN Refresh"),
      fraAccuScan(frameProperties(5), "fraAccuScan", "Intelligent"),
      chkAutoContrast(fraAccuScan, "chkAutoContrast", "Con&trast Adjustment"),
      chkAutoDensity(fraAccuScan, "chkAutoDensity", "Brig&htness Adjustment"),
      lblInfo([this](int i) { return std::make_unique<Label>(frameProperties.Load(6), "lblInfo", "", i); }),
      lblInfoDimension(frameProperties.Load(6), "lblInfoDimension", "1 x 2"),
      lblInfoDensity(frameProperties(6), "lblInfoDensity", "n/a"),
      lblInfoContrast(frameProperties(6), "lblInfoContrast", "n/a"),
      lblInfoSkewAngle(frameProperties(6), "lblInfoSkewAngle", "n/a"),
      lblInfoSpeckleCount(frameProperties(6), "lblInfoSpeckleCount", "n/a"),
      lblInfoFoldedCorner(frameProperties(6), "lblInfoFoldedCorner", "n/a"),
      lblVersion([this](int i) { return std::make_unique<Label>(frameProperties.Load(100 + i), "lblVersion", "Version:", i); }),
      lblURL([this](int i) { return std::make_unique<Label>(frameProperties.Load(100 + i), "lblURL", "", i); }),
      lblEmail([this](int i) { return std::make_unique<Label>(frameProperties.Load(100 + i), "lblEmail", "", i); }) {
  KeyPreview = true;
  tabdlgProperties.Move(60, 0, kTabWidth, kTabHeight);
  for (const char* caption : kTabs) tabdlgProperties.AddTab(caption);
  for (const PageFrame& p : kPages) {
    Frame& f = frameProperties.Load(p.index);
    f.SetCaption(p.caption);
    f.HelpContextID = p.help_context;
    f.SetVisible(false);
  }
  // The pages lie over the tab strip.
  SetWindowPos(tabdlgProperties.hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  int left = 120;
  for (auto* b : {&cmdRetry, &cmdOK, &cmdApply, &cmdCancel, &cmdStop}) {
    b->Move(left, kButtonTop, kButtonWidth, kButtonHeight);
    left = b == &cmdRetry ? 1215 : b == &cmdOK ? 2340 : b == &cmdApply ? 3456 : 4560;
  }
  cmdRetry.SetEnabled(false);
  cmdCancel.Cancel = true;
  StatusBar.AddPanel(-1, zwin::forms::StatusBar::sbrText, "Status:");
  Timer1.SetInterval(1);
  Timer1.SetEnabled(false);
  Timer2.SetInterval(100);
  ImageSkewPointer.SetVisible(false);
  BuildClarityPage();
  BuildNoisePage();
  BuildSkewPage();
  BuildProfilesPage();
  BuildOptionsPage();
  BuildAnalysisPage();
  BuildAboutPages();
  tabdlgProperties.OnClick = [this] { tabdlgProperties_Click(); };
  cmdRetry.OnClick = [this] { Decide({{-5, 0}}); };
  cmdOK.OnClick = [this] {
    if (nCurrentFrame == 1) {
      Decide({{1, 100}, {5, 0}, {-1, 0}});
    } else {
      Decide({{5, 0}, {-1, 0}});
    }
  };
  cmdApply.OnClick = [this] { Decide({{1, 100}, {3, 100}, {-3, 0}}); };
  cmdCancel.OnClick = [this] { Decide({{-2, 0}}); };
  cmdStop.OnClick = [this] { Decide({{-4, 0}}); };
  Timer2.OnTimer = [this] { Timer2_Timer(); };
  chkEnableFastRefresh.OnClick = [this] {
    bFastRefresh = chkEnableFastRefresh.Value() == 1;
    nRescanScale = bFastRefresh ? 50 : 100;
  };
  // The window has no close box of its own: only a decision ends a showing.
  OnQueryUnload = [](int& cancel, int mode) {
    if (mode == zwin::forms::vbFormControlMenu) cancel = 1;
  };
  OnLoad = [this] { Form_Load(); };
  OnActivate = [this] { Form_Activate(); };
  OnPaint = [this](HDC) { DrawSkewBar(); };
}

TabDlgWindow::~TabDlgWindow() = default;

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
  struct Box {
    zwin::forms::OleControl* box;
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
}

void TabDlgWindow::BuildSkewPage() {
  Frame5.Move(0, 0, 5280, 3375);
  ctrSkewRotate.Move(240, 300, 4776, 2865);
  lineSkewRotate.BorderWidth = 3;
  lineSkewRotate.BorderColor = RGB(0x80, 0, 0);
  Shape1.FillStyle = 0;
  Frame2.Move(0, 3420, 5280, 1880);
  sliderSmallAngleDeskew.Move(90, 585, 5085, 480);
  sliderSmallAngleDeskew.SetRange(-100, 100);
  sliderSmallAngleDeskew.SetSmallChange(1);
  sliderSmallAngleDeskew.SetLargeChange(40);
  sliderSmallAngleDeskew.SetTickFrequency(5);
  lblLargeAngleDeskew.Move(2640, 1356, 1572, 252);
}

void TabDlgWindow::BuildProfilesPage() {
  lstProfiles.Move(270, 480, 4755, 2595);
  const std::pair<zwin::forms::CommandButton*, int> buttons[] = {
      {&cmdLoadProfile, 1020}, {&cmdSaveProfile, 2160}, {&cmdRemoveProfile, 3300}};
  for (const auto& [button, left] : buttons) {
    button->Move(left, 3600, kButtonWidth, kButtonHeight);
    button->SetEnabled(false);
  }
}

void TabDlgWindow::BuildOptionsPage() {
  Frame6.Move(0, 0, 5280, 1272);
  place_check(chkEnableDeskew, 300, 400);
  place_check(chkImageCropping, 555, 800);
  chkImageCropping.SetEnabled(false);
  Frame7.Move(0, 1380, 5280, 1272);
  place_check(chkAcceleratedScan, 300, 400);
  place_check(chkEnableFastRefresh, 300, 800);
  fraAccuScan.Move(0, 2760, 5280, 1272);
  place_check(chkAutoContrast, 300, 400);
  place_check(chkAutoDensity, 300, 800);
}

void TabDlgWindow::BuildAnalysisPage() {
  Label* values[] = {&lblInfoDimension, &lblInfoDensity,      &lblInfoContrast,
                     &lblInfoSkewAngle, &lblInfoSpeckleCount, &lblInfoFoldedCorner};
  int top = 600;
  for (size_t i = 0; i < std::size(kInfoRows); ++i, top += 420) {
    Label& caption = lblInfo.Load(kInfoRows[i].index);
    caption.SetCaption(kInfoRows[i].caption);
    caption.SetAlignment(zwin::forms::vbRightJustify);
    caption.Move(360, top, 1800, 255);
    values[i]->Move(2400, top, 2600, 255);
  }
}

void TabDlgWindow::BuildAboutPages() {
  for (int i = 0; i < 4; ++i) {
    lblVersion.Load(i).Move(240, 3000, 4800, 500);
    lblVersion(i).SetAlignment(zwin::forms::vbCenter);
    lblURL.Load(i).Move(240, 3700, 4800, 255);
    lblURL(i).SetAlignment(zwin::forms::vbCenter);
    lblEmail.Load(i).Move(240, 4000, 4800, 255);
    lblEmail(i).SetAlignment(zwin::forms::vbCenter);
  }
}

void TabDlgWindow::Form_Load() {
  SetCaption(g_sProductTitle + " Interactive Properties");
  cmdStop.SetCaption(g_sStopCaption);
  for (int i = 0; i < 4; ++i) {
    lblURL(i).SetCaption(g_sSupportURL);
    lblEmail(i).SetCaption(g_sEmailCaption);
  }
  RegisterPendingCallNotice();
  const int width = tabdlgProperties.Width() + 230;
  const int height = StatusBar.Height() + cmdStop.Top() + cmdStop.Height() + 500;
  bFastRefresh = chkEnableFastRefresh.Value() == 1;
  nRescanScale = 100;
  const int screen_width = zwin::forms::screen_width_twips();
  const int screen_height = zwin::forms::screen_height_twips();
  Move(screen_width - width - kScreenRightMargin,
       static_cast<int>(std::nearbyint((screen_height - height) / 2.0)), width, height);
  for (int index : kPageFrames) frameProperties(index).Move(195, 450, 5295, 5300);
  LayOutRotor();
  PlaceSpinners();
  for (int index : kPageFrames) frameProperties(index).SetVisible(false);
  nCurrentFrame = 1;
  frameProperties(1).SetVisible(true);
}

void TabDlgWindow::LayOutRotor() {
  const int px = zwin::forms::twips_per_pixel_x();
  const int py = zwin::forms::twips_per_pixel_y();
  const int w = ctrSkewRotate.Width();
  const int h = ctrSkewRotate.Height();
  LineHorz.SetPoints(5 * px, h / 2, w - 5 * px, h / 2);
  LineVert.SetPoints(w / 2, 5 * py, w / 2, h - 5 * py);
  Shape1.Move(w / 2 - 8 * px, h / 2 - 8 * py, 16 * px, 16 * py);
  lineSkewRotate.SetPoints(w / 2, h / 2, w / 2, h / 2);
}

void TabDlgWindow::PlaceSpinners() {
  const std::pair<zwin::forms::UpDown*, zwin::forms::OleControl*> pairs[] = {
      {&spinBrightness, &txtBrightness}, {&spinContrast, &txtContrast}, {&spinGamma, &txtGamma}};
  for (const auto& [spin, box] : pairs) spin->Move(box->Left() + box->Width(), box->Top(), kSpinnerWidth, box->Height());
}

void TabDlgWindow::Form_Activate() {
  DrawSkewBar();
  SetTopMost(hwnd(), true);
  if (!bParented && m_Owner != nullptr) {
    if (zwin::forms::Form* viewer = m_Owner->ViewerForm()) {
      SetParent(hwnd(), viewer->hwnd());
      bParented = true;
    }
  }
  bRotorSetting = false;
}

void TabDlgWindow::tabdlgProperties_Click() {
  int n = tabdlgProperties.SelectedItem();
  if (n == kAboutTab) n = g_nAboutFrame;
  if (n == nCurrentFrame) return;
  Frame* next = frameProperties.find(n);
  if (next == nullptr) return;
  next->SetVisible(true);
  if (Frame* current = frameProperties.find(nCurrentFrame)) current->SetVisible(false);
  tabdlgProperties.HelpContextID = next->HelpContextID;
  nCurrentFrame = static_cast<SHORT>(n);
}

void TabDlgWindow::Send(SHORT nTab, const VARIANT* varSetting, SHORT nAction) {
  if (m_Owner != nullptr) m_Owner->ApplyDialogSetting(nTab, varSetting, nAction);
}

void TabDlgWindow::Decide(std::initializer_list<std::pair<SHORT, SHORT>> calls) {
  for (const auto& [tab, scale] : calls) {
    VARIANT value;
    VariantInit(&value);
    value.vt = VT_I2;
    value.iVal = scale;
    Send(tab, scale != 0 ? &value : nullptr);
  }
  Hide();
}

void TabDlgWindow::Timer2_Timer() {
  if (m_Owner == nullptr || !m_Owner->ForceFocus()) return;
  SetFocus(hwnd());
  m_Owner->SetForceFocus(false);
  Timer2.SetEnabled(false);
}

void TabDlgWindow::ResetOldSettings() {
  try {
    nLastGamma = rounded_short(box_number(txtGamma));
    nLastBrightness = rounded_short(box_number(txtBrightness));
    nLastContrast = rounded_short(box_number(txtContrast));
  } catch (const CException&) {
    // Boxes that are not there keep the values last sent.
  }
  nLastErosion = static_cast<SHORT>(sliderErosionDialation.Value());
  nLastSpeckle = static_cast<SHORT>(sliderSpeckleRemoval.Value());
  NormalizeDecimal(lblLargeAngleDeskew.Caption(), fLastAngle);
  nLastFilter = static_cast<SHORT>(cboEnhancementFilters.ListIndex());
}

void TabDlgWindow::EnableProfileButtons(bool bEnable) {
  cmdSaveProfile.SetEnabled(bEnable);
  cmdLoadProfile.SetEnabled(bEnable);
  cmdRemoveProfile.SetEnabled(bEnable);
}

void TabDlgWindow::DrawSkewBar() {
  float angle = 0;
  NormalizeDecimal(lblLargeAngleDeskew.Caption(), angle);
  const double radians = angle * 3.141592653 / 180.0;
  const int x1 = lineSkewRotate.X1();
  const int y1 = lineSkewRotate.Y1();
  const int x2 = static_cast<int>(std::nearbyint(x1 + kBarLength * std::sin(radians)));
  const int y2 = static_cast<int>(std::nearbyint(y1 - kBarLength * std::cos(radians)));
  if (x2 != lineSkewRotate.X2() || y2 != lineSkewRotate.Y2()) lineSkewRotate.SetPoints(x1, y1, x2, y2);
}

int TabDlgWindow::SliderClickValue(const zwin::forms::Slider& slider, int x) {
  const double k = zwin::forms::twips_per_pixel_x() / 15.0;
  const double a = std::nearbyint(k * 130);
  const double b = std::nearbyint(k * 140);
  const double divisor = slider.Width() - a - b;
  if (divisor == 0) return kNoSliderValue;
  double v = std::nearbyint((x - a) * (slider.Max() - slider.Min()) / divisor + slider.Min());
  if (v < -32768 || v > 32767) return kNoSliderValue;  // beyond the 16-bit result
  if (slider.Name() == "sliderGamma") v = std::clamp(v, -100.0, 100.0);
  return static_cast<int>(v);
}

}  // namespace osprey
