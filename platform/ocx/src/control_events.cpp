// COleControl: events (the default source's connection point), class
// information, property pages and property browsing.

#include <cstring>

#include "win/ocx/control.h"

namespace {

// The copy is made with CoTaskMemAlloc so that a COM caller can free it with CoTaskMemFree. The
// size includes the terminator: "abc" takes 4 characters, 8 bytes. Null means the allocation
// failed.
LPOLESTR task_string(const std::string& text) {
  const std::u16string wide = zwin::ansi_to_wide(text);
  auto* out = static_cast<LPOLESTR>(CoTaskMemAlloc((wide.size() + 1) * sizeof(OLECHAR)));
  if (out != nullptr) std::memcpy(out, wide.c_str(), (wide.size() + 1) * sizeof(OLECHAR));
  return out;
}

// Browsing hooks report a control's automation error as its scode.
template <class F>
HRESULT guarded(F&& f) {
  // A C++ exception must not cross a COM method, so each one ends here as an HRESULT. An m_scError
  // of 0 would read as S_OK, hence E_FAIL in its place.
  try {
    return f();
  } catch (const COleDispatchException& e) {
    return e.m_scError != 0 ? e.m_scError : E_FAIL;
  } catch (...) {
    return E_FAIL;
  }
}

}  // namespace

BOOL COleControl::HasEvent(DISPID id) const {
  const zwin::com::TypeDescription* events = GetEventType();
  // A control without an event type has no events, so the Fire... methods below send nothing for
  // it.
  if (events == nullptr) return FALSE;
  for (const zwin::com::MemberInfo& m : events->members) {
    if (m.id == id) return TRUE;
  }
  return FALSE;
}

BOOL COleControl::HasStock(DISPID id) const {
  // This searches the whole dispatch type, the control's own properties and methods included, so
  // the answer is only meaningful for an id reserved for a stock member.
  for (const zwin::com::MemberInfo& m : GetDispatchType().members) {
    if (m.id == id) return TRUE;
  }
  return FALSE;
}

STDMETHODIMP COleControl::EnumConnectionPoints(IEnumConnectionPoints** points) {
  // The out pointer is nulled even though enumeration is not offered; clients reach the one event
  // source through FindConnectionPoint.
  if (points != nullptr) *points = nullptr;
  return E_NOTIMPL;
}

STDMETHODIMP COleControl::FindConnectionPoint(REFIID iid, IConnectionPoint** point) {
  if (point == nullptr) return E_POINTER;
  *point = nullptr;
  const zwin::com::TypeDescription* events = GetEventType();
  if (events == nullptr) return CONNECT_E_NOCONNECTION;
  // The connection points are made on the first request and serve a single interface, the event
  // type's guid. Until then points_ is null, which FireEvent takes to mean that nobody can be
  // listening.
  if (!points_) {
    points_ = std::make_unique<zwin::com::ConnectionPoints>(static_cast<IConnectionPointContainer*>(this),
                                                            std::span<const IID>(&events->guid, 1));
  }
  return points_->find(iid, point);
}

void COleControl::FireEvent(DISPID id, std::span<VARIANT> args) {
  const zwin::com::TypeDescription* events = GetEventType();
  // The event is dropped, not queued, when the control has no event type, when no client ever
  // asked for the connection point, or while events are frozen.
  if (events == nullptr || !points_ || freeze_events_ > 0) return;
  // A handler may release the control's last outside reference.
  AddRef();
  points_->fire(events->guid, id, args);
  // The control may be destroyed here, so neither this method nor its callers may rely on members
  // afterwards without holding a reference.
  Release();
}

void COleControl::FireClick() {
  if (HasEvent(DISPID_CLICK)) FireEvent(DISPID_CLICK);
}

void COleControl::FireDblClick() {
  if (HasEvent(DISPID_DBLCLICK)) FireEvent(DISPID_DBLCLICK);
}

void COleControl::FireKeyDown(USHORT* key, SHORT shift) {
  if (!HasEvent(DISPID_KEYDOWN) || key == nullptr) return;
  // The key travels by reference through a local, because the variant needs a signed SHORT. A
  // handler can change it, and the new value is written back for the caller to act on; with no
  // handler the same value returns.
  SHORT k = static_cast<SHORT>(*key);
  VARIANT args[2] = {};
  args[0].vt = VT_I2 | VT_BYREF;
  args[0].piVal = &k;
  args[1].vt = VT_I2;
  args[1].iVal = shift;
  FireEvent(DISPID_KEYDOWN, args);
  *key = static_cast<USHORT>(k);
}

void COleControl::FireKeyUp(USHORT* key, SHORT shift) {
  if (!HasEvent(DISPID_KEYUP) || key == nullptr) return;
  // The exchange is the same as in FireKeyDown: the handler sees `k` by reference and the caller's
  // key takes whatever it leaves there.
  SHORT k = static_cast<SHORT>(*key);
  VARIANT args[2] = {};
  args[0].vt = VT_I2 | VT_BYREF;
  args[0].piVal = &k;
  args[1].vt = VT_I2;
  args[1].iVal = shift;
  FireEvent(DISPID_KEYUP, args);
  *key = static_cast<USHORT>(k);
}

void COleControl::FireKeyPress(USHORT* key) {
  if (!HasEvent(DISPID_KEYPRESS) || key == nullptr) return;
  SHORT k = static_cast<SHORT>(*key);
  VARIANT arg{};
  arg.vt = VT_I2 | VT_BYREF;
  arg.piVal = &k;
  // The event has one argument, so the span is built over a single variant instead of an array.
  // `k` has to outlive the call, since the variant only points at it.
  FireEvent(DISPID_KEYPRESS, std::span<VARIANT>(&arg, 1));
  *key = static_cast<USHORT>(k);
}

namespace {
// Arguments are in the event's order: button, shift, x, y. The positions go out as 32-bit pixel
// values, and none of the variants owns memory, so nothing needs clearing.
void fire_mouse(COleControl& c, DISPID id, SHORT button, SHORT shift, LONG x, LONG y) {
  VARIANT args[4] = {};
  args[0].vt = VT_I2;
  args[0].iVal = button;
  args[1].vt = VT_I2;
  args[1].iVal = shift;
  args[2].vt = VT_I4;
  args[2].lVal = x;
  args[3].vt = VT_I4;
  args[3].lVal = y;
  c.FireEvent(id, args);
}
}  // namespace

void COleControl::FireMouseDown(SHORT button, SHORT shift, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y) {
  if (HasEvent(DISPID_MOUSEDOWN)) fire_mouse(*this, DISPID_MOUSEDOWN, button, shift, x, y);
}

void COleControl::FireMouseMove(SHORT button, SHORT shift, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y) {
  if (HasEvent(DISPID_MOUSEMOVE)) fire_mouse(*this, DISPID_MOUSEMOVE, button, shift, x, y);
}

void COleControl::FireMouseUp(SHORT button, SHORT shift, OLE_XPOS_PIXELS x, OLE_YPOS_PIXELS y) {
  if (HasEvent(DISPID_MOUSEUP)) fire_mouse(*this, DISPID_MOUSEUP, button, shift, x, y);
}

STDMETHODIMP COleControl::GetClassInfo(ITypeInfo** info) {
  if (info == nullptr) return E_POINTER;
  *info = nullptr;
  const zwin::com::TypeDescription* cls = GetClassType();
  // A control that describes no class reports E_NOTIMPL, distinct from E_OUTOFMEMORY when the type
  // information cannot be made.
  if (cls == nullptr) return E_NOTIMPL;
  *info = zwin::com::type_info(GetTypeLibrary(), *cls);
  return *info != nullptr ? S_OK : E_OUTOFMEMORY;
}

STDMETHODIMP COleControl::GetPages(CAUUID* pages) {
  if (pages == nullptr) return E_POINTER;
  *pages = CAUUID{0, nullptr};
  ULONG count = 0;
  const CLSID* ids = GetPropPageIDs(count);
  // Having no pages is a success with an empty array.
  if (count == 0 || ids == nullptr) return S_OK;
  pages->pElems = static_cast<GUID*>(CoTaskMemAlloc(count * sizeof(GUID)));
  if (pages->pElems == nullptr) return E_OUTOFMEMORY;
  std::memcpy(pages->pElems, ids, count * sizeof(GUID));
  // The count is set only once the array is filled, so a failed allocation leaves a count of 0.
  // The caller frees the array with CoTaskMemFree.
  pages->cElems = count;
  return S_OK;
}

// FALSE from these hooks means the control has no answer of its own; the methods below turn it
// into the result code for their interface.
BOOL COleControl::OnGetDisplayString(DISPID, std::string&) { return FALSE; }
BOOL COleControl::OnGetPredefinedStrings(DISPID, std::vector<std::string>&, std::vector<DWORD>&) { return FALSE; }
BOOL COleControl::OnGetPredefinedValue(DISPID, DWORD, VARIANT*) { return FALSE; }
BOOL COleControl::OnMapPropertyToPage(DISPID, LPCLSID, BOOL*) { return FALSE; }

STDMETHODIMP COleControl::GetDisplayString(DISPID id, BSTR* text) {
  if (text == nullptr) return E_POINTER;
  *text = nullptr;
  return guarded([&] {
    std::string s;
    // S_FALSE is a success code, so a caller has to look for it, or for the null text, to know
    // that no string was supplied.
    if (!OnGetDisplayString(id, s)) return S_FALSE;
    *text = zwin::com::bstr_from_ansi(s);
    return S_OK;
  });
}

STDMETHODIMP COleControl::MapPropertyToPage(DISPID id, CLSID* page) {
  if (page == nullptr) return E_POINTER;
  *page = CLSID_NULL;
  return guarded([&] {
    BOOL hide = FALSE;
    return OnMapPropertyToPage(id, page, &hide) ? S_OK : static_cast<HRESULT>(0x80040200L);
  });
}

STDMETHODIMP COleControl::GetPredefinedStrings(DISPID id, CALPOLESTR* strings, CADWORD* cookies) {
  if (strings == nullptr || cookies == nullptr) return E_POINTER;
  *strings = CALPOLESTR{0, nullptr};
  *cookies = CADWORD{0, nullptr};
  return guarded([&] {
    std::vector<std::string> names;
    std::vector<DWORD> values;
    if (!OnGetPredefinedStrings(id, names, values)) return E_NOTIMPL;
    // Names and values are paired by index and the longer list is cut: 3 names with 2 values give
    // 2 entries. No pairs at all is a success with empty arrays.
    const size_t n = std::min(names.size(), values.size());
    if (n == 0) return S_OK;
    strings->pElems = static_cast<LPOLESTR*>(CoTaskMemAlloc(n * sizeof(LPOLESTR)));
    cookies->pElems = static_cast<DWORD*>(CoTaskMemAlloc(n * sizeof(DWORD)));
    if (strings->pElems == nullptr || cookies->pElems == nullptr) {
      // One of the two may have been allocated, so both are freed; CoTaskMemFree ignores null. The
      // structures are then reset so the caller sees no stale pointer.
      CoTaskMemFree(strings->pElems);
      CoTaskMemFree(cookies->pElems);
      *strings = CALPOLESTR{0, nullptr};
      *cookies = CADWORD{0, nullptr};
      return E_OUTOFMEMORY;
    }
    for (size_t i = 0; i < n; ++i) {
      strings->pElems[i] = task_string(names[i]);
      cookies->pElems[i] = values[i];
    }
    // Both counts are set together after the loop has filled the entries. The caller then owns the
    // two arrays and each string.
    strings->cElems = cookies->cElems = static_cast<ULONG>(n);
    return S_OK;
  });
}

STDMETHODIMP COleControl::GetPredefinedValue(DISPID id, DWORD cookie, VARIANT* value) {
  if (value == nullptr) return E_POINTER;
  // The variant is initialised before the hook runs, so it holds VT_EMPTY if the hook declines
  // without touching it. Old contents are overwritten, not cleared.
  VariantInit(value);
  return guarded([&] { return OnGetPredefinedValue(id, cookie, value) ? S_OK : E_NOTIMPL; });
}
