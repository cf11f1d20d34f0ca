// The viewer window: its layout, its zoom menu and the fit and scale rules
// that keep the page's shown size steady.

#include "viewer_window.h"

#include <cmath>

namespace osprey {
namespace {

// Sizes are in twips, 1440 to the inch, so 9600 by 7200 is 640 by 480 pixels at 96 dpi. They hold
// only until Form_Load fills the screen.
constexpr int kStartWidth = 9600;
constexpr int kStartHeight = 7200;
constexpr int kScreenMargin = 375;        // left for the task bar
// The limit is inclusive: Form_Resize skips the layout at 1245 and does it again from the next
// greater height.
constexpr int kMinimumLayoutHeight = 1245;
// The plug-in's ShowImage writes its own copy of this text into the same panel, so a new wording
// has to be made in both places.
constexpr const char* kInstructions =
    "Left mouse button: Click and drag to zoom, double-click to fit window.  Right button: click and drag to pan.";
constexpr SHORT kBandZoomOnRelease = 1;
constexpr SHORT kPan = 3;
constexpr SHORT kRefreshAction = 2;

struct ZoomCaption {
  int index;
  const char* caption;
};
// The index serves as menu index and, up to 8, as the numerator over 4: 3 is 3/4 or 75 %, 8 is 8/4
// or 200 %. A new item that can be checked must also go into kZoomItems, or UncheckZoomItems would
// leave its mark standing.
constexpr ZoomCaption kZoomCaptions[] = {{1, "25 %"},         {2, "50 %"}, {3, "75 %"},          {4, "100 % - Actual"},
                                         {8, "200 %"},        {9, "Fit Window"}, {10, "&Custom..."}};

// An Automation boolean is -1 for true, not 1, hence the explicit mapping. The result owns
// nothing, so callers need not clear it.
VARIANT bool_variant(bool value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

// Rounds halves to even, as the conversions to integers do.
SHORT round_to_short(double value) {
  const double r = std::nearbyint(value);
  if (r < -32768.0 || r > 32767.0) AfxThrowOleDispatchException(6, "Overflow");
  return static_cast<SHORT>(r);
}

}  // namespace

// Builds the controls and the menu and connects the events; the view's settings wait for
// Form_Load.
ViewerWindow::ViewerWindow(const std::string& caption)
    : Form(caption, kStartWidth, kStartHeight),
      lblErrorText(*this, "lblErrorText", "CVN Image Not Available!"),
      StatusBar(*this, "StatusBar"),
      ZView1(*this, "ZView1", "ZViewLib.ZView", 0, 0, kStartWidth, kStartHeight - 1000),
      caption_(caption),
      mnuZoom_(AddMenu("mnuZoom", "&Zoom")) {
  zwin::forms::FontSpec bold;
  bold.size = 13.5;
  bold.bold = true;
  lblErrorText.SetFont(bold);
  lblErrorText.SetAutoSize(true);
  StatusBar.AddPanel(9000, zwin::forms::StatusBar::sbrText, kInstructions);
  StatusBar.AddPanel(-1, zwin::forms::StatusBar::sbrTime);
  for (const ZoomCaption& z : kZoomCaptions) {
    zwin::forms::MenuItem& item = mnuZoom_.Add("mnuZoomFactor", z.index, z.caption);
    item.OnClick = [this, i = z.index] { ZoomFactorClick(i); };
    // The map keeps plain pointers to items owned by the menu, so the items must stay where they
    // are for as long as the window lives.
    zoom_items_[z.index] = &item;
  }
  // Fit Window is the starting choice, so resizing refits the page until another zoom is picked or
  // dragged.
  zoom_items_[kFitWindow]->Checked = true;
  zoom_items_[kCustomZoom]->Visible = false;
  zoom_items_[kCustomZoom]->Enabled = false;
  // The view lies over the label; the label shows where the view is hidden.
  if (ZView1.hwnd() != 0) SetWindowPos(ZView1.hwnd(), HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
  // A window put over the view later (the correction dialog, made a child of
  // this one) stays whole when the view repaints alone.
  if (ZView1.hwnd() != 0) {
    SetWindowLongA(ZView1.hwnd(), GWL_STYLE, GetWindowLongA(ZView1.hwnd(), GWL_STYLE) | WS_CLIPSIBLINGS);
  }
  ZView1.On("DblClick", [this](const zwin::forms::ControlEvent&) { ZView1_DblClick(); });
  ZView1.On("MouseUp", [this](const zwin::forms::ControlEvent&) { ZView1_MouseUp(); });
  OnLoad = [this] { Form_Load(); };
  OnResize = [this] { Form_Resize(); };
  OnQueryUnload = [this](int& cancel, int mode) { Form_QueryUnload(cancel, mode); };
}

ViewerWindow::~ViewerWindow() { Attach(nullptr); }

// The new owner is referenced before the old one is released, so attaching the same object again
// cannot destroy it in between. The plug-in object owns this window and the window refers back to
// it, so that circle has to be broken with a null owner, as Terminate does.
void ViewerWindow::Attach(IDispatch* owner) {
  if (owner != nullptr) owner->AddRef();
  if (m_Owner != nullptr) m_Owner->Release();
  m_Owner = owner;
}

void ViewerWindow::ShowError(const std::string& where, const COleDispatchException& e) const {
  // The low 16 bits of an error code such as 0x800A005B give the number shown, here 91. Without a
  // code the exception's own number is used, so an overflow reads "AdjustScaleFactor (6):
  // Overflow".
  const LONG number = e.m_scError != 0 ? (e.m_scError & 0xFFFF) : e.m_wCode;
  const std::string text = where + " (" + std::to_string(number) + "): " + e.m_strDescription;
  MessageBoxA(hwnd(), text.c_str(), zwin::forms::App::Title.c_str(), MB_OK);
}

SHORT ViewerWindow::ViewShort(DISPID id) { return static_cast<SHORT>(ZView1.GetLong(id)); }

void ViewerWindow::FitViewToClient() {
  // The view gets the client area above the status bar; the clamp keeps its height from going
  // negative in a very low window.
  ZView1.Move(0, 0, ScaleWidth(), std::max(0, ScaleHeight() - StatusBar.Height()));
}

void ViewerWindow::Form_Load() {
  SetCaption(caption_);
  Move(0, 0, zwin::forms::screen_width_twips(), zwin::forms::screen_height_twips() - kScreenMargin);
  FitViewToClient();
  try {
    ZView1.Put(kViewFitHeight, bool_variant(true));
    ZView1.Put(kViewFitWidth, bool_variant(true));
    ZView1.Put(kViewGray, bool_variant(true));
    ZView1.PutShort(kViewBandingMode, kBandZoomOnRelease);
    ZView1.PutShort(kViewBandingRight, kPan);
  } catch (const COleDispatchException& e) {
    ShowError("Form_Load", e);
  } catch (const COleException&) {
    // No view control: the plug-in reports it when it needs the view.
  }
}

void ViewerWindow::Form_Resize() {
  if (Height() <= kMinimumLayoutHeight || WindowState() == zwin::forms::vbMinimized) return;
  FitViewToClient();
  // A fixed or dragged zoom has the fit item unchecked and so keeps its scale when the size
  // changes.
  if (zoom_items_[kFitWindow]->Checked) SimFitWindow();
}

void ViewerWindow::Form_QueryUnload(int& cancel, int mode) {
  // Only the close box is turned into minimising; an unload asked for by the program goes on,
  // which Terminate relies on.
  if (mode != zwin::forms::vbFormControlMenu) return;
  SetWindowState(zwin::forms::vbMinimized);
  cancel = 1;
}

// Lets the control work out the fitting scale, then freezes it as a plain M/N ratio with automatic
// fitting off.
void ViewerWindow::SimFitWindow() {
  try {
    ZView1.Put(kViewFitHeight, bool_variant(true));
    ZView1.Put(kViewFitWidth, bool_variant(true));
    ZView1.Call(kViewRefresh);
    // N and M must be read after the refresh and while both fit flags are still on, because that
    // is when they hold the fitted scale.
    const SHORT n = ViewShort(kViewScaleN);
    const SHORT m = ViewShort(kViewScaleM);
    ZView1.Put(kViewFitHeight, bool_variant(false));
    ZView1.Put(kViewFitWidth, bool_variant(false));
    ZView1.PutShort(kViewScaleN, n);
    ZView1.PutShort(kViewScaleM, m);
    ZView1.Call(kViewRefresh);
    // Remembered only after all calls succeeded. A mouse release that follows then sees no change
    // and leaves the fit item checked.
    nLastScaleN = n;
    nLastScaleM = m;
  } catch (const COleDispatchException& e) {
    ShowError("SimFitWindow", e);
  } catch (const COleException& e) {
    ShowError("SimFitWindow", COleDispatchException::FromScode(e.m_sc, "Automation error"));
  }
}

void ViewerWindow::UncheckZoomItems() {
  for (int i : kZoomItems) zoom_items_[i]->Checked = false;
}

void ViewerWindow::ZoomFactorClick(int index) {
  // The check mark moves before the view is asked, so it stays on the clicked item even if a call
  // below fails.
  UncheckZoomItems();
  zoom_items_.at(index)->Checked = true;
  try {
    if (index == kFitWindow) {
      SimFitWindow();
    } else {
      // Item 2 sets M = 2 over N = 4, which is 50 %. Fitting is then switched off so that this
      // ratio applies.
      ZView1.PutShort(kViewScaleM, static_cast<SHORT>(index));
      ZView1.PutShort(kViewScaleN, 4);
      ZView1.Put(kViewFitWidth, bool_variant(false));
      ZView1.Put(kViewFitHeight, bool_variant(false));
      nLastScaleN = 4;
      nLastScaleM = static_cast<SHORT>(index);
    }
    ZView1.PutShort(kViewAction, kRefreshAction);
    // The scale was just chosen afresh and contains no preview multiplier, so a later division in
    // AdjustScaleFactor must leave it as it is.
    nScaleMultiplier = 1;
  } catch (const COleDispatchException& e) {
    ShowError("mnuZoomFactor_Click", e);
  } catch (const COleException&) {
  }
}

void ViewerWindow::ZView1_DblClick() {
  // SimFitWindow handles its own failures, so the fit item gets its mark in either case.
  SimFitWindow();
  UncheckZoomItems();
  zoom_items_[kFitWindow]->Checked = true;
}

void ViewerWindow::ZView1_MouseUp() {
  try {
    const SHORT n = ViewShort(kViewScaleN);
    const SHORT m = ViewShort(kViewScaleM);
    // A plain click or a pan leaves the scale as stored, and the checked item still applies. A
    // zoom drag changes it, and then no item does.
    if (n == nLastScaleN && m == nLastScaleM) return;
    UncheckZoomItems();
    nLastScaleN = n;
    nLastScaleM = m;
  } catch (const CException&) {
    // A release over a view without a page changes nothing.
  }
}

// A preview made at a smaller scale has fewer pixels, so M is raised to match: at 50 percent, M =
// 4 becomes 8. Back at 100 percent, 8 is divided by the stored multiplier 2 and gives 4 again.
void ViewerWindow::AdjustScaleFactor(LONG lRefreshFactor) {
  try {
    const SHORT m = ViewShort(kViewScaleM);
    const SHORT n = ViewShort(kViewScaleN);
    // Without this return, a repeated update with the same percentage would multiply M once more.
    if (m == nLastScaleM && n == nLastScaleN && lRefreshFactor == nLastRefreshFactor) return;
    const LONG factor = lRefreshFactor == 0 ? 1 : lRefreshFactor;
    // The multiplier is a whole number: 33 percent gives 3.03 and so 3, and 40 percent gives 2.5,
    // which rounds to the even 2.
    const SHORT d = round_to_short(100.0 / factor);
    if (factor != 100) {
      ZView1.PutShort(kViewScaleM, round_to_short(static_cast<double>(m) * d));
      nScaleMultiplier = d;
    } else if (nScaleMultiplier != 0) {
      ZView1.PutShort(kViewScaleM, round_to_short(static_cast<double>(m) / nScaleMultiplier));
    }
    // Read back from the control instead of reusing the computed value, so that ZView1_MouseUp
    // later compares against what the view really holds.
    nLastScaleN = ViewShort(kViewScaleN);
    nLastScaleM = ViewShort(kViewScaleM);
    nLastRefreshFactor = round_to_short(factor);
  } catch (const COleDispatchException& e) {
    ShowError("AdjustScaleFactor", e);
  } catch (const COleException& e) {
    ShowError("AdjustScaleFactor", COleDispatchException::FromScode(e.m_sc, "Automation error"));
  }
}

}  // namespace osprey
