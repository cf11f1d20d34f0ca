// ZTest: a control on the control base, for the base's tests and the script
// host. Its dispatch map binds the shared members the way every control of
// the toolkit does, and adds a few of its own: the bitmap its picture uses
// (none at first, so painting reports), the engine handle the engine
// settings use, and its timer window's class.

#include <string>

#include "win/ocx.h"
#include "win/version.h"
#include "zctl/ocx_base.h"
#include "zctl/registration.h"
#include "zctl/shared_types.h"
#include "zctl/timer_wnd.h"
#include "zctl_ids.h"

namespace {

// These ids are computed at compile time from one base and a constant for each kind. The library
// id appears again in the registration and in the module's exports, which must all name the same
// library.
constexpr GUID kLibId = zctl::OlderId(zctl::kZTestOlder, zctl::kOlderTypeLib);
constexpr IID kDispatchId = zctl::OlderId(zctl::kZTestOlder, zctl::kOlderDispatch);
constexpr IID kEventsId = zctl::OlderId(zctl::kZTestOlder, zctl::kOlderEvents);
constexpr CLSID kOlderClassId = zctl::OlderId(zctl::kZTestOlder, zctl::kOlderClass);
constexpr CLSID kPageId = zctl::OlderId(zctl::kZTestOlder, zctl::kOlderPropPage);
// The id the control reports and is created under. The older class id above is handed only to the
// exports.
constexpr CLSID kClassId = zctl::CLSID_ZTest;

constexpr UINT kPictureBitmap = 7;
// Bitmaps and icons are kept in separate tables, so this and the icon below can both be 1.
constexpr UINT kToolboxBitmap = 1;
constexpr UINT kAboutIcon = 1;

// One character for each ink. A character used in a picture below must be listed here, and the
// count of 3 in the tables must follow the length of this list.
constexpr ZwinPaletteEntry kInk[] = {{'.', RGB(240, 240, 255)}, {'#', RGB(0, 64, 128)}, {'x', RGB(200, 0, 0)}};
constexpr const char* kPicture[] = {"##########", "#........#", "#.xxxxxx.#", "#.x....x.#", "#.x....x.#",
                                    "#.xxxxxx.#", "#........#", "##########"};
constexpr const char* kSmall[] = {"####", "#xx#", "#xx#", "####"};
// Width and height are written by hand and must match the rows: kPicture has 8 strings of 10
// characters, kSmall 4 of 4. The icon table uses kSmall again.
constexpr ZwinBitmapResource kBitmaps[] = {{kPictureBitmap, 10, 8, kInk, 3, kPicture},
                                           {kToolboxBitmap, 4, 4, kInk, 3, kSmall}};
ZWIN_BITMAPS(kBitmaps);
constexpr ZwinBitmapResource kIcons[] = {{kAboutIcon, 4, 4, kInk, 3, kSmall}};
ZWIN_ICONS(kIcons);

constexpr ZwinStringEntry kStrings[] = {{1, "ZTest Control"}, {2, "ZTest Property Page"}};
ZWIN_RESOURCES(nullptr, kStrings);

// The version number is repeated in the text of AboutBox, so change both together. The last field
// of kVersion is the number of texts.
constexpr ZwinVersionString kVersionTexts[] = {{"FileVersion", "3.30.30"}, {"ProductName", "Zivra ZTest"}};
constexpr ZwinVersionInfo kVersion = {0x0409, 0x04B0, kVersionTexts, 2};
ZWIN_VERSION_INFO(kVersion);

}  // namespace

class CZTestCtrl final : public CZivraOcx {
 public:
  CZTestCtrl() : timer_(0, 1) {}

  void AboutBox() {
    DoAboutBox("ZTest", "ZTest ActiveX Control", "V3.30.30", "", "Copyright (c) Zivra. All rights reserved.");
  }
  // The base keeps this id; putting 7 selects the picture in kBitmaps. The cast to UINT and back
  // returns the number that was put, negative ones too.
  LONG GetBitmapId() { return static_cast<LONG>(m_nBitmapId); }
  void SetBitmapId(LONG id) { m_nBitmapId = static_cast<UINT>(id); }
  LONG GetEngine() { return static_cast<LONG>(engine_); }
  // Takes the number as a handle without owning it: the class never closes it, so whoever opened
  // the engine must keep it open while the control uses it, and close it afterwards.
  void SetEngine(LONG handle) { engine_ = static_cast<HANDLE>(handle); }
  std::string GetTimerClass() { return timer_.ClassName(); }
  LONG GetTimerWindow() { return static_cast<LONG>(timer_.GetSafeHwnd()); }
  HANDLE GetEngineHandle() override { return engine_; }

  void DoPropExchange(CPropExchange* px) override {
    // The version goes through the exchange before the base's properties, since it leads the saved
    // stream and loading has to read in the order of saving. MAKELONG(0, 3) is 0x00030000: major 3
    // in the high word, minor 0 in the low one, the same 3.0 as the type library.
    ExchangeVersion(px, MAKELONG(0, 3));
    CZivraOcx::DoPropExchange(px);
  }
  // Defined at the end, because the tables they return are built from pointers to this class's
  // members and so need the complete class.
  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  const zwin::com::TypeDescription& GetDispatchType() const override;
  const zwin::com::TypeDescription* GetEventType() const override;
  const zwin::com::TypeDescription* GetClassType() const override;
  HRESULT GetClassID(LPCLSID clsid) override {
    if (clsid == nullptr) return E_POINTER;
    *clsid = kClassId;
    return S_OK;
  }
  // The same flags are written out again in kRegistration. Keep the two lists equal, or a
  // container would learn one thing from the registry and another from the live control.
  DWORD GetMiscStatus() const override {
    return OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE |
           OLEMISC_RECOMPOSEONRESIZE;
  }
  std::string GetUserTypeName() const override { return "ZTest Control"; }

 private:
  CZivraTimerWnd timer_;
  HANDLE engine_ = 0;
};

namespace {

using zwin::com::MemberInfo;
using zwin::com::ParamInfo;

constexpr ParamInfo kText[] = {{"value", VT_BSTR}};
constexpr ParamInfo kShort[] = {{"value", VT_I2}};
constexpr ParamInfo kLong[] = {{"value", VT_I4}};
// The value is a VARIANT because its type depends on which setting dwIdent names.
constexpr ParamInfo kSetSettingArgs[] = {{"dwIdent", VT_I4}, {"dwIndex", VT_I4}, {"value", VT_VARIANT}};
constexpr ParamInfo kGetSettingArgs[] = {{"dwIdent", VT_I4}, {"dwIndex", VT_I4}};

// A property that can be put has two rows under one id, one for each direction; TimerClass and
// TimerWindow have only a get row and so can't be written. Shared members point at methods of
// CZivraOcx, the control's own at CZTestCtrl. A new member takes the next number, with its rows
// placed before AboutBox, which has a standard id instead of a position.
constexpr MemberInfo kMembers[] = {
    {1, "ProductVersion", DISPATCH_PROPERTYGET, VT_BSTR, {}, zwin::ocx::get<&CZivraOcx::GetProductVersion>},
    {1, "ProductVersion", DISPATCH_PROPERTYPUT, VT_EMPTY, kText, zwin::ocx::put<&CZivraOcx::SetProductVersion>},
    {2, "DialogTitle", DISPATCH_PROPERTYGET, VT_BSTR, {}, zwin::ocx::get<&CZivraOcx::GetDialogTitle>},
    {2, "DialogTitle", DISPATCH_PROPERTYPUT, VT_EMPTY, kText, zwin::ocx::put<&CZivraOcx::SetDialogTitle>},
    {3, "DialogResponse", DISPATCH_PROPERTYGET, VT_I2, {}, zwin::ocx::get<&CZivraOcx::GetDialogResponse>},
    {3, "DialogResponse", DISPATCH_PROPERTYPUT, VT_EMPTY, kShort, zwin::ocx::put<&CZivraOcx::SetDialogResponse>},
    {4, "Dispatch", DISPATCH_PROPERTYGET, VT_I4, {}, zwin::ocx::get<&CZivraOcx::GetDispatch>},
    {4, "Dispatch", DISPATCH_PROPERTYPUT, VT_EMPTY, kLong, zwin::ocx::put<&CZivraOcx::SetDispatch>},
    {5, "PrivateScanDispatch", DISPATCH_PROPERTYGET, VT_I4, {}, zwin::ocx::get<&CZivraOcx::GetPrivateScanDispatch>},
    {5, "PrivateScanDispatch", DISPATCH_PROPERTYPUT, VT_EMPTY, kLong,
     zwin::ocx::put<&CZivraOcx::SetPrivateScanDispatch>},
    {6, "EngineSetSetting", DISPATCH_METHOD, VT_EMPTY, kSetSettingArgs, zwin::ocx::method<&CZivraOcx::EngineSetSetting>},
    {7, "EngineGetSetting", DISPATCH_METHOD, VT_VARIANT, kGetSettingArgs,
     zwin::ocx::method<&CZivraOcx::EngineGetSetting>},
    {8, "BitmapId", DISPATCH_PROPERTYGET, VT_I4, {}, zwin::ocx::get<&CZTestCtrl::GetBitmapId>},
    {8, "BitmapId", DISPATCH_PROPERTYPUT, VT_EMPTY, kLong, zwin::ocx::put<&CZTestCtrl::SetBitmapId>},
    {9, "Engine", DISPATCH_PROPERTYGET, VT_I4, {}, zwin::ocx::get<&CZTestCtrl::GetEngine>},
    {9, "Engine", DISPATCH_PROPERTYPUT, VT_EMPTY, kLong, zwin::ocx::put<&CZTestCtrl::SetEngine>},
    {10, "TimerClass", DISPATCH_PROPERTYGET, VT_BSTR, {}, zwin::ocx::get<&CZTestCtrl::GetTimerClass>},
    {11, "TimerWindow", DISPATCH_PROPERTYGET, VT_I4, {}, zwin::ocx::get<&CZTestCtrl::GetTimerWindow>},
    {DISPID_ABOUTBOX, "AboutBox", DISPATCH_METHOD, VT_EMPTY, {}, zwin::ocx::method<&CZTestCtrl::AboutBox>},
};
// Stops the build when an id no longer follows its place in the table, as after removing a member
// without renumbering the rest.
static_assert(zwin::ocx::ids_are_positions(kMembers));

const zwin::com::TypeDescription kDispatch = {TKIND_DISPATCH, kDispatchId, "_DZTest", "Dispatch interface for ZTest",
                                              0, kMembers};
// No events are declared, but the interface is still described, so that the class can name a
// default source.
const zwin::com::TypeDescription kEventType = {TKIND_DISPATCH, kEventsId, "_DZTestEvents",
                                               "Event interface for ZTest", 0, {}};
// The control implements the first and calls the second: the source flag marks the interface that
// a container provides to receive events.
const zwin::com::ImplementedInfo kImplemented[] = {{&kDispatch, IMPLTYPEFLAG_FDEFAULT},
                                                  {&kEventType, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
const zwin::com::TypeDescription kClass = {TKIND_COCLASS, kClassId, "ZTest", "ZTest Control", TYPEFLAG_FCONTROL,
                                           {}, {}, kImplemented};
const zwin::com::TypeDescription* const kOwnTypes[] = {&kDispatch, &kEventType, &kClass};
// Must stay above kLibrary, which refers to it: objects of one source file are initialised from
// top to bottom.
const auto kTypes = zctl::WithSharedTypes(kOwnTypes);
const zwin::com::LibraryDescription kLibrary = {kLibId, "ZTestLib", "ZTest ActiveX Control module", 3, 0, kTypes};

// What goes into the registry for the control. The library id and version 3.0 must match kLibrary,
// or the registered class would point at a type library that isn't there.
const ZocxControlRegistration kRegistration = {"ZTest Control", kToolboxBitmap,
                                               OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST |
                                                   OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE |
                                                   OLEMISC_RECOMPOSEONRESIZE,
                                               true, true, &kLibId, 3, 0};

// Makes no object. It serves the property page's factory below, so the page's class has an id and
// a name but creating one yields null.
IUnknown* create_nothing() { return nullptr; }

class CZTestApp final : public COleControlModule {};
CZTestApp theApp;

}  // namespace

// These return references to constant tables of the module, so callers never free them, and the
// tables last as long as the library is loaded.
const zwin::com::LibraryDescription& CZTestCtrl::GetTypeLibrary() const { return kLibrary; }
const zwin::com::TypeDescription& CZTestCtrl::GetDispatchType() const { return kDispatch; }
const zwin::com::TypeDescription* CZTestCtrl::GetEventType() const { return &kEventType; }
const zwin::com::TypeDescription* CZTestCtrl::GetClassType() const { return &kClass; }

ZOCX_IMPLEMENT_CONTROL(CZTestCtrl, kClassId, "ZTEST.ZTestCtrl.1", kRegistration);
// A global, so the factory exists as soon as the library is loaded.
COleObjectFactory g_page_factory(kPageId, "ZTEST.ZTestPropPage.1", &create_nothing);

// The two class ids have the same type, so swapping them would still compile; the older one comes
// first.
ZIVRA_OCX_EXPORTS(theApp, kLibrary, kLibId, kOlderClassId, kClassId)
