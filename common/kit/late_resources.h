#pragma once
// A library's dialog templates and strings registered with the window
// library when they are first wanted, through that library loaded by name
// (late_binding.h), rather than by ZWIN_RESOURCES when the library is
// loaded: a process that never shows the dialogs never maps the window
// library for them. The window layer finds a table by the module whose code
// holds it, whenever it was registered; the registration is undone when the
// library holding the tables is unloaded.
//
//   inline zv::LateLibrary windows{"libzwinui.so"};
//   zv::LateResources resources{windows, kDialogs, nullptr};
//   ...
//   resources.wanted();   // before the first DialogBoxParamA of them

#include <atomic>
#include <mutex>

#include "late_binding.h"
#include "win/ui/resource.h"

namespace zv {

class LateResources {
 public:
  template <class Dialogs, class Strings>
  LateResources(LateLibrary& windows, const Dialogs& dialogs, const Strings& strings)
      : windows_(windows),
        table_{zwin::ui::table_begin(dialogs), zwin::ui::table_size(dialogs), zwin::ui::table_begin(strings),
               zwin::ui::table_size(strings)} {}
  LateResources(const LateResources&) = delete;
  LateResources& operator=(const LateResources&) = delete;

  // The window library keeps no pointer to a table of a library it no
  // longer holds. Its code stays mapped: a late library is never freed.
  ~LateResources() {
    if (unregister_ != nullptr) unregister_(&table_);
  }

  // Registers the tables on the first call (the window library loaded
  // first); whether they are registered. A failed registration is tried
  // again on the next call.
  bool wanted() {
    if (registered_.load(std::memory_order_acquire)) return true;
    std::lock_guard<std::mutex> lock(mutex_);
    if (registered_.load(std::memory_order_relaxed)) return true;
    const auto add = reinterpret_cast<decltype(&::zwin_resources_register)>(
        reinterpret_cast<void*>(windows_.proc("zwin_resources_register")));
    const auto remove = reinterpret_cast<decltype(&::zwin_resources_unregister)>(
        reinterpret_cast<void*>(windows_.proc("zwin_resources_unregister")));
    if (add == nullptr || remove == nullptr || !add(&table_)) return false;
    unregister_ = remove;
    registered_.store(true, std::memory_order_release);
    return true;
  }

  // Whether the tables are registered; never loads the window library.
  bool registered() const { return registered_.load(std::memory_order_acquire); }

 private:
  LateLibrary& windows_;
  const ZwinResourceTable table_;
  std::mutex mutex_;
  std::atomic<bool> registered_{false};
  decltype(&::zwin_resources_unregister) unregister_ = nullptr;
};

}  // namespace zv
