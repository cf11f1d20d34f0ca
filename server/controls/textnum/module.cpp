// ZTextNum.ocx: the type library ZTextBoxNum and the ZTextBoxNumerical
// class.

#include "module_exports.h"
#include "textnum_ctrl.h"
#include "win/ocx.h"

namespace {

using zwin::com::MemberInfo;
using zwin::com::ParamInfo;
using zwin::ocx::get;
using zwin::ocx::put;
using C = CTextNumCtrl;

// Hosts and the registry know the library, its interfaces and the class by these ids, so a change
// cuts off every host built against them.
constexpr GUID kLibId = {0x7D3A2E10, 0x5C41, 0x4B8E, {0x9A, 0x61, 0x2F, 0x0C, 0x7E, 0x51, 0x10, 0x01}};
constexpr IID kDispatchId = {0x7D3A2E11, 0x5C41, 0x4B8E, {0x9A, 0x61, 0x2F, 0x0C, 0x7E, 0x51, 0x10, 0x02}};
constexpr IID kEventsId = {0x7D3A2E12, 0x5C41, 0x4B8E, {0x9A, 0x61, 0x2F, 0x0C, 0x7E, 0x51, 0x10, 0x03}};
constexpr CLSID kClassId = {0x7D3A2E13, 0x5C41, 0x4B8E, {0x9A, 0x61, 0x2F, 0x0C, 0x7E, 0x51, 0x10, 0x04}};

constexpr ParamInfo kColour[] = {{"value", VT_UI4}};
constexpr ParamInfo kBool[] = {{"value", VT_BOOL}};
constexpr ParamInfo kFont[] = {{"value", VT_DISPATCH}};
constexpr ParamInfo kShort[] = {{"value", VT_I2}};
constexpr ParamInfo kSingle[] = {{"value", VT_R4}};
constexpr ParamInfo kText[] = {{"value", VT_BSTR}};
constexpr ParamInfo kLong[] = {{"value", VT_I4}};
constexpr ParamInfo kVariant[] = {{"value", VT_VARIANT}};

// Makes a get and a put entry under one id. PROP with BackColor refers to GetBackColor and
// SetBackColor, so the class needs both under exactly these names, and the parameter list has to
// carry the same type as vt. Properties without a put are written out by hand.
#define PROP(id, name, vt, params) \
  {id, #name, DISPATCH_PROPERTYGET, vt, {}, get<&C::Get##name>}, \
  {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, params, put<&C::Set##name>}

// Text has id 0, the default member in Automation, so a host can leave its name out. Font has both
// kinds of put, leading to the same setter, so an assignment by reference and a plain one both
// work. BorderStyle and hWnd can only be read.
constexpr MemberInfo kMembers[] = {
    PROP(0x6803fe12, BackColor, VT_UI4, kColour),
    PROP(0x6803fe11, ForeColor, VT_UI4, kColour),
    PROP(0x6803fe10, Enabled, VT_BOOL, kBool),
    {DISPID_FONT, "Font", DISPATCH_PROPERTYGET, VT_DISPATCH, {}, get<&C::GetFont>},
    {DISPID_FONT, "Font", DISPATCH_PROPERTYPUTREF, VT_EMPTY, kFont, put<&C::SetFont>},
    {DISPID_FONT, "Font", DISPATCH_PROPERTYPUT, VT_EMPTY, kFont, put<&C::SetFont>},
    {0x6803fe0f, "BorderStyle", DISPATCH_PROPERTYGET, VT_I2, {}, get<&C::GetBorderStyle>},
    PROP(0x6803fe0e, Alignment, VT_I2, kShort),
    PROP(0x6803fe0d, FontUnderline, VT_BOOL, kBool),
    PROP(0x6803fe0c, FontStrikethru, VT_BOOL, kBool),
    PROP(0x6803fe0b, FontSize, VT_R4, kSingle),
    PROP(0x6803fe0a, FontName, VT_BSTR, kText),
    PROP(0x6803fe09, FontItalic, VT_BOOL, kBool),
    PROP(0x6803fe08, FontBold, VT_BOOL, kBool),
    {0x6803fe07, "hWnd", DISPATCH_PROPERTYGET, VT_I4, {}, get<&C::GetHwnd>},
    PROP(0x6803fe06, SelText, VT_BSTR, kText),
    PROP(0x6803fe05, SelStart, VT_I4, kLong),
    PROP(0x6803fe04, SelLength, VT_I4, kLong),
    PROP(0, Text, VT_BSTR, kText),
    PROP(0x6803fe03, UpperLimit, VT_VARIANT, kVariant),
    PROP(0x6803fe02, LowerLimit, VT_VARIANT, kVariant),
    PROP(0x6803fe01, DecimalPlaces, VT_VARIANT, kVariant),
};
#undef PROP

// Event arguments are passed by reference, so a handler gets the address of the value and can
// write to it.
constexpr ParamInfo kKeyPressArgs[] = {{"KeyAscii", VT_I2 | VT_BYREF}};
constexpr ParamInfo kKeyArgs[] = {{"KeyCode", VT_I2 | VT_BYREF}, {"Shift", VT_I2 | VT_BYREF}};
constexpr ParamInfo kMouseArgs[] = {{"Button", VT_I2 | VT_BYREF},
                                    {"Shift", VT_I2 | VT_BYREF},
                                    {"X", VT_R4 | VT_BYREF},
                                    {"Y", VT_R4 | VT_BYREF}};
// The ids are what the control fires and what a host's event sink receives, so they have to agree
// with the numbers used in the control's code.
constexpr MemberInfo kEvents[] = {
    {1, "KeyPress", DISPATCH_METHOD, VT_EMPTY, kKeyPressArgs},
    {2, "Change", DISPATCH_METHOD},
    {3, "Click", DISPATCH_METHOD},
    {4, "DblClick", DISPATCH_METHOD},
    {5, "KeyDown", DISPATCH_METHOD, VT_EMPTY, kKeyArgs},
    {6, "KeyUp", DISPATCH_METHOD, VT_EMPTY, kKeyArgs},
    {7, "MouseDown", DISPATCH_METHOD, VT_EMPTY, kMouseArgs},
    {8, "MouseMove", DISPATCH_METHOD, VT_EMPTY, kMouseArgs},
    {9, "MouseUp", DISPATCH_METHOD, VT_EMPTY, kMouseArgs},
};

const zwin::com::TypeDescription kDispatch = {TKIND_DISPATCH, kDispatchId, "_ZTextBoxNumerical", "",
                                              TYPEFLAG_FDUAL, kMembers};
const zwin::com::TypeDescription kEventType = {TKIND_DISPATCH, kEventsId, "__ZTextBoxNumerical", "", 0, kEvents};
// The two flags on the second entry mark it as the default source interface, by which a container
// finds the events to connect to. The first entry is the default interface for calls.
const zwin::com::ImplementedInfo kImplemented[] = {{&kDispatch, IMPLTYPEFLAG_FDEFAULT},
                                                  {&kEventType, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
const zwin::com::TypeDescription kClass = {TKIND_COCLASS, kClassId, "ZTextBoxNumerical", "", TYPEFLAG_FCONTROL,
                                           {}, {}, kImplemented};
const zwin::com::TypeDescription* const kTypes[] = {&kDispatch, &kEventType, &kClass};
// The version 1.0 and the library id appear again in kRegistration; both places have to name the
// same library, or the registered class would point to another one.
const zwin::com::LibraryDescription kLibrary = {kLibId, "ZTextBoxNum", "ZTextBoxNum", 1, 0, kTypes};

// Used for the registration and for the type macro below, so that both give the same flags. Among
// them, the container is asked to activate the control whenever it is visible and to set the
// client site before it loads any state.
constexpr DWORD kMisc = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                        OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
const ZocxControlRegistration kRegistration = {"ZTextBoxNumerical", 0, kMisc, true, true, &kLibId, 1, 0};

// The one module object of the library; the export and registration macros at the end both work on
// it.
class CTextNumApp final : public COleControlModule {};
CTextNumApp theApp;

}  // namespace

// Joins the tables above to the control class, so they have to be defined before this point.
ZSRVCTL_CONTROL_TYPES(CTextNumCtrl, kLibrary, kDispatch, kEventType, kClass, kMisc)

ZOCX_IMPLEMENT_CONTROL(CTextNumCtrl, kClassId, "ZTextBoxNum.ZTextBoxNumerical", kRegistration);

ZSRVCTL_SERVER_EXPORTS(theApp, kLibrary)
ZSRVCTL_CLASS_REGISTRATION(theApp)
