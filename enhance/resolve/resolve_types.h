#pragma once
// The type library AutoResolveControl: the class AutoResolveClass, its
// default dispatch interface _AutoResolveClass and the hub's interface it
// implements, imported as ZvrOspreyAll. The program binds the members to its
// class; ResolveTypes.dll, which LoadTypeLib reads beside the program,
// declares the same library without handlers.

#include <array>

#include "osprey/osprey_all_members.h"
#include "win/com/typeinfo.h"

namespace osprey::resolve {

inline constexpr CLSID CLSID_AutoResolveClass = {0x0A5B7701, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x77, 0x00, 0, 1}};
inline constexpr GUID LIBID_AutoResolveControl = {0x0A5B7700, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x77, 0x00, 0, 0}};
inline constexpr IID IID__AutoResolveClass = {0x0A5B7702, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x77, 0x00, 0, 2}};

inline constexpr const char* kResolveTypesFile = "ResolveTypes.dll";

// Dispatch ids of _AutoResolveClass.
enum AutoResolveDispId : DISPID {
  kDispCallback = 0x40030000,
  kDispReturnCode = 0x40030002,
  kDispForceFocus = 0x40030004,
  kDispTitle = 0x40030005,
};

namespace types {

using zwin::com::Handler;
using zwin::com::MemberInfo;
using zwin::com::ParamInfo;
using zwin::com::TypeDescription;

// The program's handlers; the types library leaves them null (kNoHandlers).
struct Handlers {
  Handler get_callback, set_callback, get_return_code, put_return_code, get_force_focus, put_force_focus, get_title,
      put_title;
};
inline constexpr Handlers kNoHandlers{};

inline constexpr ParamInfo kObject[] = {{"value", VT_DISPATCH}};
inline constexpr ParamInfo kLong[] = {{"value", VT_I4}};
inline constexpr ParamInfo kBool[] = {{"value", VT_BOOL}};
inline constexpr ParamInfo kText[] = {{"value", VT_BSTR}};

constexpr std::array<MemberInfo, 8> members(const Handlers& h) {
  return {{
      {kDispCallback, "Callback", DISPATCH_PROPERTYGET, VT_DISPATCH, {}, h.get_callback},
      {kDispCallback, "Callback", DISPATCH_PROPERTYPUTREF, VT_EMPTY, kObject, h.set_callback},
      {kDispReturnCode, "ReturnCode", DISPATCH_PROPERTYGET, VT_I4, {}, h.get_return_code},
      {kDispReturnCode, "ReturnCode", DISPATCH_PROPERTYPUT, VT_EMPTY, kLong, h.put_return_code},
      {kDispForceFocus, "ForceFocus", DISPATCH_PROPERTYGET, VT_BOOL, {}, h.get_force_focus},
      {kDispForceFocus, "ForceFocus", DISPATCH_PROPERTYPUT, VT_EMPTY, kBool, h.put_force_focus},
      {kDispTitle, "Title", DISPATCH_PROPERTYGET, VT_BSTR, {}, h.get_title},
      {kDispTitle, "Title", DISPATCH_PROPERTYPUT, VT_EMPTY, kText, h.put_title},
  }};
}

// The library over the members of `H` (a constant of static storage).
template <const Handlers& H>
struct Library {
  static constexpr auto kMembers = members(H);
  static constexpr TypeDescription kDefault{TKIND_DISPATCH, IID__AutoResolveClass, "_AutoResolveClass", nullptr,
                                            TYPEFLAG_FDISPATCHABLE, kMembers};
  static constexpr zwin::com::ImplementedInfo kImplemented[] = {{&kDefault, IMPLTYPEFLAG_FDEFAULT},
                                                                {&osprey_members::kZvrOspreyAll, 0}};
  static constexpr TypeDescription kClass{TKIND_COCLASS, CLSID_AutoResolveClass, "AutoResolveClass", nullptr,
                                          TYPEFLAG_FCANCREATE, {}, {}, kImplemented};
  static constexpr const TypeDescription* kTypes[] = {&kDefault, &kClass};
  static constexpr zwin::com::LibraryDescription kLibrary{LIBID_AutoResolveControl, "AutoResolveControl", nullptr, 1,
                                                          0, kTypes, nullptr, osprey_members::kPluginImports};
};

}  // namespace types
}  // namespace osprey::resolve
