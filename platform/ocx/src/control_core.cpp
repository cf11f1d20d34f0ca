// COleControl: identity, interfaces, dispatch, ambient properties, errors.

#include <cstring>

#include "win/handles.h"
#include "win/ocx/control.h"
#include "win/ocx/factory.h"

namespace {

// Asked of an object, answers the COleControl behind it (in this process).
constexpr IID kSelfIid = {0x5A6F6378, 0x0001, 0x4C74, {0x80, 0x7A, 0x69, 0x76, 0x72, 0x61, 0x6F, 0x63}};

// The framework's texts of the errors it raises itself.
const char* framework_text(SCODE sc) {
  // An scode without a text here gives an empty string, not null, because ThrowError builds a
  // std::string straight from the result.
  switch (sc) {
    case CTL_E_SETNOTSUPPORTED:
      return "Property is read-only";
    case CTL_E_GETNOTSUPPORTED:
      return "Property is write-only";
    case CTL_E_INVALIDPROPERTYVALUE:
      return "Invalid property value";
    case CTL_E_SETNOTSUPPORTEDATRUNTIME:
      return "Property cannot be set at run time";
    case CTL_E_GETNOTSUPPORTEDATRUNTIME:
      return "Property cannot be read at run time";
    case CTL_E_PERMISSIONDENIED:
      return "Permission denied";
    case CTL_E_OUTOFMEMORY:
      return "Out of memory";
    default:
      return "";
  }
}

}  // namespace

// The callback captures `this`, so the font holder must not call it once the control is gone. A
// host's change to the font object marks the control modified first and then runs the
// OnFontChanged hook.
COleControl::COleControl() : font_([this] {
  SetModifiedFlag();
  OnFontChanged();
}) {
  // The module is taken from the thread's current state, so the control has to be constructed
  // while its module is current. Without one, module_ stays null and the object is not counted.
  // The pointer is kept so that the destructor lowers the count of the same module, whichever is
  // current by then.
  module_ = AfxGetModuleState();
  if (module_ != nullptr) {
    instance_ = module_->GetInstance();
    module_->ObjectCreated();
  }
  // The token stands for this control in UnknownFromToken until the destructor unregisters it.
  token_ = zwin_handle_register(zwin::ocx::kControlTokenKind, this);
  font_.InitializeFont(nullptr);
}

COleControl::~COleControl() {
  if (window_ != 0) {
    // DestroyWindow sends messages before it returns, and by now the derived class's part of the
    // object is already destroyed. Clearing the user data first keeps those messages from finding
    // a value that belongs to a dying control.
    SetWindowLongPtrA(window_, GWLP_USERDATA, 0);
    DestroyWindow(window_);
    window_ = 0;
  }
  ReleaseSite();
  if (token_ != 0) zwin_handle_unregister(token_, zwin::ocx::kControlTokenKind);
  // This comes last because CanUnloadNow may answer S_OK once the count reaches zero, while the
  // steps above still run the module's object clean-up.
  if (module_ != nullptr) module_->ObjectDestroyed();
}

IUnknown* COleControl::UnknownFromToken(DWORD token) {
  // The kind is checked along with the token; one that does not resolve to a control gives null.
  auto* control = zwin::resolve<COleControl>(token, zwin::ocx::kControlTokenKind);
  return control != nullptr ? control->GetControllingUnknown() : nullptr;
}

COleControl* COleControl::FromUnknown(IUnknown* unknown) {
  if (unknown == nullptr) return nullptr;
  // Only a control of this framework answers the private id, with itself.
  COleControl* found = nullptr;
  if (FAILED(unknown->QueryInterface(kSelfIid, reinterpret_cast<void**>(&found)))) return nullptr;
  // QueryInterface added a reference, which is given back at once. The result is therefore
  // borrowed: it stays valid only while the caller holds a reference of its own to the object.
  found->Release();
  return found;
}

// --- IUnknown ------------------------------------------------------------------

STDMETHODIMP COleControl::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  // Several bases derive from IUnknown, but COM compares objects by their IUnknown pointer, so
  // that request must get the same address each time. The IDispatch base is the one chosen, as in
  // create_object.
  if (iid == IID_IUnknown || iid == IID_IDispatch) {
    *out = static_cast<IDispatch*>(this);
  } else if (iid == kSelfIid) {
    *out = this;
  } else if (iid == IID_IOleObject) {
    *out = static_cast<IOleObject*>(this);
  } else if (iid == IID_IOleControl) {
    *out = static_cast<IOleControl*>(&ole_control_);
  } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceObject) {
    *out = static_cast<IOleInPlaceObject*>(this);
  } else if (iid == IID_IViewObject || iid == IID_IViewObject2) {
    *out = static_cast<IViewObject2*>(this);
  } else if (iid == IID_IPersist || iid == IID_IPersistStreamInit) {
    *out = static_cast<IPersistStreamInit*>(this);
  } else if (iid == IID_IPersistPropertyBag) {
    *out = static_cast<IPersistPropertyBag*>(this);
  } else if (iid == IID_IPersistStorage) {
    *out = static_cast<IPersistStorage*>(this);
  } else if (iid == IID_IConnectionPointContainer) {
    *out = static_cast<IConnectionPointContainer*>(this);
  } else if (iid == IID_IProvideClassInfo) {
    *out = static_cast<IProvideClassInfo*>(this);
  } else if (iid == IID_ISpecifyPropertyPages) {
    *out = static_cast<ISpecifyPropertyPages*>(this);
  } else if (iid == IID_IPerPropertyBrowsing) {
    *out = static_cast<IPerPropertyBrowsing*>(this);
  } else {
    return E_NOINTERFACE;
  }
  // One reference covers whichever branch was taken. The unknown-interface branch returned
  // earlier, with `*out` still null and no reference added.
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) COleControl::AddRef() { return ++refs_; }

STDMETHODIMP_(ULONG) COleControl::Release() {
  // The count is copied to a local because `delete this` ends the member's life before the return
  // statement reads it.
  const ULONG left = --refs_;
  // A reference taken and let go while the control is being destroyed (an
  // event fired by its clean-up) does not destroy it a second time.
  if (left == 0 && !destroying_) {
    destroying_ = TRUE;
    delete this;
  }
  return left;
}

// --- IDispatch -----------------------------------------------------------------

STDMETHODIMP COleControl::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_INVALIDARG;
  *count = 1;
  return S_OK;
}

STDMETHODIMP COleControl::GetTypeInfo(UINT index, LCID, ITypeInfo** info) {
  if (info == nullptr) return E_INVALIDARG;
  *info = nullptr;
  // GetTypeInfoCount reports one description, so 0 is the only valid index.
  if (index != 0) return DISP_E_BADINDEX;
  *info = zwin::com::type_info(GetTypeLibrary(), GetDispatchType());
  return *info == nullptr ? E_OUTOFMEMORY : S_OK;
}

STDMETHODIMP COleControl::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  return zwin::com::dispatch_ids_of_names(GetDispatchType(), names, count, ids);
}

STDMETHODIMP COleControl::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                 EXCEPINFO* exception, UINT* arg_error) {
  // The control stays alive through the call, whatever a handler does.
  AddRef();
  // Handlers run inside this call and may release the last outside reference; the AddRef above
  // keeps the count from reaching zero until the Release below.
  HRESULT hr = zwin::com::dispatch_invoke(GetDispatchType(), static_cast<COleControl*>(this), id, flags, params,
                                          result, exception, arg_error);
  // A control's dispatch map does not tell a put by reference from a put:
  // a property without a put-by-reference of its own is set by its put
  // ("set by reference" with a companion control, say).
  if (hr == DISP_E_MEMBERNOTFOUND && (flags & DISPATCH_PROPERTYPUTREF) != 0) {
    // Only the put-by-reference bit is swapped: flags of 8 (DISPATCH_PROPERTYPUTREF) become 4
    // (DISPATCH_PROPERTYPUT), and other bits pass through. The retry happens only on
    // DISP_E_MEMBERNOTFOUND, so a put that ran and failed is not run twice.
    const WORD as_put = static_cast<WORD>((flags & ~DISPATCH_PROPERTYPUTREF) | DISPATCH_PROPERTYPUT);
    hr = zwin::com::dispatch_invoke(GetDispatchType(), static_cast<COleControl*>(this), id, as_put, params, result,
                                    exception, arg_error);
  }
  // This may destroy the control, so only the local `hr` is used afterwards.
  Release();
  return hr;
}

// --- Ambient properties ------------------------------------------------------------

BOOL COleControl::GetAmbientProperty(DISPID id, VARTYPE type, void* value) {
  // `value` must point at the C++ type that goes with `type`: BOOL, SHORT, LONG, std::string or
  // IDispatch*. On each FALSE return it is left untouched, and the Ambient... methods then supply
  // their own defaults.
  if (ambients_ == nullptr || value == nullptr) return FALSE;
  VARIANT got;
  VariantInit(&got);
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  if (FAILED(ambients_->Invoke(id, IID_NULL, 0, DISPATCH_PROPERTYGET, &none, &got, nullptr, nullptr))) return FALSE;
  VARIANT as;
  VariantInit(&as);
  // VT_UI4 is fetched as VT_I4 and stored through a LONG. The bits are the same: the colour
  // 0x80000005 comes through as -2147483643, and AmbientBackColor casts it back.
  const VARTYPE wanted = type == VT_UI4 ? static_cast<VARTYPE>(VT_I4) : type;
  if (FAILED(VariantChangeType(&as, &got, 0, wanted))) {
    VariantClear(&got);
    return FALSE;
  }
  switch (type) {
    case VT_BOOL:
      *static_cast<BOOL*>(value) = as.boolVal != 0;
      break;
    case VT_I2:
      *static_cast<SHORT*>(value) = as.iVal;
      break;
    case VT_I4:
    case VT_UI4:
      *static_cast<LONG*>(value) = as.lVal;
      break;
    case VT_BSTR:
      *static_cast<std::string*>(value) = zwin::com::ansi_from_bstr(as.bstrVal);
      break;
    case VT_DISPATCH:
      *static_cast<IDispatch**>(value) = as.pdispVal;
      // Clearing `as` below drops the variant's own reference, so the caller needs one of its own
      // and must release it. A null object still counts as success.
      if (as.pdispVal != nullptr) as.pdispVal->AddRef();
      break;
    default:
      VariantClear(&as);
      VariantClear(&got);
      return FALSE;
  }
  // Both variants own what they hold, so each is cleared, and only after the value has been copied
  // out.
  VariantClear(&as);
  VariantClear(&got);
  return TRUE;
}

BOOL COleControl::AmbientUserMode() {
  BOOL user_mode = TRUE;
  // Without a container that answers, the control behaves as in a running form, not as in design
  // mode.
  if (!GetAmbientProperty(DISPID_AMBIENT_USERMODE, VT_BOOL, &user_mode)) return TRUE;
  return user_mode;
}

std::string COleControl::AmbientDisplayName() {
  std::string name;
  if (!GetAmbientProperty(DISPID_AMBIENT_DISPLAYNAME, VT_BSTR, &name)) return {};
  return name;
}

OLE_COLOR COleControl::AmbientBackColor() {
  LONG colour = 0;
  if (!GetAmbientProperty(DISPID_AMBIENT_BACKCOLOR, VT_UI4, &colour)) return 0x80000005;  // the window colour
  return static_cast<OLE_COLOR>(colour);
}

IDispatch* COleControl::AmbientFont() {
  IDispatch* font = nullptr;
  // A font that comes back carries a reference the caller must release.
  if (!GetAmbientProperty(DISPID_AMBIENT_FONT, VT_DISPATCH, &font)) return nullptr;
  return font;
}

void COleControl::OnAmbientPropertyChange(DISPID) {}

// --- Errors ------------------------------------------------------------------------------

void COleControl::ThrowError(SCODE sc, LPCSTR description, UINT help_context) {
  // A null description selects the framework's own text, while an empty one is kept as given. The
  // help context is set afterwards because FromScode takes none.
  COleDispatchException e =
      COleDispatchException::FromScode(sc, description != nullptr ? description : framework_text(sc));
  e.m_dwHelpContext = help_context;
  throw e;
}

void COleControl::SetNotSupported() { ThrowError(CTL_E_SETNOTSUPPORTED); }

void COleControl::GetNotSupported() { ThrowError(CTL_E_GETNOTSUPPORTED); }

COLORREF COleControl::TranslateColor(OLE_COLOR colour) {
  // The high bit marks a system colour whose index is in the low byte: 0x80000005 asks GetSysColor
  // for index 5. Any other value is an RGB colour with its top byte masked off, so 0x020000FF
  // becomes 0x000000FF.
  if ((colour & 0x80000000u) != 0) return GetSysColor(static_cast<int>(colour & 0xFF));
  return colour & 0x00FFFFFFu;
}

// --- Site ---------------------------------------------------------------------------------

void COleControl::ReleaseSite() {
  // The interfaces obtained from the site go before the site itself. Each pointer is nulled after
  // its release, so a second call, such as the destructor's after SetClientSite(nullptr), does
  // nothing.
  for (IUnknown** held : {reinterpret_cast<IUnknown**>(&ambients_), reinterpret_cast<IUnknown**>(&control_site_),
                          reinterpret_cast<IUnknown**>(&in_place_site_),
                          reinterpret_cast<IUnknown**>(&client_site_)}) {
    if (*held != nullptr) (*held)->Release();
    *held = nullptr;
  }
}

STDMETHODIMP COleControl::SetClientSite(IOleClientSite* site) {
  // Releasing the old site can make the container drop its reference to this control; the extra
  // one lasts until the hook has run.
  AddRef();
  ReleaseSite();
  if (site != nullptr) {
    client_site_ = site;
    site->AddRef();
    // The three results are not checked because each interface is optional. One the site lacks
    // leaves its pointer null, and GetAmbientProperty tests for that before using ambients_.
    site->QueryInterface(IID_IOleInPlaceSite, reinterpret_cast<void**>(&in_place_site_));
    site->QueryInterface(IID_IOleControlSite, reinterpret_cast<void**>(&control_site_));
    site->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&ambients_));
  }
  // The hook runs with the site (or none) in place, so ambients answer in it.
  try {
    OnSetClientSite();
  } catch (...) {
    // A control's hook that lets an error out does not fail the siting.
  }
  Release();
  return S_OK;
}

STDMETHODIMP COleControl::GetClientSite(IOleClientSite** site) {
  if (site == nullptr) return E_POINTER;
  *site = client_site_;
  // The caller gets its own reference; an unsited control answers S_OK with null.
  if (client_site_ != nullptr) client_site_->AddRef();
  return S_OK;
}
