// The viewer plug-in: OnUpdate shows the hub's new page (or says there is
// none), Show shows or hides the viewer window.

#include "viewer_plugin.h"

#include <cstdlib>
#include <string>

#include "win/ui/picture.h"

namespace osprey {
namespace {

constexpr const char* kNotAvailablePanel = "CVN Image Not Available!";
constexpr const char* kNotAvailableLabel = "CVN Image Not Available";
constexpr const char* kInstructions =
    "Left mouse button: Click and drag to zoom, double-click to fit window.  Right button: click and drag to pan.";
// Raised by a member used on an object that is not there.
constexpr HRESULT kObjectNotSet = static_cast<HRESULT>(0x800A005B);
// Counts a call in progress for as long as it runs.
class Busy {
 public:
  explicit Busy(int& depth) : depth_(depth) { ++depth_; }
  ~Busy() { --depth_; }
  Busy(const Busy&) = delete;
  Busy& operator=(const Busy&) = delete;

 private:
  int& depth_;
};

LONG g_image_handle = 0;

// A failing call of the hub, raised so that OnUpdate's step is reported.
struct HubFailure {
  HRESULT hr;
};

}  // namespace

LONG LastImageHandle() { return g_image_handle; }

std::atomic<long>& ClsOspreyViewer::objects() {
  static std::atomic<long> count{0};
  return count;
}

ClsOspreyViewer::ClsOspreyViewer() { ++objects(); }

ClsOspreyViewer::~ClsOspreyViewer() {
  WatchClient(false);
  window_.reset();
  if (hub_ != nullptr) hub_->Release();
  if (--objects() == 0) PostQuitMessage(0);  // the last object ends the server
}

STDMETHODIMP ClsOspreyViewer::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IOspreyAll && iid != IID__clsOspreyViewer)
    return E_NOINTERFACE;
  *out = static_cast<IOspreyAll*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) ClsOspreyViewer::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP ClsOspreyViewer::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 1;
  return S_OK;
}

// The default interface _clsOspreyViewer, which has no members.
STDMETHODIMP ClsOspreyViewer::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  *info = zwin::com::type_info(viewer_library(), viewer_class_interface());
  return *info != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP ClsOspreyViewer::GetSetting(eOsprey_SettingID, LONG, LONG, VARIANT* result) {
  if (result != nullptr) VariantInit(result);
  return S_OK;
}

STDMETHODIMP ClsOspreyViewer::Initialize(IDispatch* pGenerator) {
  if (hub_ != nullptr) hub_->Release();
  hub_ = nullptr;
  if (pGenerator != nullptr) pGenerator->QueryInterface(IID_IOspreyAll, reinterpret_cast<void**>(&hub_));
  zwin::forms::App::Title = "OspreyViewer";
  window_ = std::make_unique<ViewerWindow>(kViewerCaption);
  window_->Load();
  window_->Attach(this);
  WatchClient(hub_ != nullptr);
  return S_OK;
}

STDMETHODIMP ClsOspreyViewer::Terminate() {
  if (window_ == nullptr) return kObjectNotSet;
  WatchClient(false);
  if (hub_ != nullptr) hub_->Release();
  hub_ = nullptr;
  window_->Attach(nullptr);
  window_->Unload();
  window_.reset();
  return S_OK;
}

void ClsOspreyViewer::WatchClient(bool on) {
  if (on) {
    client_watch_.Start();
  } else {
    client_watch_.Stop();
  }
}

void ClsOspreyViewer::CheckClient() {
  // A call in progress still uses the window; the next tick asks again.
  if (hub_ == nullptr || window_ == nullptr || busy_ > 0) return;
  if (!ClientGone(hub_)) return;
  // The hub's process ended and will never call Terminate: the object lets
  // go of the hub and its window as Terminate does, and the program ends
  // with the last of the client's references, which went with its process.
  AddRef();
  Terminate();
  Release();
}

STDMETHODIMP ClsOspreyViewer::Show(eOsprey_ShowMode mode, LONG, VARIANT) {
  if (window_ == nullptr) return kObjectNotSet;
  const Busy busy(busy_);
  switch (mode) {
    case Osprey_ShowMode_Hide:
      fitted_ = false;
      window_->Hide();
      try {
        window_->ZView1.PutString(kViewFileName, "");
        window_->ZView1.Call(kViewRefresh);
      } catch (const CException&) {
        return static_cast<HRESULT>(0x800A0000 | 440);
      }
      return S_OK;
    case Osprey_ShowMode_Normal:
    case Osprey_ShowMode_Minimized:
    case Osprey_ShowMode_Maximized: {
      const int state = mode == Osprey_ShowMode_Normal      ? zwin::forms::vbNormal
                        : mode == Osprey_ShowMode_Minimized ? zwin::forms::vbMinimized
                                                            : zwin::forms::vbMaximized;
      window_->SetWindowState(state);
      window_->Show(zwin::forms::vbModeless);
      SavePicture();
      return S_OK;
    }
    default:
      MessageBoxA(window_->hwnd(), "Invalid window style!", zwin::forms::App::Title.c_str(), MB_OK);
      return S_OK;
  }
}

// With ZVVIEWER_PICTURE naming a file, the shown window's picture is written
// there, as it paints itself: what a test compares with the screen.
void ClsOspreyViewer::SavePicture() const {
  const char* path = std::getenv("ZVVIEWER_PICTURE");
  if (path != nullptr && *path != '\0') zwin::ui::save_window_png(window_->hwnd(), path);
}

LONG ClsOspreyViewer::HubLong(eOsprey_SettingID id) {
  VARIANT value;
  VariantInit(&value);
  const HRESULT hr = hub_->GetSetting(id, 0, 0, &value);
  if (FAILED(hr)) throw HubFailure{hr};
  VARIANT number;
  VariantInit(&number);
  const HRESULT converted = VariantChangeType(&number, &value, 0, VT_I4);
  VariantClear(&value);
  if (FAILED(converted)) throw HubFailure{converted};
  return number.lVal;
}

void ClsOspreyViewer::NotAvailable(int& step) {
  step = 1;
  if (window_ == nullptr) return;
  window_->StatusBar.SetPanelText(1, kNotAvailablePanel);
  window_->lblErrorText.SetCaption(kNotAvailableLabel);
  step = 2;
  if (!window_->ZView1.created()) {
    MessageBoxA(window_->hwnd(), "Problem in viewer", kViewerErrorTitle, MB_OK);
    step = 4;
    return;
  }
  window_->ZView1.SetVisible(false);
  step = 3;
  window_->lblErrorText.Move((window_->Width() - window_->lblErrorText.Width()) / 2,
                             (window_->Height() - window_->lblErrorText.Height()) / 2);
}

void ClsOspreyViewer::ShowImage(int& step) {
  step = 5;
  if (window_ == nullptr) return;
  step = 6;
  window_->StatusBar.SetPanelText(1, kInstructions);
  window_->ZView1.SetVisible(true);
  if (hub_ == nullptr) {
    MessageBoxA(window_->hwnd(), "Can't retrieve setting in viewer", kViewerErrorTitle, MB_OK);
    g_image_handle = 0;
  } else {
    g_image_handle = HubLong(static_cast<eOsprey_SettingID>(Osprey_SettingID_ImageHandle));
  }
  step = 8;
  if (window_->WindowState() != zwin::forms::vbMinimized) {
    step = 9;
    LONG factor = 0;
    if (hub_ != nullptr) {
      step = 10;
      factor = HubLong(Osprey_SettingID_RescanScaleFactor);
    }
    window_->AdjustScaleFactor(factor);
  }
  if (window_->ZView1.created()) {
    step = 11;
    window_->ZView1.PutShort(kViewPrivateScanHID, 0);
    window_->ZView1.Call(kViewRefresh);
  }
  if (!fitted_) {
    step = 12;
    window_->SimFitWindow();
    fitted_ = true;
  }
}

STDMETHODIMP ClsOspreyViewer::OnUpdate(LONG lHint) {
  const Busy busy(busy_);
  int step = 0;
  try {
    if (lHint != 0) {
      NotAvailable(step);
    } else {
      ShowImage(step);
    }
  } catch (...) {
    // Every failure is told in the status bar; the hub hears success.
    if (window_ != nullptr) {
      window_->StatusBar.SetPanelText(1, "CVN Error " + std::to_string(step) + " Displaying Image!");
    }
  }
  return S_OK;
}

}  // namespace osprey
