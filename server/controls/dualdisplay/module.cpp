// ZDualDisplay.ocx: the type library ZDualDisplayProject with the control
// ZDualDisplay and its enumerations ZD_SIDESHOWING and ZDualDisplay_Errors.

#include "dualdisplay_ctrl.h"
#include "module_exports.h"
#include "win/ocx.h"

namespace {

using zwin::com::ConstantInfo;
using zwin::com::MemberInfo;
using zwin::com::ParamInfo;
using zwin::ocx::get;
using zwin::ocx::method;
using zwin::ocx::put;
using C = CDualDisplayCtrl;

// Clients and the registry refer to the library, interfaces, class and enumerations by these
// values, so changing one cuts off whatever was built or registered with it.
constexpr GUID kLibId = {0x5E2B7D40, 0x2B75, 0x4E31, {0x9C, 0x4F, 0x72, 0x1B, 0xAD, 0x58, 0x31, 0x01}};
constexpr IID kDispatchId = {0x5E2B7D41, 0x2B75, 0x4E31, {0x9C, 0x4F, 0x72, 0x1B, 0xAD, 0x58, 0x31, 0x02}};
constexpr IID kEventsId = {0x5E2B7D42, 0x2B75, 0x4E31, {0x9C, 0x4F, 0x72, 0x1B, 0xAD, 0x58, 0x31, 0x03}};
constexpr CLSID kClassId = {0x5E2B7D43, 0x2B75, 0x4E31, {0x9C, 0x4F, 0x72, 0x1B, 0xAD, 0x58, 0x31, 0x04}};
constexpr GUID kSidesId = {0x5E2B7D44, 0x2B75, 0x4E31, {0x9C, 0x4F, 0x72, 0x1B, 0xAD, 0x58, 0x31, 0x05}};
constexpr GUID kErrorsId = {0x5E2B7D45, 0x2B75, 0x4E31, {0x9C, 0x4F, 0x72, 0x1B, 0xAD, 0x58, 0x31, 0x06}};

// Parameter lists shared by the members below; a property put takes its new value as the single
// parameter.
constexpr ParamInfo kLong[] = {{"value", VT_I4}};
constexpr ParamInfo kText[] = {{"value", VT_BSTR}};
constexpr ParamInfo kObject[] = {{"value", VT_DISPATCH}};
constexpr ParamInfo kInputBool[] = {{"InputBool", VT_BOOL}};

// Binds each dispatch id to a method of the control. The get and put of a property share one id
// and differ in the invoke kind, as 0x68030044 does for SideShowing. ZscanCtl uses PROPERTYPUTREF
// because an object is assigned by reference. Early-bound clients compile these ids in, so they
// must stay as they are.
constexpr MemberInfo kMembers[] = {
    {0x68030043, "ZViewVersion", DISPATCH_PROPERTYGET, VT_BSTR, {}, get<&C::GetZViewVersion>},
    {0x68030044, "SideShowing", DISPATCH_PROPERTYGET, VT_I4, {}, get<&C::GetSideShowing>},
    {0x68030044, "SideShowing", DISPATCH_PROPERTYPUT, VT_EMPTY, kLong, put<&C::SetSideShowing>},
    {0x68030045, "FilenameFront", DISPATCH_PROPERTYGET, VT_BSTR, {}, get<&C::GetFilenameFront>},
    {0x68030045, "FilenameFront", DISPATCH_PROPERTYPUT, VT_EMPTY, kText, put<&C::SetFilenameFront>},
    {0x68030046, "ZscanCtl", DISPATCH_PROPERTYGET, VT_DISPATCH, {}, get<&C::GetZscanCtl>},
    {0x68030046, "ZscanCtl", DISPATCH_PROPERTYPUTREF, VT_EMPTY, kObject, put<&C::SetZscanCtl>},
    {0x68030047, "FilenameBack", DISPATCH_PROPERTYGET, VT_BSTR, {}, get<&C::GetFilenameBack>},
    {0x68030047, "FilenameBack", DISPATCH_PROPERTYPUT, VT_EMPTY, kText, put<&C::SetFilenameBack>},
    {0x6003004C, "SetDisplayCtl", DISPATCH_METHOD, VT_VARIANT, kInputBool, method<&C::SetDisplayCtl>},
    {0x60030062, "UpdateDisplayControls", DISPATCH_METHOD, VT_VARIANT, {}, method<&C::UpdateDisplayControls>},
};

// The entries name no method, because the control fires these events and the container implements
// them.
constexpr MemberInfo kEvents[] = {
    {1, "PickFrontChange", DISPATCH_METHOD},
    {2, "PickBackChange", DISPATCH_METHOD},
};

// Must agree with the Side enumeration, whose values SetSideShowing compares against.
constexpr ConstantInfo kSides[] = {{"ZD_FRONT", 0}, {"ZD_BACK", 1}, {"ZD_BOTH", 2}};
// Each value is the object-error base joined with a code of the Error enumeration: 812 is 0x32C,
// which gives 0x8004032C, and 818 gives 0x80040332. A code changed there has to be changed here
// too.
constexpr ConstantInfo kErrors[] = {
    {"ZDD_ERROR_ZSCANCONTROLNOTCONNECTED", static_cast<LONG>(0x8004032C)},
    {"ZDD_ERROR_INVALIDFRONTPICKINGRECTANGLE", static_cast<LONG>(0x8004032D)},
    {"ZDD_ERROR_INVALIDBACKPICKINGRECTANGLE", static_cast<LONG>(0x8004032E)},
    {"ZDD_ERROR_SCANNERISNOTINDUPLEXMODE", static_cast<LONG>(0x8004032F)},
    {"ZDD_ERROR_FILEDOESNOTEXIST", static_cast<LONG>(0x80040330)},
    {"ZDD_ERROR_BAD_PARAMETER", static_cast<LONG>(0x80040331)},
    {"ZDD_ERROr_UNIMPLEMENTED", static_cast<LONG>(0x80040332)},
};

const zwin::com::TypeDescription kSideEnum = {TKIND_ENUM, kSidesId, "ZD_SIDESHOWING", "", 0, {}, kSides};
const zwin::com::TypeDescription kErrorEnum = {TKIND_ENUM, kErrorsId, "ZDualDisplay_Errors", "", 0, {}, kErrors};
// Hidden from object browsers, as is the event interface; users see the coclass that refers to
// both.
const zwin::com::TypeDescription kDispatch = {TKIND_DISPATCH, kDispatchId, "_ZDualDisplay", "", TYPEFLAG_FHIDDEN,
                                              kMembers};
const zwin::com::TypeDescription kEventType = {TKIND_DISPATCH, kEventsId, "__ZDualDisplay", "", TYPEFLAG_FHIDDEN,
                                               kEvents};
// The first entry is what a client gets by default, the second is marked as a source, meaning the
// control calls it rather than implements it.
const zwin::com::ImplementedInfo kImplemented[] = {{&kDispatch, IMPLTYPEFLAG_FDEFAULT},
                                                  {&kEventType, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
const zwin::com::TypeDescription kClass = {TKIND_COCLASS, kClassId, "ZDualDisplay", "",
                                           TYPEFLAG_FCONTROL | TYPEFLAG_FCANCREATE, {}, {}, kImplemented};
// A type has to be listed here to be part of the library description, so a new enumeration or
// interface needs an entry.
const zwin::com::TypeDescription* const kTypes[] = {&kSideEnum, &kErrorEnum, &kDispatch, &kEventType, &kClass};
const zwin::com::LibraryDescription kLibrary = {kLibId, "ZDualDisplayProject", "Zivra Dual Display ActiveX Control",
                                                1, 0, kTypes};

// Used both for the registration and for the control's own types, so the two cannot drift apart.
// OLEMISC_RECOMPOSEONRESIZE asks the container to let the control redraw at a new size instead of
// scaling its old picture, which suits views that are laid out again on resize.
constexpr DWORD kMisc = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                        OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
// The library id and version 1, 0 repeat those of kLibrary and must change together with them.
const ZocxControlRegistration kRegistration = {"ZDualDisplay", 0, kMisc, true, true, &kLibId, 1, 0};

class CDualDisplayApp final : public COleControlModule {};
CDualDisplayApp theApp;

}  // namespace

ZSRVCTL_CONTROL_TYPES(CDualDisplayCtrl, kLibrary, kDispatch, kEventType, kClass, kMisc)

ZOCX_IMPLEMENT_CONTROL(CDualDisplayCtrl, kClassId, "ZDualDisplayProject.ZDualDisplay", kRegistration);

ZSRVCTL_SERVER_EXPORTS(theApp, kLibrary)
ZSRVCTL_TYPELIB_REGISTRATION(theApp, kLibrary)
// The view of a side (0 front, 1 back) of a dual display, for tests that
// read the views' zones; a new reference, or null.
ZEXPORT IDispatch* ZDualDisplayView(IDispatch* display, int side) {
  // FromUnknown is given the object's IUnknown, so that is queried first; a null display or a
  // failed query ends in null.
  IUnknown* unknown = nullptr;
  if (display == nullptr || FAILED(display->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&unknown)))) return nullptr;
  // The cast does not check the class, so display has to be a ZDualDisplay of this module.
  auto* control = static_cast<CDualDisplayCtrl*>(COleControl::FromUnknown(unknown));
  // The caller's own reference to display keeps the control alive for the call below.
  unknown->Release();
  return control != nullptr ? control->view_object(side) : nullptr;
}
