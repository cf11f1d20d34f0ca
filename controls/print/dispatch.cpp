// The print control's dispatch interface _DZPrnt and event interface
// _DZPrntEvents. The member table is the one list of the 92 entries, in
// map order: the dispatch map and the type information are both made from
// it.

#include <string>

#include "print_ctrl.h"
#include "print_types.h"
#include "win/ocx/dispatch_map.h"
#include "zrq/display.h"
#include "zrq/print.h"

namespace {

using zwin::com::Invocation;
using zwin::com::MemberInfo;
using zwin::com::ParamInfo;
using C = CZPrntCtrl;

// Links the control's properties, methods and events to ids, names and types, and the members also
// to the code that serves them. A call arrives with the object as a void pointer; the function in
// the table entry recovers the control, runs an accessor or touches a field, and passes values
// through the Invocation. The cast goes by way of COleControl, so the void pointer must have been
// made from a COleControl pointer; one made from the derived class could hold another address. The
// finished tables leave through GetDispatchType and GetEventType.
CZPrntCtrl& control_of(void* object) { return *static_cast<CZPrntCtrl*>(static_cast<COleControl*>(object)); }

// A plain member: reading and writing run no code of the control.
template <auto Field, VARTYPE VT>
void get_member(void* object, Invocation& call) {
  // VT, not the field's own type, decides what the caller receives, so the table must name a type
  // the field can be converted to.
  zwin::ocx::detail::to_variant(call.result(), VT, control_of(object).*Field);
}
// T is the field's bare type, because the access through Field yields a reference and from_variant
// has to produce a plain value. The field is assigned directly, so a property that needs a range
// check or a side effect belongs in PR_PROP with a setter of its own.
template <auto Field, VARTYPE VT>
void put_member(void* object, Invocation& call) {
  using T = std::remove_cvref_t<decltype(control_of(object).*Field)>;
  control_of(object).*Field = zwin::ocx::detail::from_variant<T>(call.arg(0));
}

// Serves the put half of the read-only properties. With such an entry in the table a put finds its
// member and raises the control's own error, whatever the argument.
void put_read_only(void*, Invocation&) { CZivraOcx::ThrowErrorId(ZGERRVBPROPERTYISREADONLY); }

// One array per value type serves the puts of that type. They sit at namespace scope so that they
// last as long as the entries that name them.
constexpr ParamInfo kShortValue[] = {{"value", VT_I2}};
constexpr ParamInfo kLongValue[] = {{"value", VT_I4}};
constexpr ParamInfo kFloatValue[] = {{"value", VT_R4}};
constexpr ParamInfo kBoolValue[] = {{"value", VT_BOOL}};
constexpr ParamInfo kTextValue[] = {{"value", VT_BSTR}};
constexpr ParamInfo kIndex[] = {{"index", VT_I2}};
// In an indexed put the index comes first and the new value last.
constexpr ParamInfo kIndexedValue[] = {{"index", VT_I2}, {"value", VT_BSTR}};
constexpr ParamInfo kSetSettingArgs[] = {{"dwIdent", VT_I4}, {"dwIndex", VT_I4}, {"value", VT_VARIANT}};
constexpr ParamInfo kGetSettingArgs[] = {{"dwIdent", VT_I4}, {"dwIndex", VT_I4}};

// The property macros paste PR_PARAM_ and the variant type together, so VT_I2 picks kShortValue. A
// property of a type with no line here does not compile until one is added.
#define PR_PARAM_VT_I2 kShortValue
#define PR_PARAM_VT_I4 kLongValue
#define PR_PARAM_VT_R4 kFloatValue
#define PR_PARAM_VT_BOOL kBoolValue
#define PR_PARAM_VT_BSTR kTextValue
// A property with a get and a put of the control's own.
#define PR_PROP(id, name, vt, getter, setter)                                  \
  {id, #name, DISPATCH_PROPERTYGET, vt, {}, zwin::ocx::get<getter>},           \
      {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, PR_PARAM_##vt, zwin::ocx::put<setter>},
// A read-only property: its put raises 383.
#define PR_RO(id, name, vt, getter)                                  \
  {id, #name, DISPATCH_PROPERTYGET, vt, {}, zwin::ocx::get<getter>}, \
      {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, PR_PARAM_##vt, put_read_only},
// A read-only list read by a short index.
#define PR_LIST(id, name, getter)                                            \
  {id, #name, DISPATCH_PROPERTYGET, VT_BSTR, kIndex, zwin::ocx::get<getter>}, \
      {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, kIndexedValue, put_read_only},
// Like the other property macros this makes two entries, the get and the put under one id, and
// ends in a comma, so its rows in kMembers have none of their own. The field is a template
// argument, which gives each field its own pair of functions.
#define PR_MEMBER(id, name, vt, field)                                      \
  {id, #name, DISPATCH_PROPERTYGET, vt, {}, &get_member<field, vt>},        \
      {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, PR_PARAM_##vt, &put_member<field, vt>},
// The printer-setting families.
#define PR_SHORT_SETTING(id, name, setting) \
  PR_PROP(id, name, VT_I2, &C::GetPrinterShort<setting>, &C::SetPrinterShort<setting>)
// A Cap property takes the same setting constant as the property it belongs to; only the getter
// differs.
#define PR_SHORT_CAP(id, name, setting) PR_RO(id, name, VT_I2, &C::GetPrinterShortCap<setting>)
#define PR_BOOL_SETTING(id, name, setting) \
  PR_PROP(id, name, VT_BOOL, &C::GetPrinterBool<setting>, &C::SetPrinterBool<setting>)
#define PR_BOOL_CAP(id, name, setting) PR_RO(id, name, VT_BOOL, &C::GetPrinterBoolCap<setting>)
#define PR_SCALE(id, name, setting) PR_PROP(id, name, VT_I2, &C::GetScale<setting>, &C::SetScale<setting>)
// clip 1 is the destination rectangle and 0 the source; field 1 is top, 2 left, 3 width and 4
// height, so DestRectWidth reads GetRect<1, 3>. The parentheses round the member pointers are
// needed, or the preprocessor would take the comma inside the angle brackets as a break between
// arguments.
#define PR_RECT(id, name, clip, field) PR_PROP(id, name, VT_R4, (&C::GetRect<clip, field>), (&C::SetRect<clip, field>))

// Ids 1 to 90 are properties with two entries each, 180 in all, and 91 and 92 are methods with
// one; the window handle and the About box follow with ids outside that run. Programs built
// against the control may hold these numbers, so a new member goes after 92 and the existing ones
// keep theirs.
constexpr MemberInfo kMembers[] = {
    PR_PROP(1, ProductVersion, VT_BSTR, &CZivraOcx::GetProductVersion, &CZivraOcx::SetProductVersion)
    PR_PROP(2, Action, VT_I2, &C::GetAction, &C::SetAction)
    PR_PROP(3, ActiveDialog, VT_I2, &C::GetActiveDialog, &C::SetActiveDialog)
    PR_PROP(4, AsyncInterval, VT_I2, &C::GetAsyncInterval, &C::SetAsyncInterval)
    PR_RO(5, Busy, VT_BOOL, &C::GetBusy)
    PR_SHORT_SETTING(6, Copies, ZVP_uCopies)
    PR_RO(7, CopiesMax, VT_I2, &C::GetCopiesMax)
    PR_SHORT_SETTING(8, Destination, ZVP_ufDst)
    PR_SHORT_CAP(9, DestinationCap, ZVP_ufDst)
    PR_PROP(10, DestUnits, VT_I2, &C::GetDestUnits, &C::SetDestUnits)
    PR_RECT(11, DestRectHeight, 1, 4)
    PR_RECT(12, DestRectWidth, 1, 3)
    PR_RECT(13, DestRectTop, 1, 1)
    PR_RECT(14, DestRectLeft, 1, 2)
    PR_PROP(15, DeviceMethod, VT_I2, &C::GetDeviceMethod, &C::SetDeviceMethod)
    PR_PROP(16, DialogResponse, VT_I2, &CZivraOcx::GetDialogResponse, &CZivraOcx::SetDialogResponse)
    PR_PROP(17, DialogTitle, VT_BSTR, &CZivraOcx::GetDialogTitle, &CZivraOcx::SetDialogTitle)
    PR_PROP(18, DocumentName, VT_BSTR, &C::GetDocumentName, &C::SetDocumentName)
    PR_PROP(19, Dpi, VT_I4, &C::GetPrinterLong<ZVP_dwfDpi>, &C::SetPrinterLong<ZVP_dwfDpi>)
    PR_RO(20, DpiCap, VT_I4, &C::GetPrinterLongCap<ZVP_dwfDpi>)
    PR_SHORT_SETTING(21, Duplex, ZVP_ufDuplex)
    PR_SHORT_CAP(22, DuplexCap, ZVP_ufDuplex)
    PR_PROP(23, FitHeight, VT_BOOL, &C::GetFitHeight, &C::SetFitHeight)
    PR_PROP(24, FitWidth, VT_BOOL, &C::GetFitWidth, &C::SetFitWidth)
    PR_BOOL_SETTING(25, GrayScale, ZVP_bGray)
    PR_BOOL_CAP(26, GrayScaleCap, ZVP_bGray)
    PR_MEMBER(27, IniFileName, VT_BSTR, &C::IniFileName)
    PR_MEMBER(28, IniSectionName, VT_BSTR, &C::IniSectionName)
    PR_PROP(29, IOCompression, VT_I4, &C::GetIOCompression, &C::SetIOCompression)
    PR_RO(30, IOCompressionCap, VT_I4, &C::GetIOCompressionCap)
    PR_RO(31, IODocCap, VT_BOOL, &C::GetIODocCap)
    PR_PROP(32, IOStgFlt, VT_BSTR, &C::GetIOStgFlt, &C::SetIOStgFlt)
    PR_LIST(33, IOStgFltCap, &C::GetIOStgFltCap)
    PR_RO(34, IOStgFltExt, VT_BSTR, &C::GetIOStgFltExt)
    PR_RO(35, IOStgFltFilter, VT_BSTR, &C::GetIOStgFltFilter)
    PR_PROP(36, IOWriteMode, VT_I2, &C::GetIOWriteMode, &C::SetIOWriteMode)
    PR_SHORT_SETTING(37, JogPosition, ZVP_ufJogPos)
    PR_SHORT_CAP(38, JogPositionCap, ZVP_ufJogPos)
    PR_PROP(39, Orientation, VT_I2, &C::GetOrientation, &C::SetOrientation)
    PR_RO(40, OrientationCap, VT_I2, &C::GetOrientationCap)
    PR_RO(41, PagesProcessed, VT_I2, &C::GetPagesProcessed)
    PR_RO(42, PaperHeight, VT_R4, &C::GetPaperHeight)
    PR_RO(43, PaperWidth, VT_R4, &C::GetPaperWidth)
    PR_PROP(44, PaperSizeUnits, VT_I2, &C::GetPaperSizeUnits, &C::SetPaperSizeUnits)
    PR_PROP(45, PaperSize, VT_I4, &C::GetPrinterLong<ZVP_dwfSize>, &C::SetPaperSize)
    PR_RO(46, PaperSizeCap, VT_I4, &C::GetPrinterLongCap<ZVP_dwfSize>)
    PR_RO(47, PaperTraySizeCap, VT_I4, &C::GetPaperTraySizeCap)
    PR_PROP(48, PEBitSex, VT_I2, &C::GetPEBitSex, &C::SetPEBitSex)
    PR_PROP(49, PEColor, VT_I2, &C::GetPEColor, &C::SetPEColor)
    PR_PROP(50, PEDescription, VT_BSTR, &C::GetPEDescription, &C::SetPEDescription)
    PR_PROP(51, PEEjectPage, VT_BOOL, &C::GetPEEjectPage, &C::SetPEEjectPage)
    PR_PROP(52, PEFileName, VT_BSTR, &C::GetPEFileName, &C::SetPEFileName)
    PR_PROP(53, PEPage, VT_I2, &C::GetPEPage, &C::SetPEPage)
    PR_RO(54, PEPageCount, VT_I2, &C::GetPEPageCount)
    PR_RO(55, PrintableAreaHeight, VT_I2, &C::GetPrintableAreaHeight)
    PR_RO(56, PrintableAreaWidth, VT_I2, &C::GetPrintableAreaWidth)
    PR_RO(57, PrintableAreaTop, VT_I2, &C::GetPrintableAreaTop)
    PR_RO(58, PrintableAreaLeft, VT_I2, &C::GetPrintableAreaLeft)
    PR_RO(59, PrintDC, VT_I4, &C::GetPrintDC)
    PR_PROP(60, PrinterName, VT_BSTR, &C::GetPrinterName, &C::SetPrinterName)
    PR_LIST(61, PrinterNameCap, &C::GetPrinterNameCap)
    PR_PROP(62, PrintToFile, VT_BOOL, &C::GetPrintToFile, &C::SetPrintToFile)
    PR_RO(63, PSBitSex, VT_BOOL, &C::GetPSBitSex)
    PR_RO(64, PSColor, VT_BOOL, &C::GetPSColor)
    PR_RO(65, PSDescription, VT_BSTR, &C::GetPSDescription)
    PR_PROP(66, PSFileName, VT_BSTR, &C::GetPSFileName, &C::SetPSFileName)
    PR_RO(67, PSIOCompression, VT_I4, &C::GetPSIOCompression)
    PR_RO(68, PSPageCount, VT_I2, &C::GetPSPageCount)
    PR_PROP(69, PSPage, VT_I2, &C::GetPSPage, &C::SetPSPage)
    PR_BOOL_SETTING(70, RGBColor, ZVP_bColor)
    PR_BOOL_CAP(71, RGBColorCap, ZVP_bColor)
    PR_PROP(72, Rotation, VT_I2, &C::GetRotation, &C::SetRotation)
    PR_PROP(73, YSaturate, VT_BOOL, &C::GetYSaturate, &C::SetYSaturate)
    PR_BOOL_CAP(74, YSaturateCap, ZVP_bHorzEmphasis)
    PR_PROP(75, XSaturate, VT_BOOL, &C::GetXSaturate, &C::SetXSaturate)
    PR_BOOL_CAP(76, XSaturateCap, ZVP_bVertEmphasis)
    PR_SCALE(77, ScaleHorzM, ZVD_nHorzScaleM)
    PR_SCALE(78, ScaleHorzN, ZVD_nHorzScaleN)
    PR_SCALE(79, ScaleVertM, ZVD_nVertScaleM)
    PR_SCALE(80, ScaleVertN, ZVD_nVertScaleN)
    PR_SHORT_SETTING(81, Source, ZVP_ufSrc)
    PR_SHORT_CAP(82, SourceCap, ZVP_ufSrc)
    PR_RECT(83, SourceRectHeight, 0, 4)
    PR_RECT(84, SourceRectWidth, 0, 3)
    PR_RECT(85, SourceRectTop, 0, 1)
    PR_RECT(86, SourceRectLeft, 0, 2)
    PR_PROP(87, SourceUnits, VT_I2, &C::GetSourceUnits, &C::SetSourceUnits)
    PR_PROP(88, Err, VT_I4, &C::GetErr, &C::SetErr)
    PR_PROP(89, Error, VT_BSTR, &C::GetError, &C::SetError)
    PR_MEMBER(90, hDCCreate, VT_BOOL, &C::hDCCreate)
    {91, "EngineSetSetting", DISPATCH_METHOD, VT_EMPTY, kSetSettingArgs, zwin::ocx::method<&CZivraOcx::EngineSetSetting>},
    {92, "EngineGetSetting", DISPATCH_METHOD, VT_VARIANT, kGetSettingArgs,
     zwin::ocx::method<&CZivraOcx::EngineGetSetting>},
    zwin::ocx::kStockHwnd,
    {DISPID_ABOUTBOX, "AboutBox", DISPATCH_METHOD, VT_EMPTY, {}, zwin::ocx::method<&C::AboutBox>},
};
// Stops the build when an id does not agree with its place in the table, instead of letting a call
// reach the wrong member at run time.
static_assert(zwin::ocx::ids_are_positions(kMembers));

// Both are passed by reference, so a handler can change the number and the text for the code that
// raised the event.
constexpr ParamInfo kErrorArgs[] = {{"nError", VT_I2 | VT_BYREF}, {"strError", VT_BSTR | VT_BYREF}};
// Events have no function here, since it is the container's handler that runs. Error is the one
// event with arguments. Handlers are bound by number, so the ids 1 to 8 must stay as they are.
constexpr MemberInfo kEvents[] = {
    {1, "BatchStart", DISPATCH_METHOD},   {2, "PageStart", DISPATCH_METHOD},
    {3, "PageEnd", DISPATCH_METHOD},      {4, "PageAnnotate", DISPATCH_METHOD},
    {5, "PageDone", DISPATCH_METHOD},     {6, "BatchEnd", DISPATCH_METHOD},
    {7, "Error", DISPATCH_METHOD, VT_EMPTY, kErrorArgs}, {8, "Idle", DISPATCH_METHOD},
};

}  // namespace

namespace zprint {

// Holds only a view of kMembers, which stays valid because the table has static lifetime.
const zwin::com::TypeDescription kDispatchType = {
    TKIND_DISPATCH, kDispatchId, "_DZPrnt", "Dispatch interface for Zprnt Control", 0,
    std::span<const MemberInfo>(kMembers, std::size(kMembers))};
const zwin::com::TypeDescription kEventType = {TKIND_DISPATCH, kEventsId, "_DZPrntEvents",
                                               "Event interface for Zprnt Control", 0, kEvents};

}  // namespace zprint

// Refers to a static object that the control's instances share, so the caller must not free it.
const zwin::com::TypeDescription& CZPrntCtrl::GetDispatchType() const { return zprint::kDispatchType; }
// Given as a pointer, which here is never null.
const zwin::com::TypeDescription* CZPrntCtrl::GetEventType() const { return &zprint::kEventType; }
