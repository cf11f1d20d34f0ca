// PairPicker.ocx: the type library PairPickerProj and the PairPicker class.

#include "module_exports.h"
#include "pairpicker_ctrl.h"
#include "win/ocx.h"

namespace {

using zwin::com::MemberInfo;
using zwin::com::ParamInfo;
using zwin::ocx::get;
using zwin::ocx::put;
using C = CPairPickerCtrl;

// Containers and registrations know the library, its interfaces and the class by these values, so
// a changed id makes a different component to them.
constexpr GUID kLibId = {0x7D3A2E20, 0x5C41, 0x4B8E, {0x9A, 0x61, 0x2F, 0x0C, 0x7E, 0x51, 0x20, 0x01}};
constexpr IID kDispatchId = {0x7D3A2E21, 0x5C41, 0x4B8E, {0x9A, 0x61, 0x2F, 0x0C, 0x7E, 0x51, 0x20, 0x02}};
constexpr IID kEventsId = {0x7D3A2E22, 0x5C41, 0x4B8E, {0x9A, 0x61, 0x2F, 0x0C, 0x7E, 0x51, 0x20, 0x03}};
constexpr CLSID kClassId = {0x7D3A2E23, 0x5C41, 0x4B8E, {0x9A, 0x61, 0x2F, 0x0C, 0x7E, 0x51, 0x20, 0x04}};
constexpr GUID kLocationId = {0x7D3A2E24, 0x5C41, 0x4B8E, {0x9A, 0x61, 0x2F, 0x0C, 0x7E, 0x51, 0x20, 0x05}};

constexpr ParamInfo kLong[] = {{"value", VT_I4}};
constexpr ParamInfo kInputY[] = {{"InputY", VT_I4}};

// One PROP line gives two rows under a single dispatch id: the get takes nothing and returns
// VT_I4, the put takes one VT_I4 and returns nothing. PROP(0x6803005D, X) binds to GetX and SetX,
// so both members must exist in CPairPickerCtrl under exactly that spelling.
#define PROP(id, name) \
  {id, #name, DISPATCH_PROPERTYGET, VT_I4, {}, get<&C::Get##name>}, \
  {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, kLong, put<&C::Set##name>}


// Late-bound callers use the numbers and not the names, as the test does with 0x6803005D for X. An
// id therefore has to stay with its member when rows are moved or added.
constexpr MemberInfo kMembers[] = {
    PROP(0x6803005D, X),
    PROP(0x6803005C, XLowerLimit),
    PROP(0x6803005B, XUpperLimit),
    PROP(0x6803005A, XStep),
    PROP(0x68030059, Y),
    PROP(0x68030058, YLowerLimit),
    PROP(0x68030057, YUpperLimit),
    PROP(0x68030056, YStep),
    PROP(0x68030074, XBaseLine),
    PROP(0x68030073, YBaseLine),
    PROP(0x68030072, XDeviation),
    PROP(0x68030071, YDeviation),
    {0x60030065, "Refresh", DISPATCH_METHOD, VT_EMPTY, {}, zwin::ocx::method<&C::Refresh>},
    {0x60030070, "NormalizedY", DISPATCH_METHOD, VT_I4, kInputY, zwin::ocx::method<&C::NormalizedY>},
};
#undef PROP

constexpr ParamInfo kLocation[] = {{"MouseLocation", VT_I4}};
// The ids must agree with the EventId enums in pairpicker_ctrl.cpp and pairpicker_input.cpp. Event
// 3 declares no parameter, and fire() raises it without an argument to match.
constexpr MemberInfo kEvents[] = {
    {1, "MouseUpLeftButton", DISPATCH_METHOD, VT_EMPTY, kLocation},
    {2, "MouseDownLeftButton", DISPATCH_METHOD, VT_EMPTY, kLocation},
    {3, "XAndOrYExtChanged", DISPATCH_METHOD},
    {4, "XAndOrYDragged", DISPATCH_METHOD, VT_EMPTY, kLocation},
};
// Same values as CPairPickerCtrl::Location, which fire() sends as the MouseLocation argument.
constexpr zwin::com::ConstantInfo kLocations[] = {{"XSlider", 1}, {"YSlider", 2}, {"ElseWhere", 3}};

const zwin::com::TypeDescription kLocationType = {TKIND_ENUM, kLocationId, "Z_PPK_MouseLocation", "", 0, {}, kLocations};
const zwin::com::TypeDescription kDispatch = {TKIND_DISPATCH, kDispatchId, "_PairPicker", "", 0, kMembers};
const zwin::com::TypeDescription kEventType = {TKIND_DISPATCH, kEventsId, "__PairPicker", "", 0, kEvents};
// The source flag marks the events as an interface the control calls and the container implements;
// the other entry is the one the control itself answers.
const zwin::com::ImplementedInfo kImplemented[] = {{&kDispatch, IMPLTYPEFLAG_FDEFAULT},
                                                  {&kEventType, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
const zwin::com::TypeDescription kClass = {TKIND_COCLASS, kClassId, "PairPicker", "", TYPEFLAG_FCONTROL,
                                           {}, {}, kImplemented};
const zwin::com::TypeDescription* const kTypes[] = {&kLocationType, &kDispatch, &kEventType, &kClass};
const zwin::com::LibraryDescription kLibrary = {kLibId, "PairPickerProj", "PairPickerProj", 1, 0, kTypes};

constexpr DWORD kMisc = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                        OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
// kMisc goes both here and to ZSRVCTL_CONTROL_TYPES, and the closing 1, 0 repeats the version in
// kLibrary, so each pair has to change together.
const ZocxControlRegistration kRegistration = {"PairPicker", 0, kMisc, true, true, &kLibId, 1, 0};

class CPairPickerApp final : public COleControlModule {};
CPairPickerApp theApp;

}  // namespace

ZSRVCTL_CONTROL_TYPES(CPairPickerCtrl, kLibrary, kDispatch, kEventType, kClass, kMisc)

ZOCX_IMPLEMENT_CONTROL(CPairPickerCtrl, kClassId, "PairPickerProj.PairPicker", kRegistration);

ZSRVCTL_SERVER_EXPORTS(theApp, kLibrary)
ZSRVCTL_CLASS_REGISTRATION(theApp)
