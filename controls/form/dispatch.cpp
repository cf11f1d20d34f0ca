// The form control's dispatch interface _DZForm and event interface
// _DZFormEvents (no events). The list of the 43 entries (dispatch_list.inc)
// feeds both the dispatch map and the type library.

#include "form_ctrl.h"
#include "form_types.h"
#include "win/ocx/dispatch_map.h"

namespace {

using zwin::com::Invocation;
using zwin::com::MemberInfo;
using zwin::com::ParamInfo;
using C = CZFormCtrl;

// Turns one list of properties into the records that serve both calls and the type library.
// FM_ENTRY picks a macro by the entry's kind, which writes a get and a put record with their
// handlers. A handler receives the control as a void pointer, which control_of casts back through
// COleControl, the base the pointer stands for, before it reaches the derived class. The records
// end in kDispatchType, which CZFormCtrl returns from GetDispatchType.
CZFormCtrl& control_of(void* object) { return *static_cast<CZFormCtrl*>(static_cast<COleControl*>(object)); }

// Read-only properties still have a put record, so an assignment raises this error id from the
// control.
void put_read_only(void*, Invocation&) { CZivraOcx::ThrowErrorId(ZGERRVBPROPERTYISREADONLY); }

// For string properties without an accessor of their own. The field is a template argument, so
// each field gets a plain function that fits the handler's signature.
template <auto Field>
void get_member(void* object, Invocation& call) {
  zwin::ocx::detail::to_variant(call.result(), VT_BSTR, control_of(object).*Field);
}
template <auto Field>
void put_member(void* object, Invocation& call) {
  CZFormCtrl& c = control_of(object);
  // No check is made on the text. A conversion that throws leaves both the field and the modified
  // flag as they were.
  c.*Field = zwin::ocx::detail::from_variant<std::string>(call.arg(0));
  c.SetModifiedFlag();
}

constexpr WORD kHidden = FUNCFLAG_FHIDDEN;
// The list writes 0 or HIDDEN, and pasting it onto FM_FLAGS_ selects the value.
#define FM_FLAGS_0 0
#define FM_FLAGS_HIDDEN kHidden

constexpr ParamInfo kShortValue[] = {{"value", VT_I2}};
constexpr ParamInfo kLongValue[] = {{"value", VT_I4}};
constexpr ParamInfo kFloatValue[] = {{"value", VT_R4}};
constexpr ParamInfo kBoolValue[] = {{"value", VT_BOOL}};
constexpr ParamInfo kTextValue[] = {{"value", VT_BSTR}};
constexpr ParamInfo kIndex[] = {{"index", VT_I2}};
// The index comes first because a property put passes the new value as its last argument.
constexpr ParamInfo kIndexedShort[] = {{"index", VT_I2}, {"value", VT_I2}};
constexpr ParamInfo kIndexedFloat[] = {{"index", VT_I2}, {"value", VT_R4}};
constexpr ParamInfo kIndexedText[] = {{"index", VT_I2}, {"value", VT_BSTR}};
// The type's name is pasted onto FM_PARAM_ or FM_INDEXED_, so a type without a line here does not
// compile.
#define FM_PARAM_VT_I2 kShortValue
#define FM_PARAM_VT_I4 kLongValue
#define FM_PARAM_VT_R4 kFloatValue
#define FM_PARAM_VT_BOOL kBoolValue
#define FM_PARAM_VT_BSTR kTextValue
#define FM_INDEXED_VT_I2 kIndexedShort
#define FM_INDEXED_VT_R4 kIndexedFloat
#define FM_INDEXED_VT_BSTR kIndexedText

#define FM_GET(id, name, vt, handler, flags) {id, #name, DISPATCH_PROPERTYGET, vt, {}, handler, FM_FLAGS_##flags},
#define FM_PUT(id, name, vt, handler, flags) \
  {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, FM_PARAM_##vt, handler, FM_FLAGS_##flags},

#define FM_KIND_ACC(id, name, vt, flags, args)           \
  FM_GET(id, name, vt, zwin::ocx::get<&C::Get##name>, flags) \
  FM_PUT(id, name, vt, zwin::ocx::put<&C::Set##name>, flags)
#define FM_KIND_RO(id, name, vt, flags, args)            \
  FM_GET(id, name, vt, zwin::ocx::get<&C::Get##name>, flags) \
  FM_PUT(id, name, vt, put_read_only, flags)
#define FM_KIND_MEMBER(id, name, vt, flags, args)        \
  FM_GET(id, name, vt, &get_member<&C::name>, flags)       \
  FM_PUT(id, name, vt, &put_member<&C::name>, flags)
#define FM_KIND_BASE(id, name, vt, flags, args)                  \
  FM_GET(id, name, vt, zwin::ocx::get<&CZivraOcx::Get##name>, flags) \
  FM_PUT(id, name, vt, zwin::ocx::put<&CZivraOcx::Set##name>, flags)
// Strips the parentheses from args: the pair travels through the macros as one argument (a, b) and
// opens into a, b only inside the template brackets.
#define FM_SETTING_IDS(setting, cap) setting, cap
#define FM_KIND_SETTING(id, name, vt, flags, args) FM_SETTING_##vt(id, name, flags, args)
// The handler stands in parentheses because the comma between its template arguments would
// otherwise split it into two macro arguments.
#define FM_SETTING_VT_BOOL(id, name, flags, args)                                               \
  FM_GET(id, name, VT_BOOL, (zwin::ocx::get<&C::GetRecognitionBool<FM_SETTING_IDS args>>), flags) \
  FM_PUT(id, name, VT_BOOL, (zwin::ocx::put<&C::SetRecognitionBool<FM_SETTING_IDS args>>), flags)
#define FM_SETTING_VT_I4(id, name, flags, args)                                             \
  FM_GET(id, name, VT_I4, (zwin::ocx::get<&C::GetRecognition<FM_SETTING_IDS args>>), flags) \
  FM_PUT(id, name, VT_I4, (zwin::ocx::put<&C::SetRecognition<FM_SETTING_IDS args>>), flags)
// Written out instead of using FM_GET and FM_PUT, because the get takes an index, which FM_GET has
// no place for.
#define FM_KIND_INDEXED(id, name, vt, flags, args)                                                      \
  {id, #name, DISPATCH_PROPERTYGET, vt, kIndex, zwin::ocx::get<&C::Get##name>, FM_FLAGS_##flags},       \
      {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, FM_INDEXED_##vt, put_read_only, FM_FLAGS_##flags},
// Both directions raise ZGERROBSOLETE, but the name stays in the type library.
#define FM_KIND_OBSOLETE(id, name, vt, flags, args)          \
  FM_GET(id, name, vt, zwin::ocx::get<&C::GetObsoleteRunTime>, flags) \
  FM_PUT(id, name, vt, zwin::ocx::put<&C::SetObsolete>, flags)

#define FM_ENTRY(id, name, kind, vt, flags, args) FM_KIND_##kind(id, name, vt, flags, args)
// Every kind writes two records, so 43 entries give 86, and the window handle and AboutBox make
// 88.
constexpr MemberInfo kMembers[] = {
#include "dispatch_list.inc"
    zwin::ocx::kStockHwnd,
    {DISPID_ABOUTBOX, "AboutBox", DISPATCH_METHOD, VT_EMPTY, {}, zwin::ocx::method<&C::AboutBox>},
};
#undef FM_ENTRY
static_assert(zwin::ocx::ids_are_positions(kMembers));

// Reads the list again with FM_ENTRY as a counter, so it counts entries and not records.
constexpr size_t entry_count() {
  size_t n = 0;
#define FM_ENTRY(id, name, kind, vt, flags, args) ++n;
#include "dispatch_list.inc"
#undef FM_ENTRY
  return n;
}
static_assert(entry_count() == 43);

}  // namespace

namespace zform {

const zwin::com::TypeDescription kDispatchType = {
    TKIND_DISPATCH, kDispatchId, "_DZForm", "Dispatch interface for ZForm Control", 0,
    std::span<const MemberInfo>(kMembers, std::size(kMembers))};
const zwin::com::TypeDescription kEventType = {TKIND_DISPATCH, kEventsId, "_DZFormEvents",
                                               "Event interface for ZForm Control", 0, {}};

}  // namespace zform

const zwin::com::TypeDescription& CZFormCtrl::GetDispatchType() const { return zform::kDispatchType; }
const zwin::com::TypeDescription* CZFormCtrl::GetEventType() const { return &zform::kEventType; }
