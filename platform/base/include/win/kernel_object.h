#pragma once
// The platform's kernel objects (files, mappings, events, threads ...) share
// one base, so that CloseHandle closes a handle of any of them and a kind
// added later plugs in by deriving from KernelObject.
//
// A kernel handle is a token of the handle table whose object is held by
// shared ownership: a call on a handle holds the object for its duration, so
// a CloseHandle on another thread never frees it under that call.

#include <memory>

#include "win/handles.h"
#include "win/types.h"

namespace zwin {

class ZWINAPI_EXPORT KernelObject {
 public:
  virtual ~KernelObject();

  // Called once, when the object's handle is closed; calls still running
  // keep the object alive until they return, so release what they use in
  // the destructor. FALSE, with the last error set, makes CloseHandle fail.
  virtual BOOL close();
};

// Gives an object a new handle of `kind`; 0 with ERROR_NOT_ENOUGH_MEMORY when
// the table is full.
WINBASEAPI HANDLE open_kernel_handle(uint32_t kind, std::shared_ptr<KernelObject> object);

// The object behind a live handle of `kind`, held for the caller; null with
// ERROR_INVALID_HANDLE otherwise.
WINBASEAPI std::shared_ptr<KernelObject> kernel_object(HANDLE handle, uint32_t kind);

// The object as the class registered for `kind` (each kind has one class).
template <class T>
std::shared_ptr<T> kernel_object_as(HANDLE handle, uint32_t kind) {
  return std::static_pointer_cast<T>(kernel_object(handle, kind));
}

// Ends a handle of `kind` and calls the object's close; `kind` must be one
// whose objects come from open_kernel_handle (ZWIN_KIND_NONE: any kind that
// CloseHandle closes, as CloseHandle does). FALSE with ERROR_INVALID_HANDLE
// when it is not such a live handle.
WINBASEAPI BOOL close_kernel_handle(HANDLE handle, uint32_t kind);

// The kinds CloseHandle closes: files, mappings, events, threads, mutexes,
// processes, devices, access tokens. Objects of these kinds are registered only through
// open_kernel_handle.
WINBASEAPI bool closable_kind(uint32_t kind);

}  // namespace zwin
