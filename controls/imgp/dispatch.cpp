// The image-processing control's dispatch interface _DZImgp and event
// interface _DZImgpEvents, made from dispatch_list.inc: the one list of the
// 167 entries feeds the dispatch map and the type library.

#include <string>

#include "imgp_ctrl.h"
#include "imgp_types.h"
#include "win/ocx/dispatch_map.h"

namespace {

using zwin::com::Invocation;
using zwin::com::MemberInfo;
using zwin::com::ParamInfo;
using C = CZImgpCtrl;

// The void pointer must have been made from a COleControl pointer. Going back through that same
// type lets the compiler adjust the address if the base is not at the start of the object.
C& control_of(void* object) { return *static_cast<C*>(static_cast<COleControl*>(object)); }

// The field is a template argument, so each instantiation is a plain function that fits the
// handler column of the table.
template <auto Field, VARTYPE VT>
void get_member(void* object, Invocation& call) {
  zwin::ocx::detail::to_variant(call.result(), VT, control_of(object).*Field);
}
template <auto Field>
void put_member(void* object, Invocation& call) {
  C& c = control_of(object);
  using T = std::remove_cvref_t<decltype(c.*Field)>;
  // The variant is converted to the field's own type; decltype gives a reference here, which is
  // why T strips it. The value is stored without a range check, so a property that needs one has
  // to go through a setter. If the conversion throws, neither the field nor the modified flag
  // changes.
  c.*Field = zwin::ocx::detail::from_variant<T>(call.arg(0));
  c.SetModifiedFlag();
}

// Read-only properties still get a put row with this handler, so writing one raises the read-only
// error.
void put_read_only(void*, Invocation&) { CZivraOcx::ThrowErrorId(ZGERRVBPROPERTYISREADONLY); }

constexpr WORD kHidden = FUNCFLAG_FHIDDEN;
// The last argument of a list entry, 0 or HIDDEN, is pasted onto ZI_FLAGS_ to pick one of these.
#define ZI_FLAGS_0 0
#define ZI_FLAGS_HIDDEN kHidden

constexpr ParamInfo kShortValue[] = {{"value", VT_I2}};
constexpr ParamInfo kLongValue[] = {{"value", VT_I4}};
constexpr ParamInfo kFloatValue[] = {{"value", VT_R4}};
constexpr ParamInfo kBoolValue[] = {{"value", VT_BOOL}};
constexpr ParamInfo kTextValue[] = {{"value", VT_BSTR}};
constexpr ParamInfo kIndex[] = {{"index", VT_I2}};
constexpr ParamInfo kIndexedShort[] = {{"index", VT_I2}, {"value", VT_I2}};
constexpr ParamInfo kIndexedFloat[] = {{"index", VT_I2}, {"value", VT_R4}};
constexpr ParamInfo kIndexedText[] = {{"index", VT_I2}, {"value", VT_BSTR}};
// These names are also built by pasting: an entry of type VT_I2 gets ZI_PARAM_VT_I2, hence
// kShortValue. A type new to the list needs its line here first.
#define ZI_PARAM_VT_I2 kShortValue
#define ZI_PARAM_VT_I4 kLongValue
#define ZI_PARAM_VT_R4 kFloatValue
#define ZI_PARAM_VT_BOOL kBoolValue
#define ZI_PARAM_VT_BSTR kTextValue
#define ZI_INDEXED_VT_I2 kIndexedShort
#define ZI_INDEXED_VT_R4 kIndexedFloat
#define ZI_INDEXED_VT_BSTR kIndexedText

// The row ends in its own comma, so list entries follow one another without separators.
#define ZI_GET(id, name, vt, handler, flags) {id, #name, DISPATCH_PROPERTYGET, vt, {}, handler, ZI_FLAGS_##flags},
#define ZI_PUT(id, name, vt, handler, flags) \
  {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, ZI_PARAM_##vt, handler, ZI_FLAGS_##flags},
#define ZI_PROP(id, name, vt, getter, setter, flags) \
  ZI_GET(id, name, vt, zwin::ocx::get<getter>, flags) ZI_PUT(id, name, vt, zwin::ocx::put<setter>, flags)
#define ZI_RO(id, name, vt, getter, flags) \
  ZI_GET(id, name, vt, zwin::ocx::get<getter>, flags) ZI_PUT(id, name, vt, put_read_only, flags)
// The get takes the index alone; the put takes index and value and always refuses.
#define ZI_IDX(id, name, vt, getter, flags)                                                     \
  {id, #name, DISPATCH_PROPERTYGET, vt, kIndex, zwin::ocx::get<getter>, ZI_FLAGS_##flags},      \
      {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, ZI_INDEXED_##vt, put_read_only, ZI_FLAGS_##flags},
// The parentheses around the template handlers are needed: the comma in get_member<field, vt>
// would otherwise split the macro argument.
#define ZI_MEMBER(id, name, vt, field, flags) \
  ZI_GET(id, name, vt, (&get_member<field, vt>), flags) ZI_PUT(id, name, vt, (&put_member<field>), flags)
// Getter and setter are found by name: an entry Name binds CZivraOcx::GetName and SetName, so a
// renamed entry needs both methods renamed.
#define ZI_BASE(id, name, vt, flags) \
  ZI_PROP(id, name, vt, &CZivraOcx::Get##name, &CZivraOcx::Set##name, flags)

// The list is expanded here and again for the type library, so both tables hold the same
// properties.
constexpr MemberInfo kMembers[] = {
#include "dispatch_list.inc"
    zwin::ocx::kStockHwnd,
    {DISPID_ABOUTBOX, "AboutBox", DISPATCH_METHOD, VT_EMPTY, {}, zwin::ocx::method<&C::AboutBox>},
};
static_assert(zwin::ocx::ids_are_positions(kMembers));
// Each of the 167 entries makes a get row and a put row, and the stock hWnd and AboutBox add two:
// 336 rows. A new entry stops the build until this number is changed.
static_assert(std::size(kMembers) == 2 * 167 + 2);

// The type library leaves the stock hWnd out.
constexpr MemberInfo kLibraryMembers[] = {
#include "dispatch_list.inc"
    {DISPID_ABOUTBOX, "AboutBox", DISPATCH_METHOD, VT_EMPTY, {}, zwin::ocx::method<&C::AboutBox>},
};

// Both arguments go by reference, so a handler of the event can change them.
constexpr ParamInfo kErrorArgs[] = {{"nError", VT_I4 | VT_BYREF}, {"strError", VT_BSTR | VT_BYREF}};
constexpr MemberInfo kEvents[] = {{1, "Error", DISPATCH_METHOD, VT_EMPTY, kErrorArgs}};

}  // namespace

namespace zimgp {

const zwin::com::TypeDescription kDispatchType = {TKIND_DISPATCH, kDispatchId, "_DZImgp",
                                                  "Dispatch interface for Zimgp Control", 0,
                                                  std::span<const MemberInfo>(kMembers, std::size(kMembers))};
// Same interface id and name as kDispatchType, but without hWnd. GetTypeInfo hands out this one,
// while GetDispatchType returns the full table.
const zwin::com::TypeDescription kLibraryDispatchType = {
    TKIND_DISPATCH, kDispatchId, "_DZImgp", "Dispatch interface for Zimgp Control", 0,
    std::span<const MemberInfo>(kLibraryMembers, std::size(kLibraryMembers))};
const zwin::com::TypeDescription kEventType = {TKIND_DISPATCH, kEventsId, "_DZImgpEvents",
                                               "Event interface for Zimgp Control", 0, kEvents};

}  // namespace zimgp

const zwin::com::TypeDescription& CZImgpCtrl::GetDispatchType() const { return zimgp::kDispatchType; }
const zwin::com::TypeDescription* CZImgpCtrl::GetEventType() const { return &zimgp::kEventType; }

STDMETHODIMP CZImgpCtrl::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  // There is one type description, at index 0. The out pointer is already null here, so a caller
  // that ignores the error finds no stale pointer.
  if (index != 0) return DISP_E_BADINDEX;
  *info = zwin::com::type_info(GetTypeLibrary(), zimgp::kLibraryDispatchType);
  return *info != nullptr ? S_OK : E_FAIL;
}
