#pragma once
// Functions of a library that is loaded by name when the first of them is
// called. A process that never calls them never maps the library, the
// libraries it needs, nor runs their start-up: each costs a program's start
// a few dozen page faults. Once loaded, the library stays for the process,
// since what its functions returned (handles, objects) may outlive any call.
//
//   inline zv::LateLibrary windows{"libzwinui.so"};
//   ZV_LATE_CALL(windows, GetDC)      // then: GetDC(0) in that namespace
//
// A call whose function cannot be had (the library or its export missing)
// does nothing and gives the value-initialised result: 0, FALSE or null,
// what these functions give when they fail.

#include <atomic>
#include <utility>

#include "call_late.h"
#include "win/error.h"
#include "win/module.h"

namespace zv {

class LateLibrary {
 public:
  explicit constexpr LateLibrary(const char* name) : name_(name) {}
  LateLibrary(const LateLibrary&) = delete;
  LateLibrary& operator=(const LateLibrary&) = delete;

  // The library's export `name`, the library loaded first when it is not
  // yet; null when either cannot be had.
  FARPROC proc(const char* name) {
    HMODULE module = module_.load(std::memory_order_acquire);
    if (module == 0) {
      module = LoadLibraryA(name_);
      if (module == 0) return nullptr;
      HMODULE none = 0;
      // Two threads loading at once: one load is kept, the other counted back.
      if (!module_.compare_exchange_strong(none, module, std::memory_order_acq_rel)) {
        FreeLibrary(module);
        module = none;
      }
    }
    return GetProcAddress(module, name);
  }

  // Whether the process holds the library, loaded here or by anyone else;
  // never loads it, and leaves the last error as it was.
  bool in_process() const {
    if (module_.load(std::memory_order_acquire) != 0) return true;
    const DWORD error = GetLastError();
    const bool held = GetModuleHandleA(name_) != 0;
    SetLastError(error);
    return held;
  }

 private:
  const char* name_;
  std::atomic<HMODULE> module_{0};
};

}  // namespace zv
