// Late-bound calls of other controls by dispatch id.

#include "late_bound.h"

#include <vector>

#include "win/com/automation.h"
#include "win/ocx.h"

namespace zsettings {
namespace {

// Calls other controls through IDispatch and hands back their results, with failures thrown as
// EngineError. The get, put and call functions share one invoke, which refuses a null object and
// translates the driver's exceptions. The value helpers build arguments and read results; a text
// VARIANT owns a BSTR that must be cleared, while short and Boolean ones hold nothing to free.
VARIANT invoke(IDispatch* object, DISPID id, WORD flags, std::initializer_list<VARIANT> args) {
  if (object == nullptr) raise(kErrorObjectNotSet, "Object variable or With block variable not set");
  COleDispatchDriver driver(object);
  try {
    return driver.InvokeHelper(id, flags, args);
  } catch (const COleDispatchException& e) {
    // A scode of 0x800A0005 arrives as 5, while 0x80040202 keeps its negative value.
    raise(number_of_scode(e.m_scError), e.m_strDescription);
  } catch (const COleException& e) {
    raise(number_of_scode(e.m_sc), "Automation error");
  }
}

}  // namespace

VARIANT late_get(IDispatch* object, DISPID id) { return invoke(object, id, DISPATCH_PROPERTYGET, {}); }

void late_put(IDispatch* object, DISPID id, const VARIANT& value) {
  VARIANT r = invoke(object, id, DISPATCH_PROPERTYPUT, {value});
  VariantClear(&r);
}

VARIANT late_call(IDispatch* object, DISPID id, std::initializer_list<VARIANT> args) {
  return invoke(object, id, DISPATCH_METHOD, args);
}

VARIANT short_value(SHORT value) {
  VARIANT v;
  v.vt = VT_I2;
  v.iVal = value;
  return v;
}

VARIANT bool_value(bool value) {
  VARIANT v;
  v.vt = VT_BOOL;
  v.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
  return v;
}

VARIANT text_value(const std::string& text) {
  VARIANT v;
  v.vt = VT_BSTR;
  v.bstrVal = zwin::com::bstr_from_ansi(text);
  return v;
}

void late_put_text(IDispatch* object, DISPID id, const std::string& text) {
  VARIANT v = text_value(text);
  try {
    late_put(object, id, v);
  } catch (...) {
    // late_put throws on failure, so the BSTR has to be freed here as well.
    VariantClear(&v);
    throw;
  }
  VariantClear(&v);
}

bool bool_of(const VARIANT& value) {
  VARIANT b;
  VariantInit(&b);
  if (FAILED(VariantChangeType(&b, &value, 0, VT_BOOL))) raise(kErrorTypeMismatch, "Type mismatch");
  return b.boolVal != VARIANT_FALSE;
}

std::string text_of(VARIANT value) {
  VARIANT s;
  VariantInit(&s);
  std::string text;
  if (SUCCEEDED(VariantChangeType(&s, &value, 0, VT_BSTR))) text = zwin::com::ansi_from_bstr(s.bstrVal);
  VariantClear(&s);
  // The parameter is a shallow copy sharing the caller's BSTR or object, so the caller must not
  // clear it again.
  VariantClear(&value);
  return text;
}

}  // namespace zsettings
