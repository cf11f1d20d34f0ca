// The exception resolution plug-in class: vendor settings, the modal Show
// and the members of its default interface.

#include "auto_resolve_class.h"

#include <cstring>

#include "vendor.h"
#include "win/codepage.h"

namespace osprey::resolve {
namespace {

constexpr const char* kDefaultHelpFile = "CVNHelp.hlp";

// The value of a vendor setting, or the default when it is absent.
std::string vendor_or(const char* name, const std::string& fallback) {
  std::string value = vendor_value(name);
  return value.empty() ? fallback : value;
}

LONG hint_of(const VARIANT& hint) {
  VARIANT number;
  VariantInit(&number);
  if (FAILED(VariantChangeType(&number, const_cast<VARIANT*>(&hint), 0, VT_I4))) {
    throw std::runtime_error("Type mismatch");
  }
  return number.lVal;
}

}  // namespace

std::atomic<long>& AutoResolveClass::objects() {
  static std::atomic<long> count{0};
  return count;
}

AutoResolveClass::AutoResolveClass(ListMaker make_list) : make_list_(std::move(make_list)) { ++objects(); }

AutoResolveClass::~AutoResolveClass() {
  window_.reset();
  if (callback_ != nullptr) callback_->Release();
  if (--objects() == 0) PostQuitMessage(0);  // the last object ends the server
}

STDMETHODIMP AutoResolveClass::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (iid != IID_IUnknown && iid != IID_IDispatch && iid != IID_IOspreyAll && iid != IID__AutoResolveClass)
    return E_NOINTERFACE;
  *out = static_cast<IOspreyAll*>(this);
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) AutoResolveClass::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP AutoResolveClass::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_POINTER;
  *count = 0;
  return S_OK;
}

STDMETHODIMP AutoResolveClass::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return TYPE_E_ELEMENTNOTFOUND;
}

STDMETHODIMP AutoResolveClass::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (names == nullptr || ids == nullptr) return E_POINTER;
  static const std::pair<const char16_t*, DISPID> kNames[] = {
      {u"Callback", kDispCallback}, {u"ReturnCode", kDispReturnCode}, {u"ForceFocus", kDispForceFocus},
      {u"Title", kDispTitle}};
  HRESULT hr = S_OK;
  for (UINT i = 0; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    for (const auto& [name, id] : kNames) {
      if (names[i] != nullptr && zwin::wide_to_ansi(names[i]) == zwin::wide_to_ansi(name)) ids[i] = id;
    }
    if (ids[i] == DISPID_UNKNOWN) hr = DISP_E_UNKNOWNNAME;
  }
  return hr;
}

STDMETHODIMP AutoResolveClass::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                      EXCEPINFO*, UINT*) {
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  if (put && (params == nullptr || params->cArgs != 1)) return DISP_E_BADPARAMCOUNT;
  VARIANT* arg = put ? &params->rgvarg[0] : nullptr;
  VARIANT converted;
  VariantInit(&converted);
  switch (id) {
    case kDispCallback:
      if (put) {
        if (arg->vt != VT_DISPATCH && arg->vt != (VT_DISPATCH | VT_BYREF)) return DISP_E_TYPEMISMATCH;
        SetCallback(arg->vt == VT_DISPATCH ? arg->pdispVal : *arg->ppdispVal);
      } else if (result != nullptr) {
        result->vt = VT_DISPATCH;
        result->pdispVal = callback_;
        if (callback_ != nullptr) callback_->AddRef();
      }
      return S_OK;
    case kDispReturnCode:
    case kDispForceFocus:
      if (put) {
        if (FAILED(VariantChangeType(&converted, arg, 0, id == kDispReturnCode ? VT_I4 : VT_BOOL)))
          return DISP_E_TYPEMISMATCH;
        if (id == kDispReturnCode) ReturnCode = converted.lVal;
        else ForceFocus = converted.boolVal != VARIANT_FALSE;
      } else if (result != nullptr) {
        result->vt = id == kDispReturnCode ? VT_I4 : VT_BOOL;
        if (id == kDispReturnCode) result->lVal = ReturnCode;
        else result->boolVal = ForceFocus ? VARIANT_TRUE : VARIANT_FALSE;
      }
      return S_OK;
    case kDispTitle:
      if (put) {
        if (FAILED(VariantChangeType(&converted, arg, 0, VT_BSTR))) return DISP_E_TYPEMISMATCH;
        Title = zwin::wide_to_ansi(converted.bstrVal != nullptr ? converted.bstrVal : u"");
        VariantClear(&converted);
      } else if (result != nullptr) {
        result->vt = VT_BSTR;
        result->bstrVal = SysAllocString(zwin::ansi_to_wide(Title).c_str());
      }
      return S_OK;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
}

STDMETHODIMP AutoResolveClass::GetSetting(eOsprey_SettingID, LONG, LONG, VARIANT* result) {
  if (result != nullptr) VariantInit(result);
  return S_OK;
}

void AutoResolveClass::SetCallback(IDispatch* hub) {
  if (callback_ != nullptr) callback_->Release();
  callback_ = nullptr;
  if (hub != nullptr) hub->QueryInterface(IID_IOspreyAll, reinterpret_cast<void**>(&callback_));
}

void AutoResolveClass::LoadVendorSettings() {
  const std::string code = vendor_value("OEMCODE");
  Title = oem_code_matches(code, kEditionTanager) ? kTanagerTitle : kPlainTitle;
  const std::string help = vendor_value("OEMHELP");
  // An OEM edition names its own help file, or none.
  zf::App::HelpFile = code.empty() ? kDefaultHelpFile : help;
  AbortCaptions& captions = Captions();
  captions.stop = vendor_or("OEMSTOPAUTORES", "&Abort");
  captions.paper_out = vendor_or("OEMPAPEROUTRES", captions.stop);
  captions.paper_jam = vendor_or("OEMPAPERJAMRES", captions.stop);
}

STDMETHODIMP AutoResolveClass::Initialize(IDispatch* pGenerator) {
  // Errors end Initialize silently; what was set so far stays.
  try {
    LoadVendorSettings();
    SetCallback(pGenerator);
    terminate_pending_ = false;
    // The window being shown stays; it re-reads the active profile at each
    // showing anyway.
    if (showing_ > 0) return S_OK;
    window_.reset();
    window_ = std::make_unique<ResolveWindow>(make_list_ ? make_list_() : nullptr);
    window_->Attach(this);
  } catch (...) {
    window_.reset();
  }
  return S_OK;
}

void AutoResolveClass::ShowModal(eOsprey_ShowMode mode, const VARIANT& hint) {
  if (window_ == nullptr) throw std::runtime_error("Object variable not set");
  ResolveWindow& w = *window_;
  if (mode == Osprey_ShowMode_Normal) w.SetWindowState(zf::vbNormal);
  if (mode == Osprey_ShowMode_Minimized) w.SetWindowState(zf::vbMinimized);
  if (mode == Osprey_ShowMode_Maximized) w.SetWindowState(zf::vbMaximized);
  w.Load();
  w.Reset();
  w.DetermineDialogType(hint_of(hint), true);
  ReturnCode = kReturnAbort;
  ForceFocus = true;
  w.StartTime = GetTickCount();
  w.PicturePending = true;
  w.ClientPoll.Start();
  w.Show(zf::vbModal);
}

HRESULT AutoResolveClass::WriteReturnCode(LONG code) {
  if (callback_ == nullptr) return E_POINTER;
  VARIANT value;
  VariantInit(&value);
  value.vt = VT_I2;
  value.iVal = static_cast<SHORT>(code);
  return callback_->SetSetting(static_cast<eOsprey_SettingID>(Osprey_SettingID_DialogReturnCode), &value, 0, 0);
}

STDMETHODIMP AutoResolveClass::Show(eOsprey_ShowMode mode, LONG, VARIANT vHint) {
  if (mode == Osprey_ShowMode_Hide) {
    if (window_ != nullptr) window_->Hide();
    return S_OK;
  }
  // The modal wait serves the hub's calls: the hub may Terminate and
  // release this object before the operator answers.
  AddRef();
  ++showing_;
  try {
    ShowModal(mode, vHint);
    window_->PollTimer.SetEnabled(false);
    window_->ClientPoll.Stop();
    if (FAILED(WriteReturnCode(ReturnCode))) throw std::runtime_error("SetSetting");
  } catch (...) {
    WriteReturnCode(1);
  }
  if (--showing_ == 0 && terminate_pending_) ReleaseWindow();
  Release();
  return S_OK;
}

STDMETHODIMP AutoResolveClass::Terminate() {
  // A window in its modal wait cannot be unloaded under it: it goes, with
  // the callback, once the operator's answer has been written.
  if (showing_ > 0) {
    terminate_pending_ = true;
    return S_OK;
  }
  ReleaseWindow();
  return S_OK;
}

void AutoResolveClass::ReleaseWindow() {
  terminate_pending_ = false;
  if (window_ != nullptr) {
    window_->Attach(nullptr);
    window_->Unload();
    window_.reset();
  }
  SetCallback(nullptr);
}

}  // namespace osprey::resolve
