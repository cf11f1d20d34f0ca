#pragma once
// A control's dispatch map: its dispatch interface as a type table
// (zwin::com::MemberInfo entries), each member bound to a member function of
// the control through the adapters below, and checked at compile time.
//
//   constexpr zwin::com::ParamInfo kValue[] = {{"value", VT_I4}};
//   constexpr zwin::com::MemberInfo kMembers[] = {
//       {1, "Count", DISPATCH_PROPERTYGET, VT_I4, {}, zwin::ocx::get<&CMyCtrl::GetCount>},
//       {1, "Count", DISPATCH_PROPERTYPUT, VT_EMPTY, kValue, zwin::ocx::put<&CMyCtrl::SetCount>},
//       {2, "Reset", DISPATCH_METHOD, VT_EMPTY, {}, zwin::ocx::method<&CMyCtrl::Reset>},
//       zwin::ocx::kStockHwnd,
//   };
//   static_assert(zwin::ocx::ids_are_positions(kMembers));
//
// Each entry's id is its 1-based position in the map (a property's get and
// put, adjacent, share one position); stock entries carry their own
// negative ids. Handlers receive the COleControl that is invoked.
//
// The adapters convert between the declared VARTYPE and the member
// function's C++ types: SHORT, USHORT, LONG, ULONG, BOOL (VT_BOOL as
// VARIANT_TRUE/FALSE), float, double, std::string or LPCSTR (VT_BSTR as
// Windows-1252 text), BSTR (a result is taken over), VARIANT (a result is
// taken over; a parameter is the caller's variant) and IDispatch* (a result
// reference is taken over). Because BOOL and LONG are one C++ type, the
// declared VARTYPE decides which a value is.

#include <span>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

#include "win/ocx/control.h"

namespace zwin::ocx {

// --- Compile-time check of a dispatch map ---------------------------------

constexpr bool is_stock_id(DISPID id) {
  switch (id) {
    case DISPID_HWND:
    case DISPID_BACKCOLOR:
    case DISPID_BORDERSTYLE:
    case DISPID_ENABLED:
    case DISPID_FONT:
    case DISPID_REFRESH:
    case DISPID_ABOUTBOX:
      return true;
    default:
      return false;
  }
}

template <size_t N>
constexpr bool ids_are_positions(const com::MemberInfo (&members)[N]) {
  DISPID position = 0;
  DISPID last = 0;
  for (size_t i = 0; i < N; ++i) {
    const DISPID id = members[i].id;
    if (id < 0) {
      if (!is_stock_id(id)) return false;
      continue;
    }
    if (id == last && i > 0 && members[i - 1].id == id) continue;  // the put after the get
    if (id != position + 1) return false;
    position = last = id;
  }
  return true;
}

// --- Value conversion ------------------------------------------------------

namespace detail {

template <class T>
using Bare = std::remove_cvref_t<T>;

template <class T>
T from_variant(VARIANT& v) {
  using B = Bare<T>;
  if constexpr (std::is_same_v<B, VARIANT>) {
    return v;
  } else if constexpr (std::is_same_v<B, std::string>) {
    return v.vt == VT_BSTR ? com::ansi_from_bstr(v.bstrVal) : std::string();
  } else if constexpr (std::is_same_v<B, BSTR>) {
    return v.bstrVal;
  } else if constexpr (std::is_same_v<B, IDispatch*>) {
    return v.vt == VT_DISPATCH ? v.pdispVal : nullptr;
  } else if constexpr (std::is_same_v<B, float>) {
    return v.fltVal;
  } else if constexpr (std::is_same_v<B, double>) {
    return v.dblVal;
  } else {
    switch (v.vt) {
      case VT_BOOL:
        return static_cast<B>(v.boolVal != 0 ? 1 : 0);
      case VT_I2:
        return static_cast<B>(v.iVal);
      case VT_UI2:
        return static_cast<B>(v.uiVal);
      case VT_UI1:
        return static_cast<B>(v.bVal);
      case VT_R4:
        return static_cast<B>(v.fltVal);
      case VT_R8:
        return static_cast<B>(v.dblVal);
      default:
        return static_cast<B>(v.lVal);
    }
  }
}

// LPCSTR parameters need the text to live for the call.
template <class T>
struct Holder {
  Bare<T> value;
  explicit Holder(VARIANT& v) : value(from_variant<T>(v)) {}
  Bare<T>& get() { return value; }
};
template <>
struct Holder<LPCSTR> {
  std::string text;
  explicit Holder(VARIANT& v) : text(from_variant<std::string>(v)) {}
  LPCSTR get() { return text.c_str(); }
};
template <>
struct Holder<const VARIANT&> {
  VARIANT& v;
  explicit Holder(VARIANT& value) : v(value) {}
  const VARIANT& get() { return v; }
};

template <class R>
void to_variant(VARIANT& out, VARTYPE declared, R&& value) {
  using B = Bare<R>;
  VariantClear(&out);
  if constexpr (std::is_same_v<B, VARIANT>) {
    out = value;  // taken over
  } else if constexpr (std::is_same_v<B, std::string>) {
    out.vt = VT_BSTR;
    out.bstrVal = com::bstr_from_ansi(value);
  } else if constexpr (std::is_same_v<B, LPCSTR> || std::is_same_v<B, char*>) {
    out.vt = VT_BSTR;
    out.bstrVal = com::bstr_from_ansi(value != nullptr ? value : "");
  } else if constexpr (std::is_same_v<B, BSTR>) {
    out.vt = VT_BSTR;
    out.bstrVal = value;  // taken over
  } else if constexpr (std::is_same_v<B, IDispatch*>) {
    out.vt = VT_DISPATCH;
    out.pdispVal = value;  // the reference is taken over
  } else {
    switch (declared) {
      case VT_BOOL:
        out.vt = VT_BOOL;
        out.boolVal = value ? VARIANT_TRUE : VARIANT_FALSE;
        break;
      case VT_I2:
        out.vt = VT_I2;
        out.iVal = static_cast<SHORT>(value);
        break;
      case VT_UI2:
        out.vt = VT_UI2;
        out.uiVal = static_cast<USHORT>(value);
        break;
      case VT_R4:
        out.vt = VT_R4;
        out.fltVal = static_cast<float>(value);
        break;
      case VT_R8:
        out.vt = VT_R8;
        out.dblVal = static_cast<double>(value);
        break;
      case VT_UI4:
        out.vt = VT_UI4;
        out.ulVal = static_cast<ULONG>(value);
        break;
      default:
        out.vt = VT_I4;
        out.lVal = static_cast<LONG>(value);
        break;
    }
  }
}

template <class F>
struct MemberTraits;
template <class C, class R, class... A>
struct MemberTraits<R (C::*)(A...)> {
  using Class = C;
  using Result = R;
  using Args = std::tuple<A...>;
};
template <class C, class R, class... A>
struct MemberTraits<R (C::*)(A...) const> {
  using Class = C;
  using Result = R;
  using Args = std::tuple<A...>;
};

template <class C>
C& control_of(void* object) {
  return *static_cast<C*>(static_cast<COleControl*>(object));
}

template <auto F, size_t... I>
void call_with(void* object, com::Invocation& call, std::index_sequence<I...>) {
  using T = MemberTraits<decltype(F)>;
  using Args = typename T::Args;
  auto holders = std::tuple<Holder<std::tuple_element_t<I, Args>>...>(
      Holder<std::tuple_element_t<I, Args>>(call.arg(I))...);
  auto& self = control_of<typename T::Class>(object);
  if constexpr (std::is_void_v<typename T::Result>) {
    (self.*F)(std::get<I>(holders).get()...);
  } else {
    to_variant(call.result(), call.member().result, (self.*F)(std::get<I>(holders).get()...));
  }
}

}  // namespace detail

// Handlers from member functions: a property get (no parameters but the
// declared ones), a put (the value last), a method.
template <auto F>
void get(void* object, com::Invocation& call) {
  using T = detail::MemberTraits<decltype(F)>;
  detail::call_with<F>(object, call, std::make_index_sequence<std::tuple_size_v<typename T::Args>>{});
}
template <auto F>
void put(void* object, com::Invocation& call) {
  using T = detail::MemberTraits<decltype(F)>;
  detail::call_with<F>(object, call, std::make_index_sequence<std::tuple_size_v<typename T::Args>>{});
}
template <auto F>
void method(void* object, com::Invocation& call) {
  using T = detail::MemberTraits<decltype(F)>;
  detail::call_with<F>(object, call, std::make_index_sequence<std::tuple_size_v<typename T::Args>>{});
}

// --- Stock entries -----------------------------------------------------------

ZWINAPI_EXPORT void stock_get_hwnd(void* object, com::Invocation& call);
ZWINAPI_EXPORT void stock_get_back_color(void* object, com::Invocation& call);
ZWINAPI_EXPORT void stock_put_back_color(void* object, com::Invocation& call);
ZWINAPI_EXPORT void stock_get_border_style(void* object, com::Invocation& call);
ZWINAPI_EXPORT void stock_put_border_style(void* object, com::Invocation& call);
ZWINAPI_EXPORT void stock_get_enabled(void* object, com::Invocation& call);
ZWINAPI_EXPORT void stock_put_enabled(void* object, com::Invocation& call);
ZWINAPI_EXPORT void stock_get_font(void* object, com::Invocation& call);
ZWINAPI_EXPORT void stock_put_font(void* object, com::Invocation& call);
ZWINAPI_EXPORT void stock_refresh(void* object, com::Invocation& call);

inline constexpr com::ParamInfo kStockColourValue[] = {{"value", VT_UI4}};
inline constexpr com::ParamInfo kStockShortValue[] = {{"value", VT_I2}};
inline constexpr com::ParamInfo kStockBoolValue[] = {{"value", VT_BOOL}};
inline constexpr com::ParamInfo kStockFontValue[] = {{"value", VT_DISPATCH}};

// hWnd: the control's window as a number, 0 when it has none.
inline constexpr com::MemberInfo kStockHwnd = {DISPID_HWND, "hWnd", DISPATCH_PROPERTYGET, VT_I4, {}, stock_get_hwnd};
inline constexpr com::MemberInfo kStockBackColorGet = {DISPID_BACKCOLOR, "BackColor", DISPATCH_PROPERTYGET, VT_UI4,
                                                       {}, stock_get_back_color};
inline constexpr com::MemberInfo kStockBackColorPut = {DISPID_BACKCOLOR, "BackColor", DISPATCH_PROPERTYPUT,
                                                       VT_EMPTY, kStockColourValue, stock_put_back_color};
// BorderStyle: 0 none, 1 fixed single; any other value raises 380.
inline constexpr com::MemberInfo kStockBorderStyleGet = {DISPID_BORDERSTYLE, "BorderStyle", DISPATCH_PROPERTYGET,
                                                         VT_I2, {}, stock_get_border_style};
inline constexpr com::MemberInfo kStockBorderStylePut = {DISPID_BORDERSTYLE, "BorderStyle", DISPATCH_PROPERTYPUT,
                                                         VT_EMPTY, kStockShortValue, stock_put_border_style};
inline constexpr com::MemberInfo kStockEnabledGet = {DISPID_ENABLED, "Enabled", DISPATCH_PROPERTYGET, VT_BOOL, {},
                                                     stock_get_enabled};
inline constexpr com::MemberInfo kStockEnabledPut = {DISPID_ENABLED, "Enabled", DISPATCH_PROPERTYPUT, VT_EMPTY,
                                                     kStockBoolValue, stock_put_enabled};
// Font: the font object; put and put-by-reference copy another font object.
inline constexpr com::MemberInfo kStockFontGet = {DISPID_FONT, "Font", DISPATCH_PROPERTYGET, VT_DISPATCH, {},
                                                  stock_get_font};
inline constexpr com::MemberInfo kStockFontPut = {DISPID_FONT, "Font", DISPATCH_PROPERTYPUT, VT_EMPTY,
                                                  kStockFontValue, stock_put_font};
inline constexpr com::MemberInfo kStockFontPutRef = {DISPID_FONT, "Font", DISPATCH_PROPERTYPUTREF, VT_EMPTY,
                                                     kStockFontValue, stock_put_font};
inline constexpr com::MemberInfo kStockRefresh = {DISPID_REFRESH, "Refresh", DISPATCH_METHOD, VT_EMPTY, {},
                                                  stock_refresh};

// Stock events, for a control's event table.
inline constexpr com::ParamInfo kKeyArgs[] = {{"KeyCode", VT_I2 | VT_BYREF}, {"Shift", VT_I2}};
inline constexpr com::ParamInfo kKeyPressArgs[] = {{"KeyAscii", VT_I2 | VT_BYREF}};
inline constexpr com::ParamInfo kMouseArgs[] = {
    {"Button", VT_I2}, {"Shift", VT_I2}, {"x", VT_I4}, {"y", VT_I4}};
inline constexpr com::MemberInfo kStockClick = {DISPID_CLICK, "Click", DISPATCH_METHOD};
inline constexpr com::MemberInfo kStockDblClick = {DISPID_DBLCLICK, "DblClick", DISPATCH_METHOD};
inline constexpr com::MemberInfo kStockKeyDown = {DISPID_KEYDOWN, "KeyDown", DISPATCH_METHOD, VT_EMPTY, kKeyArgs};
inline constexpr com::MemberInfo kStockKeyPress = {DISPID_KEYPRESS, "KeyPress", DISPATCH_METHOD, VT_EMPTY,
                                                   kKeyPressArgs};
inline constexpr com::MemberInfo kStockKeyUp = {DISPID_KEYUP, "KeyUp", DISPATCH_METHOD, VT_EMPTY, kKeyArgs};
inline constexpr com::MemberInfo kStockMouseDown = {DISPID_MOUSEDOWN, "MouseDown", DISPATCH_METHOD, VT_EMPTY,
                                                    kMouseArgs};
inline constexpr com::MemberInfo kStockMouseMove = {DISPID_MOUSEMOVE, "MouseMove", DISPATCH_METHOD, VT_EMPTY,
                                                    kMouseArgs};
inline constexpr com::MemberInfo kStockMouseUp = {DISPID_MOUSEUP, "MouseUp", DISPATCH_METHOD, VT_EMPTY, kMouseArgs};

// Variants for FireEvent: a value, and a by-reference view of a variable.
inline VARIANT arg_long(LONG v) {
  VARIANT a{};
  a.vt = VT_I4;
  a.lVal = v;
  return a;
}
inline VARIANT arg_short(SHORT v) {
  VARIANT a{};
  a.vt = VT_I2;
  a.iVal = v;
  return a;
}
inline VARIANT arg_ref(SHORT& v) {
  VARIANT a{};
  a.vt = VT_I2 | VT_BYREF;
  a.piVal = &v;
  return a;
}
inline VARIANT arg_ref(LONG& v) {
  VARIANT a{};
  a.vt = VT_I4 | VT_BYREF;
  a.plVal = &v;
  return a;
}
// The BSTR stays the caller's: a handler that replaces it frees the old one.
inline VARIANT arg_ref(BSTR& v) {
  VARIANT a{};
  a.vt = VT_BSTR | VT_BYREF;
  a.pbstrVal = &v;
  return a;
}

}  // namespace zwin::ocx
