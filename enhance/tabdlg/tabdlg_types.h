#pragma once
// The type library OspreyTabDlg ("Osprey Settings Tab Dialog"): the class
// clsOspreyTabDlg, its default dispatch interface _clsOspreyTabDlg and the
// hub's interface it implements, imported as ZvrOspreyAll. The program
// binds the members to its class; OspreyTabDlgTypes.dll, which LoadTypeLib
// reads beside the program, declares the same library without handlers.

#include <array>

#include "osprey/osprey_all_members.h"
#include "win/com/typeinfo.h"

namespace osprey {

inline constexpr CLSID CLSID_clsOspreyTabDlg = {0x0A5B7601, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x76, 0x00, 0, 1}};
inline constexpr GUID LIBID_OspreyTabDlg = {0x0A5B7600, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x76, 0x00, 0, 0}};
inline constexpr IID IID__clsOspreyTabDlg = {0x0A5B7602, 0x4E21, 0x4B8C, {0x8F, 0x31, 0x6D, 0x05, 0x76, 0x00, 0, 2}};

inline constexpr const char* kTabDlgTypesFile = "OspreyTabDlgTypes.dll";

// Dispatch ids of _clsOspreyTabDlg.
enum TabDlgDispid : DISPID {
  kDispHID = 0x40030027,
  kDispForceFocus = 0x40030028,
  kDispApplyDialogSetting = 0x6003000E,
  kDispIsCropCapable = 0x60030024,
  kDispIsAutoContrastCapable = 0x60030025,
  kDispIsAutoDensityCapable = 0x60030026,
};

namespace tabdlg_types {

using zwin::com::Handler;
using zwin::com::MemberInfo;
using zwin::com::ParamInfo;
using zwin::com::TypeDescription;

// The program's handlers; the types library leaves them null (kNoHandlers).
struct Handlers {
  Handler get_hid, put_hid, get_force_focus, put_force_focus, apply_dialog_setting, is_crop_capable,
      is_auto_contrast, is_auto_density;
};
inline constexpr Handlers kNoHandlers{};

inline constexpr ParamInfo kLong[] = {{"value", VT_I4}};
inline constexpr ParamInfo kBool[] = {{"value", VT_BOOL}};
inline constexpr ParamInfo kApply[] = {{"nTab", VT_VARIANT}, {"varSetting", VT_VARIANT, true}, {"nAction", VT_I2, true}};

constexpr std::array<MemberInfo, 8> members(const Handlers& h) {
  return {{
      {kDispHID, "g_hID", DISPATCH_PROPERTYGET, VT_I4, {}, h.get_hid},
      {kDispHID, "g_hID", DISPATCH_PROPERTYPUT, VT_EMPTY, kLong, h.put_hid},
      {kDispForceFocus, "ForceFocus", DISPATCH_PROPERTYGET, VT_BOOL, {}, h.get_force_focus},
      {kDispForceFocus, "ForceFocus", DISPATCH_PROPERTYPUT, VT_EMPTY, kBool, h.put_force_focus},
      {kDispApplyDialogSetting, "ApplyDialogSetting", DISPATCH_METHOD, VT_EMPTY, kApply, h.apply_dialog_setting},
      {kDispIsCropCapable, "IsCropCapable", DISPATCH_METHOD, VT_VARIANT, {}, h.is_crop_capable},
      {kDispIsAutoContrastCapable, "IsAutoContrastCapable", DISPATCH_METHOD, VT_VARIANT, {}, h.is_auto_contrast},
      {kDispIsAutoDensityCapable, "IsAutoDensityCapable", DISPATCH_METHOD, VT_VARIANT, {}, h.is_auto_density},
  }};
}

// The library over the members of `H` (a constant of static storage).
template <const Handlers& H>
struct Library {
  static constexpr auto kMembers = members(H);
  static constexpr TypeDescription kDefault{TKIND_DISPATCH, IID__clsOspreyTabDlg, "_clsOspreyTabDlg", nullptr,
                                            TYPEFLAG_FDISPATCHABLE, kMembers};
  static constexpr zwin::com::ImplementedInfo kImplemented[] = {{&kDefault, IMPLTYPEFLAG_FDEFAULT},
                                                                {&osprey_members::kZvrOspreyAll, 0}};
  static constexpr TypeDescription kClass{TKIND_COCLASS, CLSID_clsOspreyTabDlg, "clsOspreyTabDlg", nullptr,
                                          TYPEFLAG_FCANCREATE, {}, {}, kImplemented};
  static constexpr const TypeDescription* kTypes[] = {&kDefault, &kClass};
  static constexpr zwin::com::LibraryDescription kLibrary{LIBID_OspreyTabDlg, "OspreyTabDlg",
                                                          "Osprey Settings Tab Dialog", 1, 0, kTypes, nullptr,
                                                          osprey_members::kPluginImports};
};

}  // namespace tabdlg_types
}  // namespace osprey
