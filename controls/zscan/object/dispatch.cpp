// The scan control's dispatch interface _DZScan and event interface
// _DZScanEvents, made from dispatch_list.inc: the handlers of the plain
// entries keep their member under the entry's access rule.

#include <string>
#include <vector>

#include "object/scan_ctrl.h"
#include "object/zscan_types.h"
#include "settings/put_rules.h"

namespace {

using zscan::Access;
using zwin::com::Invocation;
using zwin::com::MemberInfo;
using zwin::com::ParamInfo;

// Builds the rows that connect a dispatch id with a handler, a get and a put for a property and
// one row for a method. The list file is expanded through ZS_ENTRY, whose type word picks the
// macro that writes the rows. The templates below take the field as a template argument, so that
// each instance has the plain signature a row needs. A handler gets the control as a void pointer,
// which control_of casts to COleControl before CZScanCtrl; skipping that step could give a wrong
// address. Plain handlers work on props, side handlers on SideSettings, and the others call
// methods of the control.
CZScanCtrl& control_of(void* object) { return *static_cast<CZScanCtrl*>(static_cast<COleControl*>(object)); }

template <auto Field, Access A, VARTYPE VT>
void get_field(void* object, Invocation& call) {
  CZScanCtrl& c = control_of(object);
  // Nothing is returned to look at, so a refusal has to come as an exception; it then leaves the
  // result unset.
  c.CheckGet(A);
  zwin::ocx::detail::to_variant(call.result(), VT, c.props.*Field);
  // Stamps the result with the type its row declares, whatever type the conversion left there.
  if (VT == VT_INT) call.result().vt = VT_INT;  // the same 32 bits
}

template <auto Field, Access A, VARTYPE VT, bool Modifies = true>
void put_field(void* object, Invocation& call) {
  CZScanCtrl& c = control_of(object);
  // Comes before the conversion, so a put that is not allowed is refused for that reason even when
  // its argument has the wrong type.
  c.CheckPut(A);
  using T = std::remove_cvref_t<decltype(c.props.*Field)>;
  // The argument is converted to the member's own C++ type; the row's VT plays no part here.
  T value = zwin::ocx::detail::from_variant<T>(call.arg(0));
  // Goes through StorePlain instead of a plain assignment, with the field as template argument, so
  // a single field can have a rule of its own. If it throws, the modified flag below is not
  // touched.
  zscan::StorePlain<Field>(c, std::move(value));
  if (Modifies) c.SetModifiedFlag();
}

// A read-only entry's put (and a list's).
void put_read_only(void*, Invocation&) { CZivraOcx::ThrowErrorId(ZGERRVBPROPERTYISREADONLY); }

// A device-side value of the side ScanSideMode chooses.
template <auto Pair, VARTYPE VT>
void get_side(void* object, Invocation& call) {
  CZScanCtrl& c = control_of(object);
  zwin::ocx::detail::to_variant(call.result(), VT, (c.SideSettings.*Pair)[c.Side()]);
}

// The side is looked up at the moment of the call, so one dispatch id reaches a different element
// after ScanSideMode changes. No access check is made in this pair of handlers.
template <auto Pair, VARTYPE VT>
void put_side(void* object, Invocation& call) {
  CZScanCtrl& c = control_of(object);
  LONG value = zwin::ocx::detail::from_variant<LONG>(call.arg(0));
  // Automation's true is -1; storing it as TRUE keeps a single form of true, so that the cache can
  // be compared with 1. Entries of other types keep their number.
  if (VT == VT_BOOL) value = value != 0 ? TRUE : FALSE;
  (c.SideSettings.*Pair)[c.Side()] = value;
  c.SetModifiedFlag();
}

// Pair names the measure, and the control's GetPicking works out the value; the cached member is
// not read here.
template <auto Pair>
void get_picking(void* object, Invocation& call) {
  CZScanCtrl& c = control_of(object);
  zwin::ocx::detail::to_variant(call.result(), VT_R4, c.GetPicking(Pair));
}

// Does nothing after the call, so a rule that concerns all four measures belongs in SetPicking.
template <auto Pair>
void put_picking(void* object, Invocation& call) {
  control_of(object).SetPicking(Pair, zwin::ocx::detail::from_variant<float>(call.arg(0)));
}

// Indexed lists are read by a 1-based short index; every one is read-only.
template <auto Field, Access A>
void get_indexed(void* object, Invocation& call) {
  CZScanCtrl& c = control_of(object);
  c.CheckGet(A);
  const std::vector<std::string>& list = c.props.*Field;
  // Read without a conversion: the argument must already be the VT_I2 that kIndex declares.
  const SHORT index = call.arg(0).iVal;
  // The test for less than 1 comes first, so a negative index never reaches the unsigned cast. A
  // list of three takes 1 to 3, and an empty list refuses every index.
  if (index < 1 || static_cast<size_t>(index) > list.size()) CZivraOcx::ThrowErrorId(CZivraOcx::MapZerrStatus(-158));
  zwin::ocx::detail::to_variant(call.result(), VT_BSTR, list[static_cast<size_t>(index - 1)]);
}

// There is no store after the check. The access given in the list must therefore be one that
// CheckPut refuses, or a put would end quietly without effect.
template <Access A>
void put_indexed(void* object, Invocation&) {
  control_of(object).CheckPut(A);
}

// Hidden members can still be called; the flag asks browsers not to show them.
constexpr WORD kHidden = FUNCFLAG_FHIDDEN;
// Marks a property as one that data binding can use and that asks its container before it changes.
constexpr WORD kBindable = FUNCFLAG_FBINDABLE | FUNCFLAG_FREQUESTEDIT;
// The list writes 0, HIDDEN or BINDABLE in its flags column, and pasting turns that word into one
// of these names. A new word needs a line here.
#define ZS_FLAGS_0 0
#define ZS_FLAGS_HIDDEN kHidden
#define ZS_FLAGS_BINDABLE kBindable

// The rows share these parameter lists. The type in a put's list has to agree with the type its
// get returns, as clients see both as one property.
constexpr ParamInfo kShortValue[] = {{"value", VT_I2}};
constexpr ParamInfo kLongValue[] = {{"value", VT_I4}};
// VT_INT is kept apart from VT_I4 because a type description tells the two apart, although both
// have 32 bits.
constexpr ParamInfo kIntValue[] = {{"value", VT_INT}};
constexpr ParamInfo kFloatValue[] = {{"value", VT_R4}};
constexpr ParamInfo kBoolValue[] = {{"value", VT_BOOL}};
constexpr ParamInfo kTextValue[] = {{"value", VT_BSTR}};
constexpr ParamInfo kIndex[] = {{"index", VT_I2}};
// The index stands before the new value, the order in which an indexed property put names its
// arguments.
constexpr ParamInfo kIndexedValue[] = {{"index", VT_I2}, {"value", VT_BSTR}};
constexpr ParamInfo kSetSettingArgs[] = {{"dwIdent", VT_I4}, {"dwIndex", VT_I4}, {"value", VT_VARIANT}};
constexpr ParamInfo kGetSettingArgs[] = {{"dwIdent", VT_I4}, {"dwIndex", VT_I4}};

// A plain entry: its get and its put.
#define ZS_PLAIN(id, name, access, flags, vt, param, modifies)                                                   \
  {id, #name, DISPATCH_PROPERTYGET, vt, {}, &get_field<&zscan::ScanProperties::name, Access::access, vt>,      \
   ZS_FLAGS_##flags},                                                                                            \
      {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, param,                                                         \
       &put_field<&zscan::ScanProperties::name, Access::access, vt, modifies>, ZS_FLAGS_##flags},
// This group fixes the variant type, the put's parameter and the modified flag for each type word,
// so that a list entry need not repeat them.
#define ZS_SHORT(id, name, access, flags) ZS_PLAIN(id, name, access, flags, VT_I2, kShortValue, true)
// Takes the modified flag from ZS_MODIFIES_ plus the name. An enum entry without such a define
// stops the build with an unknown name, so the choice cannot be forgotten.
#define ZS_ENUM(id, name, access, flags) ZS_PLAIN(id, name, access, flags, VT_I2, kShortValue, ZS_MODIFIES_##name)
#define ZS_LONG(id, name, access, flags) ZS_PLAIN(id, name, access, flags, VT_I4, kLongValue, true)
#define ZS_INT(id, name, access, flags) ZS_PLAIN(id, name, access, flags, VT_INT, kIntValue, true)
#define ZS_FLOAT(id, name, access, flags) ZS_PLAIN(id, name, access, flags, VT_R4, kFloatValue, true)
#define ZS_BOOL(id, name, access, flags) ZS_PLAIN(id, name, access, flags, VT_BOOL, kBoolValue, true)
#define ZS_BSTR(id, name, access, flags) ZS_PLAIN(id, name, access, flags, VT_BSTR, kTextValue, true)
// The get takes the index alone, the put the index and a text. The access rule goes to both
// handlers, the field only to the get, since the put stores nothing.
#define ZS_INDEXED(id, name, access, flags)                                                                      \
  {id, #name, DISPATCH_PROPERTYGET, VT_BSTR, kIndex, &get_indexed<&zscan::ScanProperties::name, Access::access>, \
   ZS_FLAGS_##flags},                                                                                            \
      {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, kIndexedValue, &put_indexed<Access::access>, ZS_FLAGS_##flags},
// HImageFormat's put leaves the modified flag alone.
#define ZS_MODIFIES_HImageFormat false
// A put of any entry from here to the end of the group sets the modified flag after the store.
#define ZS_MODIFIES_ActionResetMode true
#define ZS_MODIFIES_ActiveDialog true
#define ZS_MODIFIES_ActiveDevice true
#define ZS_MODIFIES_DeviceMethod true
#define ZS_MODIFIES_ScanSideMode true
#define ZS_MODIFIES_IOWriteMode true
#define ZS_MODIFIES_DeviceCache true
#define ZS_MODIFIES_DeviceRotate true
#define ZS_MODIFIES_PEBitSex true
#define ZS_MODIFIES_PEColor true
#define ZS_MODIFIES_FujitsuIPCDTCMode true
#define ZS_MODIFIES_FujitsuIPCEmphasis true
#define ZS_MODIFIES_FujitsuIPCVariance true
#define ZS_MODIFIES_FujitsuIPCPreset true
#define ZS_MODIFIES_FujitsuIPCGamma true
#define ZS_MODIFIES_FujitsuIPCDTCCurve true
#define ZS_MODIFIES_RicohIPGamma true
#define ZS_MODIFIES_RicohIPBackTrack true
#define ZS_MODIFIES_RicohIPMatrixSelect true
#define ZS_MODIFIES_RicohIPSPPixel true
#define ZS_MODIFIES_RicohIPChangeRateSense true
#define ZS_MODIFIES_RicohIPChangeRateAlgo true
#define ZS_MODIFIES_BHACEFunction true
#define ZS_MODIFIES_BHACESensitivity true
#define ZS_MODIFIES_KodakATPPreset true
#define ZS_MODIFIES_KodakATPImageFilter true
#define ZS_MODIFIES_KodakATPScreening true
#define ZS_MODIFIES_KodakATPNoiseFilter true

// Entries with handlers of their own.
#define ZS_ACCESSOR(id, name, vt, param, getter, putter, flags)                                              \
  {id, #name, DISPATCH_PROPERTYGET, vt, {}, zwin::ocx::get<getter>, flags},                                   \
      {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, param, zwin::ocx::put<putter>, flags},
// The access word is dropped here, so these rows apply no access rule by themselves; the method
// behind an entry must do it. The flags word is resolved at this point, and the macros below
// receive a ready value.
#define ZS_SPECIAL(id, name, access, flags) ZS_SPECIAL_##name(id, ZS_FLAGS_##flags)
#define ZS_SPECIAL_ProductVersion(id, flags) \
  ZS_ACCESSOR(id, ProductVersion, VT_BSTR, kTextValue, &CZivraOcx::GetProductVersion, &CZivraOcx::SetProductVersion, flags)
#define ZS_SPECIAL_Unit(id, flags) \
  ZS_ACCESSOR(id, Unit, VT_I2, kShortValue, &CZScanCtrl::GetUnit, &CZScanCtrl::SetUnit, flags)
// The put goes to OnSetAction, so this entry does not fit the Get and Set pattern that
// ZS_SELECTION and ZS_PAGE paste together.
#define ZS_SPECIAL_Action(id, flags) \
  ZS_ACCESSOR(id, Action, VT_I2, kShortValue, &CZScanCtrl::GetAction, &CZScanCtrl::OnSetAction, flags)
// The title's two methods belong to the base class CZivraOcx, as do those of ProductVersion and
// DialogResponse.
#define ZS_SPECIAL_DialogTitle(id, flags) \
  ZS_ACCESSOR(id, DialogTitle, VT_BSTR, kTextValue, &CZivraOcx::GetDialogTitle, &CZivraOcx::SetDialogTitle, flags)
#define ZS_SPECIAL_DialogResponse(id, flags)                                                                   \
  ZS_ACCESSOR(id, DialogResponse, VT_I2, kShortValue, &CZivraOcx::GetDialogResponse, &CZivraOcx::SetDialogResponse, \
              flags)
// The four companion entries stay VT_I4 because OnGetPredefinedValue answers a picked companion
// with that type.
#define ZS_SPECIAL_DisplayCtl1(id, flags) \
  ZS_ACCESSOR(id, DisplayCtl1, VT_I4, kLongValue, &CZScanCtrl::GetDisplayCtl1, &CZScanCtrl::SetDisplayCtl1, flags)
#define ZS_SPECIAL_DisplayCtl2(id, flags) \
  ZS_ACCESSOR(id, DisplayCtl2, VT_I4, kLongValue, &CZScanCtrl::GetDisplayCtl2, &CZScanCtrl::SetDisplayCtl2, flags)
#define ZS_SPECIAL_ImageProcCtl(id, flags) \
  ZS_ACCESSOR(id, ImageProcCtl, VT_I4, kLongValue, &CZScanCtrl::GetImageProcCtl, &CZScanCtrl::SetImageProcCtl, flags)
#define ZS_SPECIAL_FormProcCtl(id, flags) \
  ZS_ACCESSOR(id, FormProcCtl, VT_I4, kLongValue, &CZScanCtrl::GetFormProcCtl, &CZScanCtrl::SetFormProcCtl, flags)
#define ZS_SPECIAL_PrivateControlName(id, flags)                                                        \
  ZS_ACCESSOR(id, PrivateControlName, VT_BSTR, kTextValue, &CZScanCtrl::GetPrivateControlName,          \
              &CZScanCtrl::SetPrivateControlName, flags)
#define ZS_SPECIAL_PrivateDisconnect(id, flags)                                                                    \
  ZS_ACCESSOR(id, PrivateDisconnect, VT_I4, kLongValue, &CZScanCtrl::GetPrivateDisconnect,                         \
              &CZScanCtrl::SetPrivateDisconnect, flags)
#define ZS_SPECIAL_PrivateConnectNotify(id, flags)                                                                 \
  ZS_ACCESSOR(id, PrivateConnectNotify, VT_I4, kLongValue, &CZScanCtrl::GetPrivateConnectNotify,                   \
              &CZScanCtrl::SetPrivateConnectNotify, flags)
// The device selection.
#define ZS_SELECTION(id, name, flags) \
  ZS_ACCESSOR(id, name, VT_BSTR, kTextValue, &CZScanCtrl::Get##name, &CZScanCtrl::Set##name, flags)
// These five are texts on both ways in: OnGetPredefinedValue turns a picked list number into the
// text, so the setters receive a name and not a number.
#define ZS_SPECIAL_DeviceAlias(id, flags) ZS_SELECTION(id, DeviceAlias, flags)
#define ZS_SPECIAL_ScanMake(id, flags) ZS_SELECTION(id, ScanMake, flags)
#define ZS_SPECIAL_ScanModel(id, flags) ZS_SELECTION(id, ScanModel, flags)
#define ZS_SPECIAL_DeviceEngineMaster(id, flags) ZS_SELECTION(id, DeviceEngineMaster, flags)
#define ZS_SPECIAL_DeviceEngineSlave(id, flags) ZS_SELECTION(id, DeviceEngineSlave, flags)

// Read-only entries read at each access, and read-only lists.
#define ZS_READ_ONLY(id, name, vt, getter, flags) \
  {id, #name, DISPATCH_PROPERTYGET, vt, {}, zwin::ocx::get<getter>, flags}, \
      {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, ZS_PARAM_##vt, put_read_only, flags},
// ZS_READ_ONLY pastes the type onto ZS_PARAM_ to find the put's parameter list. The put row exists
// although it throws, so a client's assignment gets the read-only error.
#define ZS_PARAM_VT_BOOL kBoolValue
#define ZS_PARAM_VT_BSTR kTextValue
#define ZS_PARAM_VT_I4 kLongValue
#define ZS_PARAM_VT_R4 kFloatValue
// Differs from ZS_INDEXED in that a method of the control supplies the text, so checking the index
// is up to that method. The put throws without asking for an access rule.
#define ZS_LIST(id, name, getter, flags) \
  {id, #name, DISPATCH_PROPERTYGET, VT_BSTR, kIndex, zwin::ocx::get<getter>, flags}, \
      {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, kIndexedValue, put_read_only, flags},
// The value comes from a method at each read; no field of props is named in these rows.
#define ZS_SPECIAL_ScanBackCap(id, flags) ZS_READ_ONLY(id, ScanBackCap, VT_BOOL, &CZScanCtrl::GetScanBackCap, flags)
#define ZS_SPECIAL_DeviceRotateCap(id, flags) \
  ZS_READ_ONLY(id, DeviceRotateCap, VT_BOOL, &CZScanCtrl::GetDeviceRotateCap, flags)
#define ZS_SPECIAL_DeviceReserved(id, flags) \
  ZS_READ_ONLY(id, DeviceReserved, VT_BOOL, &CZScanCtrl::GetDeviceReserved, flags)
#define ZS_SPECIAL_ScanCustomRes(id, flags) \
  ZS_READ_ONLY(id, ScanCustomRes, VT_BSTR, &CZScanCtrl::GetScanCustomRes, flags)
#define ZS_SPECIAL_ScanSizeLength(id, flags) \
  ZS_READ_ONLY(id, ScanSizeLength, VT_R4, &CZScanCtrl::GetScanSizeLength, flags)
#define ZS_SPECIAL_ScanSizeWidth(id, flags) \
  ZS_READ_ONLY(id, ScanSizeWidth, VT_R4, &CZScanCtrl::GetScanSizeWidth, flags)
// Can be written, unlike its Cap entry below. The property browser shows the current value through
// the same getter.
#define ZS_SPECIAL_IOCompression(id, flags) \
  ZS_ACCESSOR(id, IOCompression, VT_I4, kLongValue, &CZScanCtrl::GetIOCompression, &CZScanCtrl::SetIOCompression, flags)
#define ZS_SPECIAL_IOCompressionCap(id, flags) \
  ZS_READ_ONLY(id, IOCompressionCap, VT_I4, &CZScanCtrl::GetIOCompressionCap, flags)
#define ZS_SPECIAL_IOStgFlt(id, flags) \
  ZS_ACCESSOR(id, IOStgFlt, VT_BSTR, kTextValue, &CZScanCtrl::GetIOStgFlt, &CZScanCtrl::SetIOStgFlt, flags)
#define ZS_SPECIAL_IODocCap(id, flags) ZS_READ_ONLY(id, IODocCap, VT_BOOL, &CZScanCtrl::GetIODocCap, flags)
#define ZS_SPECIAL_IOStgFltFilter(id, flags) \
  ZS_READ_ONLY(id, IOStgFltFilter, VT_BSTR, &CZScanCtrl::GetIOStgFltFilter, flags)
#define ZS_SPECIAL_IOStgFltExt(id, flags) \
  ZS_READ_ONLY(id, IOStgFltExt, VT_BSTR, &CZScanCtrl::GetIOStgFltExt, flags)
#define ZS_SPECIAL_IOStgFltCap(id, flags) ZS_LIST(id, IOStgFltCap, &CZScanCtrl::GetIOStgFltCap, flags)
#define ZS_SPECIAL_ScanMakeCap(id, flags) ZS_LIST(id, ScanMakeCap, &CZScanCtrl::GetScanMakeCap, flags)
#define ZS_SPECIAL_ScanModelCap(id, flags) ZS_LIST(id, ScanModelCap, &CZScanCtrl::GetScanModelCap, flags)
#define ZS_SPECIAL_DeviceEngineCap(id, flags) ZS_LIST(id, DeviceEngineCap, &CZScanCtrl::GetDeviceEngineCap, flags)
#define ZS_SPECIAL_DeviceEngineTypes(id, flags) \
  ZS_LIST(id, DeviceEngineTypes, &CZScanCtrl::GetDeviceEngineTypes, flags)
#define ZS_SPECIAL_DeviceScanCap(id, flags) ZS_LIST(id, DeviceScanCap, &CZScanCtrl::GetDeviceScanCap, flags)
#define ZS_SPECIAL_DeviceDiskCap(id, flags) ZS_LIST(id, DeviceDiskCap, &CZScanCtrl::GetDeviceDiskCap, flags)

// The device-side entries.
#define ZS_SIDE(id, name, vt, param, pair, flags) \
  {id, #name, DISPATCH_PROPERTYGET, vt, {}, &get_side<pair, vt>, flags}, \
      {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, param, &put_side<pair, vt>, flags},
// Uses VT_R4 for both rows, and hands the handlers the member pointer that tells the four measures
// apart.
#define ZS_PICKING(id, name, pair, flags) \
  {id, #name, DISPATCH_PROPERTYGET, VT_R4, {}, &get_picking<pair>, flags}, \
      {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, kFloatValue, &put_picking<pair>, flags},
// Has methods of its own for both directions instead of the ZS_SIDE pair.
#define ZS_SPECIAL_DeviceRotate(id, flags) \
  ZS_ACCESSOR(id, DeviceRotate, VT_I2, kShortValue, &CZScanCtrl::GetDeviceRotate, &CZScanCtrl::SetDeviceRotate, flags)
#define ZS_SPECIAL_DevicePickingRect(id, flags) \
  ZS_SIDE(id, DevicePickingRect, VT_BOOL, kBoolValue, &CZScanCtrl::SideCache::pick_rect, flags)
// The get reads the cached side value like ZS_SIDE, but the put calls a method. What put_side
// does, the forced TRUE or FALSE and the modified flag, is therefore not done by this row.
#define ZS_SPECIAL_DevicePickingPixels(id, flags)                                                               \
  {id, "DevicePickingPixels", DISPATCH_PROPERTYGET, VT_BOOL, {}, &get_side<&CZScanCtrl::SideCache::pick_pixels, VT_BOOL>, \
   flags},                                                                                                       \
      {id, "DevicePickingPixels", DISPATCH_PROPERTYPUT, VT_EMPTY, kBoolValue,                                  \
       zwin::ocx::put<&CZScanCtrl::SetDevicePickingPixels>, flags},
#define ZS_SPECIAL_DevicePickingTop(id, flags) ZS_PICKING(id, DevicePickingTop, &CZScanCtrl::SideCache::top, flags)
#define ZS_SPECIAL_DevicePickingLeft(id, flags) ZS_PICKING(id, DevicePickingLeft, &CZScanCtrl::SideCache::left, flags)
#define ZS_SPECIAL_DevicePickingWidth(id, flags) \
  ZS_PICKING(id, DevicePickingWidth, &CZScanCtrl::SideCache::width, flags)
#define ZS_SPECIAL_DevicePickingHeight(id, flags) \
  ZS_PICKING(id, DevicePickingHeight, &CZScanCtrl::SideCache::height, flags)
// As a VT_I4 entry it keeps the number it is given; the Checked and Enabled entries below are
// VT_BOOL and are stored as TRUE or FALSE.
#define ZS_SPECIAL_DeviceDelete(id, flags) \
  ZS_SIDE(id, DeviceDelete, VT_I4, kLongValue, &CZScanCtrl::SideCache::del, flags)
#define ZS_SPECIAL_DeviceDeleteChecked(id, flags) \
  ZS_SIDE(id, DeviceDeleteChecked, VT_BOOL, kBoolValue, &CZScanCtrl::SideCache::del_checked, flags)
#define ZS_SPECIAL_DeviceDeleteEnabled(id, flags) \
  ZS_SIDE(id, DeviceDeleteEnabled, VT_BOOL, kBoolValue, &CZScanCtrl::SideCache::del_enabled, flags)
// A method has one row and no put. It returns nothing, and its value is a VARIANT so that settings
// of different types fit.
#define ZS_SPECIAL_EngineSetSetting(id, flags) \
  {id, "EngineSetSetting", DISPATCH_METHOD, VT_EMPTY, kSetSettingArgs, zwin::ocx::method<&CZivraOcx::EngineSetSetting>, flags},
// Returns a VARIANT, as the type depends on the setting asked for.
#define ZS_SPECIAL_EngineGetSetting(id, flags) \
  {id, "EngineGetSetting", DISPATCH_METHOD, VT_VARIANT, kGetSettingArgs, zwin::ocx::method<&CZivraOcx::EngineGetSetting>, flags},

// The job actions and the page properties.
#define ZS_PAGE(id, name, vt, param, flags) \
  ZS_ACCESSOR(id, name, vt, param, &CZScanCtrl::Get##name, &CZScanCtrl::Set##name, flags)
// The getter's name is pasted from the entry's name, so a new read-only page property needs a
// CZScanCtrl method called Get plus that name.
#define ZS_PAGE_RO(id, name, vt, flags) \
  {id, #name, DISPATCH_PROPERTYGET, vt, {}, zwin::ocx::get<&CZScanCtrl::Get##name>, flags}, \
      {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, ZS_PARAM_##vt, put_read_only, flags},
// Defined after ZS_READ_ONLY but still in time, because macros are expanded where the list is
// included, further down.
#define ZS_PARAM_VT_I2 kShortValue
// PSFileName, PSPage, PSHImage, PEFileName and PEPage can be written; the page entries after them
// refuse a put.
#define ZS_SPECIAL_PSFileName(id, flags) ZS_PAGE(id, PSFileName, VT_BSTR, kTextValue, flags)
#define ZS_SPECIAL_PSPage(id, flags) ZS_PAGE(id, PSPage, VT_I2, kShortValue, flags)
#define ZS_SPECIAL_PSHImage(id, flags) ZS_PAGE(id, PSHImage, VT_I4, kLongValue, flags)
#define ZS_SPECIAL_PEFileName(id, flags) ZS_PAGE(id, PEFileName, VT_BSTR, kTextValue, flags)
#define ZS_SPECIAL_PEPage(id, flags) ZS_PAGE(id, PEPage, VT_I2, kShortValue, flags)
#define ZS_SPECIAL_PSPageCount(id, flags) ZS_PAGE_RO(id, PSPageCount, VT_I2, flags)
#define ZS_SPECIAL_PSIOCompression(id, flags) ZS_PAGE_RO(id, PSIOCompression, VT_I4, flags)
#define ZS_SPECIAL_PSBitSex(id, flags) ZS_PAGE_RO(id, PSBitSex, VT_BOOL, flags)
#define ZS_SPECIAL_PSColor(id, flags) ZS_PAGE_RO(id, PSColor, VT_BOOL, flags)
#define ZS_SPECIAL_PSDescription(id, flags) ZS_PAGE_RO(id, PSDescription, VT_BSTR, flags)
#define ZS_SPECIAL_PSColorMode(id, flags) ZS_PAGE_RO(id, PSColorMode, VT_I4, flags)
#define ZS_SPECIAL_PSHorizontalDpi(id, flags) ZS_PAGE_RO(id, PSHorizontalDpi, VT_I4, flags)
#define ZS_SPECIAL_PSVerticalDpi(id, flags) ZS_PAGE_RO(id, PSVerticalDpi, VT_I4, flags)
#define ZS_SPECIAL_PEPageCount(id, flags) ZS_PAGE_RO(id, PEPageCount, VT_I2, flags)
#define ZS_SPECIAL_PEHorizontalDpi(id, flags) ZS_PAGE_RO(id, PEHorizontalDpi, VT_I4, flags)
#define ZS_SPECIAL_PEVerticalDpi(id, flags) ZS_PAGE_RO(id, PEVerticalDpi, VT_I4, flags)
#define ZS_SPECIAL_PEColorMode(id, flags) ZS_PAGE_RO(id, PEColorMode, VT_I4, flags)
#define ZS_SPECIAL_PEDocumentCount(id, flags) ZS_PAGE_RO(id, PEDocumentCount, VT_I4, flags)
#define ZS_SPECIAL_PERollNumber(id, flags) ZS_PAGE_RO(id, PERollNumber, VT_I4, flags)
#define ZS_SPECIAL_PEImageAddress(id, flags) ZS_PAGE_RO(id, PEImageAddress, VT_BSTR, flags)
// Read-only, while its counterpart PSHImage takes a put.
#define ZS_SPECIAL_PEHImage(id, flags) ZS_PAGE_RO(id, PEHImage, VT_I4, flags)

// Passes the entry on without its type word, which has become part of the macro's name. The row
// macros end in a comma, so entries in the list need none between them.
#define ZS_ENTRY(id, name, type, access, flags) ZS_##type(id, name, access, flags)
// The list comes first; the stock window handle and the About box are added by hand and have no
// entry in it.
constexpr MemberInfo kMembers[] = {
#include "object/dispatch_list.inc"
    zwin::ocx::kStockHwnd,
    {DISPID_ABOUTBOX, "AboutBox", DISPATCH_METHOD, VT_EMPTY, {}, zwin::ocx::method<&CZScanCtrl::AboutBox>},
};
#undef ZS_ENTRY
// Checked while compiling and over the whole table, added rows included, so an id that breaks the
// rule stops the build.
static_assert(zwin::ocx::ids_are_positions(kMembers));

// Expands the list a second time with ZS_ENTRY as an increment. The size of kMembers would not do:
// a property takes two rows there, and two members come from outside the list.
constexpr size_t entry_count() {
  size_t n = 0;
#define ZS_ENTRY(id, name, type, access, flags) ++n;
#include "object/dispatch_list.inc"
#undef ZS_ENTRY
  return n;
}
// An entry added or removed needs this number changed too, so the interface cannot grow or shrink
// unnoticed.
static_assert(entry_count() == 189);

// Both arguments are passed by reference, so a host's handler can write to them.
constexpr ParamInfo kStatusArgs[] = {{"nStatus", VT_I2 | VT_BYREF}, {"strStatus", VT_BSTR | VT_BYREF}};
constexpr ParamInfo kErrorArgs[] = {{"nError", VT_I2 | VT_BYREF}, {"strError", VT_BSTR | VT_BYREF}};
// Hosts connect to events by these ids, so a number must keep its event. The order is not the
// whole firing order: the poll fires PageEnd, then PageAnnotate when hDCCreate is set, PageDone in
// a later pass, and BatchEnd when the job ends.
constexpr MemberInfo kEvents[] = {
    {1, "BatchStart", DISPATCH_METHOD},
    {2, "BatchEnd", DISPATCH_METHOD},
    {3, "PageStart", DISPATCH_METHOD},
    {4, "PageEnd", DISPATCH_METHOD},
    {5, "PageAnnotate", DISPATCH_METHOD},
    {6, "PageDone", DISPATCH_METHOD, VT_EMPTY, kStatusArgs},
    {7, "Error", DISPATCH_METHOD, VT_EMPTY, kErrorArgs},
    {8, "Idle", DISPATCH_METHOD},
};

}  // namespace

namespace zscan {

// The type-library tables without the stock hWnd.
const zwin::com::TypeDescription kDispatchType = {
    TKIND_DISPATCH, kDispatchId, "_DZScan", "Dispatch interface for ZScan Control", 0,
    std::span<const MemberInfo>(kMembers, std::size(kMembers))};
// Takes the event table whole, while the dispatch type above leaves out a row of its own.
const zwin::com::TypeDescription kEventType = {TKIND_DISPATCH, kEventsId, "_DZScanEvents",
                                               "Event interface for ZScan Control", 0, kEvents};

}  // namespace zscan

// Both functions hand out objects of static lifetime, so the caller has nothing to free.
const zwin::com::TypeDescription& CZScanCtrl::GetDispatchType() const { return zscan::kDispatchType; }
const zwin::com::TypeDescription* CZScanCtrl::GetEventType() const { return &zscan::kEventType; }
