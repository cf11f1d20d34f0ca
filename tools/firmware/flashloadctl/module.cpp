// FlashLoadCtl.OCX: the type library FlashLoadCtlLib, the control class
// FlashLoadCtl with its dispatch interface _DFlashLoadCtl (ids 1 to 25, and 26 the engine chosen) and
// its empty event interface, and the property page class (no controls).

#include "flashloadctl_ctrl.h"
#include "win/ocx.h"
#include "win/ocx/property_page.h"

namespace {

using zwin::com::MemberInfo;
using zwin::com::ParamInfo;
using zwin::ocx::get;
using zwin::ocx::method;
using zwin::ocx::put;
using C = CFlashLoadCtlCtrl;

// Hosts and the registry know the library, interfaces, control class and page by these ids. A
// changed value is a different component to them, and existing registrations would no longer lead
// here.
constexpr GUID kLibId = {0x5A2C7F40, 0x3B19, 0x4D6E, {0x8C, 0x21, 0x6E, 0x0A, 0x91, 0x4F, 0x22, 0x01}};
constexpr IID kDispatchId = {0x5A2C7F41, 0x3B19, 0x4D6E, {0x8C, 0x21, 0x6E, 0x0A, 0x91, 0x4F, 0x22, 0x02}};
constexpr IID kEventsId = {0x5A2C7F42, 0x3B19, 0x4D6E, {0x8C, 0x21, 0x6E, 0x0A, 0x91, 0x4F, 0x22, 0x03}};
constexpr CLSID kClassId = {0x5A2C7F43, 0x3B19, 0x4D6E, {0x8C, 0x21, 0x6E, 0x0A, 0x91, 0x4F, 0x22, 0x04}};
constexpr CLSID kPageId = {0x5A2C7F44, 0x3B19, 0x4D6E, {0x8C, 0x21, 0x6E, 0x0A, 0x91, 0x4F, 0x22, 0x05}};

constexpr ParamInfo kText[] = {{"value", VT_BSTR}};
constexpr ParamInfo kBool[] = {{"value", VT_BOOL}};
constexpr ParamInfo kLong[] = {{"value", VT_I4}};
constexpr ParamInfo kEngineNum[] = {{"EngineNum", VT_I4}};

// Makes the get and the put entry of one property under a shared id. The name is both turned into
// text and pasted into the accessor names: PROP(1, FirmwareFileName, ...) binds
// GetFirmwareFileName and SetFirmwareFileName. The parity and oemIndex entries are written out
// because their published names begin in lower case while their accessors do not.
#define PROP(id, name, vt, params) \
  {id, #name, DISPATCH_PROPERTYGET, vt, {}, get<&C::Get##name>}, \
  {id, #name, DISPATCH_PROPERTYPUT, VT_EMPTY, params, put<&C::Set##name>}

// Hosts may bind by id as well as by name, so an entry keeps its id once published and a new
// member takes the next one at the end. Entries that share an id are told apart by their invoke
// kind.
constexpr MemberInfo kMembers[] = {
    PROP(1, FirmwareFileName, VT_BSTR, kText),
    PROP(2, FrontEndFileName1, VT_BSTR, kText),
    PROP(3, FrontEndFileName2, VT_BSTR, kText),
    PROP(4, SendFirmware, VT_BOOL, kBool),
    PROP(5, SendFrontEnd1, VT_BOOL, kBool),
    PROP(6, SendFrontEnd2, VT_BOOL, kBool),
    PROP(7, ProgressLimit, VT_I4, kLong),
    PROP(8, ProgressCurrent, VT_I4, kLong),
    PROP(9, FrontEndFileName3, VT_BSTR, kText),
    PROP(10, SendFrontEnd3, VT_BOOL, kBool),
    {11, "parity", DISPATCH_PROPERTYGET, VT_I4, {}, get<&C::GetParity>},
    {11, "parity", DISPATCH_PROPERTYPUT, VT_EMPTY, kLong, put<&C::SetParity>},
    {12, "oemIndex", DISPATCH_PROPERTYGET, VT_I4, {}, get<&C::GetOemIndex>},
    {12, "oemIndex", DISPATCH_PROPERTYPUT, VT_EMPTY, kLong, put<&C::SetOemIndex>},
    {13, "Send", DISPATCH_METHOD, VT_BOOL, {}, method<&C::Send>},
    {14, "Abort", DISPATCH_METHOD, VT_EMPTY, {}, method<&C::Abort>},
    {15, "GetEngineCount", DISPATCH_METHOD, VT_I4, {}, method<&C::GetEngineCount>},
    {16, "GetEngineName", DISPATCH_METHOD, VT_BSTR, kEngineNum, method<&C::GetEngineName>},
    {17, "ACBOpen", DISPATCH_METHOD, VT_BOOL, {}, method<&C::ACBOpen>},
    {18, "GetCVNModel", DISPATCH_METHOD, VT_BSTR, {}, method<&C::GetCVNModel>},
    {19, "ACBClose", DISPATCH_METHOD, VT_EMPTY, {}, method<&C::ACBClose>},
    {20, "GetBaudRate", DISPATCH_METHOD, VT_I4, {}, method<&C::GetBaudRate>},
    {21, "SetBaudRate", DISPATCH_METHOD, VT_BOOL, {}, method<&C::SetBaudRate>},
    {22, "GetCurrentFileName", DISPATCH_METHOD, VT_BSTR, {}, method<&C::GetCurrentFileName>},
    {23, "GetOEMMask", DISPATCH_METHOD, VT_I4, {}, method<&C::GetOEMMask>},
    {24, "OEMNameFromIndex", DISPATCH_METHOD, VT_BSTR, {}, method<&C::OEMNameFromIndex>},
    {25, "GetCVNFWVerStr", DISPATCH_METHOD, VT_BSTR, {}, method<&C::GetCVNFWVerStr>},
    // The engine the next ACBOpen uses, for a host that lets the operator
    // choose among several.
    {26, "EngineIndex", DISPATCH_PROPERTYGET, VT_I4, {}, get<&C::GetEngineIndex>},
    {26, "EngineIndex", DISPATCH_PROPERTYPUT, VT_EMPTY, kLong, put<&C::SetEngineIndex>},
};
#undef PROP
// Checked while compiling, so a table that fails the rule never becomes a library. As it stands,
// the ids climb from 1 to 26 without a gap.
static_assert(zwin::ocx::ids_are_positions(kMembers));

const zwin::com::TypeDescription kDispatch = {TKIND_DISPATCH, kDispatchId, "_DFlashLoadCtl",
                                              "Dispatch interface for FlashLoadCtl Control", 0, kMembers};
const zwin::com::TypeDescription kEventType = {TKIND_DISPATCH, kEventsId, "_DFlashLoadCtlEvents",
                                               "Event interface for FlashLoadCtl Control", 0, {}};
// Both interfaces are defaults, one in each direction: the control implements the dispatch
// interface, while FSOURCE marks the event interface as one it would call on its host.
const zwin::com::ImplementedInfo kImplemented[] = {{&kDispatch, IMPLTYPEFLAG_FDEFAULT},
                                                  {&kEventType, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
const zwin::com::TypeDescription kClass = {TKIND_COCLASS, kClassId, "FlashLoadCtl", "FlashLoadCtl Control",
                                           TYPEFLAG_FCONTROL, {}, {}, kImplemented};
const zwin::com::TypeDescription* const kTypes[] = {&kDispatch, &kEventType, &kClass};
const zwin::com::LibraryDescription kLibrary = {kLibId, "FlashLoadCtlLib", "FlashLoadCtl ActiveX Control module", 1,
                                                0, kTypes};

// INVISIBLEATRUNTIME means the drawing is seen only in design mode. SETCLIENTSITEFIRST asks the
// container to give the control its site before loading its state.
constexpr DWORD kMisc = OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INVISIBLEATRUNTIME | OLEMISC_INSIDEOUT |
                        OLEMISC_CANTLINKINSIDE | OLEMISC_RECOMPOSEONRESIZE;
// Pins the sum 0x20000 + 0x400 + 0x80 + 0x10 + 0x1, since the number itself is written to the
// registry under MiscStatus.
static_assert(kMisc == 0x20491);
constexpr UINT kToolboxBitmap = 1;
// The closing 1, 0 repeats the version given in kLibrary; the two have to change together, or the
// registered version would not be that of the library.
const ZocxControlRegistration kRegistration = {"FlashLoadCtl Control", kToolboxBitmap, kMisc, true, true, &kLibId,
                                               1, 0};

constexpr ZwinStringEntry kStrings[] = {
    {1, "FlashLoadCtl Control"}, {2, "FlashLoadCtl Property Page"}, {200, "General"}};
ZWIN_RESOURCES(nullptr, kStrings);

constexpr UINT kPageNameString = 2, kPageCaptionString = 200;

// A text of the library's string table (the module is current while the
// factory makes an object or registers).
std::string page_string(UINT id) {
  // LoadStringA cuts a text to fit, at most 63 characters and the terminator here. An id not in
  // the table leaves the zeroed buffer, so the result is empty.
  char text[64] = {};
  LoadStringA(AfxGetInstanceHandle(), id, text, sizeof text);
  return text;
}

// The property page shows nothing of its own.
IUnknown* create_page() { return zwin::ocx::CreateEmptyPropertyPage(page_string(kPageCaptionString).c_str()); }

// The page's class and ProgID keys hold its name (string 2), not its ProgID.
class PageFactory final : public COleObjectFactory {
 public:
  using COleObjectFactory::COleObjectFactory;
  BOOL UpdateRegistry(BOOL register_it) override {
    // The base class goes first because it creates the keys; the loop below only opens existing
    // ones and then replaces their default values.
    if (!COleObjectFactory::UpdateRegistry(register_it)) return FALSE;
    // When unregistering there is no name to write, so the base class's work is all that is
    // needed.
    if (!register_it) return TRUE;
    const std::string name = page_string(kPageNameString);
    for (const std::string& path : {"CLSID\\" + zwin::com::guid_text(GetClassID()), GetProgID()}) {
      HKEY key = 0;
      if (RegOpenKeyExA(HKEY_CLASSES_ROOT, path.c_str(), 0, KEY_SET_VALUE, &key) != ERROR_SUCCESS) return FALSE;
      // A null value name addresses the key's default value. The size of a REG_SZ counts its
      // terminator: the 26 characters of the page name are written as 27 bytes.
      const LONG set = RegSetValueExA(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(name.c_str()),
                                      static_cast<DWORD>(name.size() + 1));
      // Closed before the result is looked at, so a failed write does not leak the key.
      RegCloseKey(key);
      if (set != ERROR_SUCCESS) return FALSE;
    }
    return TRUE;
  }
};

class CFlashLoadCtlApp final : public COleControlModule {};
CFlashLoadCtlApp theApp;

}  // namespace

// This and the following members are defined here, not with the rest of the class, because the
// tables they return are local to this file.
const zwin::com::LibraryDescription& CFlashLoadCtlCtrl::GetTypeLibrary() const { return kLibrary; }
const zwin::com::TypeDescription& CFlashLoadCtlCtrl::GetDispatchType() const { return kDispatch; }
const zwin::com::TypeDescription* CFlashLoadCtlCtrl::GetEventType() const { return &kEventType; }
const zwin::com::TypeDescription* CFlashLoadCtlCtrl::GetClassType() const { return &kClass; }
DWORD CFlashLoadCtlCtrl::GetMiscStatus() const { return kMisc; }
HRESULT CFlashLoadCtlCtrl::GetClassID(LPCLSID clsid) {
  // A null pointer is answered with E_POINTER before anything is written through it.
  if (clsid == nullptr) return E_POINTER;
  *clsid = kClassId;
  return S_OK;
}
const CLSID* CFlashLoadCtlCtrl::GetPropPageIDs(ULONG& count) {
  count = 1;
  // The array is a single static constant, so the caller gets a pointer it must not free.
  return &kPageId;
}

ZOCX_IMPLEMENT_CONTROL(CFlashLoadCtlCtrl, kClassId, "FlashLoadCtl.FlashLoadCtlCtrl.1", kRegistration);
// A global object, so the factory exists as soon as the library is loaded and UpdateRegistryAll
// reaches it along with the control's own.
PageFactory g_flashloadctl_page_factory(kPageId, "FlashLoadCtl.FlashLoadCtlPropPage.1", &create_page);

ZEXPORT const zwin::com::LibraryDescription* ZwinTypeLibrary() { return &kLibrary; }
ZEXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return theApp.GetClassObject(clsid, iid, out);
}
ZEXPORT HRESULT DllCanUnloadNow() { return theApp.CanUnloadNow(); }
ZEXPORT HRESULT DllRegisterServer() {
  // Makes this module's state current. Without it AfxGetInstanceHandle could give the host's
  // instance, and page_string would look for the page name in the wrong string table.
  AFX_MANAGE_STATE(theApp);
  // One factory that fails makes the whole registration report SELFREG_E_CLASS; keys already
  // written are not taken back here.
  return COleObjectFactory::UpdateRegistryAll(TRUE) ? S_OK : SELFREG_E_CLASS;
}
ZEXPORT HRESULT DllUnregisterServer() {
  AFX_MANAGE_STATE(theApp);
  return COleObjectFactory::UpdateRegistryAll(FALSE) ? S_OK : SELFREG_E_CLASS;
}
