#pragma once
// A system library bound by name on first use: its entry points are looked
// up one by one, and the link is whole only when every one was found. The
// library stays loaded for the process's life, as the entry points handed
// out may be called at any time.

#include <dlfcn.h>

#include <mutex>
#include <string>

#include "win/system.h"

namespace zwin::ui {

class LibraryLink {
 public:
  explicit LibraryLink(const char* soname) : soname_(soname), library_(::dlopen(soname, RTLD_NOW | RTLD_LOCAL)) {
    if (library_ == nullptr) note("cannot be loaded", ::dlerror());
  }

  template <typename Function>
  void bind(Function& entry, const char* name) {
    entry = nullptr;
    if (library_ == nullptr) return;
    entry = reinterpret_cast<Function>(::dlsym(library_, name));
    if (entry == nullptr) note("lacks", name);
  }

  bool complete() const { return library_ != nullptr && complete_; }

 private:
  void note(const char* what, const char* detail) {
    complete_ = false;
    const std::string line =
        std::string("ui: ") + soname_ + " " + what + ": " + (detail != nullptr ? detail : "") + "\n";
    OutputDebugStringA(line.c_str());
  }

  const char* soname_;
  void* library_;
  bool complete_ = true;
};

// The entry points of a library, bound on the first call and kept for the
// process's life: `bind_all(link, calls)` binds each one. Null when the
// library or any entry point is missing.
template <typename Calls, typename BindAll>
const Calls* bind_once(const char* soname, BindAll bind_all) {
  static std::once_flag once;
  static Calls calls{};
  static const Calls* loaded = nullptr;
  std::call_once(once, [&] {
    LibraryLink link(soname);
    bind_all(link, calls);
    if (link.complete()) loaded = &calls;
  });
  return loaded;
}

}  // namespace zwin::ui
