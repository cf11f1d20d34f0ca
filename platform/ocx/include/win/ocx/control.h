#pragma once
// COleControl: the base of every ActiveX control of the toolkit.
//
// A control derives from COleControl, names its class, its dispatch and
// event interfaces as type tables (win/ocx/dispatch_map.h), and overrides
// the hooks it needs. The framework gives it everything a container calls:
// IUnknown, IDispatch over the control's table, IOleObject, IOleControl,
// IOleInPlaceObject, IViewObject2, IPersistStreamInit, IPersistPropertyBag,
// IPersistStorage (GetClassID only), IConnectionPointContainer (the default
// source interface), IProvideClassInfo, ISpecifyPropertyPages and
// IPerPropertyBrowsing.
//
// Identity. The controlling IUnknown of a control is known to other
// controls and hosts as a 32-bit number: a token of the process's handle
// table (GetControllingUnknownToken). The number is resolved at each use
// (UnknownFromToken); a stale or made-up number resolves to nothing.
//
// Site. SetClientSite stores the site (or none) first and then calls
// OnSetClientSite, so that the ambient properties answer inside it; with no
// site AmbientUserMode answers TRUE and AmbientDisplayName "".
//
// Drawing. OnDraw(dc, bounds, invalid) runs from IViewObject::Draw (the
// container draws the control into its own DC) and from WM_PAINT of the
// control's window. A control with OLEMISC_ACTIVATEWHENVISIBLE gets that
// window, a child of the site's window, when the container activates it in
// place; PreCreateWindow may change its creation record, OnCreate runs on
// WM_CREATE, and the control's message map (GetMessageMap) sees its
// messages before the framework's own handling (Default).
//
// Errors. Property and method handlers raise automation errors by throwing
// COleDispatchException (ThrowError); the host receives DISP_E_EXCEPTION
// with the scode and text.
//
// Threads: a control lives on the thread that made it (its container's
// user-interface thread); nothing here is locked.

#include <atomic>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "win/handles.h"
#include "win/ocx/exceptions.h"
#include "win/ocx/font.h"
#include "win/ocx/prop_exchange.h"
#include "win/gdi.h"
#include "win/user.h"

class COleControl;
class COleControlModule;

namespace zwin::ocx {

// A message map entry: the handler returns the message's result; it may call
// COleControl::Default to run the framework's own handling first.
struct MessageEntry {
  UINT message;
  LRESULT (*handler)(COleControl& control, WPARAM wparam, LPARAM lparam);
};

// The handle-table kind of controls' controlling IUnknowns.
inline constexpr uint32_t kControlTokenKind = ZWIN_KIND_CONTROL;

}  // namespace zwin::ocx

class ZWINAPI_EXPORT COleControl : public IDispatch,
                                   public IOleObject,
                                   public IOleInPlaceObject,
                                   public IViewObject2,
                                   public IPersistStreamInit,
                                   public IPersistPropertyBag,
                                   public IPersistStorage,
                                   public IConnectionPointContainer,
                                   public IProvideClassInfo,
                                   public ISpecifyPropertyPages,
                                   public IPerPropertyBrowsing {
 public:
  COleControl();
  COleControl(const COleControl&) = delete;
  COleControl& operator=(const COleControl&) = delete;

  // --- What each control names -------------------------------------------
  // Its type library, its dispatch interface (TKIND_DISPATCH) and its event
  // interface (the default source; may be null for a control without events).
  virtual const zwin::com::LibraryDescription& GetTypeLibrary() const = 0;
  virtual const zwin::com::TypeDescription& GetDispatchType() const = 0;
  virtual const zwin::com::TypeDescription* GetEventType() const { return nullptr; }
  // Its coclass (for IProvideClassInfo); null answers E_NOTIMPL.
  virtual const zwin::com::TypeDescription* GetClassType() const { return nullptr; }
  virtual HRESULT GetClassID(LPCLSID clsid) = 0;
  virtual DWORD GetMiscStatus() const { return 0; }
  // The user type name (IOleObject::GetUserType), "" for none.
  virtual std::string GetUserTypeName() const { return {}; }
  // Property pages (ISpecifyPropertyPages); none by default.
  virtual const CLSID* GetPropPageIDs(ULONG& count) {
    count = 0;
    return nullptr;
  }
  virtual std::span<const zwin::ocx::MessageEntry> GetMessageMap() const { return {}; }

  // --- Hooks ---------------------------------------------------------------
  // The persistent properties; the base exchanges the extent ("_ExtentX",
  // "_ExtentY") and the stock properties the dispatch table lists.
  virtual void DoPropExchange(CPropExchange* px);
  // The base's two parts of the exchange, for a control that puts its own
  // keys between them or orders the stock keys itself.
  void ExchangeExtent(CPropExchange* px);
  // The stock Font defaults to the container's ambient font.
  void ExchangeStockProps(CPropExchange* px);
  // Runs DoPropExchange with the reset exchange (every property its
  // default); IPersist*::InitNew runs it.
  virtual void OnResetState();
  // The site was set (or removed: GetClientSite() is then null). The base
  // does nothing; overrides need not call it.
  virtual void OnSetClientSite() {}
  virtual void OnAmbientPropertyChange(DISPID id);
  // Paints the control into `bounds` of `dc`; `invalid` is the part to be
  // painted. The base fills the bounds with the back colour.
  virtual void OnDraw(HDC dc, const RECT& bounds, const RECT& invalid);
  // The Properties verb; the base asks the site to show the property frame
  // and answers whether it did.
  virtual BOOL OnProperties(MSG* msg, HWND parent, LPCRECT rect);
  virtual void OnBackColorChanged() { InvalidateControl(); }
  virtual void OnBorderStyleChanged() { InvalidateControl(); }
  virtual void OnEnabledChanged() {}
  virtual void OnFontChanged() { InvalidateControl(); }
  // The stock Refresh method: repaints the control now.
  virtual void Refresh();
  // The window's creation record; the base makes a visible child window.
  virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
  // WM_CREATE; 0 goes on, -1 refuses the window.
  virtual int OnCreate(LPCREATESTRUCTA cs);
  // Property browsing hooks: the text for a property's value; the
  // predefined strings with their cookies; the value a cookie stands for;
  // the page a property maps to. FALSE: nothing to offer.
  virtual BOOL OnGetDisplayString(DISPID id, std::string& text);
  virtual BOOL OnGetPredefinedStrings(DISPID id, std::vector<std::string>& strings, std::vector<DWORD>& cookies);
  virtual BOOL OnGetPredefinedValue(DISPID id, DWORD cookie, VARIANT* value);
  virtual BOOL OnMapPropertyToPage(DISPID id, LPCLSID page, BOOL* hide);

  // --- Services ------------------------------------------------------------
  DWORD GetControllingUnknownToken() const { return token_; }
  IUnknown* GetControllingUnknown() { return static_cast<IDispatch*>(this); }
  // The controlling IUnknown a number names, without a reference; null for
  // a number that names no live control.
  static IUnknown* UnknownFromToken(DWORD token);
  // The control behind an IUnknown that a COleControl answers, else null.
  static COleControl* FromUnknown(IUnknown* unknown);

  IOleClientSite* GetClientSite() const { return client_site_; }
  IOleInPlaceSite* GetInPlaceSite() const { return in_place_site_; }
  IOleControlSite* GetControlSite() const { return control_site_; }
  BOOL IsInPlaceActive() const { return window_ != 0; }
  HWND GetHwnd() const { return window_; }

  // Ambient properties from the site's IDispatch; FALSE when the site has
  // none or the value does not convert to `type`. `value` points at the C
  // type of `type` (std::string for VT_BSTR).
  BOOL GetAmbientProperty(DISPID id, VARTYPE type, void* value);
  BOOL AmbientUserMode();
  std::string AmbientDisplayName();
  OLE_COLOR AmbientBackColor();
  // The container's ambient font object (a new reference), or null when the
  // site has none.
  IDispatch* AmbientFont();

  // The control's size in pixels (96 an inch).
  void GetControlSize(int* cx, int* cy);
  // Sets the size: the extent changes, an in-place window is resized
  // through its site, and the container is asked to lay the control out
  // again. FALSE for a negative size.
  BOOL SetControlSize(int cx, int cy);
  // The size a new control has before anything is loaded.
  void SetInitialSize(int cx, int cy);
  void SetModifiedFlag(BOOL modified = TRUE) { modified_ = modified; }
  BOOL IsModified() const { return modified_; }
  // Repaints (part of) the control: its window, or through the site.
  void InvalidateControl(const RECT* rect = nullptr);

  // Fires an event of the default source interface to every advised sink.
  // `args` in declared order; by-reference variants are written through to
  // what they point at, so the caller reads what the handlers left.
  void FireEvent(DISPID id, std::span<VARIANT> args = {});
  // Stock events (fired only when the event interface declares them).
  void FireClick();
  void FireDblClick();
  void FireKeyDown(USHORT* key, SHORT shift);
  void FireKeyPress(USHORT* key);
  void FireKeyUp(USHORT* key, SHORT shift);
  void FireMouseDown(SHORT button, SHORT shift, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y);
  void FireMouseMove(SHORT button, SHORT shift, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y);
  void FireMouseUp(SHORT button, SHORT shift, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y);

  // Raises an automation error: scode (0x800A0000 | number for the errors
  // of controls) and text; a null text takes the framework's text for
  // CTL_E_SETNOTSUPPORTED, CTL_E_GETNOTSUPPORTED and the like, else "".
  [[noreturn]] static void ThrowError(SCODE sc, LPCSTR description = nullptr, UINT help_context = 0);
  // 383 "Property is read-only" and 394 "Property is write-only".
  [[noreturn]] static void SetNotSupported();
  [[noreturn]] static void GetNotSupported();

  // Stock properties (the framework's handlers; controls list them with
  // the entries of win/ocx/dispatch_map.h).
  OLE_COLOR GetBackColor() const { return back_color_; }
  void SetBackColor(OLE_COLOR colour);
  SHORT GetBorderStyle() const { return border_style_; }
  void SetBorderStyle(SHORT style);
  BOOL GetEnabled() const { return enabled_; }
  void SetEnabled(BOOL enabled);
  CFontHolder& InternalGetFont() { return font_; }
  // An OLE_COLOR as a COLORREF (system colours looked up).
  static COLORREF TranslateColor(OLE_COLOR colour);

  // The framework's handling of the message the message map is running.
  LRESULT Default();
  // The version the last load read (ExchangeVersion).
  DWORD GetLoadedVersion() const { return loaded_version_; }
  // Exchanges the control's version: the control's DoPropExchange calls it
  // first.
  BOOL ExchangeVersion(CPropExchange* px, DWORD version, BOOL convert = TRUE);
  // The module that created the control (its library's instance).
  HINSTANCE GetModuleInstance() const { return instance_; }

  // --- IUnknown ----------------------------------------------------------
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override;
  STDMETHODIMP_(ULONG) AddRef() override;
  STDMETHODIMP_(ULONG) Release() override;

  // --- IDispatch -----------------------------------------------------------
  STDMETHODIMP GetTypeInfoCount(UINT* count) override;
  STDMETHODIMP GetTypeInfo(UINT index, LCID locale, ITypeInfo** info) override;
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override;
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* arg_error) override;

  // --- IOleObject ------------------------------------------------------------
  STDMETHODIMP SetClientSite(IOleClientSite* site) override;
  STDMETHODIMP GetClientSite(IOleClientSite** site) override;
  STDMETHODIMP SetHostNames(LPCOLESTR, LPCOLESTR) override { return S_OK; }
  STDMETHODIMP Close(DWORD save_option) override;
  STDMETHODIMP SetMoniker(DWORD, IMoniker*) override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** moniker) override;
  STDMETHODIMP InitFromData(IDataObject*, BOOL, DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP GetClipboardData(DWORD, IDataObject** data) override;
  STDMETHODIMP DoVerb(LONG verb, MSG* msg, IOleClientSite* site, LONG index, HWND parent,
                      LPCRECT position) override;
  STDMETHODIMP EnumVerbs(IEnumOLEVERB** verbs) override;
  STDMETHODIMP Update() override { return S_OK; }
  STDMETHODIMP IsUpToDate() override { return S_OK; }
  STDMETHODIMP GetUserClassID(CLSID* clsid) override;
  STDMETHODIMP GetUserType(DWORD form, LPOLESTR* name) override;
  STDMETHODIMP SetExtent(DWORD aspect, SIZEL* size) override;
  STDMETHODIMP GetExtent(DWORD aspect, SIZEL* size) override;
  STDMETHODIMP Advise(IAdviseSink*, DWORD* connection) override;
  STDMETHODIMP Unadvise(DWORD) override { return OLE_E_NOCONNECTION; }
  STDMETHODIMP EnumAdvise(IEnumSTATDATA** advise) override;
  STDMETHODIMP GetMiscStatus(DWORD aspect, DWORD* status) override;
  STDMETHODIMP SetColorScheme(LOGPALETTE*) override { return E_NOTIMPL; }

  // --- IOleWindow, IOleInPlaceObject ------------------------------------------
  STDMETHODIMP GetWindow(HWND* window) override;
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP InPlaceDeactivate() override;
  STDMETHODIMP UIDeactivate() override { return S_OK; }
  STDMETHODIMP SetObjectRects(LPCRECT position, LPCRECT clip) override;
  STDMETHODIMP ReactivateAndUndo() override { return E_NOTIMPL; }

  // --- IViewObject2 ------------------------------------------------------------
  STDMETHODIMP Draw(DWORD aspect, LONG index, void* aspect_info, DVTARGETDEVICE* device, HDC target_info, HDC dc,
                    LPCRECTL bounds, LPCRECTL window_bounds, ZwinDrawContinue keep_going,
                    ULONG_PTR argument) override;
  STDMETHODIMP GetColorSet(DWORD, LONG, void*, DVTARGETDEVICE*, HDC, LOGPALETTE** colours) override;
  STDMETHODIMP Freeze(DWORD, LONG, void*, DWORD*) override { return E_NOTIMPL; }
  STDMETHODIMP Unfreeze(DWORD) override { return E_NOTIMPL; }
  STDMETHODIMP SetAdvise(DWORD, DWORD, IAdviseSink*) override { return S_OK; }
  STDMETHODIMP GetAdvise(DWORD* aspects, DWORD* flags, IAdviseSink** sink) override;
  STDMETHODIMP GetExtent(DWORD aspect, LONG index, DVTARGETDEVICE* device, LPSIZEL size) override;

  // --- IPersist* -----------------------------------------------------------------
  STDMETHODIMP IsDirty() override;
  STDMETHODIMP Load(IStream* stream) override;
  STDMETHODIMP Save(IStream* stream, BOOL clear_dirty) override;
  STDMETHODIMP GetSizeMax(ULARGE_INTEGER* size) override;
  STDMETHODIMP InitNew() override;
  STDMETHODIMP Load(IPropertyBag* bag, IErrorLog* log) override;
  STDMETHODIMP Save(IPropertyBag* bag, BOOL clear_dirty, BOOL save_all) override;
  STDMETHODIMP InitNew(IStorage*) override { return E_NOTIMPL; }
  STDMETHODIMP Load(IStorage*) override { return E_NOTIMPL; }
  STDMETHODIMP Save(IStorage*, BOOL) override { return E_NOTIMPL; }
  STDMETHODIMP SaveCompleted(IStorage*) override { return E_NOTIMPL; }
  STDMETHODIMP HandsOffStorage() override { return E_NOTIMPL; }

  // --- IConnectionPointContainer, IProvideClassInfo, ISpecifyPropertyPages,
  //     IPerPropertyBrowsing ---------------------------------------------------
  STDMETHODIMP EnumConnectionPoints(IEnumConnectionPoints** points) override;
  STDMETHODIMP FindConnectionPoint(REFIID iid, IConnectionPoint** point) override;
  STDMETHODIMP GetClassInfo(ITypeInfo** info) override;
  STDMETHODIMP GetPages(CAUUID* pages) override;
  STDMETHODIMP GetDisplayString(DISPID id, BSTR* text) override;
  STDMETHODIMP MapPropertyToPage(DISPID id, CLSID* page) override;
  STDMETHODIMP GetPredefinedStrings(DISPID id, CALPOLESTR* strings, CADWORD* cookies) override;
  STDMETHODIMP GetPredefinedValue(DISPID id, DWORD cookie, VARIANT* value) override;

  // The window procedure of controls' windows (for the framework).
  static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam);

 protected:
  virtual ~COleControl();

 private:
  friend class COleControlModule;
  struct Impl;

  HRESULT InPlaceActivate(IOleClientSite* site, HWND parent, LPCRECT position);
  LRESULT OnWindowMessage(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  LRESULT FrameworkHandling(HWND window, UINT message, WPARAM wparam, LPARAM lparam);
  void LoadFrom(CPropExchange& px);
  BOOL HasEvent(DISPID id) const;
  BOOL HasStock(DISPID id) const;
  void ReleaseSite();

  std::atomic<ULONG> refs_{1};
  BOOL destroying_ = FALSE;
  DWORD token_ = 0;
  HINSTANCE instance_ = 0;
  COleControlModule* module_ = nullptr;
  IOleClientSite* client_site_ = nullptr;
  IOleInPlaceSite* in_place_site_ = nullptr;
  IOleControlSite* control_site_ = nullptr;
  IDispatch* ambients_ = nullptr;
  HWND window_ = 0;
  SIZEL extent_{0, 0};  // HIMETRIC
  BOOL modified_ = FALSE;
  BOOL initialised_ = FALSE;
  LONG freeze_events_ = 0;
  DWORD loaded_version_ = 0;
  OLE_COLOR back_color_ = 0x80000005;  // the window colour
  SHORT border_style_ = 0;
  BOOL enabled_ = TRUE;
  CFontHolder font_;
  std::unique_ptr<zwin::com::ConnectionPoints> points_;
  // The message the message map runs (for Default).
  struct CurrentMessage {
    HWND window;
    UINT message;
    WPARAM wparam;
    LPARAM lparam;
  };
  std::vector<CurrentMessage> messages_;

  // IOleControl, on an object of its own: its OnAmbientPropertyChange is the
  // container's call, the control's hook of that name is the virtual above.
  class OleControlPart final : public IOleControl {
   public:
    explicit OleControlPart(COleControl& owner) : owner_(owner) {}
    STDMETHODIMP QueryInterface(REFIID iid, void** out) override { return owner_.QueryInterface(iid, out); }
    STDMETHODIMP_(ULONG) AddRef() override { return owner_.AddRef(); }
    STDMETHODIMP_(ULONG) Release() override { return owner_.Release(); }
    STDMETHODIMP GetControlInfo(CONTROLINFO* info) override;
    STDMETHODIMP OnMnemonic(MSG*) override { return S_OK; }
    STDMETHODIMP OnAmbientPropertyChange(DISPID id) override;
    STDMETHODIMP FreezeEvents(BOOL freeze) override;

   private:
    COleControl& owner_;
  };
  OleControlPart ole_control_{*this};
};

// HIMETRIC (hundredths of a millimetre) and pixels at 96 an inch, rounded
// to the nearest (halves away from zero, so a negative size is the mirror of
// its positive one).
inline LONG PixelsToHimetric(LONG pixels) {
  const LONGLONG v = static_cast<LONGLONG>(pixels) * 2540;
  return static_cast<LONG>((v + (v >= 0 ? 48 : -48)) / 96);
}
inline LONG HimetricToPixels(LONG himetric) {
  const LONGLONG v = static_cast<LONGLONG>(himetric) * 96;
  return static_cast<LONG>((v + (v >= 0 ? 1270 : -1270)) / 2540);
}
