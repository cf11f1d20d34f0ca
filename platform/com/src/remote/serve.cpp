// The serving side of calls: stubs of IDispatch and IClassFactory over
// the exported objects, and class objects of the process.

#include "remote/serve.h"

#include <memory>
#include <vector>

#include "activation.h"
#include "remote/interface_layout.h"
#include "remote/marshal.h"

namespace zwin::com::remote {
namespace {

// Carries out what the peer asks of objects this process has exported. serve_call reads the object
// id, interface id and method from the frame, finds the object in the channel's export table,
// holds a reference for the length of the call and passes the same reader on to that method's
// handler. A handler takes its arguments in wire order and answers with an HRESULT first, then the
// results. serve_class_object starts from the process's registered class objects instead, and
// release_export removes table entries as the peer gives up its references.
IUnknown* exported(Channel& c, uint64_t id) {
  auto it = c.exports.find(id);
  return it == c.exports.end() ? nullptr : it->second.object;
}

template <class I>
I* as(IUnknown* object, REFIID iid) {
  I* out = nullptr;
  if (object == nullptr || FAILED(object->QueryInterface(iid, reinterpret_cast<void**>(&out)))) return nullptr;
  return out;
}

void ids_of_names(IDispatch* d, Reader& in, Writer& out) {
  const uint32_t count = in.get<uint32_t>();
  // The count is bounded before it sizes the vectors, so a damaged length cannot cause a huge
  // allocation.
  if (in.failed() || count == 0 || count > 4096) {
    out.put<HRESULT>(E_INVALIDARG);
    return;
  }
  std::vector<std::u16string> names(count);
  std::vector<LPOLESTR> pointers(count);
  for (uint32_t i = 0; i < count; ++i) {
    names[i] = in.text();
    // The pointers refer to characters held by names, whose size is fixed above; growing it in
    // this loop could move short strings and leave earlier pointers dangling.
    pointers[i] = names[i].data();
  }
  // Prefilled because the ids are written even when the names were cut short and the object was
  // not asked.
  std::vector<DISPID> ids(count, DISPID_UNKNOWN);
  const HRESULT hr = in.failed() ? E_INVALIDARG : d->GetIDsOfNames(IID_NULL, pointers.data(), count, 0, ids.data());
  out.put<HRESULT>(hr);
  for (DISPID id : ids) out.put<DISPID>(id);
}

// A by-reference argument points into storage that this side owns.
void point_into(VARIANT& arg, VARTYPE vt, VARIANT& storage) {
  VariantInit(&arg);
  arg.vt = vt;
  // The mask drops VT_BYREF: VT_BYREF | VT_I4 (0x4003) gives VT_I4 (3), the type the stored value
  // is converted to before its address is handed out.
  const VARTYPE base = vt & VT_TYPEMASK;
  if (base == VT_VARIANT) {
    arg.pvarVal = &storage;
    return;
  }
  VariantChangeType(&storage, &storage, 0, base);
  arg.byref = &storage.llVal;  // every kept value starts at the union's first byte
}

// Replays an Invoke on the object. The request gives each argument as the caller's type, then its
// value; the value is kept in storage, and args holds either a copy of that VARIANT or a pointer
// into it. The answer is the HRESULT, the result if wanted, the exception fields, the bad
// argument's index, then the by-reference values in argument order.
void invoke(const ChannelPtr& c, IDispatch* d, Reader& in, Writer& out) {
  const DISPID member = in.get<DISPID>();
  const WORD flags = in.get<WORD>();
  const LCID locale = in.get<LCID>();
  const bool want_result = in.get<uint8_t>() != 0;
  const uint32_t count = in.get<uint32_t>(), named = in.get<uint32_t>();
  if (in.failed() || count > 1024 || named > count) {
    out.put<HRESULT>(E_INVALIDARG);
    return;
  }
  std::vector<DISPID> named_ids(named);
  for (DISPID& id : named_ids) id = in.get<DISPID>();
  // Both vectors get their final size here, since by-reference arguments will point into storage
  // and must stay valid until the call returns.
  std::vector<VARIANT> args(count), storage(count);
  std::vector<VARTYPE> caller_types(count);
  for (uint32_t i = 0; i < count; ++i) VariantInit(&storage[i]);
  bool ok = !in.failed();
  for (uint32_t i = 0; i < count && ok; ++i) {
    caller_types[i] = in.get<uint16_t>();
    ok = read_variant(c, in, storage[i]);
    if (caller_types[i] & VT_BYREF) {
      point_into(args[i], caller_types[i], storage[i]);
    } else {
      // A plain struct copy that shares any string or interface pointer with storage. Storage
      // remains the owner, so args is not cleared at the end; clearing both would free the same
      // value twice.
      args[i] = storage[i];
    }
  }
  VARIANT result;
  VariantInit(&result);
  EXCEPINFO e{};
  UINT bad = 0;
  HRESULT hr = E_INVALIDARG;
  if (ok) {
    DISPPARAMS dp{args.data(), named_ids.data(), count, named};
    hr = d->Invoke(member, IID_NULL, locale, flags, &dp, want_result ? &result : nullptr, &e, &bad);
    // The callback is an address in this process and useless to the peer, so it has to fill in the
    // exception before the fields are written.
    if (hr == DISP_E_EXCEPTION && e.pfnDeferredFillIn != nullptr) e.pfnDeferredFillIn(&e);
  }
  out.put<HRESULT>(hr);
  if (want_result) write_variant(*c, out, result);
  out.put<WORD>(e.wCode);
  out.put<SCODE>(e.scode);
  out.put<DWORD>(e.dwHelpContext);
  for (BSTR t : {e.bstrSource, e.bstrDescription, e.bstrHelpFile}) out.text(view(t));
  out.put<UINT>(bad);
  for (uint32_t i = 0; i < count; ++i) {
    // The object wrote through its pointers into storage, so the new values are read from there.
    if (caller_types[i] & VT_BYREF) write_variant(*c, out, storage[i]);
  }
  for (BSTR t : {e.bstrSource, e.bstrDescription, e.bstrHelpFile}) SysFreeString(t);
  VariantClear(&result);
  for (VARIANT& s : storage) VariantClear(&s);
}

void create_instance(Channel& c, IClassFactory* f, Reader& in, Writer& out) {
  const IID iid = in.get<IID>();
  if (in.failed()) {
    out.put<HRESULT>(E_INVALIDARG);
    return;
  }
  IUnknown* object = nullptr;
  // The outer object is passed as null: the request has no field for one, so aggregation is not
  // carried.
  const HRESULT hr = f->CreateInstance(nullptr, iid, reinterpret_cast<void**>(&object));
  out.put<HRESULT>(hr);
  if (SUCCEEDED(hr)) write_interface(c, out, object);
  if (object != nullptr) object->Release();
}

// Runs slot `index` of a dual or custom interface on the object.
void vtable_call(const ChannelPtr& c, IUnknown* object, REFIID iid, Reader& in, Writer& out) {
  const InterfaceLayout* layout = interface_layout(iid);
  const uint32_t index = in.get<uint32_t>();
  // The index counts from the layout's first slot, not from the start of the vtable. It is checked
  // here because it later selects the function pointer to call.
  if (layout == nullptr || in.failed() || index >= layout->slots.size()) {
    out.put<HRESULT>(layout == nullptr ? E_NOINTERFACE : RPC_E_INVALID_DATA);
    return;
  }
  const Slot& slot = layout->slots[index];
  IUnknown* face = as<IUnknown>(object, iid);
  if (face == nullptr) {
    out.put<HRESULT>(E_NOINTERFACE);
    return;
  }
  // A VARIANT argument passes as the VARIANT itself, a by-reference one
  // as a pointer to it; every other one as its value.
  std::vector<VARIANT> values(slot.in.size());
  // libffi takes the address of each argument, so an argument that is itself a pointer needs a
  // place to hold it. These vectors are that place, sized in advance so the addresses put in args
  // do not move.
  std::vector<VARIANT*> references(slot.in.size());
  std::vector<void*> scalar_references(slot.in.size());
  // The interface pointer goes first, as the method's implicit object parameter.
  std::vector<void*> args{&face};
  bool ok = true;
  for (size_t i = 0; i < values.size(); ++i) {
    VARIANT& v = values[i];
    VariantInit(&v);
    const VARTYPE want = slot.in[i];
    // After the first failure nothing more is read, but the loop goes on so that each VARIANT is
    // initialised before the cleanup clears it.
    ok = ok && read_variant(c, in, v);
    if (want == VT_VARIANT) {
      args.push_back(&v);
    } else if (want == kVariantByRef) {
      references[i] = &v;
      args.push_back(&references[i]);
    } else if (is_scalar_byref(want)) {
      const auto base = static_cast<VARTYPE>(want & ~VT_BYREF);
      ok = ok && (v.vt == base || SUCCEEDED(VariantChangeType(&v, &v, 0, base)));
      scalar_references[i] = &v.llVal;
      args.push_back(&scalar_references[i]);
    } else {
      ok = ok && (v.vt == want || SUCCEEDED(VariantChangeType(&v, &v, 0, want)));
      args.push_back(&v.llVal);
    }
  }
  VARIANT result;
  VariantInit(&result);
  void* result_at = slot.out == VT_VARIANT ? static_cast<void*>(&result) : static_cast<void*>(&result.llVal);
  // The out parameter is the last argument. It is a pointer too, so args gets the address of
  // result_at and not of the result.
  if (slot.out != VT_EMPTY) args.push_back(&result_at);
  HRESULT hr = RPC_E_INVALID_DATA;
  if (ok) {
    void* const* vtable = *reinterpret_cast<void* const* const*>(face);
    ffi_arg answer = 0;
    // With a first_slot of 7, index 2 calls vtable entry 9.
    ffi_call(const_cast<ffi_cif*>(&slot.cif), reinterpret_cast<void (*)()>(vtable[layout->first_slot + index]),
             &answer, args.data());
    hr = static_cast<HRESULT>(answer);
  }
  out.put<HRESULT>(hr);
  // For an out type other than VARIANT, a failed call leaves result as VT_EMPTY, so VariantClear
  // ignores any bytes the method stored there.
  if (SUCCEEDED(hr) && slot.out != VT_EMPTY) {
    if (slot.out != VT_VARIANT) result.vt = slot.out;  // ours now: cleared below
    write_variant(*c, out, result);
  }
  VariantClear(&result);
  for (size_t i = 0; i < values.size(); ++i) {
    // By-reference values follow whether or not the call succeeded, in parameter order.
    if (slot.in[i] == kVariantByRef || is_scalar_byref(slot.in[i])) write_variant(*c, out, values[i]);
  }
  for (VARIANT& v : values) VariantClear(&v);
  face->Release();
}

// Answers only whether the object has the interface; the reference gained by asking is dropped at
// once and no pointer is sent.
void query_interface(IUnknown* object, REFIID iid, Writer& out) {
  IUnknown* face = as<IUnknown>(object, iid);
  out.put<HRESULT>(face != nullptr ? S_OK : E_NOINTERFACE);
  if (face != nullptr) face->Release();
}

}  // namespace

// Takes the reader by value, so peeking at the header does not advance the caller's copy and
// serve_call can still read the frame from its start. No reference is added to info.object, which
// stays borrowed from the export table.
bool describe_call(Channel& c, Reader in, CallInfo& info) {
  const uint64_t id = in.get<uint64_t>();
  info.iid = in.get<IID>();
  info.method = static_cast<WORD>(in.get<uint32_t>());
  info.object = exported(c, id);
  return !in.failed() && info.object != nullptr;
}

void serve_call(const ChannelPtr& c, Reader& in, Writer& out) {
  const uint64_t id = in.get<uint64_t>();
  const IID iid = in.get<IID>();
  const auto method = static_cast<Method>(in.get<uint32_t>());
  // A short header and an id no longer exported get the same answer.
  IUnknown* object = in.failed() ? nullptr : exported(*c, id);
  if (object == nullptr) {
    out.put<HRESULT>(CO_E_OBJNOTCONNECTED);
    return;
  }
  object->AddRef();  // the call may release the peer's last reference
  if (method == Method::get_ids_of_names || method == Method::invoke) {
    if (IDispatch* d = as<IDispatch>(object, IID_IDispatch)) {
      if (method == Method::invoke) {
        invoke(c, d, in, out);
      } else {
        ids_of_names(d, in, out);
      }
      d->Release();
    } else {
      out.put<HRESULT>(E_NOINTERFACE);
    }
  } else if (method == Method::create_instance || method == Method::lock_server) {
    if (IClassFactory* f = as<IClassFactory>(object, IID_IClassFactory)) {
      if (method == Method::create_instance) {
        create_instance(*c, f, in, out);
      } else {
        out.put<HRESULT>(f->LockServer(in.get<BOOL>()));
      }
      f->Release();
    } else {
      out.put<HRESULT>(E_NOINTERFACE);
    }
  } else if (method == Method::vtable_call) {
    vtable_call(c, object, iid, in, out);
  } else if (method == Method::query_interface) {
    query_interface(object, iid, out);
  } else {
    out.put<HRESULT>(E_NOTIMPL);
  }
  object->Release();
}

void serve_class_object(const ChannelPtr& c, Reader& in, Writer& out) {
  const CLSID clsid = in.get<CLSID>();
  const IID iid = in.get<IID>();
  IUnknown* object = in.failed() ? nullptr : registered_object(clsid, CLSCTX_LOCAL_SERVER);
  if (object == nullptr) {
    out.put<HRESULT>(REGDB_E_CLASSNOTREG);
    return;
  }
  IUnknown* wanted = nullptr;
  const HRESULT hr = object->QueryInterface(iid, reinterpret_cast<void**>(&wanted));
  // The class object's reference is done with once the query has run; if that succeeded, wanted
  // holds its own.
  object->Release();
  out.put<HRESULT>(hr);
  if (SUCCEEDED(hr)) {
    write_interface(*c, out, wanted);
    wanted->Release();
  }
}

// Takes count off the references the peer holds. With 3 held, a count of 2 leaves 1, while 3 or
// more removes the export; an unknown id is ignored.
void release_export(Channel& c, uint64_t id, uint32_t count) {
  auto it = c.exports.find(id);
  if (it == c.exports.end()) return;
  if (it->second.refs > count) {
    it->second.refs -= count;
    return;
  }
  // The pointer is saved before erase invalidates the iterator, and both tables are updated before
  // Release, which may run the object's destructor.
  IUnknown* object = it->second.object;
  c.export_ids.erase(object);
  c.exports.erase(it);
  object->Release();
}

}  // namespace zwin::com::remote
