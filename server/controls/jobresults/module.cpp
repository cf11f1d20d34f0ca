// ZJobResultCol.ocx: the type library ZJobResultColComponent with the
// control ZJobResultCol and the records ZJobResult and ZJobResults, which
// are not creatable: hosts receive them from the control.

#include <string_view>

#include "job_results.h"
#include "jobresults_ctrl.h"
#include "jobresults_types.h"
#include "module_exports.h"
#include "win/ocx.h"

namespace {

using zwin::com::Invocation;
using zwin::com::MemberInfo;
using zwin::com::ParamInfo;
using zwin::ocx::get;
using zwin::ocx::method;
using zwin::ocx::put;
using C = CJobResultColCtrl;

// The eight ids differ only in the last digit of the first group and in the last byte. Hosts and
// the registry refer to the library, its interfaces and its classes by these values, so an id must
// not change or be reused for another type.
constexpr GUID kLibId = {0x5E2B7C30, 0x1A64, 0x4D2F, {0x8B, 0x3E, 0x61, 0x0A, 0x9C, 0x47, 0x20, 0x01}};
constexpr IID kControlDispatchId = {0x5E2B7C31, 0x1A64, 0x4D2F, {0x8B, 0x3E, 0x61, 0x0A, 0x9C, 0x47, 0x20, 0x02}};
constexpr IID kControlEventsId = {0x5E2B7C32, 0x1A64, 0x4D2F, {0x8B, 0x3E, 0x61, 0x0A, 0x9C, 0x47, 0x20, 0x03}};
constexpr CLSID kControlClassId = {0x5E2B7C33, 0x1A64, 0x4D2F, {0x8B, 0x3E, 0x61, 0x0A, 0x9C, 0x47, 0x20, 0x04}};
constexpr IID kResultDispatchId = {0x5E2B7C34, 0x1A64, 0x4D2F, {0x8B, 0x3E, 0x61, 0x0A, 0x9C, 0x47, 0x20, 0x05}};
constexpr CLSID kResultClassId = {0x5E2B7C35, 0x1A64, 0x4D2F, {0x8B, 0x3E, 0x61, 0x0A, 0x9C, 0x47, 0x20, 0x06}};
constexpr IID kResultsDispatchId = {0x5E2B7C36, 0x1A64, 0x4D2F, {0x8B, 0x3E, 0x61, 0x0A, 0x9C, 0x47, 0x20, 0x07}};
constexpr CLSID kResultsClassId = {0x5E2B7C37, 0x1A64, 0x4D2F, {0x8B, 0x3E, 0x61, 0x0A, 0x9C, 0x47, 0x20, 0x08}};

// --- _ZJobResult: one handler pair per field of the record ------------------

using zjobresults::JobResult;
using zjobresults::PageRecord;

// The handlers get the object as an untyped pointer, so a member table using this must belong to
// the type description of JobResult alone.
PageRecord& record_of(void* object) { return static_cast<JobResult*>(object)->record(); }

// One getter is generated for each field, with the field's C++ type choosing the VARIANT type.
// Text becomes a new BSTR that goes to the caller with the result, and a SHORT becomes VT_I2.
template <auto Field>
void get_field(void* object, Invocation& call) {
  VARIANT& out = call.result();
  VariantInit(&out);
  const auto& value = record_of(object).*Field;
  using T = std::decay_t<decltype(value)>;
  if constexpr (std::is_same_v<T, std::string>) {
    out.vt = VT_BSTR;
    out.bstrVal = zwin::com::bstr_from_ansi(value);
  } else if constexpr (std::is_same_v<T, SHORT>) {
    out.vt = VT_I2;
    out.iVal = value;
  } else {
    // BOOL and LONG fields share this branch, so the type declared in the member table tells them
    // apart. ImageFront is declared VT_BOOL, so a stored 1 goes out as VARIANT_TRUE, which is -1,
    // while ImageWidth goes out unchanged as VT_I4.
    out.vt = call.member().result;
    if (out.vt == VT_BOOL) {
      out.boolVal = value != 0 ? VARIANT_TRUE : VARIANT_FALSE;
    } else {
      out.lVal = value;
    }
  }
}

// The counterpart of get_field. Nothing is converted here: the union member is read according to
// the field's type, so the parameter list in the table row has to fit the field. Writing Key
// changes the record only; the key under which the collection finds the element is kept separately
// in JobResults::Element.
template <auto Field>
void put_field(void* object, Invocation& call) {
  auto& value = record_of(object).*Field;
  using T = std::decay_t<decltype(value)>;
  const VARIANT& in = call.arg(0);
  if constexpr (std::is_same_v<T, std::string>) {
    value = zwin::com::ansi_from_bstr(in.bstrVal);
  } else if constexpr (std::is_same_v<T, SHORT>) {
    value = in.iVal;
  } else if (in.vt == VT_BOOL) {
    // VARIANT_TRUE is -1, so it is turned into the TRUE (1) that the record keeps.
    value = in.boolVal != 0 ? TRUE : FALSE;
  } else {
    value = in.lVal;
  }
}

// ClassDebugID is declared VT_VARIANT, so the table does not name the type of the value inside.
// This handler sets VT_I4 itself, where the last branch of get_field would copy VT_VARIANT into
// the result.
void get_debug_id(void* object, Invocation& call) {
  VariantInit(&call.result());
  call.result().vt = VT_I4;
  call.result().lVal = record_of(object).class_debug_id;
}

// The object is not looked at: every record answers 0, and the table has no put row for hDIB.
void get_hdib(void*, Invocation& call) {
  VariantInit(&call.result());
  call.result().vt = VT_I4;
  call.result().lVal = 0;  // nothing ever sets it
}

// The put rows of the records and of the control share these lists, so a change here alters the
// argument type of members in both tables.
constexpr ParamInfo kText[] = {{"value", VT_BSTR}};
constexpr ParamInfo kShort[] = {{"value", VT_I2}};
constexpr ParamInfo kLong[] = {{"value", VT_I4}};
constexpr ParamInfo kBool[] = {{"value", VT_BOOL}};

// Expands to one table row. The field becomes a template argument, so each row gets its own
// handler function. A get row and a put row form one property by carrying the same id and name.
#define FIELD_PUT(id, name, field, params) \
  {id, name, DISPATCH_PROPERTYPUT, VT_EMPTY, params, put_field<&PageRecord::field>}
#define FIELD_GET(id, name, field, vt) {id, name, DISPATCH_PROPERTYGET, vt, {}, get_field<&PageRecord::field>}

// In the interface's slot order.
constexpr MemberInfo kResultMembers[] = {
    FIELD_GET(0x40030001, "Key", key, VT_BSTR),
    FIELD_PUT(0x40030001, "Key", key, kText),
    FIELD_PUT(0x6803000a, "ImageVertDpi", image_vert_dpi, kShort),
    FIELD_GET(0x6803000a, "ImageVertDpi", image_vert_dpi, VT_I2),
    {0x68030009, "hDIB", DISPATCH_PROPERTYGET, VT_I4, {}, get_hdib},
    FIELD_PUT(0x68030008, "ImageHorzDpi", image_horz_dpi, kShort),
    FIELD_GET(0x68030008, "ImageHorzDpi", image_horz_dpi, VT_I2),
    FIELD_PUT(0x68030007, "ImageFront", image_front, kBool),
    FIELD_GET(0x68030007, "ImageFront", image_front, VT_BOOL),
    FIELD_PUT(0x68030006, "ImageHeight", image_height, kLong),
    FIELD_GET(0x68030006, "ImageHeight", image_height, VT_I4),
    FIELD_PUT(0x68030005, "ImageWidth", image_width, kLong),
    FIELD_GET(0x68030005, "ImageWidth", image_width, VT_I4),
    FIELD_PUT(0x68030004, "FileCompression", file_compression, kLong),
    FIELD_GET(0x68030004, "FileCompression", file_compression, VT_I4),
    FIELD_PUT(0x68030003, "FileFormat", file_format, kText),
    FIELD_GET(0x68030003, "FileFormat", file_format, VT_BSTR),
    FIELD_PUT(0x68030002, "FileName", file_name, kText),
    FIELD_GET(0x68030002, "FileName", file_name, VT_BSTR),
    FIELD_PUT(0x68030001, "ImageIndex", image_index, kShort),
    FIELD_GET(0x68030001, "ImageIndex", image_index, VT_I2),
    {0x68030000, "ClassDebugID", DISPATCH_PROPERTYGET, VT_VARIANT, {}, get_debug_id},
    FIELD_PUT(0x6803000c, "DibMapDIBSize", dib_map_dib_size, kLong),
    FIELD_GET(0x6803000c, "DibMapDIBSize", dib_map_dib_size, VT_I4),
    FIELD_PUT(0x6803000b, "DibMapHandle", dib_map_handle, kLong),
    FIELD_GET(0x6803000b, "DibMapHandle", dib_map_handle, VT_I4),
};
#undef FIELD_PUT
#undef FIELD_GET

// --- _ZJobResults -------------------------------------------------------------

using zjobresults::JobResults;

// Valid only for objects described by kResultsMembers, as the cast is not checked.
JobResults& results_of(void* object) { return *static_cast<JobResults*>(object); }

// Add lends its record, so a reference is added for the caller. The result is filled only after
// Add has returned; a duplicate key raises 457 before that. Without sKey, or with an empty one,
// the element can be found by position only.
void results_add(void* object, Invocation& call) {
  const std::string key = zwin::com::ansi_from_bstr(call.arg(0).bstrVal);
  const std::string collection_key = call.present(1) ? zwin::com::ansi_from_bstr(call.arg(1).bstrVal) : "";
  JobResult* added = results_of(object).Add(key, collection_key);
  added->AddRef();
  VariantInit(&call.result());
  call.result().vt = VT_DISPATCH;
  call.result().pdispVal = added;
}

// The found record is lent by the collection and gets a reference for the caller. A missing
// element raises 9 and an unusable index 13, in both cases before the result is touched.
void results_item(void* object, Invocation& call) {
  JobResult* found = results_of(object).Item(call.arg(0));
  found->AddRef();
  VariantInit(&call.result());
  call.result().vt = VT_DISPATCH;
  call.result().pdispVal = found;
}

// The count is also the highest valid position, since positions start at 1: a count of 3 means
// that 1 to 3 can be asked for.
void results_count(void* object, Invocation& call) {
  VariantInit(&call.result());
  call.result().vt = VT_I4;
  call.result().lVal = results_of(object).Count();
}

// Goes straight to the collection. Closing a page's mapping handle belongs to
// CJobResultColCtrl::close_and_remove, which this path does not use.
void results_remove(void* object, Invocation& call) { results_of(object).Remove(call.arg(0)); }

// No AddRef here, unlike in results_item: NewEnum makes a new enumerator, and its first reference
// passes to the caller.
void results_enum(void* object, Invocation& call) {
  VariantInit(&call.result());
  call.result().vt = VT_UNKNOWN;
  call.result().punkVal = results_of(object).NewEnum();
}

// Only sKey is optional, which is why results_add asks whether argument 1 is present before
// reading it.
constexpr ParamInfo kAddArgs[] = {{"Key", VT_BSTR}, {"sKey", VT_BSTR, true, 0, ""}};
constexpr ParamInfo kIndexKey[] = {{"vntIndexKey", VT_VARIANT}};
// DISPID_VALUE makes Item the default member, so a Basic host can write results(1). DISPID_NEWENUM
// is the id that For Each looks for, so NewEnum must keep it; the hidden flag only keeps it out of
// object browsers.
constexpr MemberInfo kResultsMembers[] = {
    {0x60030001, "Add", DISPATCH_METHOD, VT_DISPATCH, kAddArgs, results_add},
    {DISPID_VALUE, "Item", DISPATCH_PROPERTYGET, VT_DISPATCH, kIndexKey, results_item},
    {0x68030000, "Count", DISPATCH_PROPERTYGET, VT_I4, {}, results_count},
    {0x60030002, "Remove", DISPATCH_METHOD, VT_EMPTY, kIndexKey, results_remove},
    {DISPID_NEWENUM, "NewEnum", DISPATCH_PROPERTYGET, VT_UNKNOWN, {}, results_enum, FUNCFLAG_FHIDDEN},
};

// --- _ZJobResultCol -----------------------------------------------------------

constexpr ParamInfo kObject[] = {{"value", VT_DISPATCH}};
// A VARIANT, so that one parameter takes either a position or a key.
constexpr ParamInfo kIndex[] = {{"idx", VT_VARIANT}};

// Makes the get and set rows of a bound control from one name: ZscanCtl gives the text "ZscanCtl"
// and the methods GetZscanCtl and SetZscanCtl. The set is a PROPERTYPUTREF because an object
// reference is assigned, as Set does in Basic.
#define OBJECT_PROP(id, name) \
  {id, #name, DISPATCH_PROPERTYGET, VT_DISPATCH, {}, get<&C::Get##name>}, \
  {id, #name, DISPATCH_PROPERTYPUTREF, VT_EMPTY, kObject, put<&C::Set##name>}

// The two enable flags and PreviewMode have put rows only, so a host can set them but not read
// them back. Count has a put row although SetCount always raises, which gives the host error 382
// or 393 instead of an unknown member.
constexpr MemberInfo kControlMembers[] = {
    {0x68030006, "HDIBFromZScanEnable", DISPATCH_PROPERTYPUT, VT_EMPTY, kBool, put<&C::SetHDIBFromZScanEnable>},
    {0x68030005, "WriteFileToDiskEnable", DISPATCH_PROPERTYPUT, VT_EMPTY, kBool, put<&C::SetWriteFileToDiskEnable>},
    OBJECT_PROP(0x68030004, ZscanCtl),
    OBJECT_PROP(0x68030003, ZformCtl),
    OBJECT_PROP(0x68030002, ZimgpCtl),
    {0x60030007, "Item", DISPATCH_METHOD, VT_DISPATCH, kIndex, method<&C::Item>},
    {0x68030001, "Count", DISPATCH_PROPERTYGET, VT_I4, {}, get<&C::GetCount>},
    {0x68030001, "Count", DISPATCH_PROPERTYPUT, VT_EMPTY, kLong, put<&C::SetCount>},
    {0x68030000, "FilePathStub", DISPATCH_PROPERTYGET, VT_BSTR, {}, get<&C::GetFilePathStub>},
    {0x68030000, "FilePathStub", DISPATCH_PROPERTYPUT, VT_EMPTY, kText, put<&C::SetFilePathStub>},
    {0x60030008, "Remove", DISPATCH_METHOD, VT_VARIANT, kIndex, method<&C::Remove>},
    {0x60030009, "RemoveAll", DISPATCH_METHOD, VT_EMPTY, {}, method<&C::RemoveAll>},
    {0x6803000a, "PreviewMode", DISPATCH_PROPERTYPUT, VT_EMPTY, kBool, put<&C::SetPreviewMode>},
};
#undef OBJECT_PROP

// The hidden flag keeps the interface itself out of object browsers; hosts see the class
// ZJobResult, which names it as its default interface.
const zwin::com::TypeDescription kResultDispatch = {TKIND_DISPATCH, kResultDispatchId, "_ZJobResult", "",
                                                    TYPEFLAG_FDUAL | TYPEFLAG_FHIDDEN, kResultMembers};
const zwin::com::ImplementedInfo kResultImplemented[] = {{&kResultDispatch, IMPLTYPEFLAG_FDEFAULT}};
// The flags are 0, without TYPEFLAG_FCANCREATE, which marks the class as one that hosts cannot
// create themselves.
const zwin::com::TypeDescription kResultClass = {TKIND_COCLASS, kResultClassId, "ZJobResult",
                                                 "A single item withing the ZJobResults collection.", 0, {}, {},
                                                 kResultImplemented};

const zwin::com::TypeDescription kResultsDispatch = {TKIND_DISPATCH, kResultsDispatchId, "_ZJobResults", "",
                                                     TYPEFLAG_FDUAL | TYPEFLAG_FHIDDEN, kResultsMembers};
const zwin::com::ImplementedInfo kResultsImplemented[] = {{&kResultsDispatch, IMPLTYPEFLAG_FDEFAULT}};
// Not creatable either, for the same reason as ZJobResult.
const zwin::com::TypeDescription kResultsClass = {TKIND_COCLASS, kResultsClassId, "ZJobResults",
                                                  "Collection of job results objects.", 0, {}, {},
                                                  kResultsImplemented};

const zwin::com::TypeDescription kControlDispatch = {TKIND_DISPATCH, kControlDispatchId, "_ZJobResultCol", "",
                                                     TYPEFLAG_FDUAL | TYPEFLAG_FHIDDEN, kControlMembers};
// Declared without members: the control offers an event interface, but no event is described in
// it.
const zwin::com::TypeDescription kControlEvents = {TKIND_DISPATCH, kControlEventsId, "__ZJobResultCol", "",
                                                   TYPEFLAG_FHIDDEN};
// The source flag marks the second entry as an interface that the control calls and the host
// implements. Each of the two is the default of its own direction.
const zwin::com::ImplementedInfo kControlImplemented[] = {
    {&kControlDispatch, IMPLTYPEFLAG_FDEFAULT}, {&kControlEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
const zwin::com::TypeDescription kControlClass = {TKIND_COCLASS, kControlClassId, "ZJobResultCol", "",
                                                  TYPEFLAG_FCONTROL | TYPEFLAG_FCANCREATE, {}, {},
                                                  kControlImplemented};

// The three interface and class pairs plus the event interface. A type added above also has to be
// entered here to become part of the library description.
const zwin::com::TypeDescription* const kTypes[] = {&kResultDispatch, &kResultClass,    &kResultsDispatch,
                                                    &kResultsClass,   &kControlDispatch, &kControlEvents,
                                                    &kControlClass};
const zwin::com::LibraryDescription kLibrary = {kLibId, "ZJobResultColComponent",
                                                "Zivra Job Result Collection ActiveX Control", 1, 0, kTypes};

// SETCLIENTSITEFIRST asks the container for its site before the state is loaded, so ambient
// properties can be read by then. ACTIVATEWHENVISIBLE asks for activation as soon as the control
// shows.
constexpr DWORD kMisc = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                        OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
// Uses the same kMisc as the control's own description below, so that a change of the flags
// reaches both.
const ZocxControlRegistration kRegistration = {"ZJobResultCol", 0, kMisc, true, true, &kLibId, 1, 0};

class CJobResultColApp final : public COleControlModule {};
CJobResultColApp theApp;

}  // namespace

namespace zjobresults {
// result_type and results_type give the dispatch interfaces, not the classes, because it is those
// that carry the member tables.
const zwin::com::LibraryDescription& library() { return kLibrary; }
const zwin::com::TypeDescription& result_type() { return kResultDispatch; }
const zwin::com::TypeDescription& results_type() { return kResultsDispatch; }
}  // namespace zjobresults

// The five descriptions follow the order of GetTypeLibrary, GetDispatchType, GetEventType,
// GetClassType and GetMiscStatus in the control's class.
ZSRVCTL_CONTROL_TYPES(CJobResultColCtrl, kLibrary, kControlDispatch, kControlEvents, kControlClass, kMisc)

ZOCX_IMPLEMENT_CONTROL(CJobResultColCtrl, kControlClassId, "ZJobResultColComponent.ZJobResultCol", kRegistration);

ZSRVCTL_SERVER_EXPORTS(theApp, kLibrary)
ZSRVCTL_TYPELIB_REGISTRATION(theApp, kLibrary)
// The library-wide page counter and record serial counter, for tests that
// reach their ends.
ZEXPORT LONG* ZJobResultColPageCounter() { return &page_counter(); }
// Hands out the address, so a caller can set the counter as well as read it.
ZEXPORT LONG* ZJobResultColSerialCounter() { return &zjobresults::serial_counter(); }
// A value to compare, not memory to open. It stays until the next page end that gets past the
// held-page check.
ZEXPORT HGLOBAL ZJobResultColLastDib() { return last_page_dib(); }
// A collection of its own, as the control keeps one (for tests of the
// records through their dispatch interfaces).
ZEXPORT IDispatch* ZJobResultColNewResults() { return zjobresults::JobResults::Create(); }
