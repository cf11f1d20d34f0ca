// The type library RAZODODTINGSLib: the custom interface IOspreySetting, the
// four enumerations and the class RazoDod.

#include "osprey/osprey_typelib.h"

using namespace zwin::com;

namespace {

constexpr VARTYPE kVariantRef = VT_VARIANT | VT_BYREF;
// The parameter order follows the C++ methods: vValue comes last in GetSetting but second in
// SetSetting. Swapping entries here would describe a call that does not match the vtable method.
constexpr ParamInfo kGet[] = {{"dwIdent", VT_I4}, {"dwIndex", VT_I4}, {"dwField", VT_I4}, {"vValue", kVariantRef}};
constexpr ParamInfo kSet[] = {{"dwIdent", VT_I4}, {"vValue", kVariantRef}, {"dwIndex", VT_I4}, {"dwField", VT_I4}};
constexpr ParamInfo kSerialize[] = {{"bRead", VT_I4}};
// In slot order after IUnknown's three.
constexpr MemberInfo kSettingMembers[] = {
    {1, "GetSetting", DISPATCH_METHOD, VT_HRESULT, kGet},
    {2, "SetSetting", DISPATCH_METHOD, VT_HRESULT, kSet},
    {3, "Apply", DISPATCH_METHOD, VT_HRESULT},
    {4, "Serialize", DISPATCH_METHOD, VT_HRESULT, kSerialize},
};

// TKIND_INTERFACE describes a plain vtable interface, not a dispinterface, so the order of
// kSettingMembers has to stay that of the methods in IOspreySetting.
constexpr TypeDescription kSetting{TKIND_INTERFACE, IID_IOspreySetting, "IOspreySetting", "IOspreySetting Interface",
                                   0, kSettingMembers};
constexpr TypeDescription kSettingId{TKIND_ENUM, ENUM_RazoDod_SettingID, "eOsprey_SettingID", nullptr, 0, {},
                                     kOspreySettingIdConstants};
constexpr TypeDescription kField{TKIND_ENUM, ENUM_RazoDod_SettingField, "eOsprey_SettingField", nullptr, 0, {},
                                 kOspreySettingFieldConstants};
constexpr TypeDescription kAction{TKIND_ENUM, ENUM_RazoDod_TrapAction, "eOsprey_TrapAction", nullptr, 0, {},
                                  kOspreyTrapActionConstants};
constexpr TypeDescription kTab{TKIND_ENUM, ENUM_RazoDod_Tab, "eOsprey_Tab", nullptr, 0, {}, kOspreyTabConstants};
// Points at the same kSetting that kTypes lists, and marks it as the interface a client gets by
// default.
constexpr ImplementedInfo kImplemented[] = {{&kSetting, IMPLTYPEFLAG_FDEFAULT}};
// TYPEFLAG_FCANCREATE tells clients that they can create the class themselves, which
// DllGetClassObject supports for this CLSID.
constexpr TypeDescription kClass{TKIND_COCLASS, CLSID_RazoDod, "RazoDod", "RazoDod Class", TYPEFLAG_FCANCREATE,
                                 {}, {}, kImplemented};
constexpr const TypeDescription* kTypes[] = {&kSetting, &kSettingId, &kField, &kAction, &kTab, &kClass};
constexpr LibraryDescription kLibrary{LIBID_RAZODODTINGSLib, "RAZODODTINGSLib", "RazoDodtings 1.0 Type Library", 1,
                                      0, kTypes};

}  // namespace

// The description is constant data with static lifetime, so the pointer holds while the library is
// loaded and the caller must not free it.
ZEXPORT const LibraryDescription* ZwinTypeLibrary() { return &kLibrary; }
