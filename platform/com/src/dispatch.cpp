// IDispatch from a type table: names, argument conversion, handlers and
// automation errors.

#include <strings.h>

#include <memory>
#include <string>
#include <vector>

#include "windows.h"

namespace zwin::com {
namespace {

// An error without an scode of its own gets its id in the low bits: id 13 becomes 0x800A000D.
constexpr SCODE kAutomationErrorBase = static_cast<SCODE>(0x800A0000u);

// Compares without regard to case. A null name matches nothing, so a table entry without a name
// cannot be found this way.
bool same_name(const char* a, LPCOLESTR b) {
  if (a == nullptr || b == nullptr) return false;
  const std::string narrow = zwin::wide_to_ansi(std::u16string_view(b));
  return ::strcasecmp(a, narrow.c_str()) == 0;
}

// The member the call names: by id and by one of the invoke kinds asked
// (a method is preferred to a property get when both are asked).
const MemberInfo* find_member(const TypeDescription& type, DISPID id, WORD flags) {
  // The order of this list sets the preference, not the order of the table: with method and
  // property get both asked, a method wins even if the property is listed first.
  for (WORD kind : {WORD(DISPATCH_METHOD), WORD(DISPATCH_PROPERTYGET), WORD(DISPATCH_PROPERTYPUT),
                    WORD(DISPATCH_PROPERTYPUTREF)}) {
    if ((flags & kind) == 0) continue;
    for (const MemberInfo& m : type.members) {
      if (m.id == id && m.kind == kind) return &m;
    }
  }
  return nullptr;
}

HRESULT default_of(const ParamInfo& p, VARIANT& out) {
  if (p.type == VT_VARIANT) {
    // This is automation's own mark for an argument left out, so the handler of a variant
    // parameter can recognize it.
    out.vt = VT_ERROR;
    out.scode = DISP_E_PARAMNOTFOUND;
    return S_OK;
  }
  VARIANT source;
  VariantInit(&source);
  if (p.default_text != nullptr) {
    source.vt = VT_BSTR;
    source.bstrVal = bstr_from_ansi(p.default_text);
  } else {
    source.vt = VT_R8;
    source.dblVal = p.default_number;
  }
  // The default is written as text or as a number and converted like a caller's argument, so a
  // default of 1 for a VT_I2 parameter arrives as a VT_I2.
  const HRESULT hr = VariantChangeType(&out, &source, 0, p.type);
  VariantClear(&source);
  return hr;
}

// Converts the caller's argument to the declared type; VT_VARIANT and
// by-reference parameters take the caller's own variant.
HRESULT convert_arg(const ParamInfo& p, VARIANT& given, VARIANT& out) {
  if (p.type == VT_VARIANT) {
    out = given;  // a shallow view; the caller still owns it
    return S_OK;
  }
  if (p.type & VT_BYREF) {
    // The types must match exactly, because the handler writes through the caller's pointer; a
    // converted copy would lose what it wrote.
    if (given.vt != p.type) return DISP_E_TYPEMISMATCH;
    out = given;
    return S_OK;
  }
  return VariantChangeType(&out, &given, 0, p.type);
}

void fill_exception(EXCEPINFO* e, const AutomationError& error, const TypeDescription& type) {
  if (e == nullptr) return;
  *e = EXCEPINFO{};
  e->scode = error.scode != 0 ? error.scode : static_cast<SCODE>(kAutomationErrorBase | error.id);
  e->bstrDescription = bstr_from_ansi(error.text);
  e->bstrSource = bstr_from_ansi(error.source.empty() ? std::string(type.name) : error.source);
}

// Clears the converted values on every way out, also when collect stops halfway. Borrowed views
// are not marked as owned, as clearing them would free the caller's data.
struct Arguments {
  std::vector<VARIANT> values;
  std::unique_ptr<bool[]> present;
  std::vector<bool> owned;  // converted copies this call must clear
  ~Arguments() {
    for (size_t i = 0; i < values.size(); ++i) {
      if (owned[i]) VariantClear(&values[i]);
    }
  }
};

// Lines up the caller's arguments with the declared parameters.
HRESULT collect(const MemberInfo& m, DISPPARAMS& dp, Arguments& a, UINT* arg_error) {
  const size_t declared = m.params.size();
  a.values.assign(declared, VARIANT{});
  // Starts all false and stays false for a parameter filled from its default. The extra element
  // keeps the array non-empty for a member without parameters.
  a.present = std::make_unique<bool[]>(declared + 1);
  a.owned.assign(declared, false);
  const bool put = m.kind == DISPATCH_PROPERTYPUT || m.kind == DISPATCH_PROPERTYPUTREF;
  UINT named = dp.cNamedArgs;
  if (put) {
    // A property put must name exactly one argument, the new value, and the member must declare a
    // parameter to receive it. Other calls may not name arguments at all.
    if (named != 1 || dp.rgdispidNamedArgs == nullptr || dp.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT ||
        declared == 0)
      return DISP_E_PARAMNOTOPTIONAL;
  } else if (named != 0) {
    return DISP_E_NONAMEDARGS;
  }
  // Cannot wrap, as dispatch_invoke has already refused more named arguments than arguments.
  const UINT positional = dp.cArgs - named;
  const size_t positional_declared = put ? declared - 1 : declared;
  if (positional > positional_declared) return DISP_E_BADPARAMCOUNT;
  for (size_t i = 0; i < declared; ++i) {
    const ParamInfo& p = m.params[i];
    VARIANT* given = nullptr;
    UINT position = 0;
    if (put && i == declared - 1) {
      position = 0;
      // The named value comes first in the array but belongs to the last declared parameter. For a
      // put with one index, parameter 0 reads rgvarg[1] and parameter 1 reads rgvarg[0].
      given = &dp.rgvarg[0];
    } else if (i < positional) {
      position = dp.cArgs - 1 - static_cast<UINT>(i);  // arguments come last first
      given = &dp.rgvarg[position];
    }
    // A caller skips an argument in the middle by passing the "not found" mark, which is treated
    // like one missing at the end.
    const bool missing = given == nullptr || (given->vt == VT_ERROR && given->scode == DISP_E_PARAMNOTFOUND);
    HRESULT hr;
    if (missing) {
      if (!p.optional) return DISP_E_PARAMNOTOPTIONAL;
      hr = default_of(p, a.values[i]);
      a.owned[i] = true;
    } else {
      hr = convert_arg(p, *given, a.values[i]);
      a.owned[i] = p.type != VT_VARIANT && (p.type & VT_BYREF) == 0;
      a.present[i] = true;
    }
    if (FAILED(hr)) {
      // For a supplied argument this is its index in rgvarg, counted from the last: the first of
      // three is reported as 2.
      if (arg_error != nullptr) *arg_error = position;
      return hr;
    }
  }
  return S_OK;
}

}  // namespace

// The first name is a member, the rest are its parameters, whose ids are their positions from 0.
// One unknown name fails the call, yet all ids are written, with DISPID_UNKNOWN for those not
// found.
HRESULT dispatch_ids_of_names(const TypeDescription& type, LPOLESTR* names, UINT count, DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  const MemberInfo* found = nullptr;
  for (const MemberInfo& m : type.members) {
    if (same_name(m.name, names[0])) {
      found = &m;
      break;
    }
  }
  ids[0] = found != nullptr ? found->id : DISPID_UNKNOWN;
  bool all = found != nullptr;
  for (UINT i = 1; i < count; ++i) {
    ids[i] = DISPID_UNKNOWN;
    if (found == nullptr) continue;
    for (size_t p = 0; p < found->params.size(); ++p) {
      if (same_name(found->params[p].name, names[i])) ids[i] = static_cast<DISPID>(p);
    }
    all = all && ids[i] != DISPID_UNKNOWN;
  }
  return all ? S_OK : DISP_E_UNKNOWNNAME;
}

// Finds the member, lines up and converts the arguments, then runs its handler on the object. The
// handler writes to a variant even when the caller wants no result.
HRESULT dispatch_invoke(const TypeDescription& type, void* object, DISPID id, WORD flags, DISPPARAMS* params,
                        VARIANT* result, EXCEPINFO* exception, UINT* arg_error) {
  const MemberInfo* m = find_member(type, id, flags);
  if (m == nullptr || m->handler == nullptr) return DISP_E_MEMBERNOTFOUND;
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  DISPPARAMS& dp = params != nullptr ? *params : none;
  if (dp.cArgs > 0 && dp.rgvarg == nullptr) return E_INVALIDARG;
  if (dp.cNamedArgs > dp.cArgs) return E_INVALIDARG;
  // Must live until the handler returns, since the invocation points into its arrays.
  Arguments args;
  if (HRESULT hr = collect(*m, dp, args, arg_error); FAILED(hr)) return hr;
  VARIANT ignored;
  VariantInit(&ignored);
  VARIANT* out = result != nullptr ? result : &ignored;
  // Overwrites without freeing, so the caller must not pass a variant that still owns something.
  if (result != nullptr) VariantInit(result);
  Invocation call(*m, args.values.data(), args.present.get(), out, m->kind);
  HRESULT hr = S_OK;
  // No C++ exception may leave through a COM call. An AutomationError becomes DISP_E_EXCEPTION
  // with its details in the caller's record; anything else becomes E_UNEXPECTED.
  try {
    m->handler(object, call);
  } catch (const AutomationError& error) {
    fill_exception(exception, error, type);
    hr = DISP_E_EXCEPTION;
  } catch (...) {
    hr = E_UNEXPECTED;
  }
  VariantClear(&ignored);
  // A handler may have stored a result before it failed; the caller gets an empty variant then.
  if (FAILED(hr) && result != nullptr) VariantClear(result);
  return hr;
}

}  // namespace zwin::com
