// Calls into another object's IDispatch, with its errors as exceptions.

#include <algorithm>
#include <vector>

#include "win/ocx/dispatch_driver.h"

// Wraps one IDispatch reference and calls it by DISPID, turning failed results into exceptions.
// The driver releases its pointer when destroyed or attached anew; with add_ref FALSE it takes
// over the caller's reference instead of adding one. GetProperty and SetProperty both go through
// InvokeHelper, which throws if no object is attached.
COleDispatchDriver::COleDispatchDriver(IDispatch* object, BOOL add_ref) : m_lpDispatch(object) {
  if (object != nullptr && add_ref) object->AddRef();
}

COleDispatchDriver::~COleDispatchDriver() { ReleaseDispatch(); }

BOOL COleDispatchDriver::AttachDispatch(IUnknown* unknown) {
  // The old object is let go even if the new one turns out null or has no IDispatch; the driver is
  // then empty.
  ReleaseDispatch();
  if (unknown == nullptr) return FALSE;
  return SUCCEEDED(unknown->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&m_lpDispatch)));
}

void COleDispatchDriver::ReleaseDispatch() {
  if (m_lpDispatch != nullptr) m_lpDispatch->Release();
  m_lpDispatch = nullptr;
}

DISPID COleDispatchDriver::GetIDOfName(const std::string& name) {
  if (m_lpDispatch == nullptr) AfxThrowOleException(E_POINTER);
  std::u16string wide = zwin::ansi_to_wide(name);
  LPOLESTR names[1] = {wide.data()};
  DISPID id = DISPID_UNKNOWN;
  const HRESULT hr = m_lpDispatch->GetIDsOfNames(IID_NULL, names, 1, 0x0800, &id);
  if (FAILED(hr)) AfxThrowOleException(hr);
  return id;
}

VARIANT COleDispatchDriver::InvokeHelper(DISPID id, WORD flags, std::initializer_list<VARIANT> args) {
  if (m_lpDispatch == nullptr) AfxThrowOleException(E_POINTER);
  // DISPPARAMS holds the arguments last first.
  std::vector<VARIANT> reversed(args.begin(), args.end());
  std::reverse(reversed.begin(), reversed.end());
  // A property put must name its new value DISPID_PROPERTYPUT, and the name applies to the first
  // array element. For arguments {index, value} the reversal yields {value, index}, so callers
  // pass the value last.
  DISPID put_id = DISPID_PROPERTYPUT;
  const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), put ? &put_id : nullptr,
                    static_cast<UINT>(reversed.size()), put ? 1u : 0u};
  // Stays VT_EMPTY for a put, which passes no result pointer. Otherwise the caller owns the
  // returned value and clears it.
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO error{};
  UINT bad_arg = 0;
  const HRESULT hr = m_lpDispatch->Invoke(id, IID_NULL, 0, flags, &params, put ? nullptr : &result, &error, &bad_arg);
  if (hr == DISP_E_EXCEPTION) {
    // The callee may postpone filling in the details, so this has to run before a field is read.
    if (error.pfnDeferredFillIn != nullptr) error.pfnDeferredFillIn(&error);
    // Without an scode the error is built from wCode: 5 becomes 0x800A0005.
    const SCODE sc = error.scode != 0 ? error.scode : static_cast<SCODE>(0x800A0000u | error.wCode);
    COleDispatchException e = COleDispatchException::FromScode(sc, zwin::com::ansi_from_bstr(error.bstrDescription));
    e.m_wCode = error.wCode;
    e.m_strSource = zwin::com::ansi_from_bstr(error.bstrSource);
    e.m_strHelpFile = zwin::com::ansi_from_bstr(error.bstrHelpFile);
    e.m_dwHelpContext = error.dwHelpContext;
    // The receiver of an EXCEPINFO owns its strings; they are freed after being copied into the
    // exception.
    SysFreeString(error.bstrDescription);
    SysFreeString(error.bstrSource);
    SysFreeString(error.bstrHelpFile);
    throw e;
  }
  if (FAILED(hr)) AfxThrowOleException(hr);
  return result;
}

VARIANT COleDispatchDriver::GetProperty(DISPID id) { return InvokeHelper(id, DISPATCH_PROPERTYGET); }

void COleDispatchDriver::SetProperty(DISPID id, const VARIANT& value) {
  InvokeHelper(id, DISPATCH_PROPERTYPUT, {value});
}
