// Class factories, control modules and the module state.

#include <algorithm>
#include <cstdio>
#include <mutex>
#include <vector>

#include "win/ocx/factory.h"
#include "win/module.h"
#include "win/registry.h"

namespace {

// Connects a library's control classes to COM: it lists the factories, hands out class objects,
// writes registry entries and tracks which module is current. Factories add themselves to one
// mutex-guarded list when constructed and leave it when destroyed. GetClassObject searches that
// list for a factory of its own module and wraps it in a ClassObject, whose CreateInstance makes
// the module current while the object is built. UpdateRegistryAll works on the current module's
// factories, so a ModuleScope must be open around it.
struct Factories {
  std::mutex mutex;
  std::vector<COleObjectFactory*> all;
};

// Made by the first factory, gone with this library: a factory registers
// after it, so at exit or unload every factory leaves the list first.
Factories& factories() {
  static Factories f;
  return f;
}

// Kept per thread, so threads working in different modules do not disturb each other.
thread_local COleControlModule* t_current = nullptr;

// The class factory object a client receives: it creates through its
// COleObjectFactory and counts its locks on the module.
class ClassObject final : public IClassFactory {
 public:
  ClassObject(COleObjectFactory& factory, COleControlModule& module) : factory_(factory), module_(module) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (out == nullptr) return E_POINTER;
    if (iid == IID_IUnknown || iid == IID_IClassFactory) {
      *out = static_cast<IClassFactory*>(this);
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
  STDMETHODIMP CreateInstance(IUnknown* outer, REFIID iid, void** out) override {
    // Makes the module current while the constructor runs, so AfxGetInstanceHandle called from
    // there yields this library's handle.
    zwin::ocx::ModuleScope scope(module_);
    return factory_.CreateInstance(outer, iid, out);
  }
  STDMETHODIMP LockServer(BOOL lock) override {
    // Locks are counted on the module and not on this object, so they outlast it and hold back
    // CanUnloadNow.
    module_.Lock(lock);
    return S_OK;
  }

 private:
  // Starts at 1 for the creator, which has to release that reference itself.
  std::atomic<ULONG> refs_{1};
  COleObjectFactory& factory_;
  COleControlModule& module_;
};

bool set_value(HKEY root, const std::string& key, const char* name, const std::string& value) {
  HKEY k = 0;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return false;
  const LONG rc = RegSetValueExA(k, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                 static_cast<DWORD>(value.size() + 1));
  RegCloseKey(k);
  return rc == ERROR_SUCCESS;
}

bool make_key(HKEY root, const std::string& key) {
  HKEY k = 0;
  if (RegCreateKeyExA(root, key.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &k, nullptr) != ERROR_SUCCESS)
    return false;
  RegCloseKey(k);
  return true;
}

}  // namespace

// --- Module state ---------------------------------------------------------------

COleControlModule* AfxGetModuleState() { return t_current; }

HINSTANCE AfxGetInstanceHandle() { return t_current != nullptr ? t_current->GetInstance() : 0; }

// Remembers the module that was current, so scopes can nest: leaving an inner one brings back the
// outer one's module. They must end in reverse order on the thread that opened them.
zwin::ocx::ModuleScope::ModuleScope(COleControlModule& module) : previous_(t_current) { t_current = &module; }

zwin::ocx::ModuleScope::~ModuleScope() { t_current = previous_; }

// --- COleObjectFactory -----------------------------------------------------------

COleObjectFactory::COleObjectFactory(const CLSID& clsid, const char* progid, Creator create,
                                     const ZocxControlRegistration* control)
    : clsid_(clsid), progid_(progid != nullptr ? progid : ""), create_(create), control_(control) {
  Factories& f = factories();
  std::lock_guard<std::mutex> lock(f.mutex);
  f.all.push_back(this);
}

COleObjectFactory::~COleObjectFactory() {
  Factories& f = factories();
  std::lock_guard<std::mutex> lock(f.mutex);
  std::erase(f.all, this);
}

HINSTANCE COleObjectFactory::GetModule() const { return zwin_module_of_address(this); }

HRESULT COleObjectFactory::CreateInstance(IUnknown* outer, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  if (outer != nullptr) return CLASS_E_NOAGGREGATION;
  IUnknown* object = nullptr;
  try {
    object = create_ != nullptr ? create_() : nullptr;
  } catch (...) {
    object = nullptr;
  }
  if (object == nullptr) return E_OUTOFMEMORY;
  // QueryInterface takes the client's reference and the Release below drops the creator's. If the
  // interface is not supported, that Release is what frees the new object.
  const HRESULT hr = object->QueryInterface(iid, out);
  object->Release();
  return hr;
}

BOOL COleObjectFactory::UpdateRegistry(BOOL register_it) {
  const std::string clsid = zwin::com::guid_text(clsid_);
  const std::string key = "CLSID\\" + clsid;
  zwin::com::ClassRegistration reg{clsid_, control_ != nullptr ? control_->type_name : progid_, progid_, "", {}};
  char path[4096];
  const DWORD n = GetModuleFileNameA(GetModule(), path, sizeof path);
  // A result as large as the buffer means the path was cut off, and a truncated path must not be
  // registered.
  if (n == 0 || n >= sizeof path) return FALSE;
  reg.server = path;
  reg.typelib = control_ != nullptr ? control_->typelib : nullptr;
  if (!register_it) return SUCCEEDED(zwin::com::unregister_class(reg));
  if (FAILED(zwin::com::register_class(reg))) return FALSE;
  if (control_ == nullptr) return TRUE;
  const ZocxControlRegistration& c = *control_;
  // Once one step fails the remaining ones are skipped through the short circuit; entries already
  // written stay in place.
  bool ok = true;
  if (c.control) ok = ok && make_key(HKEY_CLASSES_ROOT, key + "\\Control");
  if (c.insertable) {
    ok = ok && make_key(HKEY_CLASSES_ROOT, key + "\\Insertable");
    if (!progid_.empty()) ok = ok && make_key(HKEY_CLASSES_ROOT, progid_ + "\\Insertable");
  }
  ok = ok && set_value(HKEY_CLASSES_ROOT, key + "\\MiscStatus", nullptr, "0");
  // The subkey 1 is DVASPECT_CONTENT, the aspect for which these status bits apply; the value
  // above is the default for other aspects.
  ok = ok && set_value(HKEY_CLASSES_ROOT, key + "\\MiscStatus\\1", nullptr, std::to_string(c.misc_status));
  ok = ok && set_value(HKEY_CLASSES_ROOT, key + "\\ToolboxBitmap32", nullptr,
                       std::string(path) + ", " + std::to_string(c.toolbox_bitmap));
  ok = ok && set_value(HKEY_CLASSES_ROOT, key + "\\Version", nullptr,
                       std::to_string(c.major) + "." + std::to_string(c.minor));
  return ok ? TRUE : FALSE;
}

BOOL COleObjectFactory::UpdateRegistryAll(BOOL register_it) {
  COleControlModule* module = AfxGetModuleState();
  if (module == nullptr) return FALSE;
  const HINSTANCE instance = module->GetInstance();
  // The matching factories are copied out under the lock, so the slow registry work runs without
  // holding it.
  std::vector<COleObjectFactory*> mine;
  {
    Factories& f = factories();
    std::lock_guard<std::mutex> lock(f.mutex);
    for (COleObjectFactory* factory : f.all) {
      if (factory->GetModule() == instance) mine.push_back(factory);
    }
  }
  BOOL ok = TRUE;
  // The call stands before && ok so that the remaining factories are still processed after one has
  // failed.
  for (COleObjectFactory* factory : mine) ok = factory->UpdateRegistry(register_it) && ok;
  return ok;
}

// --- COleControlModule ------------------------------------------------------------

COleControlModule::COleControlModule() = default;

COleControlModule::~COleControlModule() {
  if (initialised_) ExitInstance();
}

BOOL COleControlModule::InitInstance() { return TRUE; }

int COleControlModule::ExitInstance() { return 0; }

HINSTANCE COleControlModule::GetInstance() const { return zwin_module_of_address(this); }

void COleControlModule::EnsureInitialised() {
  bool expected = false;
  // The exchange succeeds for one caller alone, so InitInstance is not repeated however many class
  // objects are requested.
  if (initialised_.compare_exchange_strong(expected, true)) InitInstance();
}

HRESULT COleControlModule::GetClassObject(REFCLSID clsid, REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  *out = nullptr;
  EnsureInitialised();
  const HINSTANCE instance = GetInstance();
  COleObjectFactory* found = nullptr;
  {
    Factories& f = factories();
    std::lock_guard<std::mutex> lock(f.mutex);
    for (COleObjectFactory* factory : f.all) {
      // Several libraries may share the list, so the module is compared as well as the class. The
      // search does not stop at a match: if two factories qualify, the one registered later is
      // used.
      if (factory->GetClassID() == clsid && factory->GetModule() == instance) found = factory;
    }
  }
  if (found == nullptr) return CLASS_E_CLASSNOTAVAILABLE;
  // The object starts with one reference and QueryInterface adds the client's. The Release below
  // leaves the client's alone, or deletes the object if the interface was refused.
  auto* object = new ClassObject(*found, *this);
  const HRESULT hr = object->QueryInterface(iid, out);
  object->Release();
  return hr;
}

// Live objects and LockServer locks are counted separately, and either one keeps the library
// loaded.
HRESULT COleControlModule::CanUnloadNow() const { return objects_ == 0 && locks_ == 0 ? S_OK : S_FALSE; }
