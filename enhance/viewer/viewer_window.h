#pragma once
// frmNeverUseOspreyViewer: the full-screen window in which the operator sees
// the current page (the view control "ZViewLib.ZView"), with a zoom menu and
// a status bar. Shared by the viewer program and the correction dialog
// program; each gives its caption.

#include <map>
#include <string>

#include "win/forms.h"

namespace osprey {

// Dispatch ids of the view control members the window uses.
enum ViewDispid : DISPID {
  kViewAction = 17,
  kViewBandingMode = 19,
  kViewBandingRight = 20,
  kViewFileName = 31,
  kViewFitHeight = 32,
  kViewFitWidth = 33,
  kViewGray = 34,
  kViewScaleN = 39,
  kViewScaleM = 40,
  kViewPrivateScanHID = 91,
  kViewRefresh = DISPID_REFRESH,
};

// The zoom items: index i shows the page at i/4 of its size; 9 fits it to
// the window; 10 is the hidden custom zoom.
inline constexpr int kZoomItems[] = {1, 2, 3, 4, 8, 9};
inline constexpr int kFitWindow = 9;
inline constexpr int kCustomZoom = 10;

class ViewerWindow : public zwin::forms::Form {
 public:
  explicit ViewerWindow(const std::string& caption);
  ~ViewerWindow() override;

  // Keeps the owning plug-in object (a reference; null lets it go).
  void Attach(IDispatch* owner);
  IDispatch* Owner() const { return m_Owner; }
  // Fits the page to the window and keeps that scale; a failure shows the
  // "SimFitWindow" message box.
  void SimFitWindow();
  // Keeps the shown size steady across a change of the preview's scale
  // (percent; 0 counts as 1); a failure shows the "AdjustScaleFactor" box.
  void AdjustScaleFactor(LONG lRefreshFactor);
  // The click on zoom item i, as the menu gives it.
  void ZoomFactorClick(int index);

  zwin::forms::MenuItem& mnuZoomFactor(int index) const { return *zoom_items_.at(index); }

  zwin::forms::Label lblErrorText;
  zwin::forms::StatusBar StatusBar;
  zwin::forms::OleControl ZView1;

  SHORT nLastScaleN = 0;
  SHORT nLastScaleM = 0;
  SHORT nLastRefreshFactor = 0;
  SHORT nScaleMultiplier = 0;

 private:
  void Form_Load();
  void Form_Resize();
  void Form_QueryUnload(int& cancel, int mode);
  void ZView1_DblClick();
  void ZView1_MouseUp();
  void UncheckZoomItems();
  void FitViewToClient();
  SHORT ViewShort(DISPID id);
  void ShowError(const std::string& where, const COleDispatchException& e) const;

  std::string caption_;
  IDispatch* m_Owner = nullptr;
  zwin::forms::Menu& mnuZoom_;
  std::map<int, zwin::forms::MenuItem*> zoom_items_;
};

}  // namespace osprey
