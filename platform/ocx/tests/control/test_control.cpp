// A control for the framework's tests and the script host: a few
// properties and methods, an event with a by-reference argument, the stock
// properties and events, a bitmap for its picture, a version block and the
// exports of a control library.

#include <string>

#include "win/ocx.h"
#include "win/version.h"

namespace {

// The identifiers of the library, its dispatch and event interfaces, the control class and the
// property page class. Registration and the type descriptions below use the same constants, so a
// changed value reaches both.
constexpr GUID kLibId = {0x5A0C0700, 0x3A01, 0x4D00, {0x9B, 0x20, 0, 0, 0, 0, 7, 0}};
constexpr IID kDispatchId = {0x5A0C0701, 0x3A01, 0x4D00, {0x9B, 0x20, 0, 0, 0, 0, 7, 1}};
constexpr IID kEventsId = {0x5A0C0702, 0x3A01, 0x4D00, {0x9B, 0x20, 0, 0, 0, 0, 7, 2}};
constexpr CLSID kClassId = {0x5A0C0703, 0x3A01, 0x4D00, {0x9B, 0x20, 0, 0, 0, 0, 7, 3}};
constexpr CLSID kPageId = {0x5A0C0704, 0x3A01, 0x4D00, {0x9B, 0x20, 0, 0, 0, 0, 7, 4}};

// Resource numbers: OnDraw loads the first, and the registration record names the second for the
// toolbox.
constexpr UINT kPictureBitmap = 4;
constexpr UINT kToolboxBitmap = 1;

// The picture: a framed panel with a diagonal, 40 by 24 pixels.
constexpr ZwinPaletteEntry kInk[] = {{'.', RGB(255, 255, 224)}, {'#', RGB(0, 0, 128)}, {'x', RGB(200, 0, 0)}};
constexpr const char* kPicture[] = {
    "########################################", "#......................................#",
    "#.x....................................#", "#..x...................................#",
    "#...x..................................#", "#....x.................................#",
    "#.....x................................#", "#......x...............................#",
    "#.......x..............................#", "#........x.............................#",
    "#.........x............................#", "#..........x...........................#",
    "#...........x..........................#", "#............x.........................#",
    "#.............x........................#", "#..............x.......................#",
    "#...............x......................#", "#................x.....................#",
    "#.................x....................#", "#..................x...................#",
    "#...................x..................#", "#....................x.................#",
    "#.....................x................#", "########################################"};
// Uses the same ink table as the picture, so its characters must be among the three defined there.
constexpr const char* kToolbox[] = {"####", "#xx#", "#xx#", "####"};
// Each entry gives number, width, height, inks, ink count and rows. The sizes are written by hand
// and must agree with the row strings, here 24 rows of 40 characters and 4 rows of 4.
constexpr ZwinBitmapResource kBitmaps[] = {{kPictureBitmap, 40, 24, kInk, 3, kPicture},
                                           {kToolboxBitmap, 4, 4, kInk, 3, kToolbox}};
ZWIN_BITMAPS(kBitmaps);

constexpr ZwinVersionString kVersionTexts[] = {{"FileVersion", "3.30.30"}, {"ProductName", "Zivra Test Control"}};
// The language and code page numbers form the "040904b0" key that GetVersionText looks up, so the
// two must change together. The last number counts the strings in kVersionTexts.
constexpr ZwinVersionInfo kVersion = {0x0409, 0x04B0, kVersionTexts, 2};
ZWIN_VERSION_INFO(kVersion);

}  // namespace

// The control under test. Scripts reach its members through the kMembers table further down, while
// the framework drives it through the overrides. Some overrides append to text logs that scripts
// read back as properties, which makes the order of framework calls visible from outside. Setters
// of persistent values mark the control modified, and DoPropExchange saves and loads those same
// values.
class CTestCtrl final : public COleControl {
 public:
  // The starting size differs on purpose of effect from the 40 by 24 picture: the first draw at 28
  // by 28 resizes the control.
  CTestCtrl() { SetInitialSize(28, 28); }

  // --- Properties and methods ----------------------------------------------
  LONG GetCount() { return count_; }
  void SetCount(LONG count) {
    count_ = count;
    SetModifiedFlag();
  }
  std::string GetCaption() { return caption_; }
  void SetCaption(LPCSTR caption) {
    caption_ = caption;
    SetModifiedFlag();
  }
  // Fires Pinged(value) and answers what the handlers left in it.
  SHORT Ping(SHORT value) {
    // The argument refers to the local value instead of copying it, so a handler that writes to it
    // changes what is returned: Ping(5) answers 6 if a handler adds one.
    VARIANT arg = zwin::ocx::arg_ref(value);
    // Event 1 is Pinged in kEvents; the number here and the one in that table must match.
    FireEvent(1, std::span<VARIANT>(&arg, 1));
    return value;
  }
  LONG GetLimit() { return limit_; }
  // A negative limit is refused as a control of the toolkit refuses a
  // second binding.
  void SetLimit(LONG limit) {
    // The refusal comes before the store, so the old limit stays and the control is not marked
    // modified. Zero is accepted.
    if (limit < 0) ThrowError(static_cast<SCODE>(0x800A4E96u), "Control already connected");
    limit_ = limit;
    SetModifiedFlag();
  }
  // The number that PutOn, called on another control, takes to find this one. The casts between
  // LONG and DWORD keep the bits, so a token that shows as negative still works.
  LONG GetDispatchToken() { return static_cast<LONG>(GetControllingUnknownToken()); }
  // Puts `name` = value on the control a number names; answers 0, or the
  // error number the other control raised.
  LONG PutOn(LONG token, LPCSTR name, const VARIANT& value) {
    IUnknown* other = UnknownFromToken(static_cast<DWORD>(token));
    if (other == nullptr) ThrowError(static_cast<SCODE>(0x800A01A4u), "Invalid Object Reference");
    COleDispatchDriver driver;
    if (!driver.AttachDispatch(other)) ThrowError(static_cast<SCODE>(0x800A01A6u), "Property Not Found");
    // The name lookup and the put are both inside the try, so a dispatch exception from either
    // becomes a returned number. The two refusals above lie outside it and are raised to the
    // caller instead.
    try {
      driver.SetProperty(driver.GetIDOfName(name), value);
    } catch (const COleDispatchException& e) {
      // Keeps the low word, the error number without its facility: 0x800A4E96, the code SetLimit
      // raises, comes back as 0x4E96, which is 20118.
      return static_cast<LONG>(e.m_scError & 0xFFFF);
    }
    return 0;
  }
  // What the site hooks saw, as text: "site NAME design|run;" for each
  // OnSetClientSite with a site, "nosite;" without, "ambient ID;" for each
  // ambient change.
  std::string GetHookLog() { return hook_log_; }
  void Grow(SHORT cx, SHORT cy) {
    if (!SetControlSize(cx, cy)) ThrowError(CTL_E_INVALIDPROPERTYVALUE);
  }
  // The version the last load read, as "major.minor".
  std::string GetLoadedVersionText() {
    // The major number sits in the high word and the minor in the low word, as DoPropExchange
    // packs them: 0x00030001 reads "3.1".
    return std::to_string(HIWORD(GetLoadedVersion())) + "." + std::to_string(LOWORD(GetLoadedVersion()));
  }
  // Finds this module's own file and reads FileVersion from its version block. Each step that
  // fails gives an empty string instead of an error.
  std::string GetVersionText() {
    char path[4096];
    DWORD n = GetModuleFileNameA(GetModuleInstance(), path, sizeof path);
    // A count that fills the buffer means the path was cut short, so it is treated as a failure.
    if (n == 0 || n >= sizeof path) return {};
    DWORD handle = 0;
    DWORD size = GetFileVersionInfoSizeA(path, &handle);
    if (size == 0) return {};
    std::string block(size, '\0');
    if (!GetFileVersionInfoA(path, handle, size, block.data())) return {};
    void* text = nullptr;
    UINT length = 0;
    if (!VerQueryValueA(block.data(), "\\StringFileInfo\\040904b0\\FileVersion", &text, &length)) return {};
    // The text pointer leads into block, so the string is copied out before block is destroyed.
    return static_cast<const char*>(text);
  }

  // What the window's creation ran: "precreate;create;".
  std::string GetWindowLog() { return window_log_; }
  LONG GetRightClicks() { return right_clicks_; }

  // --- Framework hooks -------------------------------------------------------
  BOOL PreCreateWindow(CREATESTRUCTA& cs) override {
    window_log_ += "precreate;";
    // The style is added before the base call, so the base works on the changed structure and the
    // window is created with it.
    cs.style |= WS_CLIPCHILDREN;
    return COleControl::PreCreateWindow(cs);
  }
  int OnCreate(LPCREATESTRUCTA cs) override {
    // Logged before the base call, so the entry is present even if the base refuses the creation.
    window_log_ += "create;";
    return COleControl::OnCreate(cs);
  }
  std::span<const zwin::ocx::MessageEntry> GetMessageMap() const override;
  // The map's right button handler counts, then lets the framework fire
  // MouseDown.
  static LRESULT OnRightButtonDown(COleControl& control, WPARAM, LPARAM) {
    // The cast holds because this handler is listed only in the map that CTestCtrl itself returns.
    ++static_cast<CTestCtrl&>(control).right_clicks_;
    return control.Default();
  }
  void OnSetClientSite() override {
    // Ambient properties are read from the site, so the detached case is logged and left before
    // they are asked for.
    if (GetClientSite() == nullptr) {
      hook_log_ += "nosite;";
      return;
    }
    hook_log_ += "site " + AmbientDisplayName() + (AmbientUserMode() ? " run;" : " design;");
  }
  void OnAmbientPropertyChange(DISPID id) override {
    // The entry also ends with the mode: a change of ambient -701 at run time adds "ambient -701
    // run;".
    hook_log_ += "ambient " + std::to_string(id) + (AmbientUserMode() ? " run;" : " design;");
  }
  void DoPropExchange(CPropExchange* px) override {
    // The version goes first, so that it is known before the properties are exchanged. MAKELONG
    // takes the low word first, hence minor before major.
    ExchangeVersion(px, MAKELONG(1, 3));  // 3.1
    COleControl::DoPropExchange(px);
    // The last argument of each call is the default used when the stored state lacks the property.
    // Count and Limit repeat their member initialisers, while the caption is empty until an
    // exchange sets "Untitled".
    PX_Long(px, "Count", count_, 0);
    PX_String(px, "Caption", caption_, "Untitled");
    PX_Long(px, "Limit", limit_, 100);
  }
  // The picture is the bitmap at its own size: a site of another size is
  // resized to it.
  void OnDraw(HDC dc, const RECT& bounds, const RECT&) override {
    HBITMAP bitmap = LoadBitmapA(GetModuleInstance(), MAKEINTRESOURCEA(kPictureBitmap));
    if (bitmap == 0) return;
    BITMAP info{};
    GetObjectA(bitmap, sizeof info, &info);
    RECT r = bounds;
    // A 28 by 28 site differs from the 40 by 24 bitmap, so the control is resized and this pass
    // already draws into a rectangle of 40 by 24 from the same corner. Once the sizes agree the
    // branch is skipped, so drawing does not keep asking for a resize.
    if (r.right - r.left != info.bmWidth || r.bottom - r.top != info.bmHeight) {
      SetControlSize(info.bmWidth, info.bmHeight);
      r.right = r.left + info.bmWidth;
      r.bottom = r.top + info.bmHeight;
    }
    CPictureHolder picture;
    // TRUE hands the bitmap to the picture holder, which frees it when it goes out of scope;
    // deleting it here as well would free it twice.
    picture.CreateFromBitmap(bitmap, 0, TRUE);
    const RECT extent{0, 0, info.bmWidth, info.bmHeight};
    picture.Render(dc, r, extent);
  }
  // Id 1 is Count in kMembers. FALSE for other ids leaves their text to the caller. A count of 0
  // shows "(none)" and 5 shows "5 items".
  BOOL OnGetDisplayString(DISPID id, std::string& text) override {
    if (id != 1) return FALSE;
    text = count_ == 0 ? "(none)" : std::to_string(count_) + " items";
    return TRUE;
  }
  BOOL OnGetPredefinedStrings(DISPID id, std::vector<std::string>& strings, std::vector<DWORD>& cookies) override {
    if (id != 1) return FALSE;
    // The two lists run in parallel: a string and its cookie share an index, so they must stay the
    // same length.
    strings = {"(none)", "One", "Two"};
    cookies = {0, 1, 2};
    return TRUE;
  }
  BOOL OnGetPredefinedValue(DISPID id, DWORD cookie, VARIANT* value) override {
    // Each cookie is the Count value itself, so choosing "Two" passes cookie 2 and yields 2. The
    // bound must grow with the list in OnGetPredefinedStrings.
    if (id != 1 || cookie > 2) return FALSE;
    value->vt = VT_I4;
    value->lVal = static_cast<LONG>(cookie);
    return TRUE;
  }
  // The pointer is to a static constant, so the caller must not free it. An array would be needed
  // for a second page, with count to match.
  const CLSID* GetPropPageIDs(ULONG& count) override {
    count = 1;
    return &kPageId;
  }

  // --- Identity --------------------------------------------------------------
  const zwin::com::LibraryDescription& GetTypeLibrary() const override;
  // These are defined after the tables, because the tables take the addresses of this class's
  // members and need the class complete.
  const zwin::com::TypeDescription& GetDispatchType() const override;
  const zwin::com::TypeDescription* GetEventType() const override;
  const zwin::com::TypeDescription* GetClassType() const override;
  HRESULT GetClassID(LPCLSID clsid) override {
    if (clsid == nullptr) return E_POINTER;
    *clsid = kClassId;
    return S_OK;
  }
  // The same five flags appear in kRegistration, which describes the control without an instance;
  // change both together.
  DWORD GetMiscStatus() const override {
    return OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST | OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE |
           OLEMISC_RECOMPOSEONRESIZE;
  }
  std::string GetUserTypeName() const override { return "ZTest Control"; }

 private:
  LONG count_ = 0;
  // Empty until SetCaption or a property exchange fills it.
  std::string caption_;
  LONG limit_ = 100;
  std::string hook_log_;
  std::string window_log_;
  LONG right_clicks_ = 0;
};

namespace {

using zwin::com::MemberInfo;
using zwin::com::ParamInfo;

constexpr ParamInfo kLong[] = {{"value", VT_I4}};
constexpr ParamInfo kText[] = {{"value", VT_BSTR}};
constexpr ParamInfo kPingArgs[] = {{"value", VT_I2}};
// The order and types must follow the parameters of CTestCtrl::PutOn; VT_VARIANT lets the value
// pass in whatever type the script gave.
constexpr ParamInfo kPutOnArgs[] = {{"token", VT_I4}, {"name", VT_BSTR}, {"value", VT_VARIANT}};
constexpr ParamInfo kGrowArgs[] = {{"cx", VT_I2}, {"cy", VT_I2}};

// The dispatch table: id, name, kind, result type, parameters and the adapter that calls the
// member. A property's get and put share one id, and a property without a put row, such as
// HookLog, is read-only to scripts. The stock rows at the end come from the framework, so the
// control writes no code for them.
constexpr MemberInfo kMembers[] = {
    {1, "Count", DISPATCH_PROPERTYGET, VT_I4, {}, zwin::ocx::get<&CTestCtrl::GetCount>},
    {1, "Count", DISPATCH_PROPERTYPUT, VT_EMPTY, kLong, zwin::ocx::put<&CTestCtrl::SetCount>},
    {2, "Caption", DISPATCH_PROPERTYGET, VT_BSTR, {}, zwin::ocx::get<&CTestCtrl::GetCaption>},
    {2, "Caption", DISPATCH_PROPERTYPUT, VT_EMPTY, kText, zwin::ocx::put<&CTestCtrl::SetCaption>},
    {3, "Ping", DISPATCH_METHOD, VT_I2, kPingArgs, zwin::ocx::method<&CTestCtrl::Ping>},
    {4, "Limit", DISPATCH_PROPERTYGET, VT_I4, {}, zwin::ocx::get<&CTestCtrl::GetLimit>},
    {4, "Limit", DISPATCH_PROPERTYPUT, VT_EMPTY, kLong, zwin::ocx::put<&CTestCtrl::SetLimit>},
    {5, "Dispatch", DISPATCH_PROPERTYGET, VT_I4, {}, zwin::ocx::get<&CTestCtrl::GetDispatchToken>},
    {6, "PutOn", DISPATCH_METHOD, VT_I4, kPutOnArgs, zwin::ocx::method<&CTestCtrl::PutOn>},
    {7, "HookLog", DISPATCH_PROPERTYGET, VT_BSTR, {}, zwin::ocx::get<&CTestCtrl::GetHookLog>},
    {8, "Grow", DISPATCH_METHOD, VT_EMPTY, kGrowArgs, zwin::ocx::method<&CTestCtrl::Grow>},
    {9, "VersionText", DISPATCH_PROPERTYGET, VT_BSTR, {}, zwin::ocx::get<&CTestCtrl::GetVersionText>},
    {10, "LoadedVersion", DISPATCH_PROPERTYGET, VT_BSTR, {}, zwin::ocx::get<&CTestCtrl::GetLoadedVersionText>},
    {11, "WindowLog", DISPATCH_PROPERTYGET, VT_BSTR, {}, zwin::ocx::get<&CTestCtrl::GetWindowLog>},
    {12, "RightClicks", DISPATCH_PROPERTYGET, VT_I4, {}, zwin::ocx::get<&CTestCtrl::GetRightClicks>},
    zwin::ocx::kStockHwnd,
    zwin::ocx::kStockBackColorGet,
    zwin::ocx::kStockBackColorPut,
    zwin::ocx::kStockFontGet,
    zwin::ocx::kStockFontPut,
    zwin::ocx::kStockFontPutRef,
    zwin::ocx::kStockRefresh,
};
// Checked at compile time, so a misnumbered row in kMembers stops the build instead of
// misdirecting calls.
static_assert(zwin::ocx::ids_are_positions(kMembers));

// By reference, to match the argument that Ping builds; a plain VT_I2 would tell handlers that
// they cannot change the value.
constexpr ParamInfo kPingedArgs[] = {{"value", VT_I2 | VT_BYREF}};
// These rows have no adapter, since the control fires the events and the container's sink
// implements them.
constexpr MemberInfo kEvents[] = {
    {1, "Pinged", DISPATCH_METHOD, VT_EMPTY, kPingedArgs},
    zwin::ocx::kStockClick,
    zwin::ocx::kStockMouseDown,
};

const zwin::com::TypeDescription kDispatch = {TKIND_DISPATCH, kDispatchId, "_DZTest", "Dispatch interface for ZTest",
                                              0, kMembers};
const zwin::com::TypeDescription kEventType = {TKIND_DISPATCH, kEventsId, "_DZTestEvents",
                                               "Event interface for ZTest", 0, kEvents};
// The source flag marks the event interface as one the control calls rather than implements. Each
// of the two is the default of its direction.
const zwin::com::ImplementedInfo kImplemented[] = {{&kDispatch, IMPLTYPEFLAG_FDEFAULT},
                                                  {&kEventType, IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE}};
const zwin::com::TypeDescription kClass = {TKIND_COCLASS, kClassId, "ZTest", "ZTest Control", TYPEFLAG_FCONTROL,
                                           {}, {}, kImplemented};
const zwin::com::TypeDescription* const kTypes[] = {&kDispatch, &kEventType, &kClass};
// The version 3, 1 is repeated in kRegistration and in DllUnregisterServer, and the three must
// agree for the library to be found and removed.
const zwin::com::LibraryDescription kLibrary = {kLibId, "ZTestLib", "ZTest control module 3.1", 3, 1, kTypes};

const ZocxControlRegistration kRegistration = {"ZTest Control", kToolboxBitmap,
                                               OLEMISC_ACTIVATEWHENVISIBLE | OLEMISC_SETCLIENTSITEFIRST |
                                                   OLEMISC_INSIDEOUT | OLEMISC_CANTLINKINSIDE |
                                                   OLEMISC_RECOMPOSEONRESIZE,
                                               true, true, &kLibId, 3, 1};

// The property page class is registered; the page itself shows nothing.
IUnknown* create_nothing() { return nullptr; }

class CTestApp final : public COleControlModule {};
// The one module object; the exported functions below forward to it or switch to its state.
CTestApp theApp;

}  // namespace

// GetMessageMap returns a span over this table, which therefore has static storage.
constexpr zwin::ocx::MessageEntry kMessages[] = {{WM_RBUTTONDOWN, &CTestCtrl::OnRightButtonDown}};

const zwin::com::LibraryDescription& CTestCtrl::GetTypeLibrary() const { return kLibrary; }
std::span<const zwin::ocx::MessageEntry> CTestCtrl::GetMessageMap() const { return kMessages; }
const zwin::com::TypeDescription& CTestCtrl::GetDispatchType() const { return kDispatch; }
const zwin::com::TypeDescription* CTestCtrl::GetEventType() const { return &kEventType; }
const zwin::com::TypeDescription* CTestCtrl::GetClassType() const { return &kClass; }

ZOCX_IMPLEMENT_CONTROL(CTestCtrl, kClassId, "ZTEST.ZTestCtrl.1", kRegistration);
// Registered under the class id that GetPropPageIDs reports, so the control's page list and the
// registry name the same class.
COleObjectFactory g_page_factory(kPageId, "ZTEST.ZTestPropPage.1", &create_nothing);

// Hands out the static description itself, which stays owned by this module.
ZEXPORT const zwin::com::LibraryDescription* ZwinTypeLibrary() { return &kLibrary; }

ZEXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  return theApp.GetClassObject(clsid, iid, out);
}

ZEXPORT HRESULT DllCanUnloadNow() { return theApp.CanUnloadNow(); }

ZEXPORT HRESULT DllRegisterServer() {
  // Makes this module's state current for the call, so that AfxGetInstanceHandle names this
  // library and not the host program.
  AFX_MANAGE_STATE(theApp);
  char path[4096];
  const DWORD n = GetModuleFileNameA(AfxGetInstanceHandle(), path, sizeof path);
  if (n == 0 || n >= sizeof path) return SELFREG_E_TYPELIB;
  const std::u16string wide = zwin::ansi_to_wide(path);
  ITypeLib* lib = nullptr;
  // The type library is loaded from this module's own path, so that is the path the registry will
  // hold.
  if (FAILED(LoadTypeLib(wide.c_str(), &lib))) return SELFREG_E_TYPELIB;
  const HRESULT hr = RegisterTypeLib(lib, wide.c_str(), nullptr);
  // Released before the result is tested, so a failed registration does not leak the library.
  lib->Release();
  if (FAILED(hr)) return SELFREG_E_TYPELIB;
  // The classes are registered last, after the type library they refer to; a failure here is
  // reported with a code of its own.
  return COleObjectFactory::UpdateRegistryAll(TRUE) ? S_OK : SELFREG_E_CLASS;
}

ZEXPORT HRESULT DllUnregisterServer() {
  AFX_MANAGE_STATE(theApp);
  // The result is not tested, so a type library that is already unregistered does not keep the
  // class entries from being removed.
  UnRegisterTypeLib(kLibId, 3, 1, 0, SYS_WIN32);
  return COleObjectFactory::UpdateRegistryAll(FALSE) ? S_OK : SELFREG_E_CLASS;
}
