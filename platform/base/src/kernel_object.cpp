// Kernel handles: handle-table tokens whose objects are shared, so that a
// close on one thread and a call on another never meet in freed memory.

#include "win/kernel_object.h"

#include <mutex>
#include <shared_mutex>

#include "win/error.h"
#include "win/file.h"

namespace zwin {
namespace {

struct Holder {
  std::shared_ptr<KernelObject> object;
};

// Taken shared to copy an object out of its holder and exclusively to end a
// handle, so a holder is never deleted while it is read.
std::shared_mutex& holders_mutex() {
  static auto* mutex = new std::shared_mutex;  // handles may close during exit
  return *mutex;
}

}  // namespace

KernelObject::~KernelObject() = default;

BOOL KernelObject::close() { return TRUE; }

HANDLE open_kernel_handle(uint32_t kind, std::shared_ptr<KernelObject> object) {
  auto holder = std::make_unique<Holder>(Holder{std::move(object)});
  std::unique_lock<std::shared_mutex> lock(holders_mutex());
  HANDLE handle = zwin_handle_register(kind, holder.get());
  if (handle == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  holder.release();  // owned by the table until the handle is closed
  return handle;
}

std::shared_ptr<KernelObject> kernel_object(HANDLE handle, uint32_t kind) {
  std::shared_lock<std::shared_mutex> lock(holders_mutex());
  auto* holder = static_cast<Holder*>(zwin_handle_resolve(handle, kind));
  if (holder == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return holder->object;
}

BOOL close_kernel_handle(HANDLE handle, uint32_t kind) {
  if (kind == ZWIN_KIND_NONE) {
    kind = zwin_handle_kind(handle);
    if (!closable_kind(kind)) return fail(ERROR_INVALID_HANDLE);
  }
  std::unique_ptr<Holder> holder;
  {
    std::unique_lock<std::shared_mutex> lock(holders_mutex());
    holder.reset(static_cast<Holder*>(zwin_handle_unregister(handle, kind)));
  }
  if (holder == nullptr) return fail(ERROR_INVALID_HANDLE);
  return holder->object->close();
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
      return true;
    default:
      return false;
  }
}

}  // namespace zwin

extern "C" BOOL CloseHandle(HANDLE handle) { return zwin::close_kernel_handle(handle, ZWIN_KIND_NONE); }
