// The automation connection over IDispatch.

#include "com/dispatch_driver.h"

#include <algorithm>
#include <vector>

namespace zivrads {

namespace {

// The false flag marks a failure of the call itself; raised() passes true for an error the object
// reported.
[[noreturn]] void fail(HRESULT hr) { throw AutomationFailure(false, hr, "automation call failed"); }

// The object's own error, its description kept.
[[noreturn]] void raised(EXCEPINFO& error) {
  // A server may postpone filling in the error, so this has to run before any field is read.
  if (error.pfnDeferredFillIn != nullptr) error.pfnDeferredFillIn(&error);
  // A server gives either a full scode or a 16-bit wCode, which is made into an HRESULT here: 1004
  // (0x3EC) becomes 0x800A03EC.
  const LONG code = error.scode != 0 ? error.scode : static_cast<LONG>(0x800A0000u | error.wCode);
  // Copied before the strings are freed. The caller of Invoke owns all three, so they are released
  // here, ahead of the throw.
  std::string description = zwin::com::ansi_from_bstr(error.bstrDescription);
  SysFreeString(error.bstrDescription);
  SysFreeString(error.bstrSource);
  SysFreeString(error.bstrHelpFile);
  throw AutomationFailure(true, code, description);
}

// The result owns its string or object reference. Invoke clears it after the call, so callers hand
// it over and do not clear it themselves.
VARIANT variant_of(const Argument& a) {
  VARIANT v;
  VariantInit(&v);
  switch (a.kind) {
    case Argument::Kind::Long:
      v.vt = VT_I4;
      v.lVal = a.number;
      break;
    case Argument::Kind::Short:
      v.vt = VT_I2;
      v.iVal = static_cast<SHORT>(a.number);
      break;
    case Argument::Kind::Bool:
      v.vt = VT_BOOL;
      // Automation's true is -1, not 1, so the number is mapped rather than copied.
      v.boolVal = a.number != 0 ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case Argument::Kind::String:
      v.vt = VT_BSTR;
      v.bstrVal = zwin::com::bstr_from_ansi(a.text != nullptr ? a.text : "");
      break;
    case Argument::Kind::Object: {
      // An object that is not a DispatchDriver, or a null one, goes out as a null dispatch
      // pointer.
      auto* driver = dynamic_cast<DispatchDriver*>(a.object);
      v.vt = VT_DISPATCH;
      v.pdispVal = driver != nullptr ? driver->dispatch() : nullptr;
      // Balances the release that VariantClear makes in Invoke; without it the driver would lose
      // its own reference.
      if (v.pdispVal != nullptr) v.pdispVal->AddRef();
      break;
    }
  }
  return v;
}

}  // namespace

bool DispatchDriver::CreateDispatch(const char* progid) {
  // The old connection goes first, so a failed create leaves the driver unconnected.
  ReleaseDispatch();
  const std::u16string name = zwin::ansi_to_wide(progid);
  CLSID clsid{};
  if (FAILED(CLSIDFromProgID(name.c_str(), &clsid))) return false;
  IUnknown* object = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL, IID_IUnknown, reinterpret_cast<void**>(&object));
  // Only an argument error earns a second try, without the remote-server context; any other
  // failure ends below.
  if (hr == E_INVALIDARG) {
    hr = CoCreateInstance(clsid, nullptr, CLSCTX_ALL & ~CLSCTX_REMOTE_SERVER, IID_IUnknown,
                          reinterpret_cast<void**>(&object));
  }
  if (FAILED(hr) || object == nullptr) return false;
  IDispatch* dispatch = nullptr;
  // The object is put into its running state before it is asked for IDispatch. If either step
  // fails, dispatch stays null.
  if (SUCCEEDED(OleRun(object))) object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
  // The dispatch pointer holds a reference of its own, so this one can go whether or not the query
  // succeeded.
  object->Release();
  if (dispatch == nullptr) return false;
  AttachDispatch(dispatch, true);
  return true;
}

void DispatchDriver::AttachDispatch(IDispatch* dispatch, bool auto_release) {
  ReleaseDispatch();
  // No AddRef is made: with auto_release true the driver takes over the caller's reference, with
  // false it merely borrows the pointer.
  dispatch_ = dispatch;
  auto_release_ = auto_release;
}

void DispatchDriver::ReleaseDispatch() {
  if (dispatch_ != nullptr && auto_release_) dispatch_->Release();
  // Cleared in both cases, so a repeated release does nothing.
  dispatch_ = nullptr;
}

VARIANT DispatchDriver::Invoke(DispatchId id, WORD flags, std::span<VARIANT> args) {
  if (dispatch_ == nullptr) fail(E_POINTER);
  // DISPPARAMS holds the arguments last first.
  std::vector<VARIANT> reversed(args.rbegin(), args.rend());
  // A property put must pass its new value as a named argument with this id; gets and methods name
  // none.
  DISPID put_id = DISPID_PROPERTYPUT;
  const bool put = (flags & DISPATCH_PROPERTYPUT) != 0;
  DISPPARAMS params{reversed.empty() ? nullptr : reversed.data(), put ? &put_id : nullptr,
                    static_cast<UINT>(reversed.size()), put ? 1u : 0u};
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO error{};
  UINT bad_arg = 0;
  const HRESULT hr = dispatch_->Invoke(id, IID_NULL, 0, flags, &params, put ? nullptr : &result, &error, &bad_arg);
  // Done before the result is tested, so a failed call does not leak its arguments.
  for (VARIANT& v : args) VariantClear(&v);
  if (hr == DISP_E_EXCEPTION) raised(error);
  if (FAILED(hr)) fail(hr);
  return result;
}

VARIANT DispatchDriver::Get(DispatchId id, VARTYPE type) {
  VARIANT v = Invoke(id, DISPATCH_PROPERTYGET, {});
  // Converts in place, so a short 7 asked for as VT_I4 comes back as a long 7. The getters below
  // then read the union member that matches the type they asked for.
  const HRESULT hr = VariantChangeType(&v, &v, 0, type);
  if (FAILED(hr)) {
    VariantClear(&v);
    fail(hr);
  }
  return v;
}

// The one-element span points at this function's own copy, which Invoke clears.
void DispatchDriver::Put(DispatchId id, VARIANT value) { Invoke(id, DISPATCH_PROPERTYPUT, {&value, 1}); }

LONG DispatchDriver::GetLong(DispatchId id) { return Get(id, VT_I4).lVal; }
short DispatchDriver::GetShort(DispatchId id) { return Get(id, VT_I2).iVal; }
// Turns automation's -1 into 1.
BOOL DispatchDriver::GetBool(DispatchId id) { return Get(id, VT_BOOL).boolVal != VARIANT_FALSE ? 1 : 0; }
float DispatchDriver::GetFloat(DispatchId id) { return Get(id, VT_R4).fltVal; }

std::unique_ptr<Automation> DispatchDriver::GetObjectProperty(DispatchId id) {
  VARIANT v = Invoke(id, DISPATCH_PROPERTYGET, {});
  // The type is tested, not converted: an answer that is no object gives null rather than an
  // exception.
  if (v.vt != VT_DISPATCH && v.vt != VT_UNKNOWN) {
    VariantClear(&v);
    return nullptr;
  }
  IDispatch* dispatch = nullptr;
  if (v.vt == VT_DISPATCH) {
    dispatch = v.pdispVal;  // the reference the call gave becomes the connection's
  } else if (v.punkVal != nullptr) {
    // The query adds a reference of its own, so the one the call gave is released next.
    v.punkVal->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch));
    v.punkVal->Release();
  }
  // Covers a null object in the answer as well as one without IDispatch.
  if (dispatch == nullptr) return nullptr;
  auto driver = std::make_unique<DispatchDriver>();
  driver->AttachDispatch(dispatch, true);
  return driver;
}

void DispatchDriver::PutLong(DispatchId id, LONG value) { Put(id, variant_of(Argument::Long(value))); }
void DispatchDriver::PutShort(DispatchId id, short value) { Put(id, variant_of(Argument::Short(value))); }
void DispatchDriver::PutBool(DispatchId id, BOOL value) { Put(id, variant_of(Argument::Bool(value != 0))); }
void DispatchDriver::PutString(DispatchId id, const char* value) { Put(id, variant_of(Argument::String(value))); }

// Built by hand because variant_of has no case for a float.
void DispatchDriver::PutFloat(DispatchId id, float value) {
  VARIANT v;
  VariantInit(&v);
  v.vt = VT_R4;
  v.fltVal = value;
  Put(id, v);
}

LONG DispatchDriver::Call(DispatchId id, std::span<const Argument> args, Result result) {
  std::vector<VARIANT> values;
  values.reserve(args.size());
  for (const Argument& a : args) values.push_back(variant_of(a));
  VARIANT answer = Invoke(id, DISPATCH_METHOD, values);
  LONG value = 0;
  // With Result::None the answer is cleared unread, so a method that returns something
  // unconvertible does not fail.
  if (result != Result::None) {
    const HRESULT hr = VariantChangeType(&answer, &answer, 0, result == Result::Bool ? VT_BOOL : VT_I4);
    if (FAILED(hr)) {
      VariantClear(&answer);
      fail(hr);
    }
    value = result == Result::Bool ? (answer.boolVal != VARIANT_FALSE ? 1 : 0) : answer.lVal;
  }
  VariantClear(&answer);
  return value;
}

// False without a connection. Otherwise COM tells what the local handler knows, so a true answer
// does not promise that the next call succeeds.
bool DispatchDriver::Connected() { return dispatch_ != nullptr && CoIsHandlerConnected(dispatch_) != FALSE; }

}  // namespace zivrads
