// A form's site: the control's creation and removal, its ambient properties,
// in-place activation, layout, its extended control and its events.

#include "site.h"

#include <cstring>
#include <optional>

namespace zv::container {
namespace {

constexpr LONG kWhite = 0x00FFFFFF;
constexpr LONG kBlack = 0;

// Extended properties of the container, beside the control's own.
constexpr DISPID kExtName = static_cast<DISPID>(0x80010000);
constexpr DISPID kExtLeft = static_cast<DISPID>(0x80010100);
constexpr DISPID kExtTop = static_cast<DISPID>(0x80010101);
constexpr DISPID kExtWidth = static_cast<DISPID>(0x80010102);
constexpr DISPID kExtHeight = static_cast<DISPID>(0x80010103);

// Pixels at 96 an inch and HIMETRIC, rounded to the nearest.
LONG to_himetric(LONG pixels) {
  const LONGLONG v = static_cast<LONGLONG>(pixels) * 2540;
  return static_cast<LONG>((v + (v >= 0 ? 48 : -48)) / 96);
}
LONG to_pixels(LONG himetric) {
  const LONGLONG v = static_cast<LONGLONG>(himetric) * 96;
  return static_cast<LONG>((v + (v >= 0 ? 1270 : -1270)) / 2540);
}

template <class I>
I* query(IUnknown* u, REFIID iid) {
  I* out = nullptr;
  if (u == nullptr || FAILED(u->QueryInterface(iid, reinterpret_cast<void**>(&out)))) return nullptr;
  return out;
}

template <class I>
void release(I*& p) {
  if (p != nullptr) p->Release();
  p = nullptr;
}

// The default source interface of a control's class, from its class
// information.
ITypeInfo* default_source(IUnknown* control) {
  auto* provider = query<IProvideClassInfo>(control, IID_IProvideClassInfo);
  if (provider == nullptr) return nullptr;
  ITypeInfo* cls = nullptr;
  ITypeInfo* found = nullptr;
  if (SUCCEEDED(provider->GetClassInfo(&cls)) && cls != nullptr) {
    TYPEATTR* attr = nullptr;
    if (SUCCEEDED(cls->GetTypeAttr(&attr))) {
      for (UINT i = 0; i < attr->cImplTypes && found == nullptr; ++i) {
        INT flags = 0;
        HREFTYPE ref = 0;
        if (FAILED(cls->GetImplTypeFlags(i, &flags))) continue;
        if ((flags & (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE)) != (IMPLTYPEFLAG_FDEFAULT | IMPLTYPEFLAG_FSOURCE))
          continue;
        if (SUCCEEDED(cls->GetRefTypeOfImplType(i, &ref))) cls->GetRefTypeInfo(ref, &found);
      }
      cls->ReleaseTypeAttr(attr);
    }
    cls->Release();
  }
  provider->Release();
  return found;
}

}  // namespace

// The sink advised on a control's default source; it hands each event to its
// site for as long as the site is there.
class EventSink final : public IDispatch {
 public:
  explicit EventSink(Site* site) : site_(site) {}
  void forget() { site_ = nullptr; }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count != nullptr) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT* result, EXCEPINFO*,
                      UINT*) override {
    if (result != nullptr) VariantInit(result);
    if (site_ == nullptr) return S_OK;
    Site* site = site_;
    site->AddRef();
    site->event(id, params);
    site->Release();
    return S_OK;
  }

 private:
  std::atomic<ULONG> refs_{1};
  Site* site_;
};

// The control as the form's code sees it: the container's properties
// first, then the control's own.
class ExtendedControl final : public IDispatch {
 public:
  explicit ExtendedControl(Site* site) : site_(site) {}
  void forget() { site_ = nullptr; }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count != nullptr) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo** info) override {
    if (info != nullptr) *info = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetIDsOfNames(REFIID iid, LPOLESTR* names, UINT count, LCID locale, DISPID* ids) override {
    if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
    const std::string name = zwin::wide_to_ansi(std::u16string_view(names[0]));
    static constexpr std::pair<const char*, DISPID> kOwn[] = {
        {"name", kExtName}, {"left", kExtLeft}, {"top", kExtTop}, {"width", kExtWidth}, {"height", kExtHeight}};
    for (const auto& [n, id] : kOwn) {
      if (::strcasecmp(name.c_str(), n) == 0) {
        ids[0] = id;
        for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
        return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;
      }
    }
    if (site_ == nullptr || site_->dispatch() == nullptr) return DISP_E_UNKNOWNNAME;
    return site_->dispatch()->GetIDsOfNames(iid, names, count, locale, ids);
  }
  STDMETHODIMP Invoke(DISPID id, REFIID iid, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* arg_error) override {
    if (site_ == nullptr) return E_UNEXPECTED;
    const RECT& r = site_->rect();
    LONG number = 0;
    switch (id) {
      case kExtName:
        if ((flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)) == 0) return DISP_E_MEMBERNOTFOUND;
        if (params != nullptr && params->cArgs != 0) return DISP_E_BADPARAMCOUNT;
        if (result != nullptr) {
          VariantInit(result);
          result->vt = VT_BSTR;
          result->bstrVal = zwin::com::bstr_from_ansi(site_->name());
        }
        return S_OK;
      case kExtLeft: number = r.left; break;
      case kExtTop: number = r.top; break;
      case kExtWidth: number = r.right - r.left; break;
      case kExtHeight: number = r.bottom - r.top; break;
      default: {
        IDispatch* control = site_->dispatch();
        if (control == nullptr) return DISP_E_MEMBERNOTFOUND;
        control->AddRef();
        const HRESULT hr = control->Invoke(id, iid, locale, flags, params, result, exception, arg_error);
        control->Release();
        return hr;
      }
    }
    if ((flags & DISPATCH_PROPERTYGET) == 0) return DISP_E_MEMBERNOTFOUND;
    if (result != nullptr) {
      VariantInit(result);
      result->vt = VT_I4;
      result->lVal = number;
    }
    return S_OK;
  }

 private:
  std::atomic<ULONG> refs_{1};
  Site* site_;
};

Site::Site(Form& form, std::string name, const RECT& rect) : form_(&form), name_(std::move(name)), rect_(rect) {}

Site::~Site() {
  release(events_);
  release(point_);
  release(dispatch_);
  release(object_);
  release(unknown_);
}

STDMETHODIMP Site::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || iid == IID_IOleClientSite) {
    *out = static_cast<IOleClientSite*>(this);
  } else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite) {
    *out = static_cast<IOleInPlaceSite*>(this);
  } else if (iid == IID_IOleControlSite) {
    *out = static_cast<IOleControlSite*>(this);
  } else if (iid == IID_IDispatch) {
    *out = static_cast<IDispatch*>(this);
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

STDMETHODIMP_(ULONG) Site::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

IDispatch* Site::extended() const { return extended_; }

HRESULT Site::attach(IUnknown* control, const std::vector<Property>* bag) {
  unknown_ = control;
  unknown_->AddRef();
  object_ = query<IOleObject>(control, IID_IOleObject);
  if (object_ == nullptr) return E_NOINTERFACE;
  dispatch_ = query<IDispatch>(control, IID_IDispatch);
  object_->GetMiscStatus(DVASPECT_CONTENT, &misc_);
  extended_ = new ExtendedControl(this);
  const bool site_first = (misc_ & OLEMISC_SETCLIENTSITEFIRST) != 0;
  if (site_first) {
    if (HRESULT hr = object_->SetClientSite(this); FAILED(hr)) return hr;
    sited_ = TRUE;
  }
  HRESULT hr = S_OK;
  if (bag != nullptr) {
    auto* persist = query<IPersistPropertyBag>(control, IID_IPersistPropertyBag);
    if (persist == nullptr) return E_NOINTERFACE;
    std::vector<Property> values = *bag;
    TextBag text(values);
    hr = persist->Load(&text, nullptr);
    persist->Release();
  } else if (auto* stream_init = query<IPersistStreamInit>(control, IID_IPersistStreamInit)) {
    hr = stream_init->InitNew();
    stream_init->Release();
  } else if (auto* bag_init = query<IPersistPropertyBag>(control, IID_IPersistPropertyBag)) {
    hr = bag_init->InitNew();
    bag_init->Release();
  }
  if (FAILED(hr)) return hr;
  if (!site_first) {
    if (hr = object_->SetClientSite(this); FAILED(hr)) return hr;
    sited_ = TRUE;
  }
  SIZEL extent{to_himetric(rect_.right - rect_.left), to_himetric(rect_.bottom - rect_.top)};
  object_->SetExtent(DVASPECT_CONTENT, &extent);
  connect_events();
  return S_OK;
}

void Site::connect_events() {
  events_ = default_source(unknown_);
  if (events_ == nullptr) return;
  TYPEATTR* attr = nullptr;
  if (FAILED(events_->GetTypeAttr(&attr))) return;
  const IID iid = attr->guid;
  events_->ReleaseTypeAttr(attr);
  auto* points = query<IConnectionPointContainer>(unknown_, IID_IConnectionPointContainer);
  if (points == nullptr) return;
  if (SUCCEEDED(points->FindConnectionPoint(iid, &point_)) && point_ != nullptr) {
    sink_ = new EventSink(this);
    if (FAILED(point_->Advise(sink_, &cookie_))) {
      sink_->forget();
      sink_->Release();
      sink_ = nullptr;
      release(point_);
    }
  }
  points->Release();
}

void Site::disconnect_events() {
  if (sink_ != nullptr) {
    sink_->forget();
    if (point_ != nullptr) point_->Unadvise(cookie_);
    sink_->Release();
    sink_ = nullptr;
  }
  release(point_);
}

void Site::detach() {
  AddRef();
  IUnknown* held = unknown_;
  if (held != nullptr) held->AddRef();
  activate(FALSE);
  disconnect_events();
  if (object_ != nullptr) {
    object_->Close(OLECLOSE_NOSAVE);
    if (sited_) object_->SetClientSite(nullptr);
  }
  sited_ = FALSE;
  if (extended_ != nullptr) {
    extended_->forget();
    extended_->Release();
    extended_ = nullptr;
  }
  if (form_ != nullptr) form_->invalidate(rect_);
  form_ = nullptr;
  if (held != nullptr) held->Release();
  Release();
}

void Site::activate(BOOL in_place) {
  if (object_ == nullptr) return;
  AddRef();
  object_->AddRef();
  if (in_place && form_ != nullptr) {
    if (!in_place_) object_->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr, this, 0, form_->window(), &rect_);
  } else if (in_place_) {
    if (auto* ip = query<IOleInPlaceObject>(object_, IID_IOleInPlaceObject)) {
      ip->InPlaceDeactivate();
      ip->Release();
    }
    in_place_ = FALSE;
  }
  object_->Release();
  if (form_ != nullptr) form_->invalidate(rect_);
  Release();
}

void Site::user_mode_changed() {
  auto* control = query<IOleControl>(unknown_, IID_IOleControl);
  if (control == nullptr) return;
  control->OnAmbientPropertyChange(DISPID_AMBIENT_USERMODE);
  control->Release();
}

void Site::draw(HDC dc) {
  auto* view = query<IViewObject>(unknown_, IID_IViewObject);
  if (view == nullptr) return;
  AddRef();
  const RECTL bounds{rect_.left, rect_.top, rect_.right, rect_.bottom};
  view->Draw(DVASPECT_CONTENT, -1, nullptr, nullptr, 0, dc, &bounds, nullptr, nullptr, 0);
  view->Release();
  Release();
}

HRESULT Site::save(std::vector<Property>& bag) {
  auto* persist = query<IPersistPropertyBag>(unknown_, IID_IPersistPropertyBag);
  if (persist == nullptr) return E_NOINTERFACE;
  TextBag text(bag);
  const HRESULT hr = persist->Save(&text, FALSE, TRUE);
  persist->Release();
  return hr;
}

void Site::event(DISPID id, DISPPARAMS* params) {
  if (form_ == nullptr) return;
  std::vector<VARIANT> args;
  if (params != nullptr && params->rgvarg != nullptr) {
    for (UINT i = params->cArgs; i > 0; --i) args.push_back(params->rgvarg[i - 1]);  // shallow: by-reference ones write through
  }
  // Built in two steps: GCC 12 misreads `"#" + std::to_string(id)` as an
  // overlapping copy (-Wrestrict).
  std::string event_name = "#";
  event_name += std::to_string(id);
  if (events_ != nullptr) {
    BSTR name = nullptr;
    UINT got = 0;
    if (SUCCEEDED(events_->GetNames(id, &name, 1, &got)) && got == 1) event_name = zwin::com::ansi_from_bstr(name);
    SysFreeString(name);
  }
  // The control stays alive through the delivery, whatever the handler does.
  IUnknown* held = unknown_;
  held->AddRef();
  form_->deliver(Event{name_, event_name, id, std::span<VARIANT>(args)});
  held->Release();
}

void Site::set_rect(const RECT& rect) {
  const RECT old = rect_;
  rect_ = rect;
  if (form_ != nullptr) {
    form_->layout_changed();
    form_->invalidate(old);
    form_->invalidate(rect_);
  }
}

// --- IOleClientSite -------------------------------------------------------------

STDMETHODIMP Site::GetMoniker(DWORD, DWORD, IMoniker** moniker) {
  if (moniker != nullptr) *moniker = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP Site::GetContainer(IOleContainer** container) {
  if (container == nullptr) return E_POINTER;
  *container = form_ != nullptr ? form_->container() : nullptr;
  if (*container == nullptr) return E_NOINTERFACE;
  (*container)->AddRef();
  return S_OK;
}

STDMETHODIMP Site::RequestNewObjectLayout() {
  if (object_ == nullptr) return E_UNEXPECTED;
  SIZEL extent{};
  if (FAILED(object_->GetExtent(DVASPECT_CONTENT, &extent))) return E_FAIL;
  RECT r = rect_;
  r.right = r.left + to_pixels(extent.cx);
  r.bottom = r.top + to_pixels(extent.cy);
  if (r.right != rect_.right || r.bottom != rect_.bottom) {
    set_rect(r);
  } else if (form_ != nullptr) {
    form_->invalidate(rect_);
  }
  return S_OK;
}

// --- IOleInPlaceSite --------------------------------------------------------------

STDMETHODIMP Site::GetWindow(HWND* window) {
  if (window == nullptr) return E_POINTER;
  *window = form_ != nullptr ? form_->window() : 0;
  return *window != 0 ? S_OK : E_FAIL;
}

STDMETHODIMP Site::OnInPlaceActivate() {
  in_place_ = TRUE;
  return S_OK;
}

STDMETHODIMP Site::OnInPlaceDeactivate() {
  in_place_ = FALSE;
  return S_OK;
}

STDMETHODIMP Site::GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document, LPRECT position,
                                    LPRECT clip, LPOLEINPLACEFRAMEINFO info) {
  if (frame != nullptr) *frame = nullptr;
  if (document != nullptr) *document = nullptr;
  if (position != nullptr) *position = rect_;
  if (clip != nullptr) *clip = rect_;
  if (info != nullptr) {
    info->fMDIApp = FALSE;
    info->hwndFrame = form_ != nullptr ? form_->window() : 0;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
  }
  return S_OK;
}

STDMETHODIMP Site::OnPosRectChange(LPCRECT position) {
  if (position == nullptr) return E_POINTER;
  set_rect(*position);
  if (auto* ip = query<IOleInPlaceObject>(object_, IID_IOleInPlaceObject)) {
    ip->SetObjectRects(&rect_, &rect_);
    ip->Release();
  }
  return S_OK;
}

// --- IOleControlSite ----------------------------------------------------------------

STDMETHODIMP Site::GetExtendedControl(IDispatch** extended) {
  if (extended == nullptr) return E_POINTER;
  *extended = extended_;
  if (extended_ == nullptr) return E_NOTIMPL;
  extended_->AddRef();
  return S_OK;
}

STDMETHODIMP Site::TransformCoords(POINTL* himetric, POINTF* container, DWORD flags) {
  if (himetric == nullptr || container == nullptr) return E_POINTER;
  if (flags & XFORMCOORDS_HIMETRICTOCONTAINER) {
    container->x = static_cast<FLOAT>(to_pixels(himetric->x));
    container->y = static_cast<FLOAT>(to_pixels(himetric->y));
  } else if (flags & XFORMCOORDS_CONTAINERTOHIMETRIC) {
    himetric->x = to_himetric(static_cast<LONG>(container->x));
    himetric->y = to_himetric(static_cast<LONG>(container->y));
  } else {
    return E_INVALIDARG;
  }
  return S_OK;
}

// --- IDispatch: ambient properties ---------------------------------------------------------

STDMETHODIMP Site::GetTypeInfoCount(UINT* count) {
  if (count != nullptr) *count = 0;
  return S_OK;
}

STDMETHODIMP Site::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP Site::GetIDsOfNames(REFIID, LPOLESTR*, UINT count, LCID, DISPID* ids) {
  for (UINT i = 0; ids != nullptr && i < count; ++i) ids[i] = DISPID_UNKNOWN;
  return DISP_E_UNKNOWNNAME;
}

STDMETHODIMP Site::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS*, VARIANT* result, EXCEPINFO*, UINT*) {
  if ((flags & DISPATCH_PROPERTYGET) == 0) return DISP_E_MEMBERNOTFOUND;
  VARIANT v;
  VariantInit(&v);
  switch (id) {
    case DISPID_AMBIENT_USERMODE:
      v.vt = VT_BOOL;
      v.boolVal = form_ != nullptr && form_->user_mode() ? VARIANT_TRUE : VARIANT_FALSE;
      break;
    case DISPID_AMBIENT_DISPLAYNAME:
      v.vt = VT_BSTR;
      v.bstrVal = zwin::com::bstr_from_ansi(name_);
      break;
    case DISPID_AMBIENT_BACKCOLOR:
      v.vt = VT_I4;
      v.lVal = kWhite;
      break;
    case DISPID_AMBIENT_FORECOLOR:
      v.vt = VT_I4;
      v.lVal = kBlack;
      break;
    case DISPID_AMBIENT_FONT:
      if (form_ == nullptr) return DISP_E_MEMBERNOTFOUND;
      v.vt = VT_DISPATCH;
      v.pdispVal = form_->font().GetFontDispatch();
      break;
    case DISPID_AMBIENT_LOCALEID:
      v.vt = VT_I4;
      v.lVal = 0x0409;
      break;
    case DISPID_AMBIENT_UIDEAD:
    case DISPID_AMBIENT_SHOWHATCHING:
    case DISPID_AMBIENT_SHOWGRABHANDLES:
      v.vt = VT_BOOL;
      v.boolVal = VARIANT_FALSE;
      break;
    default:
      return DISP_E_MEMBERNOTFOUND;
  }
  if (result != nullptr) {
    *result = v;
  } else {
    VariantClear(&v);
  }
  return S_OK;
}

// --- TextBag -------------------------------------------------------------------------------

VARIANT variant_of(const Value& value) {
  VARIANT v;
  VariantInit(&v);
  if (const auto* l = std::get_if<int32_t>(&value)) {
    v.vt = VT_I4;
    v.lVal = *l;
  } else if (const auto* d = std::get_if<double>(&value)) {
    v.vt = VT_R8;
    v.dblVal = *d;
  } else if (const auto* b = std::get_if<bool>(&value)) {
    v.vt = VT_BOOL;
    v.boolVal = *b ? VARIANT_TRUE : VARIANT_FALSE;
  } else {
    v.vt = VT_BSTR;
    v.bstrVal = zwin::com::bstr_from_ansi(std::get<std::string>(value));
  }
  return v;
}

bool value_of(const VARIANT& variant, Value& value) {
  switch (variant.vt) {
    case VT_I2: value = static_cast<int32_t>(variant.iVal); return true;
    case VT_I4: value = static_cast<int32_t>(variant.lVal); return true;
    case VT_UI1: value = static_cast<int32_t>(variant.bVal); return true;
    case VT_UI2: value = static_cast<int32_t>(variant.uiVal); return true;
    case VT_UI4:
      // A value beyond a long's range goes out as a number that converts back.
      if (variant.ulVal > 0x7FFFFFFFu) {
        value = static_cast<double>(variant.ulVal);
      } else {
        value = static_cast<int32_t>(variant.ulVal);
      }
      return true;
    case VT_BOOL: value = variant.boolVal != 0; return true;
    case VT_R4: value = static_cast<double>(variant.fltVal); return true;
    case VT_R8: value = variant.dblVal; return true;
    case VT_BSTR: value = zwin::com::ansi_from_bstr(variant.bstrVal); return true;
    default: {
      VARIANT text;
      VariantInit(&text);
      if (FAILED(VariantChangeType(&text, &variant, 0, VT_BSTR))) return false;
      value = zwin::com::ansi_from_bstr(text.bstrVal);
      VariantClear(&text);
      return true;
    }
  }
}

STDMETHODIMP TextBag::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IPropertyBag) {
    *out = static_cast<IPropertyBag*>(this);
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

namespace {

// An object made anew by its class and loaded with the values it saved, as
// the interface `wanted` asks (VT_EMPTY: its IDispatch).
HRESULT object_of(const Property& p, VARTYPE wanted, VARIANT* value) {
  if (wanted != VT_EMPTY && wanted != VT_DISPATCH && wanted != VT_UNKNOWN) return DISP_E_TYPEMISMATCH;
  CLSID clsid{};
  if (!zwin::com::guid_from_text(p.object_class, clsid)) return E_FAIL;
  IPersistPropertyBag* persist = nullptr;
  HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IPersistPropertyBag,
                                reinterpret_cast<void**>(&persist));
  if (FAILED(hr)) return hr;
  std::vector<Property> members = p.members;
  TextBag bag(members);
  hr = persist->InitNew();
  if (SUCCEEDED(hr)) hr = persist->Load(&bag, nullptr);
  void* object = nullptr;
  if (SUCCEEDED(hr)) hr = persist->QueryInterface(wanted == VT_UNKNOWN ? IID_IUnknown : IID_IDispatch, &object);
  persist->Release();
  if (FAILED(hr)) return hr;
  VariantClear(value);
  value->vt = wanted == VT_UNKNOWN ? VT_UNKNOWN : VT_DISPATCH;
  value->punkVal = static_cast<IUnknown*>(object);
  return S_OK;
}

// An object that keeps itself in a property bag, kept by its class and the
// values it saves; nothing when it does not.
std::optional<Property> kept_object(const std::string& key, const VARIANT& value) {
  if ((value.vt != VT_DISPATCH && value.vt != VT_UNKNOWN) || value.punkVal == nullptr) return std::nullopt;
  IPersistPropertyBag* persist = nullptr;
  if (FAILED(value.punkVal->QueryInterface(IID_IPersistPropertyBag, reinterpret_cast<void**>(&persist))))
    return std::nullopt;
  Property kept{key, Value{std::string()}, {}, {}};
  CLSID clsid{};
  TextBag bag(kept.members);
  const bool saved = SUCCEEDED(persist->GetClassID(&clsid)) && SUCCEEDED(persist->Save(&bag, FALSE, TRUE));
  persist->Release();
  if (!saved) return std::nullopt;
  // An object's values are values: one that saved an object of its own
  // has no text form.
  for (const Property& m : kept.members) {
    if (!m.object_class.empty()) return std::nullopt;
  }
  kept.object_class = zwin::com::guid_text(clsid);
  return kept;
}

}  // namespace

STDMETHODIMP TextBag::Read(LPCOLESTR name, VARIANT* value, IErrorLog*) {
  if (name == nullptr || value == nullptr) return E_POINTER;
  const std::string key = zwin::wide_to_ansi(std::u16string_view(name));
  for (const Property& p : properties_) {
    if (p.key != key) continue;
    if (!p.object_class.empty()) return object_of(p, value->vt, value);
    VARIANT v = variant_of(p.value);
    const VARTYPE wanted = value->vt;
    HRESULT hr = S_OK;
    if (wanted == VT_EMPTY) {
      *value = v;
      return S_OK;
    }
    hr = VariantChangeType(value, &v, 0, wanted);
    VariantClear(&v);
    return hr;
  }
  return E_INVALIDARG;
}

STDMETHODIMP TextBag::Write(LPCOLESTR name, VARIANT* value) {
  if (name == nullptr || value == nullptr) return E_POINTER;
  const std::string key = zwin::wide_to_ansi(std::u16string_view(name));
  std::optional<Property> written = kept_object(key, *value);
  if (!written) {
    Value v;
    if (!value_of(*value, v)) return E_INVALIDARG;
    written = Property{key, std::move(v), {}, {}};
  }
  for (Property& p : properties_) {
    if (p.key == key) {
      p = std::move(*written);
      return S_OK;
    }
  }
  properties_.push_back(std::move(*written));
  return S_OK;
}

}  // namespace zv::container
