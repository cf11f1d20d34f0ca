// An in-process server for the tests: counters of three classes, with the
// usual exports of a server library.

#include <atomic>

#include "test_library.h"

// Hands out counter objects to COM clients from inside a shared library. DllGetClassObject matches
// a class id to a static factory, whose CreateInstance makes a Counter on the heap that then lives
// by its reference count. Objects, things and locks are tallied in three globals, and
// DllCanUnloadNow agrees to unloading when all three are zero. Registering and unregistering walk
// the same table of classes. g_things has external linkage because the class behind thing_factory
// counts itself there.
std::atomic<long> g_things{0};
IClassFactory* thing_factory();

namespace {

std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

class Counter final : public ICounter {
 public:
  explicit Counter(LONG kind) : kind_(kind) { ++g_objects; }
  ~Counter() { --g_objects; }
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_ICounter) {
      *out = static_cast<ICounter*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override { return ++refs_; }
  STDMETHODIMP_(ULONG) Release() override {
    // The new count is kept in a local because refs_ is gone once the object has deleted itself.
    const ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
  }
  STDMETHODIMP Add(LONG amount) override {
    value_ += amount;
    return S_OK;
  }
  STDMETHODIMP Get(LONG* value) override {
    if (value == nullptr) return E_POINTER;
    *value = value_;
    return S_OK;
  }
  STDMETHODIMP Kind(LONG* kind) override {
    *kind = kind_;
    return S_OK;
  }

 private:
  std::atomic<ULONG> refs_{1};
  LONG value_ = 0;
  LONG kind_;
};

// The instances are static and are not deleted by Release, so AddRef and Release return fixed
// numbers. Their real effect is on g_locks: a client that holds a factory keeps DllCanUnloadNow at
// S_FALSE.
class Factory final : public IClassFactory {
 public:
  Factory(LONG kind, HRESULT success) : kind_(kind), success_(success) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP_(ULONG) AddRef() override {
    ++g_locks;
    return 2;
  }
  STDMETHODIMP_(ULONG) Release() override {
    --g_locks;
    return 1;
  }
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    *out = nullptr;
    if (outer != nullptr) return CLASS_E_NOAGGREGATION;
    auto* c = new Counter(kind_);
    const HRESULT hr = c->QueryInterface(iid, out);
    // Drops the creator's reference. On success the count has gone from 1 to 2 and returns to 1,
    // the client's; when the interface was refused it falls from 1 to 0 and the counter is
    // deleted.
    c->Release();
    // success_ is S_FALSE for g_quiet. FAILED is false for that code, so the client gets a valid
    // object along with an answer other than S_OK.
    return FAILED(hr) ? hr : success_;
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    g_locks += lock ? 1 : -1;
    return S_OK;
  }

 private:
  LONG kind_;
  HRESULT success_;
};

Factory g_a(1, S_OK), g_b(2, S_OK), g_c(3, S_OK), g_quiet(4, S_FALSE);

zwin::com::ClassRegistration registration(REFCLSID clsid, const char* progid) {
  zwin::com::ClassRegistration r{clsid, "Counter for the tests", progid, "", {}};
  // Any address inside this library would do here; it is what ties the registered path to this
  // module and not to the program that loaded it.
  r.server = zwin::com::module_path_of(reinterpret_cast<const void*>(&g_objects));
  return r;
}

const zwin::com::ClassRegistration* classes() {
  // Built on the first call and kept for the life of the library. The loops in DllRegisterServer
  // and DllUnregisterServer run to 5, so a new entry means changing both bounds.
  static const zwin::com::ClassRegistration all[] = {
      registration(CLSID_CounterA, "ZwComTest.CounterA.1"), registration(CLSID_CounterB, "ZwComTest.CounterB.1"),
      registration(CLSID_CounterC, "ZwComTest.CounterC.1"), registration(CLSID_CounterQuiet, "ZwComTest.Quiet.1"),
      registration(CLSID_ZwTestThing, "ZwComTest.Thing.1")};
  return all;
}

}  // namespace

ZEXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  Factory* f = clsid == CLSID_CounterA ? &g_a
               : clsid == CLSID_CounterB ? &g_b
               : clsid == CLSID_CounterC ? &g_c
               : clsid == CLSID_CounterQuiet ? &g_quiet
                                              : nullptr;
  // Must come before the null test: f is null for this class too, as its factory is not one of the
  // four above.
  if (clsid == CLSID_ZwTestThing) return thing_factory()->QueryInterface(iid, out);
  if (f == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
  return f->QueryInterface(iid, out);
}

ZEXPORT HRESULT DllCanUnloadNow() { return g_objects == 0 && g_things == 0 && g_locks == 0 ? S_OK : S_FALSE; }

ZEXPORT HRESULT DllRegisterServer() {
  for (int i = 0; i < 5; ++i) {
    if (HRESULT hr = zwin::com::register_class(classes()[i]); FAILED(hr)) return hr;
  }
  // The type library, from this library's own file.
  const std::u16string path = zwin::ansi_to_wide(classes()[0].server);
  ITypeLib* lib = nullptr;
  if (FAILED(LoadTypeLib(path.c_str(), &lib))) return SELFREG_E_TYPELIB;
  const HRESULT hr = RegisterTypeLib(lib, path.c_str(), nullptr);
  lib->Release();
  return FAILED(hr) ? SELFREG_E_TYPELIB : S_OK;
}

ZEXPORT HRESULT DllUnregisterServer() {
  // Results are ignored, so a class that can't be removed does not stop the others or the type
  // library from being taken out.
  for (int i = 0; i < 5; ++i) zwin::com::unregister_class(classes()[i]);
  UnRegisterTypeLib(LIBID_ZwTest, 1, 0, 0, SYS_WIN32);
  return S_OK;
}

// For the tests: objects alive in the library.
ZEXPORT long ZwComTestObjects() { return g_objects; }
