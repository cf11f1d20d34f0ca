// ZSettings.ocx: the type library ZSettingsControl 3.2 with the ZSettings
// class, its interfaces and the enumeration ZSettings_Errors.

#include "module_exports.h"
#include "settings_ctrl.h"
#include "settings_ids.h"
#include "win/ocx.h"

namespace {

using zwin::com::ConstantInfo;
using zwin::com::MemberInfo;
using zwin::com::ParamInfo;
using zwin::ocx::get;
using zwin::ocx::method;
using zwin::ocx::put;
using C = CZSettingsCtrl;
namespace id = zsettings;

// Describes the control to COM in constant tables and registers it. Member and event rows feed the
// two dispatch descriptions, which the class description joins, and the library description
// gathers these with the error enumeration. The member rows tie each dispatch id to a method of
// CZSettingsCtrl, so a call by id ends in that class. The macros at the end take the same tables,
// class id and application object, so ids and versions have to agree throughout.
constexpr GUID kLibId = {0x4F2B7A10, 0x61C3, 0x4E0D, {0xA7, 0x3E, 0x52, 0x19, 0x0C, 0x84, 0x3B, 0x00}};
// The dispatch ids differ only in their last byte: 0x32 is the one the type library describes,
// 0x30 and 0x31 are kept just for the comparison in is_dispatch_interface.
constexpr IID kDispatchId = {0x4F2B7A11, 0x61C3, 0x4E0D, {0xA7, 0x3E, 0x52, 0x19, 0x0C, 0x84, 0x3B, 0x32}};
constexpr IID kDispatchEarlier[] = {{0x4F2B7A11, 0x61C3, 0x4E0D, {0xA7, 0x3E, 0x52, 0x19, 0x0C, 0x84, 0x3B, 0x30}},
                                    {0x4F2B7A11, 0x61C3, 0x4E0D, {0xA7, 0x3E, 0x52, 0x19, 0x0C, 0x84, 0x3B, 0x31}}};
constexpr IID kEventsId = {0x4F2B7A12, 0x61C3, 0x4E0D, {0xA7, 0x3E, 0x52, 0x19, 0x0C, 0x84, 0x3B, 0x32}};
constexpr IID kEventsEarlier[] = {{0x4F2B7A12, 0x61C3, 0x4E0D, {0xA7, 0x3E, 0x52, 0x19, 0x0C, 0x84, 0x3B, 0x30}},
                                  {0x4F2B7A12, 0x61C3, 0x4E0D, {0xA7, 0x3E, 0x52, 0x19, 0x0C, 0x84, 0x3B, 0x31}}};
constexpr CLSID kClassId = {0x4F2B7A13, 0x61C3, 0x4E0D, {0xA7, 0x3E, 0x52, 0x19, 0x0C, 0x84, 0x3B, 0x00}};
constexpr GUID kErrorsId = {0x4F2B7A14, 0x61C3, 0x4E0D, {0xA7, 0x3E, 0x52, 0x19, 0x0C, 0x84, 0x3B, 0x00}};

// One-entry parameter lists shared by the rows below; the VT code is the argument type the type
// library states for the member.
constexpr ParamInfo kLong[] = {{"value", VT_I4}};
constexpr ParamInfo kBool[] = {{"value", VT_BOOL}};
constexpr ParamInfo kShort[] = {{"value", VT_I2}};
constexpr ParamInfo kText[] = {{"value", VT_BSTR}};
constexpr ParamInfo kObject[] = {{"value", VT_DISPATCH}};
constexpr ParamInfo kVariant[] = {{"vNewValue", VT_VARIANT}};
constexpr ParamInfo kDescription[] = {{"strDescription", VT_BSTR}};
constexpr ParamInfo kIndex[] = {{"nIdx", VT_I2}};

// Makes a get row and a put row from one name: BackColor becomes the text "BackColor" and the
// handlers GetBackColor and SetBackColor. The getter's type and the setter's parameter list are
// passed separately and must match, as VT_I4 goes with kLong.
#define PROP(dispid, name, vt, params, help)                                     \
  {dispid, #name, DISPATCH_PROPERTYGET, vt, {}, get<&C::Get##name>, 0, help}, { \
    dispid, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, params, put<&C::Set##name>, 0, help \
  }
// For object properties, assigned by reference, hence PROPERTYPUTREF instead of PROPERTYPUT. The
// getter and setter are passed separately because the public name may be spelled differently, as
// with listReference and GetListReference.
#define PROPREF(dispid, name, getter, setter)                                  \
  {dispid, name, DISPATCH_PROPERTYGET, VT_DISPATCH, {}, get<&C::getter>}, { \
    dispid, name, DISPATCH_PROPERTYPUTREF, VT_EMPTY, kObject, put<&C::setter> \
  }

// A property that can be read and written has two rows under one dispatch id, told apart by the
// invocation kind. GroupCount and GroupTags have a get row only and are therefore read-only to a
// form program. Ids and names are what existing clients are bound to, so changing either breaks
// them.
constexpr MemberInfo kMembers[] = {
    PROPREF(id::kListReference, "listReference", GetListReference, SetListReference),
    PROP(id::kBackColor, BackColor, VT_I4, kLong,
         "Returns/sets the background color used to display text and graphics in an object."),
    PROP(id::kForeColor, ForeColor, VT_I4, kLong,
         "Returns/sets the foreground color used to display text and graphics in an object."),
    PROP(id::kEnabled, Enabled, VT_BOOL, kBool,
         "Returns/sets a value that determines whether an object can respond to user-generated events."),
    {id::kFont, "Font", DISPATCH_PROPERTYGET, VT_DISPATCH, {}, zwin::ocx::kStockFontGet.handler, 0,
     "Returns a Font object."},
    {id::kFont, "Font", DISPATCH_PROPERTYPUTREF, VT_EMPTY, kObject, zwin::ocx::kStockFontPutRef.handler, 0,
     "Returns a Font object."},
    PROP(id::kBackStyle, BackStyle, VT_I2, kShort,
         "Indicates whether a Label or the background of a Shape is transparent or opaque."),
    PROP(id::kBorderStyle, BorderStyle, VT_I2, kShort, "Returns/sets the border style for an object."),
    {id::kRefresh, "Refresh", DISPATCH_METHOD, VT_EMPTY, {}, method<&C::Refresh>, 0,
     "Forces a complete repaint of a object."},
    PROP(id::kGroupSelected, GroupSelected, VT_I2, kShort, nullptr),
    {id::kGroupCount, "GroupCount", DISPATCH_PROPERTYGET, VT_I2, {}, get<&C::GetGroupCount>},
    PROP(id::kINIFile, INIFile, VT_BSTR, kText, nullptr),
    PROPREF(id::kZScanCtl, "ZScanCtl", GetZScanCtl, SetZScanCtl),
    PROPREF(id::kZFormCtl, "ZFormCtl", GetZFormCtl, SetZFormCtl),
    PROPREF(id::kZImgpCtl, "ZImgpCtl", GetZImgpCtl, SetZImgpCtl),
    {id::kGroupTags, "GroupTags", DISPATCH_PROPERTYGET, VT_DISPATCH, {}, get<&C::GetGroupTags>},
    {id::kUpdateFromControls, "UpdateFromControls", DISPATCH_METHOD, VT_EMPTY, {}, method<&C::UpdateFromControls>},
    {id::kGroupAdd, "GroupAdd", DISPATCH_METHOD, VT_VARIANT, kDescription, method<&C::GroupAdd>},
    {id::kGroupRemove, "GroupRemove", DISPATCH_METHOD, VT_VARIANT, kIndex, method<&C::GroupRemove>},
    {id::kGroupDescription, "GroupDescription", DISPATCH_METHOD, VT_BSTR, kIndex, method<&C::GroupDescription>},
    {id::kSettingsChanged, "SettingsChanged", DISPATCH_PROPERTYGET, VT_VARIANT, {}, get<&C::GetSettingsChanged>},
    {id::kSettingsChanged, "SettingsChanged", DISPATCH_PROPERTYPUT, VT_EMPTY, kVariant, put<&C::SetSettingsChanged>},
    {id::kAutoArrange, "AutoArrange", DISPATCH_METHOD, VT_EMPTY, {}, method<&C::AutoArrange>},
    {id::kBeginEdit, "BeginEdit", DISPATCH_METHOD, VT_VARIANT, {}, method<&C::BeginEdit>},
};
#undef PROP
#undef PROPREF

// The events carry no handler, since the control fires them and the container implements them.
// They also declare no parameters.
constexpr MemberInfo kEvents[] = {
    {id::kEventSettingsChanged, "SettingsChanged", DISPATCH_METHOD},
    {id::kEventPromptForSave, "PromptForSave", DISPATCH_METHOD},
    {id::kEventSettingsReadOnly, "SettingsReadOnly", DISPATCH_METHOD},
    {id::kEventReadINIError, "ReadINIError", DISPATCH_METHOD},
    {id::kEventGroupChanged, "GroupChanged", DISPATCH_METHOD},
    {id::kEventRightMouseButtonUpOnItem, "RightMouseButtonUpOnItem", DISPATCH_METHOD},
    {id::kEventRightMouseButtonUpOffItem, "RightMouseButtonUpOffItem", DISPATCH_METHOD},
};

// Publishes the SettingsError values by name, so a form program can compare an error number with a
// constant: ZS_ERROR_LOADGROUP is 0x80040000 + 716, or 0x800402CC.
constexpr ConstantInfo kErrors[] = {
    {"Z_ERROR_DIRECTORYDOESNTEXIST", id::Z_ERROR_DIRECTORYDOESNTEXIST},
    {"Z_ERROR_DIRECTORYISREADONLY", id::Z_ERROR_DIRECTORYISREADONLY},
    {"ZS_ERROR_ZSCANCONTROLNOTCONNECTED", id::ZS_ERROR_ZSCANCONTROLNOTCONNECTED},
    {"ZS_ERROR_ZFORMCONTROLNOTCONNECTED", id::ZS_ERROR_ZFORMCONTROLNOTCONNECTED},
    {"ZS_ERROR_ZIMGPCONTROLNOTCONNECTED", id::ZS_ERROR_ZIMGPCONTROLNOTCONNECTED},
    {"ZS_ERROR_INVALIDINIFILE", id::ZS_ERROR_INVALIDINIFILE},
    {"ZS_ERROR_LOADGROUP", id::ZS_ERROR_LOADGROUP},
    {"ZS_ERROR_GROUPSELECT", id::ZS_ERROR_GROUPSELECT},
    {"ZS_ERROR_INIFILEISREADONLY", id::ZS_ERROR_INIFILEISREADONLY},
    {"ZS_ERROR_READINIERROR", id::ZS_ERROR_READINIERROR},
    {"ZS_ERROR_WRITEINIERROR", id::ZS_ERROR_WRITEINIERROR},
};
// Guards the length of this table only; a new enumerator in SettingsError needs its own row here
// and a higher count.
static_assert(std::size(kErrors) == 11);

// The hidden flag keeps this interface out of object browsers, where users see the ZSettings class
// instead.
const zwin::com::TypeDescription kDispatch = {TKIND_DISPATCH, kDispatchId, "_ZSettings", "",
                                              TYPEFLAG_FDUAL | TYPEFLAG_FHIDDEN, kMembers};
const zwin::com::TypeDescription kEventType = {TKIND_DISPATCH, kEventsId, "__ZSettings", "", 0, kEvents};
// An enumeration has no members, so that list stays empty and the constants follow it.
const zwin::com::TypeDescription kErrorsType = {TKIND_ENUM, kErrorsId, "ZSettings_Errors", "", 0, {}, kErrors};
// Both entries are defaults, but for opposite directions: the first is the interface clients call,
// the one marked as source is the interface the control calls on its container.
const zwin::com::ImplementedInfo kImplemented[] = {{&kDispatch, IMPLTYPEFLAG_FDEFAULT},
                                                  {&kEventType, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
const zwin::com::TypeDescription kClass = {TKIND_COCLASS, kClassId, "ZSettings", "", TYPEFLAG_FCONTROL,
                                           {}, {}, kImplemented};
const zwin::com::TypeDescription* const kTypes[] = {&kDispatch, &kEventType, &kErrorsType, &kClass};
// Version 3.2 is given here and again in kRegistration; change both together, or the registered
// control points to a library version that does not exist.
const zwin::com::LibraryDescription kLibrary = {kLibId, "ZSettingsControl", "ZSettings ActiveX Control", 3, 2,
                                                kTypes};

// SETCLIENTSITEFIRST asks the container to supply its site before loading the saved state, so that
// ambient properties can be read during loading. RECOMPOSEONRESIZE asks for a redraw at the new
// size instead of a scaled picture.
constexpr DWORD kMisc = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                        OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
const ZocxControlRegistration kRegistration = {"ZSettings", 0, kMisc, true, true, &kLibId, 3, 2};

class CZSettingsApp final : public COleControlModule {};
CZSettingsApp theApp;

}  // namespace

// Accepts the current id and both earlier ones, so a client holding an older interface id is still
// recognized.
bool zsettings::is_dispatch_interface(REFIID iid) {
  return iid == kDispatchId || iid == kDispatchEarlier[0] || iid == kDispatchEarlier[1];
}
bool zsettings::is_event_interface(REFIID iid) {
  return iid == kEventsEarlier[0] || iid == kEventsEarlier[1];
}

ZSRVCTL_CONTROL_TYPES(CZSettingsCtrl, kLibrary, kDispatch, kEventType, kClass, kMisc)

ZOCX_IMPLEMENT_CONTROL(CZSettingsCtrl, kClassId, "ZSettingsControl.ZSettings", kRegistration);

ZSRVCTL_SERVER_EXPORTS(theApp, kLibrary)
ZSRVCTL_CLASS_REGISTRATION(theApp)
