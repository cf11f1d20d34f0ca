// Interface pointers and VARIANTs between apartments.

#include "remote/marshal.h"

#include "remote/proxy.h"

namespace zwin::com::remote {
namespace {

// Whose object the id that follows names: kSenders is an export of the writer, followed by its
// abilities; kReceivers is an export of the reader, with the id alone.
enum : uint8_t { kNull = 0, kSenders = 1, kReceivers = 2 };
enum : uint8_t { kDispatch = 1, kFactory = 2 };

// Asks the object once, when it is written, so that the peer's proxy can answer for these two
// interfaces without a call.
uint8_t abilities(IUnknown* object) {
  uint8_t flags = 0;
  IUnknown* probe = nullptr;
  if (SUCCEEDED(object->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&probe))) && probe != nullptr) {
    flags |= kDispatch;
    probe->Release();
  }
  probe = nullptr;
  if (SUCCEEDED(object->QueryInterface(IID_IClassFactory, reinterpret_cast<void**>(&probe))) && probe != nullptr) {
    flags |= kFactory;
    probe->Release();
  }
  return flags;
}

}  // namespace

void write_interface(Channel& c, Writer& out, IUnknown* object) {
  if (object == nullptr) {
    out.put<uint8_t>(kNull);
    return;
  }
  // COM promises the same IUnknown pointer for one object whichever interface is asked, which
  // makes it usable as the key of export_ids.
  IUnknown* identity = nullptr;
  object->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&identity));
  if (identity == nullptr) {
    out.put<uint8_t>(kNull);
    return;
  }
  // A proxy that belongs to another channel does not go home: it is exported like a local object,
  // and the peer's calls pass through this process.
  if (Proxy* p = Proxy::of(identity); p != nullptr && p->channel().get() == &c) {
    out.put<uint8_t>(kReceivers);  // the peer's own object goes home
    out.put<uint64_t>(p->id());
    identity->Release();
    return;
  }
  uint64_t id;
  auto found = c.export_ids.find(identity);
  if (found != c.export_ids.end()) {
    id = found->second;
    // One count for each time the object is written. Written three times, it has refs 3, while the
    // export still holds a single reference of ours, so the one from QueryInterface goes back.
    c.exports[id].refs += 1;
    identity->Release();
  } else {
    id = c.next_export++;
    c.export_ids[identity] = id;
    // The reference from QueryInterface moves into the export, hence no Release here.
    c.exports[id] = Channel::Export{identity, 1};
  }
  out.put<uint8_t>(kSenders);
  out.put<uint64_t>(id);
  out.put<uint8_t>(abilities(identity));
}

HRESULT read_interface(const ChannelPtr& c, Reader& in, REFIID iid, void** object) {
  *object = nullptr;
  const uint8_t tag = in.get<uint8_t>();
  if (in.failed()) return RPC_E_DISCONNECTED;
  if (tag == kNull) return S_OK;
  const uint64_t id = in.get<uint64_t>();
  if (tag == kReceivers) {
    auto it = c->exports.find(id);
    if (in.failed() || it == c->exports.end()) return E_UNEXPECTED;
    return it->second.object->QueryInterface(iid, object);
  }
  const uint8_t flags = in.get<uint8_t>();
  if (in.failed() || tag != kSenders) return E_UNEXPECTED;
  // obtain hands over one reference and QueryInterface adds the caller's, so the first is dropped
  // afterwards. If the interface is refused and nobody else holds the proxy, that Release also
  // gives the object back to the peer.
  Proxy* p = Proxy::obtain(c, id, (flags & kDispatch) != 0, (flags & kFactory) != 0);
  if (p == nullptr) return E_OUTOFMEMORY;
  const HRESULT hr = p->QueryInterface(iid, object);
  p->Release();
  return hr;
}

bool write_variant(Channel& c, Writer& out, const VARIANT& given) {
  VARIANT v;
  VariantInit(&v);
  // The copy has no VT_BYREF and is ours to clear. When it fails, a VT_EMPTY is still written,
  // which keeps the reader in step with the values that follow.
  if (FAILED(VariantCopyInd(&v, &given))) {
    out.put<uint16_t>(VT_EMPTY);
    return false;
  }
  out.put<uint16_t>(v.vt);
  switch (v.vt) {
    case VT_EMPTY: case VT_NULL: break;
    case VT_BSTR:
      // Tells a null BSTR from an empty one, which have the same text.
      out.put<uint8_t>(v.bstrVal != nullptr);
      out.text(view(v.bstrVal));
      break;
    case VT_DISPATCH: case VT_UNKNOWN: write_interface(c, out, v.punkVal); break;
    default: out.put<int64_t>(v.llVal); break;  // every other kept type fits the 8 bytes
  }
  VariantClear(&v);
  return true;
}

bool read_variant(const ChannelPtr& c, Reader& in, VARIANT& v) {
  VariantInit(&v);
  const VARTYPE vt = in.get<uint16_t>();
  switch (vt) {
    case VT_EMPTY: case VT_NULL: break;
    case VT_BSTR: {
      const bool present = in.get<uint8_t>() != 0;
      const std::u16string s = in.text();
      v.bstrVal = present && !in.failed() ? SysAllocStringLen(s.data(), static_cast<UINT>(s.size())) : nullptr;
      break;
    }
    case VT_DISPATCH: case VT_UNKNOWN:
      if (FAILED(read_interface(c, in, vt == VT_DISPATCH ? IID_IDispatch : IID_IUnknown, reinterpret_cast<void**>(&v.punkVal))))
        in.fail();
      break;
    case VT_I1: case VT_UI1: case VT_I2: case VT_UI2: case VT_I4: case VT_UI4: case VT_INT: case VT_UINT:
    case VT_BOOL: case VT_R4: case VT_R8: case VT_DATE: case VT_ERROR: case VT_I8: case VT_UI8: case VT_CY:
      v.llVal = in.get<int64_t>();
      break;
    // A type with no known form on the wire cannot be skipped, so the whole read fails.
    default: in.fail(); break;
  }
  if (in.failed()) {
    VariantClear(&v);
    v.vt = VT_EMPTY;
    return false;
  }
  // Set last: until here v is VT_EMPTY, so clearing it after a failed read cannot free half-read
  // bytes as a pointer.
  v.vt = vt;
  return true;
}

}  // namespace zwin::com::remote
