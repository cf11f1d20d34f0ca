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
#include "resolve_window.h"

namespace osprey::resolve {

inline constexpr CLSID CLSID_AutoResolveClass = {0x0A5B7601, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x76, 0x00, 0, 1}};
inline constexpr GUID LIBID_AutoResolveControl = {0x0A5B7600, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x76, 0x00, 0, 0}};
inline constexpr IID IID__AutoResolveClass = {0x0A5B7602, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x76, 0x00, 0, 2}};

// Dispatch ids of _AutoResolveClass.
enum AutoResolveDispId : DISPID {
  kDispCallback = 0x40030000,
  kDispReturnCode = 0x40030002,
  kDispForceFocus = 0x40030004,
  kDispTitle = 0x40030005,
};

inline constexpr const char* kPlainTitle = "Clearvane Auto Resolve Manager";
inline constexpr const char* kTanagerTitle = "Fairway Clearvane Auto Resolve Manager";

class AutoResolveClass final : public OspreyPluginBase {
 public:
  // `make_list` makes the window's trap list (tests); by default over a new
  // RazoDod.
  using ListMaker = std::function<std::unique_ptr<ErrorTrapList>()>;
  explicit AutoResolveClass(ListMaker make_list = {});

  // IUnknown
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override;
  // IDispatch: the members of _AutoResolveClass by their ids.
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT*) override;
  // ZvrOspreyAll (the members the plug-in serves; OspreyPluginBase answers the rest)
  STDMETHODIMP OnUpdate(LONG) override { return S_OK; }
  STDMETHODIMP GetSetting(eOsprey_SettingID, LONG, LONG, VARIANT* result) override;
  STDMETHODIMP Initialize(IDispatch* pGenerator) override;
  STDMETHODIMP Show(eOsprey_ShowMode mode, LONG hwnd, VARIANT vHint) override;
  STDMETHODIMP Terminate() override;

  // _AutoResolveClass
  IOspreyAll* Callback() const { return callback_; }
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
  void SetCallback(IDispatch* hub);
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
