#pragma once
// IOspreyAll's members as a type library declares them: dispatch ids,
// parameters and results in vtable order after IDispatch's seven slots. The
// hub's library and each plug-in program's library declare the interface
// from this one table, so every registration of the interface gives the
// same layout to the calls between processes.

#include <array>

#include "osprey/osprey.h"
#include "win/com/typeinfo.h"

namespace osprey_members {

using zwin::com::Handler;
using zwin::com::MemberInfo;
using zwin::com::ParamInfo;

inline constexpr VARTYPE kVariantRef = VT_VARIANT | VT_BYREF;
inline constexpr ParamInfo kHint[] = {{"lHint", VT_I4}};
inline constexpr ParamInfo kHandler[] = {{"pHandler", VT_DISPATCH}};
inline constexpr ParamInfo kGet[] = {{"dwIdent", VT_I4}, {"dwIndex", VT_I4, true}, {"dwField", VT_I4, true}};
inline constexpr ParamInfo kSet[] = {
    {"dwIdent", VT_I4}, {"vValue", kVariantRef}, {"dwIndex", VT_I4, true}, {"dwField", VT_I4, true}};
inline constexpr ParamInfo kSerialize[] = {{"bRead", VT_I2}};
inline constexpr ParamInfo kInitialize[] = {{"pGenerator", VT_DISPATCH}};
inline constexpr ParamInfo kShow[] = {{"mode", VT_I4}, {"hwnd", VT_I4, true}, {"vHint", VT_VARIANT, true}};

// The handlers of a library that dispatches the members; a library that
// only declares the interface leaves them null.
struct Handlers {
  Handler on_update, update_all, attach, detach, get_setting, set_setting, apply, serialize, initialize, show,
      terminate;
};

constexpr std::array<MemberInfo, 11> members(const Handlers& h) {
  return {{
      {kOspreyDispOnUpdate, "OnUpdate", DISPATCH_METHOD, VT_EMPTY, kHint, h.on_update},
      {kOspreyDispUpdateAll, "UpdateAll", DISPATCH_METHOD, VT_EMPTY, {}, h.update_all},
      {kOspreyDispAttach, "Attach", DISPATCH_METHOD, VT_EMPTY, kHandler, h.attach},
      {kOspreyDispDetach, "Detach", DISPATCH_METHOD, VT_EMPTY, kHandler, h.detach},
      {kOspreyDispGetSetting, "GetSetting", DISPATCH_METHOD, VT_VARIANT, kGet, h.get_setting},
      {kOspreyDispSetSetting, "SetSetting", DISPATCH_METHOD, VT_EMPTY, kSet, h.set_setting},
      {kOspreyDispApply, "Apply", DISPATCH_METHOD, VT_EMPTY, {}, h.apply},
      {kOspreyDispSerialize, "Serialize", DISPATCH_METHOD, VT_EMPTY, kSerialize, h.serialize},
      {kOspreyDispInitialize, "Initialize", DISPATCH_METHOD, VT_EMPTY, kInitialize, h.initialize},
      {kOspreyDispShow, "Show", DISPATCH_METHOD, VT_EMPTY, kShow, h.show},
      {kOspreyDispTerminate, "Terminate", DISPATCH_METHOD, VT_EMPTY, {}, h.terminate},
  }};
}

// The interface as each plug-in program's library declares it: the name
// ZvrOspreyAll under the hub's id, its members only declared (the hub
// reaches them through the vtable). The libraries import it: the hub's
// library alone registers the interface, and removes it.
inline constexpr auto kDeclaredMembers = members({});
inline constexpr zwin::com::TypeDescription kZvrOspreyAll{
    TKIND_INTERFACE, IID_IOspreyAll, "ZvrOspreyAll", nullptr,
    TYPEFLAG_FDUAL | TYPEFLAG_FOLEAUTOMATION | TYPEFLAG_FDISPATCHABLE, kDeclaredMembers};
inline constexpr const zwin::com::TypeDescription* kPluginImports[] = {&kZvrOspreyAll};

}  // namespace osprey_members
