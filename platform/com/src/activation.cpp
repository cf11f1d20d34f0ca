// Finding class objects: this process's registrations, in-process servers
// loaded on demand, local servers.

#include "activation.h"

#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "apartment.h"
#include "registry_text.h"
#include "win/com/system_class.h"

namespace zwin::com {
namespace {

// Bounds the walk along TreatAs links, so that a cycle such as A to B to A ends in an error
// instead of looping for good.
constexpr int kMaxTreatAs = 16;

struct Registered {
  DWORD cookie;
  CLSID clsid;
  IUnknown* object;  // one reference held
  DWORD context;
};

struct Library {
  HMODULE module;
  LPFNGETCLASSOBJECT get_class_object;
  LPFNCANUNLOADNOW can_unload;  // may be null: then it stays
};

// The mutex guards all the other members. It is not recursive, so class object functions,
// QueryInterface and Release are called after it is let go.
struct State {
  std::mutex mutex;
  std::vector<Registered> registered;
  // At most one entry per class id; add_system_class drops the old one first.
  std::vector<std::pair<CLSID, LPFNGETCLASSOBJECT>> system;
  DWORD next_cookie = 1;
  std::map<std::string, Library> libraries;  // by the registered path
};

State& state() {
  static State* s = new State;  // outlives every static destructor
  return *s;
}

// The class a class id is created as, through its TreatAs links.
HRESULT resolve(REFCLSID clsid, CLSID& out) {
  out = clsid;
  for (int i = 0; i < kMaxTreatAs; ++i) {
    CLSID next;
    // Any answer but S_OK ends the chain, and the last id reached is the result. With A to B to C,
    // the third round finds no link and C is returned; a class without links resolves to itself.
    if (CoGetTreatAsClass(out, &next) != S_OK) return S_OK;
    out = next;
  }
  return REGDB_E_CLASSNOTREG;
}

// The library of a path, loaded on its first use.
HRESULT library(const std::string& path, Library& out) {
  State& s = state();
  // Held from the lookup through the load, so two threads asking for the same path cannot both
  // load it and add an entry.
  std::lock_guard<std::mutex> lock(s.mutex);
  auto it = s.libraries.find(path);
  if (it == s.libraries.end()) {
    const HMODULE module = LoadLibraryA(path.c_str());
    if (module == 0) return HRESULT_FROM_WIN32(GetLastError());
    auto get = reinterpret_cast<LPFNGETCLASSOBJECT>(reinterpret_cast<void*>(GetProcAddress(module, "DllGetClassObject")));
    if (get == nullptr) {
      // A library without DllGetClassObject cannot serve classes, so the load is undone and
      // nothing is remembered; a later call tries again.
      FreeLibrary(module);
      return CO_E_ERRORINDLL;
    }
    auto unload = reinterpret_cast<LPFNCANUNLOADNOW>(reinterpret_cast<void*>(GetProcAddress(module, "DllCanUnloadNow")));
    it = s.libraries.emplace(path, Library{module, get, unload}).first;
  }
  out = it->second;
  return S_OK;
}

LPFNGETCLASSOBJECT system_class(REFCLSID clsid) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const auto& [id, get] : s.system) {
    if (id == clsid) return get;
  }
  return nullptr;
}

HRESULT inproc_class_object(REFCLSID clsid, REFIID iid, void** object) {
  // A system class goes before the registry, so it needs no registry entry and hides any server
  // registered under the same id.
  if (LPFNGETCLASSOBJECT get = system_class(clsid)) return get(clsid, iid, object);
  const std::optional<std::string> path =
      read_text(HKEY_CLASSES_ROOT, "CLSID\\" + guid_text(clsid) + "\\InprocServer32");
  if (!path || path->empty()) return REGDB_E_CLASSNOTREG;
  Library lib{};
  if (HRESULT hr = library(*path, lib); FAILED(hr)) return hr;
  return lib.get_class_object(clsid, iid, object);
}

}  // namespace

// Registers or replaces the function that serves a class inside this process. A null function
// leaves just the removal, which is how remove_system_class works.
void add_system_class(REFCLSID clsid, LPFNGETCLASSOBJECT get) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  std::erase_if(s.system, [&](const auto& entry) { return entry.first == clsid; });
  if (get != nullptr) s.system.emplace_back(clsid, get);
}

void remove_system_class(REFCLSID clsid) { add_system_class(clsid, nullptr); }

IUnknown* registered_object(REFCLSID clsid, DWORD context) {
  State& s = state();
  std::lock_guard<std::mutex> lock(s.mutex);
  for (const Registered& r : s.registered) {
    if (r.clsid == clsid && (r.context & context) != 0) {
      // The reference is taken under the lock; otherwise another thread could revoke the class and
      // release the object before the caller had a hold on it.
      r.object->AddRef();
      return r.object;
    }
  }
  return nullptr;
}

}  // namespace zwin::com

using namespace zwin::com;

extern "C" {

// Searches in order: this process's own registrations, in-process servers, then local servers. The
// TreatAs links are followed first, so all three see the final class id.
HRESULT CoGetClassObject(REFCLSID requested, DWORD context, COSERVERINFO*, REFIID iid, LPVOID* object) {
  if (object == nullptr) return E_INVALIDARG;
  *object = nullptr;
  if (!initialized()) return CO_E_NOTINITIALIZED;
  CLSID clsid;
  if (HRESULT hr = resolve(requested, clsid); FAILED(hr)) return hr;
  if (IUnknown* own = registered_object(clsid, context)) {
    const HRESULT hr = own->QueryInterface(iid, object);
    own->Release();
    return hr;
  }
  HRESULT hr = REGDB_E_CLASSNOTREG;
  if (context & CLSCTX_INPROC_SERVER) {
    hr = inproc_class_object(clsid, iid, object);
    // Only "not registered" lets the search go on to a local server. An in-process server that
    // exists but fails, for example by not loading, reports its own error.
    if (hr != REGDB_E_CLASSNOTREG) return hr;
  }
  if (context & CLSCTX_LOCAL_SERVER) hr = local_class_object(clsid, iid, object);
  return hr;
}

// Gets the class's factory, has it make one object and releases the factory. The check that the
// thread is initialized happens in CoGetClassObject.
HRESULT CoCreateInstance(REFCLSID clsid, LPUNKNOWN outer, DWORD context, REFIID iid, LPVOID* object) {
  if (object == nullptr) return E_POINTER;
  *object = nullptr;
  IClassFactory* factory = nullptr;
  HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&factory));
  if (FAILED(hr)) return hr;
  if (factory == nullptr) return E_UNEXPECTED;
  hr = factory->CreateInstance(outer, iid, object);  // passed on as it is, S_FALSE too
  factory->Release();
  // A factory that says it made the object and gives none has no object of
  // that interface for the caller.
  if (SUCCEEDED(hr) && *object == nullptr) return E_NOINTERFACE;
  return hr;
}

void CoFreeUnusedLibraries(void) {
  State& s = state();
  std::vector<HMODULE> unload;
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto it = s.libraries.begin(); it != s.libraries.end();) {
      // A library leaves the map only when its own DllCanUnloadNow answers S_OK; one without that
      // function stays loaded.
      if (it->second.can_unload != nullptr && it->second.can_unload() == S_OK) {
        unload.push_back(it->second.module);
        it = s.libraries.erase(it);
      } else {
        ++it;
      }
    }
  }
  // The modules are freed after the lock is dropped, so code that runs while a library unloads can
  // call back into this layer.
  for (HMODULE m : unload) FreeLibrary(m);
}

// Puts a class object on offer to this process and, with CLSCTX_LOCAL_SERVER, to others. The table
// holds its own reference until CoRevokeClassObject gets the cookie. The fourth parameter is
// ignored.
HRESULT CoRegisterClassObject(REFCLSID clsid, LPUNKNOWN object, DWORD context, DWORD, LPDWORD cookie) {
  if (object == nullptr || cookie == nullptr) return E_INVALIDARG;
  if (!initialized()) return CO_E_NOTINITIALIZED;
  State& s = state();
  object->AddRef();
  {
    std::lock_guard<std::mutex> lock(s.mutex);
    *cookie = s.next_cookie++;
    s.registered.push_back(Registered{*cookie, clsid, object, context});
  }
  if (context & CLSCTX_LOCAL_SERVER) {
    if (HRESULT hr = serve_class(clsid, *cookie); FAILED(hr)) {
      // Undoes the registration made above, including its reference, so a failed call leaves
      // nothing behind. Cookies count from 1, so the 0 stored next matches no early registration.
      CoRevokeClassObject(*cookie);
      *cookie = 0;
      return hr;
    }
  }
  return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie) {
  IUnknown* object = nullptr;
  {
    State& s = state();
    std::lock_guard<std::mutex> lock(s.mutex);
    for (auto it = s.registered.begin(); it != s.registered.end(); ++it) {
      if (it->cookie == cookie) {
        object = it->object;
        s.registered.erase(it);
        break;
      }
    }
  }
  // The cookie is unknown or was already revoked, so a second revoke fails without releasing the
  // object twice.
  if (object == nullptr) return E_INVALIDARG;
  stop_serving_class(cookie);
  // Released last and outside the lock, since this may destroy the object, and its destructor may
  // call back into this layer.
  object->Release();
  return S_OK;
}

}  // extern "C"
