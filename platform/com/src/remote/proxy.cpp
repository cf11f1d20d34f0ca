// Proxies of a peer's objects: their calls go out as messages.

#include "remote/proxy.h"

#include <cstring>
#include <vector>

#include "remote/marshal.h"

namespace zwin::com::remote {

// Keeps one proxy for each peer object on a channel, so that identity comparisons work. The peer
// counts a reference whenever it writes the object, but a proxy gives back just one at its end, so
// the surplus is returned at once: an id that arrives three times leads to two releases here and
// one from Release.
Proxy* Proxy::obtain(const ChannelPtr& c, uint64_t id, bool dispatch, bool factory) {
  auto it = c->proxies.find(id);
  if (it != c->proxies.end()) {
    it->second->AddRef();
    Writer w;
    w.put<uint64_t>(id);
    w.put<uint32_t>(1);
    send(*c, Frame::release, w.bytes());
    return it->second;
  }
  auto* p = new Proxy(c, id, dispatch, factory);
  // The map does not own the proxy; Release or disconnect_proxies takes the entry out.
  c->proxies[id] = p;
  return p;
}

// Wants the identity pointer: a face yields null, because its vtable names another type.
Proxy* Proxy::of(IUnknown* object) { return dynamic_cast<Proxy*>(object); }

// IUnknown and IDispatch share one pointer, which keeps the identity stable. What the abilities
// flags cover is answered here; other interfaces need a face, which may ask the peer. Faces count
// their references on the proxy, so one AddRef serves each case.
HRESULT Proxy::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (iid == IID_IUnknown || (iid == IID_IDispatch && dispatch_)) {
    *out = static_cast<IDispatch*>(this);
  } else if (iid == IID_IClassFactory && factory_) {
    *out = static_cast<IClassFactory*>(this);
  } else if (InterfaceProxy* f = face(iid)) {
    *out = f;
  } else {
    return E_NOINTERFACE;
  }
  AddRef();
  return S_OK;
}

ULONG Proxy::Release() {
  const ULONG left = --refs_;
  if (left == 0) {
    // After a disconnect there is no peer to tell, and the map has already been cleared. Otherwise
    // the entry must go before the call: waiting serves incoming frames, and if the same id
    // arrived then, obtain would revive a proxy that is about to be deleted.
    if (!disconnected_) {
      // Answered, as every call: the object is gone before this returns,
      // whichever connection the next call takes.
      channel_->proxies.erase(id_);
      Writer w;
      w.put<uint64_t>(id_);
      w.put<uint32_t>(1);
      std::string answer;
      // call refuses other threads than the channel's, so from those the release goes out without
      // waiting for an answer.
      if (channel_->thread == GetCurrentThreadId()) {
        call(channel_, Frame::release_call, w, answer);
      } else {
        send(*channel_, Frame::release, w.bytes());
      }
    }
    delete this;
  }
  return left;
}

// The faces end with the proxy, but their vtables are shared by layout and stay.
Proxy::~Proxy() {
  for (auto& [iid, f] : faces_) delete f;
}

// Finds or makes the face for an interface. It takes a registered layout and the peer's consent;
// null makes QueryInterface answer E_NOINTERFACE. A refusal is not remembered, so the next request
// asks the peer again.
InterfaceProxy* Proxy::face(REFIID iid) {
  const std::string key = guid_text(iid);
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  const InterfaceLayout* layout = interface_layout(iid);
  if (layout == nullptr || disconnected_ || channel_->dead) return nullptr;
  Writer w = start(iid, Method::query_interface);
  std::string answer;
  if (FAILED(send_call(w, answer))) return nullptr;
  Reader r(answer);
  const HRESULT hr = r.get<HRESULT>();
  if (r.failed() || FAILED(hr)) return nullptr;
  // A call served while this one waited may have made it already.
  if (auto it = faces_.find(key); it != faces_.end()) return it->second;
  InterfaceProxy* f = make_interface_proxy(this, *layout);
  if (f != nullptr) faces_[key] = f;
  return f;
}

namespace {

// An argument as the caller passed it, as a VARIANT that borrows it.
VARIANT borrowed(VARTYPE vt, const void* arg) {
  VARIANT v;
  VariantInit(&v);
  v.vt = vt;
  // Copies just the argument's own bytes, 4 for a VT_I4, to the start of the union. The result
  // owns nothing: clearing it would free the caller's string or interface.
  std::memcpy(&v.llVal, arg, slot_type_size(vt));
  return v;
}

// The argument in slot position i as the VARIANT to send, or null for a
// null by-reference pointer.
const VARIANT* slot_argument(VARTYPE vt, void* arg, VARIANT& scratch) {
  // arg points at the argument's storage. A VARIANT by value lies right there; a by-reference one
  // is a pointer there, which takes one more step to follow.
  if (vt == VT_VARIANT) return static_cast<const VARIANT*>(arg);
  if (vt == kVariantByRef) return *static_cast<VARIANT**>(arg);
  if (is_scalar_byref(vt)) {
    const void* target = *static_cast<void**>(arg);
    if (target == nullptr) return nullptr;
    // VT_I4 | VT_BYREF (0x4003) becomes VT_I4 (3), with the number the pointer leads to.
    scratch = borrowed(static_cast<VARTYPE>(vt & ~VT_BYREF), target);
    return &scratch;
  }
  scratch = borrowed(vt, arg);
  return &scratch;
}

// Takes a value that came back into the caller's VARIANT.
void take_variant(VARIANT* target, VARIANT& value) {
  // Frees what the caller's VARIANT held before the bits are moved in; `value` must not be cleared
  // afterwards.
  VariantClear(target);
  *target = value;  // the caller owns it now
}

}  // namespace

// Sends a vtable call and unpacks its answer. The request is the header of start, the slot index
// and the parameters as VARIANTs; the answer is the HRESULT, the result if the call succeeded,
// then the by-reference values in parameter order. Reading must follow that order exactly, as
// nothing in the answer marks the parts.
HRESULT Proxy::call_slot(REFIID iid, const Slot& slot, void** args) {
  void* result = nullptr;
  // The result pointer follows the parameters: with two of them it is args[2]. It is emptied
  // before anything is sent, so a failed call leaves zero or VT_EMPTY there and not stale bytes.
  if (slot.out != VT_EMPTY) {
    result = *static_cast<void**>(args[slot.in.size()]);
    if (result == nullptr) return E_POINTER;
    if (slot.out == VT_VARIANT) {
      VariantInit(static_cast<VARIANT*>(result));
    } else {
      std::memset(result, 0, slot_type_size(slot.out));
    }
  }
  Writer w = start(iid, Method::vtable_call);
  w.put<uint32_t>(slot.index);
  for (size_t i = 0; i < slot.in.size(); ++i) {
    VARIANT scratch;
    const VARIANT* v = slot_argument(slot.in[i], args[i], scratch);
    // Returns while the request is still being built, so the peer does not see the call.
    if (v == nullptr) return E_POINTER;
    write_variant(*channel_, w, *v);
  }
  std::string answer;
  if (HRESULT hr = send_call(w, answer); FAILED(hr)) return hr;
  Reader r(answer);
  const HRESULT hr = r.get<HRESULT>();
  if (r.failed()) return RPC_E_DISCONNECTED;
  if (SUCCEEDED(hr) && result != nullptr) {
    VARIANT value;
    VariantInit(&value);
    if (!read_variant(channel_, r, value)) return RPC_E_DISCONNECTED;
    // A result of another type than the slot's is converted first, for example a VT_I2 answer for
    // a VT_I4 slot.
    if (slot.out == VT_VARIANT) {
      *static_cast<VARIANT*>(result) = value;
    } else if (value.vt != slot.out && FAILED(VariantChangeType(&value, &value, 0, slot.out))) {
      VariantClear(&value);
      return RPC_E_INVALID_DATA;
    } else {
      std::memcpy(result, &value.llVal, slot_type_size(slot.out));  // the caller owns it now
    }
  }
  // By-reference arguments come back after the result, whatever the answer.
  for (size_t i = 0; i < slot.in.size(); ++i) {
    const VARTYPE vt = slot.in[i];
    if (vt != kVariantByRef && !is_scalar_byref(vt)) continue;
    VARIANT value;
    VariantInit(&value);
    // If the method itself failed, its code wins over the trouble in reading the values after it.
    if (!read_variant(channel_, r, value)) return FAILED(hr) ? hr : RPC_E_DISCONNECTED;
    if (vt == kVariantByRef) {
      take_variant(*static_cast<VARIANT**>(args[i]), value);
      continue;
    }
    const auto base = static_cast<VARTYPE>(vt & ~VT_BYREF);
    if (value.vt != base && FAILED(VariantChangeType(&value, &value, 0, base))) {
      VariantClear(&value);
      return FAILED(hr) ? hr : RPC_E_INVALID_DATA;
    }
    // Writes the base type's width through the caller's pointer, 2 bytes for a VT_BOOL. Numbers
    // and Booleans own nothing, so there is no old value to free.
    std::memcpy(*static_cast<void**>(args[i]), &value.llVal, slot_type_size(base));
  }
  return hr;
}

// The head of a call's payload: object id, interface, method. The method's own arguments are
// appended after it.
Writer Proxy::start(REFIID iid, Method method) const {
  Writer w;
  w.put<uint64_t>(id_);
  w.put<IID>(iid);
  w.put<uint32_t>(static_cast<uint32_t>(method));
  return w;
}

// On S_OK `answer` starts with the method's HRESULT, as call has stripped the word on whether the
// peer took the call. Other calls are served during the wait, so members such as faces_ may have
// changed by the time this returns.
HRESULT Proxy::send_call(Writer& payload, std::string& answer) {
  if (disconnected_ || channel_->dead) return RPC_E_DISCONNECTED;
  return call(channel_, Frame::call, payload, answer);
}

HRESULT Proxy::GetTypeInfoCount(UINT* count) {
  if (count == nullptr) return E_INVALIDARG;
  *count = 0;
  return S_OK;
}

HRESULT Proxy::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (info != nullptr) *info = nullptr;
  return E_NOTIMPL;
}

HRESULT Proxy::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (names == nullptr || ids == nullptr || count == 0) return E_INVALIDARG;
  Writer w = start(IID_IDispatch, Method::get_ids_of_names);
  w.put<uint32_t>(count);
  // A null name travels as an empty one, so the number of texts matches count.
  for (UINT i = 0; i < count; ++i) w.text(names[i] != nullptr ? std::u16string_view(names[i]) : std::u16string_view());
  std::string answer;
  if (HRESULT hr = send_call(w, answer); FAILED(hr)) return hr;
  Reader r(answer);
  const HRESULT hr = r.get<HRESULT>();
  // Read whatever the HRESULT is: with DISP_E_UNKNOWNNAME the ids of the names that were found
  // still matter.
  for (UINT i = 0; i < count; ++i) ids[i] = r.get<DISPID>();
  return r.failed() ? RPC_E_DISCONNECTED : hr;
}

namespace {

// Puts an answered value where a by-reference argument points.
void write_back(VARIANT& arg, VARIANT& value) {
  // Drops the flag bits: VT_BSTR | VT_BYREF (0x4008) gives VT_BSTR (8).
  const VARTYPE base = arg.vt & VT_TYPEMASK;
  if (base == VT_VARIANT) {
    VariantClear(arg.pvarVal);
    *arg.pvarVal = value;
    // The contents now belong to the caller's VARIANT; emptying `value` keeps the VariantClear in
    // Invoke from freeing them.
    VariantInit(&value);
    return;
  }
  VARIANT typed;
  VariantInit(&typed);
  // A value that does not convert leaves the caller's variable as it was.
  if (FAILED(VariantChangeType(&typed, &value, 0, base))) return;
  // Grouped by width, not meaning: a VT_R4 is copied as its 4 bytes through plVal.
  switch (base) {
    case VT_I1: case VT_UI1: *arg.pbVal = typed.bVal; break;
    case VT_I2: case VT_UI2: case VT_BOOL: *arg.piVal = typed.iVal; break;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_R4: case VT_ERROR: *arg.plVal = typed.lVal; break;
    case VT_R8: case VT_DATE: *arg.pdblVal = typed.dblVal; break;
    // The caller's old string is freed and the new one handed over; VT_EMPTY then stops the
    // VariantClear below from freeing it again.
    case VT_BSTR: SysFreeString(*arg.pbstrVal); *arg.pbstrVal = typed.bstrVal; typed.vt = VT_EMPTY; break;
    case VT_DISPATCH: case VT_UNKNOWN:
      // The same exchange for an interface: release the old one, pass on the new reference.
      if (*arg.ppunkVal != nullptr) (*arg.ppunkVal)->Release();
      *arg.ppunkVal = typed.punkVal;
      typed.vt = VT_EMPTY;
      break;
    default: break;
  }
  VariantClear(&typed);
}

}  // namespace

HRESULT Proxy::Invoke(DISPID member, REFIID, LCID locale, WORD flags, DISPPARAMS* params, VARIANT* result,
                      EXCEPINFO* exception, UINT* arg_error) {
  DISPPARAMS none{nullptr, nullptr, 0, 0};
  DISPPARAMS& dp = params != nullptr ? *params : none;
  // Refuses counts that the arrays cannot back, before the loops below would read through them.
  if ((dp.cArgs > 0 && dp.rgvarg == nullptr) || dp.cNamedArgs > dp.cArgs ||
      (dp.cNamedArgs > 0 && dp.rgdispidNamedArgs == nullptr))
    return E_INVALIDARG;
  Writer w = start(IID_IDispatch, Method::invoke);
  w.put<DISPID>(member);
  w.put<WORD>(flags);
  w.put<LCID>(locale);
  // Tells the peer whether a result is wanted; the answer is read below on the same condition.
  w.put<uint8_t>(result != nullptr);
  w.put<uint32_t>(dp.cArgs);
  w.put<uint32_t>(dp.cNamedArgs);
  for (UINT i = 0; i < dp.cNamedArgs; ++i) w.put<DISPID>(dp.rgdispidNamedArgs[i]);
  for (UINT i = 0; i < dp.cArgs; ++i) {
    const VARIANT& a = dp.rgvarg[i];
    // A VT_I4 | VT_BYREF argument is sent as 0x4003, then as a plain VT_I4 with its value, because
    // write_variant drops the reference.
    w.put<uint16_t>(a.vt);  // the caller's type: by-reference ones come back
    write_variant(*channel_, w, a);
  }
  std::string answer;
  if (HRESULT hr = send_call(w, answer); FAILED(hr)) return hr;
  Reader r(answer);
  const HRESULT hr = r.get<HRESULT>();
  VARIANT value;
  if (result != nullptr) {
    VariantInit(result);
    if (!read_variant(channel_, r, *result)) return RPC_E_DISCONNECTED;
  }
  EXCEPINFO e{};
  // The exception fields are read on success too, since the argument index and the by-reference
  // values come after them. The strings are allocated later, if the caller takes them.
  e.wCode = r.get<WORD>();
  e.scode = r.get<SCODE>();
  e.dwHelpContext = r.get<DWORD>();
  std::u16string texts[3];
  for (std::u16string& t : texts) t = r.text();
  const UINT bad = r.get<UINT>();
  for (UINT i = 0; i < dp.cArgs && !r.failed(); ++i) {
    if ((dp.rgvarg[i].vt & VT_BYREF) == 0) continue;
    // A failed read_variant leaves the reader failed, so the check after the loop turns this into
    // RPC_E_DISCONNECTED.
    if (!read_variant(channel_, r, value)) break;
    write_back(dp.rgvarg[i], value);
    VariantClear(&value);
  }
  if (r.failed()) return RPC_E_DISCONNECTED;
  // The caller's EXCEPINFO is overwritten whole and its strings become the caller's to free; an
  // empty text becomes a null BSTR.
  if (hr == DISP_E_EXCEPTION && exception != nullptr) {
    e.bstrSource = texts[0].empty() ? nullptr : SysAllocStringLen(texts[0].data(), static_cast<UINT>(texts[0].size()));
    e.bstrDescription = texts[1].empty() ? nullptr : SysAllocStringLen(texts[1].data(), static_cast<UINT>(texts[1].size()));
    e.bstrHelpFile = texts[2].empty() ? nullptr : SysAllocStringLen(texts[2].data(), static_cast<UINT>(texts[2].size()));
    *exception = e;
  }
  // The index means something for these two codes alone, so otherwise the caller's variable is
  // left as it is.
  if (arg_error != nullptr && (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_PARAMNOTFOUND)) *arg_error = bad;
  return hr;
}

HRESULT Proxy::CreateInstance(IUnknown* outer, REFIID iid, void** object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  // Aggregation needs both objects in one apartment, so it is refused without asking the peer.
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  Writer w = start(IID_IClassFactory, Method::create_instance);
  w.put<IID>(iid);
  std::string answer;
  if (HRESULT hr = send_call(w, answer); FAILED(hr)) return hr;
  Reader r(answer);
  const HRESULT hr = r.get<HRESULT>();
  if (r.failed()) return RPC_E_DISCONNECTED;
  if (FAILED(hr)) return hr;
  const HRESULT got = read_interface(channel_, r, iid, object);
  return FAILED(got) ? got : hr;  // the factory's own success code, S_FALSE too
}

HRESULT Proxy::LockServer(BOOL lock) {
  Writer w = start(IID_IClassFactory, Method::lock_server);
  w.put<BOOL>(lock);
  std::string answer;
  if (HRESULT hr = send_call(w, answer); FAILED(hr)) return hr;
  Reader r(answer);
  const HRESULT hr = r.get<HRESULT>();
  return r.failed() ? RPC_E_DISCONNECTED : hr;
}

// Nothing is deleted here: holders keep their references, and a disconnected proxy's Release sends
// nothing and leaves the map alone.
void disconnect_proxies(Channel& c) {
  for (auto& [id, p] : c.proxies) p->disconnect();
  c.proxies.clear();
}

}  // namespace zwin::com::remote

// A proxy is connected until its peer's process ended (its channel closed)
// or the peer disconnected the object; an object of this process always is.
// Any interface pointer of the object will do: the answer is its identity's
// (a face of a proxy is not the proxy itself, and asking the proxy for its
// IUnknown is answered here, without the peer).
extern "C" BOOL CoIsHandlerConnected(IUnknown* object) {
  // Null, and an object that gives no identity, count as connected.
  if (object == nullptr) return TRUE;
  IUnknown* identity = nullptr;
  if (FAILED(object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity))) || identity == nullptr) {
    return TRUE;
  }
  zwin::com::remote::Proxy* proxy = zwin::com::remote::Proxy::of(identity);
  // Read before the Release below, as `proxy` borrows the reference held by identity.
  const BOOL connected = proxy == nullptr || proxy->connected() ? TRUE : FALSE;
  identity->Release();
  return connected;
}
