// The plug-in class's life with the hub: Initialize, Show, OnUpdate and
// Terminate.

#include "tabdlg_plugin.h"


#include "module_routines.h"

namespace osprey {
namespace {

// The hub calls Initialize, which takes a reference to it and builds the dialog and viewer, then
// Show and OnUpdate as work goes on, and Terminate, which gives everything back. Show loads the
// settings into the dialog and, in the normal and maximized modes, returns only once the dialog is
// hidden; OnUpdate fills the viewer. CheckClient covers a hub whose process ends early: busy_,
// waiting_ and client_gone_ decide whether it or the waiting Show does the clearing up.
constexpr const char* kInstructions =
    "Left mouse button: Click and drag to zoom, double-click to fit window.  Right button: Click and drag to pan.";

// Counts a call in progress for as long as it runs.
class Busy {
 public:
  explicit Busy(int& depth) : depth_(depth) { ++depth_; }
  // Runs on early returns and exceptions too, so the count cannot stay raised.
  ~Busy() { --depth_; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  int& depth_;
};

// Carries a failure out of HubLong, NotAvailable and ShowImage to OnUpdate, which catches it so
// that no exception crosses the COM call.
struct HubFailure {
  HRESULT hr;
};

// The dialog tab that shows a trap's correction tab (0: none).
int tab_of(LONG correction_tab) {
  // The first four constants serve directly as dialog tab numbers, while the About tab has a
  // number of its own. For 0 PresentHint leaves the selected tab alone.
  switch (correction_tab) {
    case Osprey_Tab_Clarity:
    case Osprey_Tab_Noise:
    case Osprey_Tab_Skew:
    case Osprey_Tab_Profiles:
      return correction_tab;
    case Osprey_Tab_About:
      return kAboutTab;
    default:
      return 0;
  }
}

void message(HWND owner, const char* text, UINT icon) { MessageBoxA(owner, text, g_sProductTitle.c_str(), MB_OK | icon); }

}  // namespace

std::atomic<long>& ClsOspreyTabDlg::objects() {
  static std::atomic<long> count{0};
  return count;
}

ClsOspreyTabDlg::ClsOspreyTabDlg() : Dispatchable(TabDlgLibrary(), TabDlgInterface()) {
  ++objects();
  InitDecimalSeparator();
}

ClsOspreyTabDlg::~ClsOspreyTabDlg() {
  // Watching stops first, so no check runs while the members go. The null tests below cover an
  // object that was never initialized or has already been terminated.
  WatchClient(false);
  if (dialog_ != nullptr) dialog_->Attach(nullptr);
  dialog_.reset();
  viewer_.reset();
  traps_.reset();
  if (hub_ != nullptr) hub_->Release();
  if (--objects() == 0) PostQuitMessage(0);  // the last object ends the server
}

STDMETHODIMP ClsOspreyTabDlg::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // All four ids lead to the same pointer, so a client that compares IUnknown pointers sees one
  // object.
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IOspreyAll && iid != IID__clsOspreyTabDlg)
    return E_NOINTERFACE;
  *out = static_cast<IOspreyAll*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) ClsOspreyTabDlg::Release() {
  // The count is copied because refs_ no longer exists after `delete this`.
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP ClsOspreyTabDlg::GetSetting(eOsprey_SettingID, LONG, LONG, VARIANT* result) {
  // The result is an empty variant with success: this side of the interface has no settings to
  // give.
  if (result != nullptr) VariantInit(result);
  return S_OK;
}

// Builds everything the later calls rely on. A null hub gets a box and S_OK with no windows made,
// so on a new object a following Show returns kObjectNotSetError.
STDMETHODIMP ClsOspreyTabDlg::Initialize(IDispatch* pGenerator) {
  LoadVendorSettings();
  force_focus_ = true;
  if (pGenerator == nullptr) {
    message(0, "Invalid CVN pointer", MB_ICONSTOP);
    return S_OK;
  }
  zwin::forms::App::HelpFile = g_sHelpFile;
  zwin::forms::App::Title = "OspreyTabDlg";
  try {
    traps_ = std::make_unique<ErrorTrapList>();
  } catch (const TrapError& e) {
    // A negative number is already an HRESULT; a positive one such as 13 becomes 0x800A000D.
    return e.Number < 0 ? static_cast<HRESULT>(e.Number) : static_cast<HRESULT>(0x800A0000 | (e.Number & 0xFFFF));
  }
  // A repeated Initialize gives back the earlier hub first. If the query then fails, hub_ stays
  // null and settings reads report kObjectNotSetError.
  if (hub_ != nullptr) hub_->Release();
  hub_ = nullptr;
  pGenerator->QueryInterface(IID_IOspreyAll, reinterpret_cast<void**>(&hub_));
  dialog_ = std::make_unique<TabDlgWindow>();
  dialog_->Attach(this);
  viewer_ = std::make_unique<ViewerWindow>(g_sProductTitle + " Viewer");
  viewer_->Load();
  viewer_->Attach(this);
  dialog_->Timer2.SetEnabled(false);
  active_ = false;
  g_bApplying = false;
  dialog_->Load();
  // Needs the window handle, so it follows Load.
  SetWindowLongA(dialog_->hwnd(), GWL_STYLE, GetWindowLongA(dialog_->hwnd(), GWL_STYLE) | WS_POPUP);
  std::string label;
  if (LoadAboutData(hub_, label)) {
    for (int i = 0; i < 4; ++i) dialog_->lblVersion(i).SetCaption(label);
  }
  SetDialogDefaults();
  client_gone_ = false;
  // Watching starts last, once the windows stand, and only with a hub to watch. client_gone_ is
  // reset before it because CheckClient does nothing while that flag is set.
  WatchClient(hub_ != nullptr);
  return S_OK;
}

void ClsOspreyTabDlg::WatchClient(bool on) {
  if (on) {
    client_watch_.Start();
  } else {
    client_watch_.Stop();
  }
}

void ClsOspreyTabDlg::CheckClient() {
  // client_gone_ also makes the clearing up happen once, however many checks follow.
  if (hub_ == nullptr || dialog_ == nullptr || client_gone_) return;
  if (!ClientGone(hub_)) return;
  if (waiting_) {
    // Nobody is left to act on a decision: the showing ends, and the Show
    // that waits lets go of everything once its wait is over.
    client_gone_ = true;
    dialog_->Hide();
    return;
  }
  // Any other call in progress still uses the windows; the next tick asks
  // again.
  if (busy_ > 0) return;
  // The hub's process ended and will never call Terminate: the object lets
  // go of the hub and its windows as Terminate does, and the program ends
  // with the last of the client's references, which went with its process.
  client_gone_ = true;
  // The extra reference keeps the object alive through Terminate. The Release after it may delete
  // the object, so nothing may touch a member afterwards.
  AddRef();
  Terminate();
  Release();
}

HRESULT ClsOspreyTabDlg::LoadDialog() {
  // Stays false while the controls are filled from the hub; ShowSteps sets it once loading has
  // succeeded.
  active_ = false;
  LoadProfileList();
  // Must precede SettingsToDialog, which shows what this read puts into the mirror. The full read
  // also renews the base lines and deviations.
  GetSettings(true);
  const HRESULT hr = SettingsToDialog();
  g_bBrightnessOverride = false;
  g_bContrastOverride = false;
  return hr;
}

void ClsOspreyTabDlg::PresentHint(const VARIANT& vHint) {
  VARIANT id;
  VariantInit(&id);
  // A hint that does not convert to a number is treated like 0, as is an empty variant, which
  // converts to 0.
  const bool numeric = SUCCEEDED(VariantChangeType(&id, &vHint, 0, VT_I4));
  std::string status = "Status: ";
  TabDlgWindow& d = *dialog_;
  if (numeric && id.lVal != 0) {
    const ErrorTrapList::TrapRef trap = traps_->Item(id.lVal);
    if (const int tab = tab_of(trap->CorrectionTab); tab != 0) d.tabdlgProperties.SetSelectedItem(tab);
    status += trap->ErrorName;
    // With a trap on show OK and Stop are usable and Enter means OK; without one both are disabled
    // and Enter means Apply.
    d.cmdOK.SetEnabled(true);
    d.cmdOK.Default = true;
    d.cmdApply.Default = false;
    d.cmdStop.SetEnabled(true);
    d.cmdRetry.SetEnabled(false);
  } else {
    status += "OK";
    d.cmdOK.SetEnabled(false);
    d.cmdOK.Default = false;
    d.cmdApply.Default = true;
    d.cmdStop.SetEnabled(false);
    d.cmdRetry.SetEnabled(false);
  }
  d.StatusBar.SetPanelText(1, status);
}

void ClsOspreyTabDlg::ShowMode(eOsprey_ShowMode mode) {
  switch (mode) {
    case Osprey_ShowMode_Normal:
    case Osprey_ShowMode_Maximized:
      force_focus_ = true;
      dialog_->Timer2.SetEnabled(true);
      viewer_->SetWindowState(zwin::forms::vbMaximized);
      viewer_->Show();
      dialog_->Show();
      // Tells CheckClient that this call is only waiting for the dialog. Without it the raised
      // busy_ would hold the check back, and the wait could go on after the client's process had
      // ended.
      waiting_ = true;
      zwin::forms::wait_until_hidden(*dialog_);
      waiting_ = false;
      return;
    case Osprey_ShowMode_Minimized:
      viewer_->SetWindowState(zwin::forms::vbMinimized);
      viewer_->Show();
      dialog_->Show();
      dialog_->SetWindowState(zwin::forms::vbMinimized);
      return;
    case Osprey_ShowMode_Hide:
      dialog_->Hide();
      // The next picture after a hiding is fitted to the window again.
      fitted_ = false;
      viewer_->Hide();
      try {
        viewer_->ZView1.PutString(kViewFileName, "");
        viewer_->ZView1.Call(kViewRefresh);
      } catch (const CException&) {
        // No view control: nothing is shown that could be cleared.
      }
      return;
    default:
      message(dialog_->hwnd(), "Invalid window style!", MB_ICONSTOP);
      return;
  }
}

STDMETHODIMP ClsOspreyTabDlg::Show(eOsprey_ShowMode mode, LONG, VARIANT vHint) {
  if (dialog_ == nullptr || traps_ == nullptr) return kObjectNotSetError;
  {
    // The inner block ends this count before the clearing up below. Release may delete the object,
    // and Busy's destructor would then write to a busy_ that is gone.
    const Busy busy(busy_);
    if (const HRESULT hr = ShowSteps(mode, vHint); FAILED(hr)) return hr;
  }
  if (client_gone_) {
    // The client ended during the showing: nobody will call Terminate.
    AddRef();
    Terminate();
    Release();
  }
  return S_OK;
}

HRESULT ClsOspreyTabDlg::ShowSteps(eOsprey_ShowMode mode, const VARIANT& vHint) {
  dialog_->Timer2.SetEnabled(false);
  // Hiding needs no settings, so the hub is not read for it.
  if (mode != Osprey_ShowMode_Hide) {
    if (const HRESULT hr = LoadDialog(); FAILED(hr)) return hr;
  }
  active_ = true;
  try {
    PresentHint(vHint);
  } catch (const TrapError& e) {
    return static_cast<HRESULT>(0x800A0000 | (e.Number & 0xFFFF));
  }
  ShowMode(mode);
  return S_OK;
}

// Like ReadLong, but a failure is thrown and not told in a box, as OnUpdate reports in the
// viewer's status bar.
LONG ClsOspreyTabDlg::HubLong(LONG id) {
  if (hub_ == nullptr) throw HubFailure{kObjectNotSetError};
  VARIANT value;
  VariantInit(&value);
  const HRESULT hr = hub_->GetSetting(static_cast<eOsprey_SettingID>(id), 0, 0, &value);
  if (FAILED(hr)) throw HubFailure{hr};
  VARIANT number;
  VariantInit(&number);
  const HRESULT converted = VariantChangeType(&number, &value, 0, VT_I4);
  // Cleared before the test, so a failed conversion leaks nothing when it throws.
  VariantClear(&value);
  if (FAILED(converted)) throw HubFailure{converted};
  return number.lVal;
}

void ClsOspreyTabDlg::NotAvailable() {
  ViewerWindow& v = *viewer_;
  v.StatusBar.SetPanelText(1, "CVN Image Not Available!");
  v.lblErrorText.SetCaption("CVN Image Not Available");
  // Centres the label: in a window 600 wide, a label of 200 starts at 200.
  v.lblErrorText.Move((v.Width() - v.lblErrorText.Width()) / 2, (v.Height() - v.lblErrorText.Height()) / 2);
  // The label is already set when this throws, so it stays, while OnUpdate replaces the status
  // text.
  if (!v.ZView1.created()) throw HubFailure{kObjectNotSetError};
  v.ZView1.SetVisible(false);
}

void ClsOspreyTabDlg::ShowImage() {
  ViewerWindow& v = *viewer_;
  v.StatusBar.SetPanelText(1, kInstructions);
  if (!v.ZView1.created()) throw HubFailure{kObjectNotSetError};
  v.ZView1.SetVisible(true);
  g_hID = HubLong(Osprey_SettingID_ImageHandle);
  // A minimized viewer is not scaled, and the hub is not asked for the factor.
  if (v.WindowState() != zwin::forms::vbMinimized) v.AdjustScaleFactor(HubLong(Osprey_SettingID_RescanScaleFactor));
  v.ZView1.PutShort(kViewPrivateScanHID, 0);
  v.ZView1.Call(kViewRefresh);
  // Fits only the first picture since the last hiding, so later updates keep the zoom the user
  // chose.
  if (!fitted_) {
    v.SimFitWindow();
    fitted_ = true;
  }
}

STDMETHODIMP ClsOspreyTabDlg::OnUpdate(LONG lHint) {
  // Without a viewer there is nothing to update, and the hub hears success.
  if (viewer_ == nullptr) return S_OK;
  const Busy busy(busy_);
  try {
    if (lHint != 0) {
      NotAvailable();
    } else {
      ShowImage();
    }
  } catch (...) {
    // Every failure is told in the viewer's status bar; the hub hears success.
    viewer_->StatusBar.SetPanelText(1, "CVN Error Displaying Image!");
  }
  return S_OK;
}

STDMETHODIMP ClsOspreyTabDlg::Terminate() {
  // Stopped first so that no check meets half-released members. Pointers are nulled as they are
  // given back, so a second call, or the destructor later, finds nothing left to release.
  WatchClient(false);
  if (hub_ != nullptr) hub_->Release();
  hub_ = nullptr;
  if (dialog_ != nullptr) {
    dialog_->Attach(nullptr);
    dialog_->Unload();
    dialog_.reset();
  }
  traps_.reset();
  if (viewer_ != nullptr) {
    // Detached before unloading, so the window no longer refers to this object while it closes;
    // the dialog is treated the same way.
    viewer_->Attach(nullptr);
    viewer_->Unload();
    viewer_.reset();
  }
  return S_OK;
}

}  // namespace osprey
