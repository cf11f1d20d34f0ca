// The callback object's methods and its dispatch table.

#include "relay_callbk.h"

#include <algorithm>
#include <mutex>
#include <vector>

#include "win/module.h"
#include "win/system.h"
#include "zctl/error_ids.h"

namespace twxcallbk {

std::atomic<long> g_objects{0};
std::atomic<long> g_locks{0};

namespace {

typedef LONG (*DsmMsgProc)(DWORD msg, const char16_t* text);

// The data source the process has loaded under another file name: the
// library that exports both the source's TWAIN entry and DSM_Msg. 0 when
// there is none.
HMODULE loaded_under_another_name() {
  DWORD needed = 0;
  if (!EnumProcessModules(GetCurrentProcess(), nullptr, 0, &needed)) return 0;
  std::vector<HMODULE> modules(needed / sizeof(HMODULE));
  if (!EnumProcessModules(GetCurrentProcess(), modules.data(), needed, &needed)) return 0;
  modules.resize(std::min<size_t>(modules.size(), needed / sizeof(HMODULE)));
  for (HMODULE module : modules) {
    if (GetProcAddress(module, "DS_Entry") != nullptr && GetProcAddress(module, "DSM_Msg") != nullptr) return module;
  }
  return 0;
}

// The data source's library, looked up at each call: the copy the process
// has loaded serves, as it would a Windows import, and a source closed and
// opened again (unloaded and loaded elsewhere) is found where it is now. The
// source an application reached through a file of another name is found by
// its exports: a copy loaded by name beside it would take the server's pages
// where the open source never sees them. A process without one loads it and
// keeps it for the life of this library.
class DataSourceLibrary {
 public:
  DataSourceLibrary() = default;
  ~DataSourceLibrary() {
    if (loaded_ != 0) FreeLibrary(loaded_);
  }
  DataSourceLibrary(const DataSourceLibrary&) = delete;
  DataSourceLibrary& operator=(const DataSourceLibrary&) = delete;

  DsmMsgProc entry() {
    HMODULE module = GetModuleHandleA("zivra.ds");
    if (module == 0) module = loaded_under_another_name();
    if (module == 0) {
      std::lock_guard<std::mutex> hold(mutex_);
      if (loaded_ == 0) loaded_ = LoadLibraryA("zivra.ds");
      module = loaded_;
    }
    if (module == 0) return nullptr;
    return reinterpret_cast<DsmMsgProc>(reinterpret_cast<void*>(GetProcAddress(module, "DSM_Msg")));
  }

 private:
  std::mutex mutex_;
  HMODULE loaded_ = 0;
};

}  // namespace

LONG CallDataSource(DWORD msg, const char16_t* text) {
  static DataSourceLibrary library;
  const DsmMsgProc entry = library.entry();
  return entry != nullptr ? entry(msg, text) : ZGERRBADPARAMETER;
}

RelayCallBk::RelayCallBk() : Dispatchable(kLibrary, kCallBkInterface) { ++g_objects; }

RelayCallBk::~RelayCallBk() { --g_objects; }

STDMETHODIMP RelayCallBk::QueryInterface(REFIID iid, void** out) {
  if (out == nullptr) return E_POINTER;
  if (iid == IID_IUnknown || iid == IID_IDispatch || iid == IID_IRelayCallBk) {
    *out = static_cast<IRelayCallBk*>(this);
    AddRef();
    return S_OK;
  }
  *out = nullptr;
  return E_NOINTERFACE;
}

STDMETHODIMP_(ULONG) RelayCallBk::Release() {
  const ULONG left = --refs_;
  if (left == 0) delete this;
  return left;
}

STDMETHODIMP RelayCallBk::ScanCompleted(LONG* ZER_RetVal, BSTR InStr) {
  const LONG answer = CallDataSource(257, reinterpret_cast<const char16_t*>(InStr));
  if (ZER_RetVal != nullptr) *ZER_RetVal = answer;
  return S_OK;
}

STDMETHODIMP RelayCallBk::ScanCancelled() {
  CallDataSource(258, nullptr);
  return S_OK;
}

}  // namespace twxcallbk
