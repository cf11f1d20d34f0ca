/*
 * Lets a test call a control by name, as an automation host does, and look at what comes back.
 * id_of turns the name into a DISPID, invoke builds the parameters around it and makes the call,
 * and an Answer takes the outcome and owns the result until it goes out of scope. The value makers
 * build the arguments; invoke clears them after the call, so a text argument serves for one call.
 */
#pragma once
// What a host does with a control: calls through IDispatch with the
// HRESULT, result and exception it gets back, and the values it passes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "windows.h"

namespace zctltest {

inline DISPID id_of(IDispatch* d, const char16_t* name) {
  LPOLESTR names[1] = {const_cast<LPOLESTR>(name)};
  DISPID id = DISPID_UNKNOWN;
  d->GetIDsOfNames(IID_NULL, names, 1, 0, &id);
  return id;
}

// An Invoke as a host makes it: its HRESULT, result and exception.
struct Answer {
  HRESULT hr = S_OK;
  VARIANT result{};
  SCODE scode = 0;
  std::string text;
  Answer() = default;
  // A copy would hold the same BSTR or object, and both destructors would clear it.
  Answer(const Answer&) = delete;
  ~Answer() { VariantClear(&result); }
  // The error number is the low word of the SCODE: 0x800A017C gives 0x17C, 380. Without an
  // exception it is 0.
  LONG number() const { return hr == DISP_E_EXCEPTION ? static_cast<LONG>(scode & 0xFFFF) : 0; }
  std::string str() const { return result.vt == VT_BSTR ? zwin::com::ansi_from_bstr(result.bstrVal) : ""; }
};

inline void invoke(Answer& a, IDispatch* d, const char16_t* name, WORD flags, std::vector<VARIANT> args = {}) {
  // IDispatch takes its arguments last first, so callers can list them in the order of the
  // method's declaration.
  std::reverse(args.begin(), args.end());
  // A property put has to name its new value with this DISPID, and it asks for no result.
  DISPID put = DISPID_PROPERTYPUT;
  const bool is_put = flags == DISPATCH_PROPERTYPUT;
  DISPPARAMS params{args.empty() ? nullptr : args.data(), is_put ? &put : nullptr, static_cast<UINT>(args.size()),
                    is_put ? 1u : 0u};
  EXCEPINFO info{};
  a.hr = d->Invoke(id_of(d, name), IID_NULL, 0, flags, &params, is_put ? nullptr : &a.result, &info, nullptr);
  if (a.hr == DISP_E_EXCEPTION) {
    a.scode = info.scode;
    a.text = info.bstrDescription != nullptr ? zwin::com::ansi_from_bstr(info.bstrDescription) : "";
    // The caller of Invoke owns the three strings of the exception and has to free them.
    SysFreeString(info.bstrDescription);
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrHelpFile);
  }
  for (VARIANT& v : args) VariantClear(&v);
}

inline VARIANT long_value(LONG v) {
  VARIANT a{};
  a.vt = VT_I4;
  a.lVal = v;
  return a;
}
inline VARIANT short_value(SHORT v) {
  VARIANT a{};
  a.vt = VT_I2;
  a.iVal = v;
  return a;
}
inline VARIANT bool_value(bool v) {
  VARIANT a{};
  a.vt = VT_BOOL;
  a.boolVal = v ? VARIANT_TRUE : VARIANT_FALSE;
  return a;
}
inline VARIANT float_value(float v) {
  VARIANT a{};
  a.vt = VT_R4;
  a.fltVal = v;
  return a;
}
inline VARIANT text_value(const char* text) {
  VARIANT a{};
  a.vt = VT_BSTR;
  a.bstrVal = zwin::com::bstr_from_ansi(text);
  return a;
}

inline HRESULT call_export(HMODULE library, const char* name) {
  auto f = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(library, name)));
  return f != nullptr ? f() : E_NOTIMPL;
}

}  // namespace zctltest
