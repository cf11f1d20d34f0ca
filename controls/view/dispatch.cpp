// The view control's dispatch interface _DZView and event interface
// _DZViewEvents, made from dispatch_list.inc: one list feeds the dispatch
// map and the type library's table (which spells id 5 "FontStrikeThru").

#include <array>
#include <string_view>

#include "view_ctrl.h"
#include "view_types.h"

namespace {

using zwin::com::Invocation;
using zwin::com::MemberInfo;
using zwin::com::ParamInfo;

// Builds the tables through which a host reaches the view control's properties, methods and events
// by id. A call brings the object as a void pointer with an Invocation; small handler templates
// recover the control and read or write a field or call an accessor. Macros choose the handlers by
// the kind of each list entry, and compile-time checks guard the ids and the entry count. A second
// table, copied from the first, serves type information with one name respelled. The pointer holds
// a COleControl, so the cast goes through that type before going down to the control.
CZViewCtrl& control_of(void* object) { return *static_cast<CZViewCtrl*>(static_cast<COleControl*>(object)); }

// The flag is set only after the setter returns, so a setter that throws does not mark the control
// as changed.
template <auto F, bool Modifies>
void put_accessor(void* object, Invocation& call) {
  zwin::ocx::put<F>(object, call);
  if (Modifies) control_of(object).SetModifiedFlag();
}

// Read-only properties still get a put entry with this handler, so the host receives the specific
// read-only error whatever value it passes.
void put_read_only(void*, Invocation&) { CZivraOcx::ThrowErrorId(ZGERRVBPROPERTYISREADONLY); }

template <auto Field, VARTYPE VT, bool RunTime>
void get_member(void* object, Invocation& call) {
  CZViewCtrl& c = control_of(object);
  // Comes before the field is read, so a run-time property gives the error instead of a value when
  // the check fails.
  if (RunTime) c.ThrowIfNoShow();
  zwin::ocx::detail::to_variant(call.result(), VT, c.*Field);
}

template <auto Field, bool Modifies>
void put_member(void* object, Invocation& call) {
  CZViewCtrl& c = control_of(object);
  using T = std::remove_cvref_t<decltype(c.*Field)>;
  // The value is converted to the field's own type before the assignment, so a conversion that
  // throws leaves the field and the modified flag as they were.
  c.*Field = zwin::ocx::detail::from_variant<T>(call.arg(0));
  if (Modifies) c.SetModifiedFlag();
}

constexpr WORD kHidden = FUNCFLAG_FHIDDEN;
// The list's flags column is pasted onto ZV_FLAGS_, so each word used there needs a macro of that
// name.
#define ZV_FLAGS_0 0
#define ZV_FLAGS_HIDDEN kHidden

constexpr ParamInfo kShortValue[] = {{"value", VT_I2}};
constexpr ParamInfo kLongValue[] = {{"value", VT_I4}};
constexpr ParamInfo kColourValue[] = {{"value", VT_UI4}};
constexpr ParamInfo kFloatValue[] = {{"value", VT_R4}};
constexpr ParamInfo kBoolValue[] = {{"value", VT_BOOL}};
constexpr ParamInfo kTextValue[] = {{"value", VT_BSTR}};
constexpr ParamInfo kSetSettingArgs[] = {{"dwIdent", VT_I4}, {"dwIndex", VT_I4}, {"value", VT_VARIANT}};
constexpr ParamInfo kGetSettingArgs[] = {{"dwIdent", VT_I4}, {"dwIndex", VT_I4}};
// ZV_PUT pastes the type from the list onto ZV_PARAM_, which picks the parameter table. A property
// of a further type needs its table and its macro here, or the list will not compile.
#define ZV_PARAM_VT_I2 kShortValue
#define ZV_PARAM_VT_I4 kLongValue
#define ZV_PARAM_VT_UI4 kColourValue
#define ZV_PARAM_VT_R4 kFloatValue
#define ZV_PARAM_VT_BOOL kBoolValue
#define ZV_PARAM_VT_BSTR kTextValue

// A put returns nothing and takes one value, while a get returns the type and takes none. The
// trailing commas let the entries follow one another in the array.
#define ZV_PUT(id, name, vt, handler, flags) \
  {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, ZV_PARAM_##vt, handler, ZV_FLAGS_##flags},
#define ZV_GET(id, name, vt, handler, flags) {id, #name, DISPATCH_PROPERTYGET, vt, {}, handler, ZV_FLAGS_##flags},

// The parentheses around the put handler keep the comma between its template arguments from
// splitting it into two macro arguments.
#define ZV_KIND_ACC(id, name, vt, flags, mod)                                 \
  ZV_GET(id, name, vt, zwin::ocx::get<&CZViewCtrl::Get##name>, flags)         \
  ZV_PUT(id, name, vt, (&put_accessor<&CZViewCtrl::Set##name, mod>), flags)
#define ZV_KIND_RO(id, name, vt, flags, mod)                          \
  ZV_GET(id, name, vt, zwin::ocx::get<&CZViewCtrl::Get##name>, flags) \
  ZV_PUT(id, name, vt, put_read_only, flags)
#define ZV_KIND_MEMBER(id, name, vt, flags, mod)                            \
  ZV_GET(id, name, vt, (&get_member<&CZViewCtrl::name, vt, false>), flags) \
  ZV_PUT(id, name, vt, (&put_member<&CZViewCtrl::name, mod>), flags)
// Differs from ZV_KIND_MEMBER only in the get, which calls ThrowIfNoShow() first; the put is not
// restricted.
#define ZV_KIND_RUN(id, name, vt, flags, mod)                              \
  ZV_GET(id, name, vt, (&get_member<&CZViewCtrl::name, vt, true>), flags) \
  ZV_PUT(id, name, vt, (&put_member<&CZViewCtrl::name, mod>), flags)
// The mod column has no effect for this kind: the put goes straight to the base class setter, and
// no modified flag is set here.
#define ZV_KIND_BASE(id, name, vt, flags, mod)                       \
  ZV_GET(id, name, vt, zwin::ocx::get<&CZivraOcx::Get##name>, flags) \
  ZV_PUT(id, name, vt, zwin::ocx::put<&CZivraOcx::Set##name>, flags)
// Methods differ in parameters and result, so each needs its own ZV_METHOD_ macro; the list's vt,
// flags and mod columns are ignored.
#define ZV_KIND_METHOD(id, name, vt, flags, mod) ZV_METHOD_##name(id)
#define ZV_METHOD_Clear(id) {id, "Clear", DISPATCH_METHOD, VT_EMPTY, {}, zwin::ocx::method<&CZViewCtrl::Clear>},
#define ZV_METHOD_EngineSetSetting(id)                       \
  {id, "EngineSetSetting", DISPATCH_METHOD, VT_EMPTY, kSetSettingArgs, \
   zwin::ocx::method<&CZivraOcx::EngineSetSetting>},
#define ZV_METHOD_EngineGetSetting(id)                         \
  {id, "EngineGetSetting", DISPATCH_METHOD, VT_VARIANT, kGetSettingArgs, \
   zwin::ocx::method<&CZivraOcx::EngineGetSetting>},

#define ZV_ENTRY(id, name, kind, vt, flags, mod) ZV_KIND_##kind(id, name, vt, flags, mod)
// ZV_ENTRY must be defined before the include, since the list consists of its uses. A property
// gives two rows, get and put, and a method one.
constexpr MemberInfo kMembers[] = {
#include "dispatch_list.inc"
    zwin::ocx::kStockBackColorGet,
    zwin::ocx::kStockBackColorPut,
    zwin::ocx::kStockBorderStyleGet,
    zwin::ocx::kStockBorderStylePut,
    zwin::ocx::kStockEnabledGet,
    zwin::ocx::kStockEnabledPut,
    zwin::ocx::kStockHwnd,
    zwin::ocx::kStockFontGet,
    zwin::ocx::kStockFontPut,
    zwin::ocx::kStockFontPutRef,
    zwin::ocx::kStockRefresh,
    {DISPID_ABOUTBOX, "AboutBox", DISPATCH_METHOD, VT_EMPTY, {}, zwin::ocx::method<&CZViewCtrl::AboutBox>},
};
#undef ZV_ENTRY
// Stops the build when the ids and the order of the table disagree, so a new entry has to go into
// the list at its right place.
static_assert(zwin::ocx::ids_are_positions(kMembers));

// Includes the list again with ZV_ENTRY meaning one increment, so it counts list entries, not
// table rows: a property counts once although it has a get and a put.
constexpr size_t entry_count() {
  size_t n = 0;
#define ZV_ENTRY(id, name, kind, vt, flags, mod) ++n;
#include "dispatch_list.inc"
#undef ZV_ENTRY
  return n;
}
// Adding or removing a list entry means changing this number too, which catches an accidental edit
// of the list.
static_assert(entry_count() == 91);

// The type library's table: the same members, id 5 spelled as the library
// spells it.
constexpr auto library_members() {
  std::array<MemberInfo, std::size(kMembers)> members{};
  for (size_t i = 0; i < members.size(); ++i) {
    members[i] = kMembers[i];
    // Compared as text, since equal literals need not share an address. Only the copy's name
    // pointer changes, so kMembers keeps its own spelling.
    if (std::string_view(members[i].name) == "FontStrikethru") members[i].name = "FontStrikeThru";
  }
  return members;
}
constexpr auto kLibraryMembers = library_members();

// The event arguments go by reference, so a listener can change the value that the control passed.
constexpr ParamInfo kCancelArgs[] = {{"bCancel", VT_I2 | VT_BYREF}};
constexpr ParamInfo kPointArgs[] = {{"X", VT_I2 | VT_BYREF}, {"Y", VT_I2 | VT_BYREF}};
constexpr MemberInfo kEvents[] = {
    {zview::kPaint, "Paint", DISPATCH_METHOD},
    {zview::kResize, "Resize", DISPATCH_METHOD},
    {zview::kDisplayChange, "DisplayChange", DISPATCH_METHOD},
    {zview::kPrepaint, "Prepaint", DISPATCH_METHOD},
    {zview::kZoneMove, "ZoneMove", DISPATCH_METHOD},
    {zview::kZoneResize, "ZoneResize", DISPATCH_METHOD},
    {zview::kZoneCreate, "ZoneCreate", DISPATCH_METHOD},
    {zview::kZoneDelete, "ZoneDelete", DISPATCH_METHOD},
    {zview::kZoneClick, "ZoneClick", DISPATCH_METHOD},
    {zview::kZonePreDelete, "ZonePreDelete", DISPATCH_METHOD, VT_EMPTY, kCancelArgs},
    {zview::kZoneDblClick, "ZoneDblClick", DISPATCH_METHOD},
    {zview::kMouseMoveActual, "MouseMoveActual", DISPATCH_METHOD, VT_EMPTY, kPointArgs},
    zwin::ocx::kStockClick,
    zwin::ocx::kStockDblClick,
    zwin::ocx::kStockKeyDown,
    zwin::ocx::kStockKeyPress,
    zwin::ocx::kStockKeyUp,
    zwin::ocx::kStockMouseDown,
    zwin::ocx::kStockMouseMove,
    zwin::ocx::kStockMouseUp,
};

}  // namespace

namespace zview {

const zwin::com::TypeDescription kDispatchType = {
    TKIND_DISPATCH, kDispatchId, "_DZView", "Dispatch interface for ZView Control", 0,
    std::span<const MemberInfo>(kMembers, std::size(kMembers))};
// Shares its id and name with kDispatchType, but spans kLibraryMembers; the array is static, so
// the span stays valid.
const zwin::com::TypeDescription kLibraryDispatchType = {
    TKIND_DISPATCH, kDispatchId, "_DZView", "Dispatch interface for ZView Control", 0,
    std::span<const MemberInfo>(kLibraryMembers.data(), kLibraryMembers.size())};
const zwin::com::TypeDescription kEventType = {TKIND_DISPATCH, kEventsId, "_DZViewEvents",
                                               "Event interface for ZView Control", 0, kEvents};

}  // namespace zview

const zwin::com::TypeDescription& CZViewCtrl::GetDispatchType() const { return zview::kDispatchType; }
const zwin::com::TypeDescription* CZViewCtrl::GetEventType() const { return &zview::kEventType; }

// There is one type description, so any index but 0 is refused. The result is cleared first, so a
// failing call leaves the caller with null and not a stale pointer, and a missing type info
// becomes E_FAIL.
STDMETHODIMP CZViewCtrl::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  if (index != 0) return DISP_E_BADINDEX;
  *info = zwin::com::type_info(GetTypeLibrary(), zview::kLibraryDispatchType);
  return *info != nullptr ? S_OK : E_FAIL;
}
