// ComctlLib.ocx: the type library ComctlLib with the ListView and ImageList
// classes and the ListItems and ListItem objects.

#include "imagelist_ctrl.h"
#include "listview_ctrl.h"
#include "type_library.h"
#include "win/comctl.h"
#include "win/ocx.h"

namespace {

using zwin::com::MemberInfo;
using zwin::com::ParamInfo;
using zwin::ocx::get;
using zwin::ocx::method;
using zwin::ocx::put;

// These IDs are written to the registry and built into client programs, so changing one cuts
// existing clients off. Each must stay different from the others.
constexpr GUID kLibId = {0x7C0A1E00, 0x4B12, 0x4C61, {0x8D, 0x05, 0x31, 0x6A, 0x0E, 0x52, 0x77, 0x00}};
constexpr IID kListViewDispatchId = {0x7C0A1E01, 0x4B12, 0x4C61, {0x8D, 0x05, 0x31, 0x6A, 0x0E, 0x52, 0x77, 0x01}};
constexpr IID kListViewEventsId = {0x7C0A1E02, 0x4B12, 0x4C61, {0x8D, 0x05, 0x31, 0x6A, 0x0E, 0x52, 0x77, 0x02}};
constexpr CLSID kListViewClassId = {0x7C0A1E03, 0x4B12, 0x4C61, {0x8D, 0x05, 0x31, 0x6A, 0x0E, 0x52, 0x77, 0x03}};
constexpr IID kImageListDispatchId = {0x7C0A1E04, 0x4B12, 0x4C61, {0x8D, 0x05, 0x31, 0x6A, 0x0E, 0x52, 0x77, 0x04}};
constexpr CLSID kImageListClassId = {0x7C0A1E05, 0x4B12, 0x4C61, {0x8D, 0x05, 0x31, 0x6A, 0x0E, 0x52, 0x77, 0x05}};

// One-parameter lists for the member tables below. The property puts take them through PROP, while
// AddIcon and Icon use kLong and kIndex directly.
constexpr ParamInfo kShort[] = {{"value", VT_I2}};
constexpr ParamInfo kBool[] = {{"value", VT_BOOL}};
constexpr ParamInfo kText[] = {{"value", VT_BSTR}};
constexpr ParamInfo kObject[] = {{"value", VT_DISPATCH}};
constexpr ParamInfo kLong[] = {{"value", VT_I4}};
constexpr ParamInfo kColour[] = {{"value", VT_UI4}};
constexpr ParamInfo kIndex[] = {{"Index", VT_I4}};

// Makes two table entries with the same dispatch ID, one to read and one to write.
// PROP(comctl::kLvSorted, Sorted, VT_BOOL, kBool) gives both the name "Sorted" and calls
// C::GetSorted and C::SetSorted, so the class needs methods of exactly these names. C is the alias
// set in the namespace around each table.
#define PROP(id, name, vt, params)                                          \
  {id, #name, DISPATCH_PROPERTYGET, vt, {}, get<&C::Get##name>},            \
  {                                                                         \
    id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, params, put<&C::Set##name> \
  }

namespace listview {
using C = CListViewCtrl;
// What the host can call on a ListView by ID. Icons and SmallIcons have a third entry for put by
// reference, which leads to the same setter, so a script can assign the image list with or without
// Set. ListItems and SelectedItem can only be read.
constexpr MemberInfo kMembers[] = {
    PROP(comctl::kLvArrange, Arrange, VT_I2, kShort),
    PROP(comctl::kLvIcons, Icons, VT_DISPATCH, kObject),
    {comctl::kLvIcons, "Icons", DISPATCH_PROPERTYPUTREF, VT_EMPTY, kObject, put<&C::SetIcons>},
    PROP(comctl::kLvSmallIcons, SmallIcons, VT_DISPATCH, kObject),
    {comctl::kLvSmallIcons, "SmallIcons", DISPATCH_PROPERTYPUTREF, VT_EMPTY, kObject, put<&C::SetSmallIcons>},
    PROP(comctl::kLvSorted, Sorted, VT_BOOL, kBool),
    PROP(comctl::kLvSortOrder, SortOrder, VT_I2, kShort),
    PROP(comctl::kLvToolTipText, ToolTipText, VT_BSTR, kText),
    {comctl::kLvListItems, "ListItems", DISPATCH_PROPERTYGET, VT_DISPATCH, {}, get<&C::GetListItems>},
    PROP(comctl::kLvView, View, VT_I2, kShort),
    PROP(comctl::kLvLabelEdit, LabelEdit, VT_I2, kShort),
    {comctl::kLvSelectedItem, "SelectedItem", DISPATCH_PROPERTYGET, VT_DISPATCH, {}, get<&C::GetSelectedItem>},
    {comctl::kLvStartLabelEdit, "StartLabelEdit", DISPATCH_METHOD, VT_EMPTY, {}, method<&C::StartLabelEdit>},
    zwin::ocx::kStockEnabledGet,
    zwin::ocx::kStockEnabledPut,
    zwin::ocx::kStockFontGet,
    zwin::ocx::kStockFontPut,
    zwin::ocx::kStockFontPutRef,
    zwin::ocx::kStockHwnd,
    zwin::ocx::kStockRefresh,
};

constexpr ParamInfo kItemArgs[] = {{"Item", VT_DISPATCH}};
// The order is that of the args array in end_label_edit: Cancel first, NewString second. Both are
// by reference, so the handler's changes come back to the control.
constexpr ParamInfo kAfterEditArgs[] = {{"Cancel", VT_I2 | VT_BYREF}, {"NewString", VT_BSTR | VT_BYREF}};
constexpr ParamInfo kBeforeEditArgs[] = {{"Cancel", VT_I2 | VT_BYREF}};
// The IDs here are those the control passes to FireEvent, so a new event needs an entry here and a
// call there. MouseDown and MouseUp are stock events, raised by FireMouseDown and FireMouseUp.
constexpr MemberInfo kEvents[] = {
    {comctl::kLvItemClick, "ItemClick", DISPATCH_METHOD, VT_EMPTY, kItemArgs},
    {comctl::kLvAfterLabelEdit, "AfterLabelEdit", DISPATCH_METHOD, VT_EMPTY, kAfterEditArgs},
    {comctl::kLvBeforeLabelEdit, "BeforeLabelEdit", DISPATCH_METHOD, VT_EMPTY, kBeforeEditArgs},
    zwin::ocx::kStockMouseDown,
    zwin::ocx::kStockMouseUp,
};
}  // namespace listview

namespace imagelist {
using C = CImageListCtrl;
// The list view reads this interface too: images_of asks for ImageWidth, ImageHeight and Count as
// properties and calls Icon as a method with an index from 1. Changing the kind of one of these
// members breaks the copying of pictures.
constexpr MemberInfo kMembers[] = {
    PROP(comctl::kImgWidth, ImageWidth, VT_I4, kLong),
    PROP(comctl::kImgHeight, ImageHeight, VT_I4, kLong),
    PROP(comctl::kImgMaskColor, MaskColor, VT_UI4, kColour),
    {comctl::kImgAddIcon, "AddIcon", DISPATCH_METHOD, VT_I4, kLong, method<&C::AddIcon>},
    {comctl::kImgCount, "Count", DISPATCH_PROPERTYGET, VT_I4, {}, get<&C::GetCount>},
    {comctl::kImgIcon, "Icon", DISPATCH_METHOD, VT_I4, kIndex, method<&C::Icon>},
};
}  // namespace imagelist
#undef PROP

const zwin::com::TypeDescription kListViewDispatch = {TKIND_DISPATCH, kListViewDispatchId, "IListView", "",
                                                      TYPEFLAG_FDUAL, listview::kMembers};
const zwin::com::TypeDescription kListViewEvents = {TKIND_DISPATCH, kListViewEventsId, "ListViewEvents", "", 0,
                                                    listview::kEvents};
// The first entry is the interface clients use by default. The source flag on the second marks it
// as one the control calls, so hosts implement it to receive the events.
const zwin::com::ImplementedInfo kListViewImplemented[] = {
    {&kListViewDispatch, IMPLTYPEFLAG_FDEFAULT}, {&kListViewEvents, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
const zwin::com::TypeDescription kListViewClass = {
    TKIND_COCLASS, kListViewClassId, "ListView", "The list view control", TYPEFLAG_FCONTROL, {}, {},
    kListViewImplemented};

const zwin::com::TypeDescription kImageListDispatch = {TKIND_DISPATCH, kImageListDispatchId, "IImageList", "",
                                                       TYPEFLAG_FDUAL, imagelist::kMembers};
// There is no source interface here, so the type library offers no events for the ImageList class.
const zwin::com::ImplementedInfo kImageListImplemented[] = {{&kImageListDispatch, IMPLTYPEFLAG_FDEFAULT}};
const zwin::com::TypeDescription kImageListClass = {
    TKIND_COCLASS, kImageListClassId, "ImageList", "The image list control", TYPEFLAG_FCONTROL, {}, {},
    kImageListImplemented};

// Lists the types the library publishes. The last two are defined with the collection and reached
// through type_library.h.
const zwin::com::TypeDescription* const kTypes[] = {
    &kListViewDispatch, &kListViewEvents, &kListViewClass, &kImageListDispatch, &kImageListClass,
    &comctl::list_items_type(), &comctl::list_item_type()};
// The numbers 1, 0 and kLibId appear again in both registrations below and have to be kept in
// step.
const zwin::com::LibraryDescription kLibrary = {kLibId, "ComctlLib", "Common controls", 1, 0, kTypes};

// The list view is activated whenever it is visible, as its content lives in a real window.
// SETCLIENTSITEFIRST asks the host to set the site before loading the properties, so the ambient
// values are available by then.
constexpr DWORD kListViewMisc = OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT |
                                OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
// An image list only supplies pictures to other controls, so it is not shown while the program
// runs.
constexpr DWORD kImageListMisc = OLEMISC_INVISIBLEATRUNTIME | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_CANTLINKINSIDE;
// The same flag constant is also returned by GetMiscStatus, which keeps the registry and the
// living control in agreement.
const ZocxControlRegistration kListViewRegistration = {"ListView", 0, kListViewMisc, true, true, &kLibId, 1, 0};
const ZocxControlRegistration kImageListRegistration = {"ImageList", 0, kImageListMisc, true, true, &kLibId, 1, 0};

class CComctlApp final : public COleControlModule {};
// The one module object of the library. The exported functions below pass through it or make its
// state current.
CComctlApp theApp;

}  // namespace

const zwin::com::LibraryDescription& comctl::library() { return kLibrary; }

const zwin::com::LibraryDescription& CListViewCtrl::GetTypeLibrary() const { return kLibrary; }
const zwin::com::TypeDescription& CListViewCtrl::GetDispatchType() const { return kListViewDispatch; }
const zwin::com::TypeDescription* CListViewCtrl::GetEventType() const { return &kListViewEvents; }
const zwin::com::TypeDescription* CListViewCtrl::GetClassType() const { return &kListViewClass; }
DWORD CListViewCtrl::GetMiscStatus() const { return kListViewMisc; }

const zwin::com::LibraryDescription& CImageListCtrl::GetTypeLibrary() const { return kLibrary; }
const zwin::com::TypeDescription& CImageListCtrl::GetDispatchType() const { return kImageListDispatch; }
const zwin::com::TypeDescription* CImageListCtrl::GetClassType() const { return &kImageListClass; }
DWORD CImageListCtrl::GetMiscStatus() const { return kImageListMisc; }

// Ties the class to its class ID, program ID and registration data. A further control needs such a
// line to be created and registered.
ZOCX_IMPLEMENT_CONTROL(CListViewCtrl, kListViewClassId, comctl::kListViewProgId, kListViewRegistration);
ZOCX_IMPLEMENT_CONTROL(CImageListCtrl, kImageListClassId, comctl::kImageListProgId, kImageListRegistration);

// Hands out the address of a static object, valid only while this module stays loaded.
ZEXPORT const zwin::com::LibraryDescription* ZwinTypeLibrary() { return &kLibrary; }
ZEXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return theApp.GetClassObject(clsid, iid, out);
}
// COM asks this before unloading the library, for example when a host calls CoFreeUnusedLibraries.
ZEXPORT HRESULT DllCanUnloadNow() { return theApp.CanUnloadNow(); }
ZEXPORT HRESULT DllRegisterServer() {
  // Makes this module's state current until the function returns, so that its own factories are
  // the ones updated.
  AFX_MANAGE_STATE(theApp);
  return COleObjectFactory::UpdateRegistryAll(TRUE) ? S_OK : SELFREG_E_CLASS;
}
ZEXPORT HRESULT DllUnregisterServer() {
  // The same walk as in DllRegisterServer, with FALSE to take the entries out again.
  AFX_MANAGE_STATE(theApp);
  return COleObjectFactory::UpdateRegistryAll(FALSE) ? S_OK : SELFREG_E_CLASS;
}
