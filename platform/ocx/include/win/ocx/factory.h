#pragma once
// Class factories and the control module of a control library.
//
// Each control library holds one COleControlModule object (its module
// state) and one COleObjectFactory per class it serves: its controls and
// their property pages. The library's exports call the module:
//
//   CMyApp theApp;  // derives from COleControlModule
//   ZOCX_IMPLEMENT_CONTROL(CMyCtrl, kClsid, "MY.MyCtrl.1", registration);
//   STDAPI DllGetClassObject(REFCLSID c, REFIID i, void** o) { return theApp.GetClassObject(c, i, o); }
//   STDAPI DllCanUnloadNow() { return theApp.CanUnloadNow(); }
//   STDAPI DllRegisterServer() {
//     AFX_MANAGE_STATE(theApp);
//     return COleObjectFactory::UpdateRegistryAll(TRUE) ? S_OK : SELFREG_E_CLASS;
//   }
//
// A factory belongs to the module (shared library or program) whose code
// holds it; UpdateRegistryAll and GetClassObject see only the factories of
// the current module. DllCanUnloadNow is S_FALSE while an object the module
// made lives or a client has locked it.

#include <string>

#include "win/ocx/control.h"

// What a control class writes into the registry besides its class key.
struct ZocxControlRegistration {
  std::string type_name;         // the class key's and the ProgID's value
  UINT toolbox_bitmap = 0;       // "ToolboxBitmap32" = "<library>, <id>"
  DWORD misc_status = 0;         // "MiscStatus" (and "MiscStatus\1")
  bool insertable = false;       // "Insertable"
  bool control = true;           // "Control"
  const GUID* typelib = nullptr;  // "TypeLib"
  WORD major = 1;                // "Version" = "major.minor"
  WORD minor = 0;
};

class ZWINAPI_EXPORT COleObjectFactory {
 public:
  // Makes a new object (one reference), or null.
  using Creator = IUnknown* (*)();

  // A control class (`control` given) or another class, such as a
  // property page (`control` null: only the class key, the ProgID and
  // InprocServer32 are written).
  COleObjectFactory(const CLSID& clsid, const char* progid, Creator create,
                    const ZocxControlRegistration* control = nullptr);
  virtual ~COleObjectFactory();
  COleObjectFactory(const COleObjectFactory&) = delete;
  COleObjectFactory& operator=(const COleObjectFactory&) = delete;

  // Writes (TRUE) or removes (FALSE) the class's keys; FALSE when the
  // registry refuses.
  virtual BOOL UpdateRegistry(BOOL register_it);
  // UpdateRegistry of every factory of the current module (AFX_MANAGE_STATE);
  // FALSE when one fails or no module is current.
  static BOOL UpdateRegistryAll(BOOL register_it);

  const CLSID& GetClassID() const { return clsid_; }
  const std::string& GetProgID() const { return progid_; }
  HINSTANCE GetModule() const;
  // Creates an object for a client (the class factory's work).
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** out);

 private:
  CLSID clsid_;
  std::string progid_;
  Creator create_;
  const ZocxControlRegistration* control_;
};

class ZWINAPI_EXPORT COleControlModule {
 public:
  COleControlModule();
  virtual ~COleControlModule();
  COleControlModule(const COleControlModule&) = delete;
  COleControlModule& operator=(const COleControlModule&) = delete;

  // Run once, before the module's first object or registration, and when the
  // module object goes. The base does nothing more.
  virtual BOOL InitInstance();
  virtual int ExitInstance();

  // The instance handle of the library (or program) holding the module.
  HINSTANCE GetInstance() const;
  // DllGetClassObject: the class factory of one of the module's classes.
  HRESULT GetClassObject(REFCLSID clsid, REFIID iid, void** out);
  // DllCanUnloadNow: S_OK when no object lives and no lock is held.
  HRESULT CanUnloadNow() const;

  // Object and lock counts (the framework keeps them).
  void ObjectCreated() { ++objects_; }
  void ObjectDestroyed() { --objects_; }
  void Lock(BOOL lock) { locks_ += lock ? 1 : -1; }

 private:
  void EnsureInitialised();
  std::atomic<LONG> objects_{0};
  std::atomic<LONG> locks_{0};
  std::atomic<bool> initialised_{false};
};

// The module whose state is current on this thread (null outside any
// AFX_MANAGE_STATE scope and any object creation).
ZWINAPI_EXPORT COleControlModule* AfxGetModuleState();
// The current module's instance handle, 0 when none is current.
ZWINAPI_EXPORT HINSTANCE AfxGetInstanceHandle();

namespace zwin::ocx {
// Makes a module current on this thread for the scope.
class ZWINAPI_EXPORT ModuleScope {
 public:
  explicit ModuleScope(COleControlModule& module);
  ~ModuleScope();
  ModuleScope(const ModuleScope&) = delete;
  ModuleScope& operator=(const ModuleScope&) = delete;

 private:
  COleControlModule* previous_;
};

// The factory's creator of a control class.
template <class T>
IUnknown* create_object() {
  return static_cast<IDispatch*>(new T);
}
}  // namespace zwin::ocx

#define ZOCX_CONCAT2(a, b) a##b
#define ZOCX_CONCAT(a, b) ZOCX_CONCAT2(a, b)
#define AFX_MANAGE_STATE(module) zwin::ocx::ModuleScope ZOCX_CONCAT(zocx_module_scope_, __LINE__)(module)
// The factory of a control class `cls` (a COleControl with a public default
// constructor); `registration` is a ZocxControlRegistration.
#define ZOCX_IMPLEMENT_CONTROL(cls, clsid, progid, registration) \
  COleObjectFactory cls##_factory((clsid), (progid), &zwin::ocx::create_object<cls>, &(registration))
