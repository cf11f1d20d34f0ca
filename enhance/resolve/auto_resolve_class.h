#pragma once
// AutoResolveClass ("AutoResolveControl.AutoResolveClass"): the hub's
// exception resolution plug-in. The hub calls Show with the trapped
// exception's trap id when its action is AutoResolve or Intervention; Show
// opens the resolution window modally and, once a button or the poll has
// closed it, writes the operator's decision to the hub's DialogReturnCode
// (16-bit). Its default interface _AutoResolveClass carries Callback (the
// hub), ReturnCode, ForceFocus and Title.

#include <atomic>
#include <memory>
#include <string>

#include "osprey/osprey.h"
#include "plugin_base.h"
#include "resolve_types.h"
#include "resolve_window.h"
#include "win/com/typeinfo.h"

namespace osprey::resolve {

inline constexpr const char* kPlainTitle = "Clearvane Auto Resolve Manager";
inline constexpr const char* kTanagerTitle = "Fairway Clearvane Auto Resolve Manager";

class AutoResolveClass final : public zwin::com::Dispatchable<AutoResolveClass, OspreyPluginBase> {
 public:
  // `make_list` makes the window's trap list (tests); by default over a new
  // RazoDod.
  using ListMaker = std::function<std::unique_ptr<ErrorTrapList>()>;
  explicit AutoResolveClass(ListMaker make_list = {});

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;
  // ZvrOspreyAll (the members the plug-in serves; OspreyPluginBase answers the rest)
  STDMETHODIMP OnUpdate(LONG) override { return S_OK; }
  STDMETHODIMP GetSetting(eOsprey_SettingID, LONG, LONG, VARIANT* result) override;
  STDMETHODIMP Initialize(IDispatch* pGenerator) override;
  STDMETHODIMP Show(eOsprey_ShowMode mode, LONG hwnd, VARIANT vHint) override;
  STDMETHODIMP Terminate() override;

  // _AutoResolveClass
  IOspreyAll* Callback() const { return callback_; }
  void SetCallback(IDispatch* hub);
  LONG ReturnCode = kReturnAbort;
  bool ForceFocus = false;
  std::string Title = kPlainTitle;

  ResolveWindow* window() const { return window_.get(); }
  // The number of live objects; the program ends when it drops to 0.
  static std::atomic<long>& objects();

 private:
  ~AutoResolveClass();
  void LoadVendorSettings();
  void ShowModal(eOsprey_ShowMode mode, const VARIANT& hint);
  HRESULT WriteReturnCode(LONG code);
  void ReleaseWindow();

  std::atomic<ULONG> refs_{1};
  ListMaker make_list_;
  IOspreyAll* callback_ = nullptr;
  std::unique_ptr<ResolveWindow> window_;
  // Show's modal waits under way, and a Terminate that came during one.
  int showing_ = 0;
  bool terminate_pending_ = false;
};

}  // namespace osprey::resolve
