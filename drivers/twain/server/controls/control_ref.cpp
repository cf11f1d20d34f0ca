/*
 * Reads, sets and calls a control's members by dispatch id, turning C++ values into VARIANTs and
 * back. Every access first passes object_ through require, so an empty reference raises error 91
 * instead of being dereferenced. Typed readers hand the raw result to convert, which frees it and
 * raises 13 on a mismatch. Arguments stay with the method that made them, which matters for
 * strings, as they own memory.
 */
#include "controls/control_ref.h"

#include "win/ocx/dispatch_driver.h"
#include "win/ocx/exceptions.h"

namespace relay {

namespace {

VARIANT make(VARTYPE type) {
  VARIANT v;
  VariantInit(&v);
  v.vt = type;
  return v;
}

IDispatch* require(IDispatch* object) {
  if (object == nullptr) AfxThrowOleDispatchException(91, "Object variable or With block variable not set");
  return object;
}

// The value converted to `type`; a value that does not convert raises 13.
VARIANT convert(VARIANT value, VARTYPE type) {
  VARIANT out;
  VariantInit(&out);
  // A VT_I4 of 7 asked for as VT_BSTR comes out as "7", in a VARIANT separate from the source.
  const HRESULT hr = VariantChangeType(&out, &value, 0, type);
  // The source is freed before the result is checked, so the failing path does not leak it.
  // Callers must not clear what they passed in.
  VariantClear(&value);
  if (FAILED(hr)) AfxThrowOleDispatchException(13, "Type mismatch");
  return out;
}

}  // namespace

VARIANT ControlRef::get(DISPID id) const {
  COleDispatchDriver driver(require(object_));
  return driver.GetProperty(id);
}

void ControlRef::put(DISPID id, const VARIANT& value, WORD flags) const {
  COleDispatchDriver driver(require(object_));
  VARIANT ignored = driver.InvokeHelper(id, flags, {value});
  VariantClear(&ignored);
}

std::string ControlRef::GetString(DISPID id) const {
  VARIANT v = convert(get(id), VT_BSTR);
  std::string text = zwin::com::ansi_from_bstr(v.bstrVal);
  VariantClear(&v);
  return text;
}

// A number holds no memory, so the converted VARIANT needs no clearing.
LONG ControlRef::GetLong(DISPID id) const { return convert(get(id), VT_I4).lVal; }

bool ControlRef::GetBool(DISPID id) const {
  VARIANT v = get(id);
  // Null does not convert to VT_BOOL and would raise 13; here it reads as false, like an empty
  // value.
  if (v.vt == VT_NULL || v.vt == VT_EMPTY) return false;
  return convert(v, VT_BOOL).boolVal != VARIANT_FALSE;
}

bool ControlRef::HasObject(DISPID id) const {
  VARIANT v = get(id);
  // An object VARIANT with a null pointer counts as holding nothing. The test comes before
  // VariantClear, which releases the reference.
  const bool held = (v.vt == VT_DISPATCH && v.pdispVal != nullptr) || (v.vt == VT_UNKNOWN && v.punkVal != nullptr);
  VariantClear(&v);
  return held;
}

float ControlRef::GetSingle(DISPID id) const { return convert(get(id), VT_R4).fltVal; }

void ControlRef::PutString(DISPID id, const std::string& value) const {
  VARIANT v = make(VT_BSTR);
  v.bstrVal = zwin::com::bstr_from_ansi(value.c_str());
  try {
    put(id, v);
  } catch (...) {
    // put does not free its argument, so the string is freed here on failure and below on success.
    VariantClear(&v);
    throw;
  }
  VariantClear(&v);
}

void ControlRef::PutLong(DISPID id, LONG value) const {
  VARIANT v = make(VT_I4);
  v.lVal = value;
  put(id, v);
}

void ControlRef::PutShort(DISPID id, SHORT value) const {
  VARIANT v = make(VT_I2);
  v.iVal = value;
  put(id, v);
}

void ControlRef::PutBool(DISPID id, bool value) const {
  VARIANT v = make(VT_BOOL);
  // VARIANT_TRUE is -1, not 1, so the bool is mapped rather than copied.
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  put(id, v);
}

void ControlRef::PutSingle(DISPID id, float value) const {
  VARIANT v = make(VT_R4);
  v.fltVal = value;
  put(id, v);
}

void ControlRef::PutRef(DISPID id, IDispatch* other) const {
  VARIANT v = make(VT_DISPATCH);
  v.pdispVal = other;
  // v is not cleared, because other is only borrowed and clearing would release a reference never
  // taken. A null other unbinds, as Cleanup_COM_Server does.
  put(id, v, DISPATCH_PROPERTYPUTREF);
}

void ControlRef::Call(DISPID id) const {
  COleDispatchDriver driver(require(object_));
  VARIANT ignored = driver.InvokeHelper(id, DISPATCH_METHOD);
  VariantClear(&ignored);
}

void ControlRef::CallBool(DISPID id, bool argument) const {
  COleDispatchDriver driver(require(object_));
  VARIANT a = make(VT_BOOL);
  a.boolVal = argument ? VARIANT_TRUE : VARIANT_FALSE;
  VARIANT ignored = driver.InvokeHelper(id, DISPATCH_METHOD, {a});
  VariantClear(&ignored);
}

VARIANT ControlRef::call(DISPID id, const VARIANT& argument) const {
  COleDispatchDriver driver(require(object_));
  // The result is the caller's to free: CallLong and CallText clear it, CallString gives it to
  // convert.
  return driver.InvokeHelper(id, DISPATCH_METHOD, {argument});
}

void ControlRef::CallLong(DISPID id, LONG argument) const {
  VARIANT a = make(VT_I4);
  a.lVal = argument;
  VARIANT ignored = call(id, a);
  VariantClear(&ignored);
}

std::string ControlRef::CallString(DISPID id, LONG argument) const {
  VARIANT a = make(VT_I4);
  a.lVal = argument;
  VARIANT v = convert(call(id, a), VT_BSTR);
  std::string text = zwin::com::ansi_from_bstr(v.bstrVal);
  VariantClear(&v);
  return text;
}

void ControlRef::CallText(DISPID id, const std::string& argument) const {
  VARIANT a = make(VT_BSTR);
  a.bstrVal = zwin::com::bstr_from_ansi(argument.c_str());
  VARIANT answer;
  try {
    answer = call(id, a);
  } catch (...) {
    // Only the argument is freed here, since answer has not been given a value when call throws.
    VariantClear(&a);
    throw;
  }
  VariantClear(&a);
  VariantClear(&answer);
}

}  // namespace relay
