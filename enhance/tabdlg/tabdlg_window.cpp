// The correction dialog's shell: layout, loading, activation, page
// switching, the decision buttons, the focus poll and the slider click rule.

#include "tabdlg_window.h"

#include <algorithm>
#include <cmath>

#include "control_ids.h"
#include "module_routines.h"
#include "page_support.h"
#include "pending_call_notice.h"
#include "tabdlg_pictures.h"
#include "vendor.h"

namespace osprey {
namespace {

using zwin::forms::Frame;
using zwin::forms::Label;

// A control array element made on the surface a maker picks.
template <class T>
std::unique_ptr<T> element(zwin::forms::Surface& on, const char* name, int index) {
  // The caption stays empty here, so a text has to be set on the element afterwards. A maker that
  // needs a fixed caption, such as the one for lblVersion, builds its element itself.
  return std::make_unique<T>(on, name, "", index);
}

// These sizes are in twips, except the two with Pixels in their names, which are multiplied by the
// twips per pixel where they are used. The button row starts at 5925, just under the tab strip,
// which ends at 5856.
constexpr int kTabWidth = 5580;
constexpr int kTabHeight = 5856;
constexpr int kButtonTop = 5925;
constexpr int kButtonWidth = 1065;
constexpr int kButtonHeight = 312;
constexpr int kScreenRightMargin = 50;
constexpr int kSpinnerPixels = 16;
constexpr int kPickerGapPixels = 20;

// The help context is stored on the frame and copied to the tab strip when the page is switched
// to, so help follows the visible page.
struct PageFrame {
  int index;
  const char* caption;
  long help_context;
};
// The indices have to be the same as those in kPageFrames. The assertion below compares only the
// number of entries, so a changed index must be changed in both tables. The four About frames
// share one help context.
constexpr PageFrame kPages[] = {
    {1, "", 1000}, {2, "", 2000},   {3, "", 3000},   {4, "", 4000},   {5, "", 5000},
    {6, "Information", 6000}, {100, "", 7000}, {101, "", 7000}, {102, "", 7000}, {103, "", 7000},
};
static_assert(std::size(kPages) == std::size(kPageFrames));

// The order matters: a tab's position, counted from 1, is the index of the frame it shows. The
// last tab is the exception, as kAboutTab stands for one of the frames 100 to 103.
constexpr const char* kTabs[] = {"&Clarity", "&Noise", "&Skew", "&Profiles", "&Options", "Anal&ysis", "Abo&ut"};
static_assert(std::size(kTabs) == kAboutTab);

}  // namespace

// Members are constructed in the order the header declares them, and that order carries meaning.
// The first control on a page loads its frame with frameProperties.Load(n), and later ones may
// fetch it with frameProperties(n). The array makers run only when an element is asked for:
// lblGamma elements from 6 up sit on Frame2, which is constructed later, so they must not be made
// before the member list is done. Label4 finds its frame by tens: element 23 gives 100 + 23 / 10 =
// 102.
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
      lblGamma([this](int i) { return element<Label>(i < 6 ? static_cast<zwin::forms::Surface&>(Frame3) : Frame2, "lblGamma", i); }),
      txtGamma(Frame3, "txtGamma", "ZTextBoxNum.ZTextBoxNumerical", 2820, 1140, 705, 315),
      spinGamma(Frame3, "spinGamma"),
      Frame1([this](int i) { return std::make_unique<Frame>(frameProperties.Load(2), "Frame1", "", i); }),
      cboEnhancementFilters(Frame1.Load(0), "cboEnhancementFilters"),
      sliderErosionDialation(Frame1.Load(1), "sliderErosionDialation"),
      lblErosionDialation([this](int i) { return element<Label>(Frame1(1), "lblErosionDialation", i); }),
      sliderSpeckleRemoval(Frame1.Load(2), "sliderSpeckleRemoval"),
      lblSpeckleRemoval([this](int i) { return element<Label>(Frame1(2), "lblSpeckleRemoval", i); }),
      Frame5(frameProperties.Load(3), "Frame5", ""),
      ctrSkewRotate(Frame5, "ctrSkewRotate"),
      LineHorz(ctrSkewRotate, "LineHorz"),
      LineVert(ctrSkewRotate, "LineVert"),
      Shape1(ctrSkewRotate, "Shape1"),
      lineSkewRotate(ctrSkewRotate, "lineSkewRotate"),
      Frame2(frameProperties(3), "Frame2", "Fine Angle Adjustment:"),
      sliderSmallAngleDeskew(Frame2, "sliderSmallAngleDeskew"),
      lblDeskew([this](int i) { return element<Label>(Frame2, "lblDeskew", i); }),
      lblLargeAngleDeskew(Frame2, "lblLargeAngleDeskew", "DeskewCaption"),
      Label1([this](int i) { return element<Label>(frameProperties.Load(4), "Label1", i); }),
      lstProfiles(frameProperties.Load(4), "lstProfiles", true),
      cmdLoadProfile(frameProperties(4), "cmdLoadProfile", "&Load"),
      cmdSaveProfile(frameProperties(4), "cmdSaveProfile", "Sa&ve"),
      cmdRemoveProfile(frameProperties(4), "cmdRemoveProfile", "Re&move"),
      Picture4(frameProperties(4), "Picture4"),
      lblNewProfile([this](int i) { return element<Label>(frameProperties(4), "lblNewProfile", i); }),
      txtNewProfile(frameProperties(4), "txtNewProfile"),
      cmdSaveAsProfile(frameProperties(4), "cmdSaveAsProfile", "Save As"),
      Frame6(frameProperties.Load(5), "Frame6", "Automatic"),
      chkEnableDeskew(Frame6, "chkEnableDeskew", "Deske&w"),
      chkImageCropping(Frame6, "chkImageCropping", "I&mage Crop"),
      Frame7(frameProperties(5), "Frame7", "Accelerated"),
      chkAcceleratedScan(Frame7, "chkAcceleratedScan", "Scannin&g"),
      chkEnableFastRefresh(Frame7, "chkEnableFastRefresh", "&CVN Refresh"),
      chkEnableErosionDialation(Frame7, "chkEnableErosionDialation", "Erosion / Dia&lation"),
      chkLandscapeScan(Frame7, "chkLandscapeScan", "Landscape Scanning"),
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
      Image1([this](int i) { return std::make_unique<zwin::forms::Image>(frameProperties.Load(100 + i), "Image1", i); }),
      Image1Loris([this](int i) {
        // Element 2 goes on frame 102 and any other index on 103, unlike Image1, where the index
        // is simply added to 100.
        return std::make_unique<zwin::forms::Image>(frameProperties.Load(i == 2 ? 102 : 103), "Image1Loris", i);
      }),
      Label4([this](int i) { return element<Label>(frameProperties.Load(100 + i / 10), "Label4", i); }),
      Label2(frameProperties.Load(102), "Label2", ""),
      Label3(frameProperties(102), "Label3", ""),
      Label5(frameProperties(102), "Label5", ""),
      Label6(frameProperties(102), "Label6", ""),
      lblVersion([this](int i) { return std::make_unique<Label>(frameProperties.Load(100 + i), "lblVersion", "Version:", i); }),
      lblURL([this](int i) { return element<Label>(frameProperties.Load(100 + i), "lblURL", i); }),
      lblEmail([this](int i) { return element<Label>(frameProperties.Load(100 + i), "lblEmail", i); }),
      cmdCVNOnline([this](int i) {
        return std::make_unique<zwin::forms::CommandButton>(frameProperties.Load(100 + i), "cmdCVNOnline", "&CVN Online", i);
      }) {
  KeyPreview = true;
  SetIcon(DialogIcon());
  SetControlBox(false);
  tabdlgProperties.Move(60, 0, kTabWidth, kTabHeight);
  for (const char* caption : kTabs) tabdlgProperties.AddTab(caption);
  // This also loads the frames that no member above has loaded yet. All of them start hidden;
  // Form_Load shows the first page.
  for (const PageFrame& p : kPages) {
    Frame& f = frameProperties.Load(p.index);
    f.SetCaption(p.caption);
    f.HelpContextID = p.help_context;
    f.SetVisible(false);
  }
  // The pages lie over the tab strip.
  SetWindowPos(tabdlgProperties.hwnd(), HWND_BOTTOM, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // Each turn places one button and then picks the left edge for the next, so the buttons land at
  // 120, 1215, 2340, 3456 and 4560.
  int left = 120;
  for (auto* b : {&cmdRetry, &cmdOK, &cmdApply, &cmdCancel, &cmdStop}) {
    b->Move(left, kButtonTop, kButtonWidth, kButtonHeight);
    left = b == &cmdRetry ? 1215 : b == &cmdOK ? 2340 : b == &cmdApply ? 3456 : 4560;
  }
  cmdRetry.SetEnabled(false);
  // Escape acts as a click on this button, so it sends decision -2 and hides the dialog.
  cmdCancel.Cancel = true;
  StatusBar.AddPanel(-1, zwin::forms::StatusBar::sbrText, "Status:");
  Timer1.SetInterval(1);
  Timer1.SetEnabled(false);
  // Timer2 looks ten times a second whether the owner wants the focus moved here.
  Timer2.SetInterval(100);
  ImageSkewPointer.SetVisible(false);
  ImageSkewPointer.SetPicture(CursorPicture(SkewPointerCursor()));
  ctrSkewRotate.SetMouseIcon(SkewPointerCursor());
  // All pages are built before the Wire calls attach their handlers, so a value set while building
  // cannot reach the owner through them.
  BuildClarityPage();
  BuildNoisePage();
  BuildSkewPage();
  BuildProfilesPage();
  BuildOptionsPage();
  BuildAnalysisPage();
  BuildAboutPages();
  WireClarityPage();
  WireNoisePage();
  WireSkewPage();
  WireProfilesPage();
  WireOptionsPage();
  WireAboutPages();
  tabdlgProperties.OnClick = [this] { tabdlgProperties_Click(); };
  // Each pair is a page or decision number and a scale, where 0 means that no scale is passed. The
  // decision comes last in every list, so the owner has the page settings before it hears the
  // decision.
  cmdRetry.OnClick = [this] { Decide({{-5, 0}}); };
  cmdOK.OnClick = [this] {
    // The Clarity settings are sent again at scale 100 only when that page is showing; the Options
    // page (5) is sent in both cases.
    if (nCurrentFrame == 1) {
      Decide({{1, 100}, {5, 0}, {-1, 0}});
    } else {
      Decide({{5, 0}, {-1, 0}});
    }
  };
  // Clarity (1) and Skew (3) are sent at scale 100 whichever page is showing, and the Options page
  // is not sent.
  cmdApply.OnClick = [this] { Decide({{1, 100}, {3, 100}, {-3, 0}}); };
  cmdCancel.OnClick = [this] { Decide({{-2, 0}}); };
  cmdStop.OnClick = [this] { Decide({{-4, 0}}); };
  Timer2.OnTimer = [this] { Timer2_Timer(); };
  // The window has no control box; whatever else asks it to close (a key
  // of the window system), only a decision ends a showing.
  OnQueryUnload = [](int& cancel, int mode) {
    // Only a close through the window's system command is refused; other kinds of unload go
    // through.
    if (mode == zwin::forms::vbFormControlMenu) cancel = 1;
  };
  OnLoad = [this] { Form_Load(); };
  OnActivate = [this] { Form_Activate(); };
  OnPaint = [this](HDC) { DrawSkewBar(); };
}

TabDlgWindow::~TabDlgWindow() = default;

// The captions are read from module globals here, so those have to be set before the form loads.
// The size given to the constructor is replaced too: the height becomes the status bar's height
// plus 5925 + 312 + 500 = 6737 twips.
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
  // SendLiveScale hands out this member itself, so it needs its value before the first live
  // change.
  nRescanScale = 100;
  const int screen_width = zwin::forms::screen_width_twips();
  const int screen_height = zwin::forms::screen_height_twips();
  // The window stands at the right edge of the screen, centred vertically. On a screen 28800 twips
  // wide, with a width of 5810, the left edge is 28800 - 5810 - 50 = 22940.
  Move(screen_width - width - kScreenRightMargin,
       static_cast<int>(std::nearbyint((screen_height - height) / 2.0)), width, height);
  // Every frame gets the same place inside the tab strip, so changing pages is only a matter of
  // visibility.
  for (int index : kPageFrames) frameProperties(index).Move(195, 450, 5295, 5300);
  LayOutRotor();
  PlaceSpinners();
  for (int index : kPageFrames) frameProperties(index).SetVisible(false);
  // nCurrentFrame must name the visible frame, because the next tab click hides the frame it
  // names.
  nCurrentFrame = 1;
  frameProperties(1).SetVisible(true);
}

// Distances are given in pixels and turned into twips, so the drawing looks alike at any screen
// resolution. The cross stops 5 pixels short of the edges, and Shape1 is 16 pixels across, centred
// by moving it back 8.
void TabDlgWindow::LayOutRotor() {
  const int px = zwin::forms::twips_per_pixel_x();
  const int py = zwin::forms::twips_per_pixel_y();
  const int w = ctrSkewRotate.Width();
  const int h = ctrSkewRotate.Height();
  LineHorz.SetPoints(5 * px, h / 2, w - 5 * px, h / 2);
  LineVert.SetPoints(w / 2, 5 * py, w / 2, h - 5 * py);
  Shape1.Move(w / 2 - 8 * px, h / 2 - 8 * py, 16 * px, 16 * py);
  // Both ends lie at the centre, so the line has no length until an end is moved.
  lineSkewRotate.SetPoints(w / 2, h / 2, w / 2, h / 2);
}

// Each spinner is set against the right edge of its box and takes its height. The picker is placed
// last because it depends on the brightness spinner's new position. At 15 twips a pixel, a box at
// 270 that is 744 wide puts the spinner at 1014, 240 wide, and the picker at 1014 + 240 + 300 =
// 1554.
void TabDlgWindow::PlaceSpinners() {
  const int width = kSpinnerPixels * zwin::forms::twips_per_pixel_x();
  const std::pair<zwin::forms::UpDown*, zwin::forms::OleControl*> pairs[] = {
      {&spinBrightness, &txtBrightness}, {&spinContrast, &txtContrast}, {&spinGamma, &txtGamma}};
  for (const auto& [spin, box] : pairs) spin->Move(box->Left() + box->Width(), box->Top(), width, box->Height());
  ctrBrightnessContrast.Move(spinBrightness.Left() + spinBrightness.Width() +
                                 kPickerGapPixels * zwin::forms::twips_per_pixel_x(),
                             ctrBrightnessContrast.Top());
}

void TabDlgWindow::Form_Activate() {
  DrawSkewBar();
  SetTopMost(hwnd(), true);
  // The parent is set once. If there is no viewer yet, the flag stays false and the next
  // activation tries again.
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
  // The About tab is translated before the comparison below, since nCurrentFrame holds the real
  // frame index and never 7. A second click on About therefore changes nothing.
  if (n == kAboutTab) n = g_nAboutFrame;
  if (n == nCurrentFrame) return;
  Frame* next = frameProperties.find(n);
  if (next == nullptr) return;
  // The new frame is shown before the old one is hidden, so the bare tab strip does not show
  // through between them.
  next->SetVisible(true);
  if (Frame* current = frameProperties.find(nCurrentFrame)) current->SetVisible(false);
  tabdlgProperties.HelpContextID = next->HelpContextID;
  nCurrentFrame = static_cast<SHORT>(n);
}

// The owner takes nTab by reference but gets this function's own copy, so a change it makes there
// does not reach the caller.
HRESULT TabDlgWindow::Send(SHORT nTab, const VARIANT* varSetting, SHORT nAction) {
  // No owner: the call a program would make on Nothing.
  if (m_Owner == nullptr) return static_cast<HRESULT>(0x800A005B);
  return m_Owner->ApplyDialogSetting(nTab, varSetting, nAction);
}

void TabDlgWindow::SendScale(SHORT nTab, SHORT scale) {
  const VARIANT value = short_variant(scale);
  Send(nTab, &value);
}

void TabDlgWindow::SendLiveScale(SHORT nTab) {
  VARIANT value;
  VariantInit(&value);
  // The variant points at nRescanScale instead of holding a copy, so the owner sees the member
  // itself and could change it. It owns nothing and needs no clearing.
  value.vt = VT_I2 | VT_BYREF;
  value.piVal = &nRescanScale;
  Send(nTab, &value);
}

// The variant lives only for its own call, so the owner must not keep the pointer. The results are
// not looked at: the dialog hides after the last call whatever the calls answer.
void TabDlgWindow::Decide(std::initializer_list<std::pair<SHORT, SHORT>> calls) {
  for (const auto& [tab, scale] : calls) {
    const VARIANT value = short_variant(scale);
    Send(tab, scale != 0 ? &value : nullptr);
  }
  Hide();
}

// The request is served once: the focus is taken, the owner's flag is cleared and the timer stops.
// Until a request comes the timer keeps running; after one, it must be enabled again before
// another can be noticed.
void TabDlgWindow::Timer2_Timer() {
  if (m_Owner == nullptr || !m_Owner->ForceFocus()) return;
  SetFocus(hwnd());
  m_Owner->SetForceFocus(false);
  Timer2.SetEnabled(false);
}

// Takes what the controls show now as the last known values. A numeric box whose control was not
// created is passed over and its old value stays.
void TabDlgWindow::ResetOldSettings() {
  if (txtGamma.created()) nLastGamma = rounded_short(box_number(txtGamma));
  if (txtBrightness.created()) nLastBrightness = rounded_short(box_number(txtBrightness));
  if (txtContrast.created()) nLastContrast = rounded_short(box_number(txtContrast));
  nLastErosion = static_cast<SHORT>(sliderErosionDialation.Value());
  nLastSpeckle = static_cast<SHORT>(sliderSpeckleRemoval.Value());
  // The angle is read back from the label's text, not from the rotor or the fine slider.
  NormalizeDecimal(lblLargeAngleDeskew.Caption(), fLastAngle);
  nLastFilter = static_cast<SHORT>(cboEnhancementFilters.ListIndex());
}

// Save As is left out, as it works from a typed name and not from the list.
void TabDlgWindow::EnableProfileButtons(bool bEnable) {
  cmdSaveProfile.SetEnabled(bEnable);
  cmdLoadProfile.SetEnabled(bEnable);
  cmdRemoveProfile.SetEnabled(bEnable);
}

// Maps the press linearly onto the slider's range, leaving out a margin of 130 twips on the left
// and 140 on the right at 15 twips a pixel; at 12 they shrink to 104 and 112. For a slider 2970
// wide with range -100 to 100, the track is 2700 wide, and x = 1480 gives 1350 * 200 / 2700 - 100
// = 0. Callers must test for kNoSliderValue before using the result.
int TabDlgWindow::SliderClickValue(const zwin::forms::Slider& slider, int x) {
  const double k = zwin::forms::twips_per_pixel_x() / 15.0;
  const double a = std::nearbyint(k * 130);
  const double b = std::nearbyint(k * 140);
  const double divisor = slider.Width() - a - b;
  // A slider exactly as wide as its two margins has no track, and the division below would fail.
  if (divisor == 0) return kNoSliderValue;
  double v = std::nearbyint((x - a) * (slider.Max() - slider.Min()) / divisor + slider.Min());
  if (v < -32768 || v > 32767) return kNoSliderValue;  // beyond the 16-bit result
  // A press in the margin falls outside the range: with the numbers above, x = 0 gives -110, which
  // becomes -100. The test goes by control name, so renaming the slider would lose the limit;
  // other sliders get the value unlimited.
  if (slider.Name() == "sliderGamma") v = std::clamp(v, -100.0, 100.0);
  return static_cast<int>(v);
}

}  // namespace osprey
