// ZTabbedDialog.ocx: the type library ZTabbedDialog with the control
// IZTabbedDialog and the enumeration ZTabName.

#include "module_exports.h"
#include "tabbed_ctrl.h"
#include "win/ocx.h"

namespace {

using zwin::com::ConstantInfo;
using zwin::com::MemberInfo;
using zwin::com::ParamInfo;
using zwin::ocx::get;
using zwin::ocx::method;
using zwin::ocx::put;
using C = CTabbedDialogCtrl;

// Hosts and the registry find the library, its interfaces and its class by these ids, so they must
// stay as they are once a host has been built against them.
constexpr GUID kLibId = {0x5E2B7E50, 0x3C86, 0x4F42, {0xAD, 0x50, 0x83, 0x2C, 0xBE, 0x69, 0x42, 0x01}};
constexpr IID kDispatchId = {0x5E2B7E51, 0x3C86, 0x4F42, {0xAD, 0x50, 0x83, 0x2C, 0xBE, 0x69, 0x42, 0x02}};
constexpr IID kEventsId = {0x5E2B7E52, 0x3C86, 0x4F42, {0xAD, 0x50, 0x83, 0x2C, 0xBE, 0x69, 0x42, 0x03}};
constexpr CLSID kClassId = {0x5E2B7E53, 0x3C86, 0x4F42, {0xAD, 0x50, 0x83, 0x2C, 0xBE, 0x69, 0x42, 0x04}};
constexpr GUID kTabNameId = {0x5E2B7E54, 0x3C86, 0x4F42, {0xAD, 0x50, 0x83, 0x2C, 0xBE, 0x69, 0x42, 0x05}};

constexpr ParamInfo kBool[] = {{"value", VT_BOOL}};
constexpr ParamInfo kLong[] = {{"value", VT_I4}};
constexpr ParamInfo kObject[] = {{"value", VT_DISPATCH}};
constexpr ParamInfo kOrder[] = {{"nOrder", VT_I2}};
// The put form of an indexed property: the index comes first and the new value last.
constexpr ParamInfo kOrderValue[] = {{"nOrder", VT_I2}, {"value", VT_BOOL}};

// Makes the get and put-by-reference entries of one object property under a shared id.
// OBJECT_PROP(0x68030017, ZImgpCtl) yields the name "ZImgpCtl" with GetZImgpCtl and SetZImgpCtl.
#define OBJECT_PROP(id, name) \
  {id, #name, DISPATCH_PROPERTYGET, VT_DISPATCH, {}, get<&C::Get##name>}, \
  {id, #name, DISPATCH_PROPERTYPUTREF, VT_EMPTY, kObject, put<&C::Set##name>}

// The two entries of a readable and writable property share an id and differ in the DISPATCH_
// flag. ParentHWND has a put entry only, so it cannot be read. Early-bound clients store the ids,
// so renumbering breaks them.
constexpr MemberInfo kMembers[] = {
    {0x68030013, "ErrorDisplayEnabled", DISPATCH_PROPERTYGET, VT_BOOL, {}, get<&C::GetErrorDisplayEnabled>},
    {0x68030013, "ErrorDisplayEnabled", DISPATCH_PROPERTYPUT, VT_EMPTY, kBool, put<&C::SetErrorDisplayEnabled>},
    {0x68030015, "TabEnabled", DISPATCH_PROPERTYGET, VT_BOOL, kOrder, get<&C::GetTabEnabled>},
    {0x68030015, "TabEnabled", DISPATCH_PROPERTYPUT, VT_EMPTY, kOrderValue, put<&C::SetTabEnabled>},
    OBJECT_PROP(0x68030017, ZImgpCtl),
    OBJECT_PROP(0x68030018, ZFormCtl),
    OBJECT_PROP(0x68030019, ZScanCtl),
    {0x68030026, "ParentHWND", DISPATCH_PROPERTYPUT, VT_EMPTY, kLong, put<&C::SetParentHWND>},
    {0x60030021, "SettingsCancel", DISPATCH_METHOD, VT_EMPTY, {}, method<&C::SettingsCancel>},
    {0x60030022, "SettingsApply", DISPATCH_METHOD, VT_EMPTY, {}, method<&C::SettingsApply>},
};
#undef OBJECT_PROP

// Both arguments travel by reference, so a host's handler can change the values.
constexpr ParamInfo kErrorArgs[] = {{"lngErrorCode", VT_I4 | VT_BYREF}, {"strDescription", VT_BSTR | VT_BYREF}};
constexpr MemberInfo kEvents[] = {
    {1, "SettingsUpdate", DISPATCH_METHOD},
    {2, "ZTabError", DISPATCH_METHOD, VT_EMPTY, kErrorArgs},
};

// The values follow the page order of tab_pages.cpp: ZTAB_LINEREMOVAL is 6, and string_of(6) is
// the "&Line Removal" caption.
constexpr ConstantInfo kTabNames[] = {
    {"ZTAB_DESKEW", 1},       {"ZTAB_BLACKBORDER", 2},    {"ZTAB_SHADEREMOVAL", 3}, {"ZTAB_SPECKLEREMOVAL", 4},
    {"ZTAB_IMAGEFILTER", 5}, {"ZTAB_LINEREMOVAL", 6},    {"ZTAB_STREAKREMOVAL", 7}, {"ZTAB_ENDORSING", 8},
};

const zwin::com::TypeDescription kTabNameEnum = {TKIND_ENUM, kTabNameId, "ZTabName", "", 0, {}, kTabNames};
const zwin::com::TypeDescription kDispatch = {TKIND_DISPATCH, kDispatchId, "_IZTabbedDialog", "", TYPEFLAG_FHIDDEN,
                                              kMembers};
const zwin::com::TypeDescription kEventType = {TKIND_DISPATCH, kEventsId, "__IZTabbedDialog", "", TYPEFLAG_FHIDDEN,
                                               kEvents};
// The first entry is the interface the control implements; FSOURCE marks the second as one it
// calls on its host. Each is the default of its direction.
const zwin::com::ImplementedInfo kImplemented[] = {{&kDispatch, IMPLTYPEFLAG_FDEFAULT},
                                                  {&kEventType, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
const zwin::com::TypeDescription kClass = {TKIND_COCLASS, kClassId, "IZTabbedDialog", "",
                                           TYPEFLAG_FCONTROL | TYPEFLAG_FCANCREATE, {}, {}, kImplemented};
const zwin::com::TypeDescription* const kTypes[] = {&kTabNameEnum, &kDispatch, &kEventType, &kClass};
// The library id and the 1, 0 are repeated in kRegistration below; change them together.
const zwin::com::LibraryDescription kLibrary = {kLibId, "ZTabbedDialog", "ZTabbedDialog", 1, 0, kTypes};

// Used by both GetMiscStatus and kRegistration, so the running control and its registration report
// the same flags. SETCLIENTSITEFIRST asks the container to set the client site before it loads the
// control's state.
constexpr DWORD kMisc = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                        OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
const ZocxControlRegistration kRegistration = {"IZTabbedDialog", 0, kMisc, true, true, &kLibId, 1, 0};

class CTabbedDialogApp final : public COleControlModule {};
// The module's one application object; the exports below forward to it or switch to its module
// state.
CTabbedDialogApp theApp;

}  // namespace

// Stands outside the unnamed namespace because members of a global class cannot be defined inside
// it.
ZSRVCTL_CONTROL_TYPES(CTabbedDialogCtrl, kLibrary, kDispatch, kEventType, kClass, kMisc)

ZOCX_IMPLEMENT_CONTROL(CTabbedDialogCtrl, kClassId, "ZTabbedDialog.IZTabbedDialog", kRegistration);

ZSRVCTL_SERVER_EXPORTS(theApp, kLibrary)
ZSRVCTL_TYPELIB_REGISTRATION(theApp, kLibrary)
