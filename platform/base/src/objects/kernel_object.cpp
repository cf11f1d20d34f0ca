// Kernel handles: handle-table tokens whose objects are shared, so that a
// close on one thread and a call on another never meet in freed memory.

#include "win/kernel_object.h"

#include <atomic>
#include <deque>
#include <mutex>
#include <vector>

#include "win/error.h"
#include "win/file.h"

namespace zwin {
namespace {

// A handle's reference to its object. Holders are reused, never destroyed,
// so a resolve may read one without a lock even while another thread ends
// the handle: it takes its own reference and then checks that the token
// still names that holder, dropping what it took when it does not.
struct Holder {
  std::atomic<std::shared_ptr<KernelObject>> object;
};

class HolderStore {
 public:
  Holder* take() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (free_.empty()) return &holders_.emplace_back();
    Holder* holder = free_.back();
    free_.pop_back();
    return holder;
  }
  void give_back(Holder* holder) {
    std::lock_guard<std::mutex> lock(mutex_);
    free_.push_back(holder);
  }

 private:
  std::mutex mutex_;
  std::deque<Holder> holders_;
  std::vector<Holder*> free_;
};

HolderStore& holders() {
  static auto* store = new HolderStore;  // handles may close during exit
  return *store;
}

}  // namespace

KernelObject::~KernelObject() = default;

BOOL KernelObject::close() { return TRUE; }

HANDLE open_kernel_handle(uint32_t kind, std::shared_ptr<KernelObject> object) {
  Holder* holder = holders().take();
  holder->object.store(std::move(object));
  HANDLE handle = zwin_handle_register(kind, holder);
  if (handle == 0) {
    holder->object.store(nullptr);
    holders().give_back(holder);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  return handle;
}

std::shared_ptr<KernelObject> kernel_object(HANDLE handle, uint32_t kind) {
  auto* holder = static_cast<Holder*>(zwin_handle_resolve(handle, kind));
  std::shared_ptr<KernelObject> object = holder != nullptr ? holder->object.load() : nullptr;
  if (object == nullptr || zwin_handle_resolve(handle, kind) != holder) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return object;
}

BOOL close_kernel_handle(HANDLE handle, uint32_t kind) {
  if (kind == ZWIN_KIND_NONE) {
    kind = zwin_handle_kind(handle);
    if (!closable_kind(kind)) return fail(ERROR_INVALID_HANDLE);
  }
  auto* holder = static_cast<Holder*>(zwin_handle_unregister(handle, kind));
  if (holder == nullptr) return fail(ERROR_INVALID_HANDLE);
  std::shared_ptr<KernelObject> object = holder->object.exchange(nullptr);
  holders().give_back(holder);
  return object->close();
}

bool closable_kind(uint32_t kind) {
  switch (kind) {
    case ZWIN_KIND_FILE:
    case ZWIN_KIND_MAPPING:
    case ZWIN_KIND_EVENT:
    case ZWIN_KIND_THREAD:
    case ZWIN_KIND_MUTEX:
    case ZWIN_KIND_PROCESS:
    case ZWIN_KIND_DEVICE:
    case ZWIN_KIND_TOKEN:
      return true;
    default:
      return false;
  }
}

}  // namespace zwin

extern "C" BOOL CloseHandle(HANDLE handle) { return zwin::close_kernel_handle(handle, ZWIN_KIND_NONE); }
