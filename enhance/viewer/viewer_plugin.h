#pragma once
// clsOspreyViewer: the hub's viewer plug-in. It shows the hub's current page
// in the viewer window while the exception window asks the operator to
// intervene. The hub calls OnUpdate after its rescan pass, then Show 1
// before and Show 4 after the exception window.

#include <atomic>
#include <memory>

#include "client_watch.h"
#include "osprey/osprey.h"
#include "plugin_base.h"
#include "viewer_types.h"
#include "viewer_window.h"

namespace osprey {

// The caption of its window and the title of its boxes.
inline constexpr const char* kViewerCaption = "Clearvane Viewer";
inline constexpr const char* kViewerErrorTitle = "CVN Viewer Error";

class ClsOspreyViewer final : public OspreyPluginBase {
 public:
  ClsOspreyViewer();

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;
  // IDispatch: the members are reached through the interface's slots.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return DISP_E_UNKNOWNNAME; }
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override {
    return DISP_E_MEMBERNOTFOUND;
  }
  // ZvrOspreyAll (the members the plug-in serves; OspreyPluginBase answers the rest)
  STDMETHODIMP OnUpdate(LONG lHint) override;
  STDMETHODIMP GetSetting(eOsprey_SettingID, LONG, LONG, VARIANT* result) override;
  STDMETHODIMP Initialize(IDispatch* pGenerator) override;
  STDMETHODIMP Show(eOsprey_ShowMode mode, LONG hwnd, VARIANT vHint) override;
  STDMETHODIMP Terminate() override;

  ViewerWindow* window() const { return window_.get(); }
  bool image_fitted() const { return fitted_; }
  // The number of live objects; the program ends when it drops to 0.
  static std::atomic<long>& objects();

 private:
  ~ClsOspreyViewer();
  void NotAvailable(int& step);
  void ShowImage(int& step);
  LONG HubLong(eOsprey_SettingID id);
  void SavePicture() const;
  // The client watch: a thread timer that lets the object go once the
  // hub's process has ended, as the hub's Terminate would.
  void WatchClient(bool on);
  void CheckClient();

  std::atomic<ULONG> refs_{1};
  IOspreyAll* hub_ = nullptr;
  ClientWatch client_watch_{[this] { CheckClient(); }};
  int busy_ = 0;  // calls in progress, which may wait in a message loop
  std::unique_ptr<ViewerWindow> window_;
  bool fitted_ = false;
};

// The handle of the hub's current page, as the last OnUpdate read it.
LONG LastImageHandle();

}  // namespace osprey
