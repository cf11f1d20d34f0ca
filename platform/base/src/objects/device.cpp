// The user side of the kernel host's devices.

#include "win/device.h"

#include <atomic>

#include "win/error.h"
#include "win/module.h"

namespace zwin {
namespace {

std::atomic<DeviceOpener>& opener_slot() {
  static std::atomic<DeviceOpener> slot{nullptr};
  return slot;
}

// The kernel host installs its opener when it is loaded; a process that did
// not link it loads it here, once.
DeviceOpener device_opener() {
  DeviceOpener opener = opener_slot().load(std::memory_order_acquire);
  if (opener != nullptr) return opener;
  static const bool loaded = LoadLibraryA("libzwinkernel.so") != 0;
  (void)loaded;
  return opener_slot().load(std::memory_order_acquire);
}

}  // namespace

void set_device_opener(DeviceOpener opener) { opener_slot().store(opener, std::memory_order_release); }

HANDLE open_device(const char* name, DWORD access) {
  DeviceOpener opener = device_opener();
  if (opener == nullptr) return fail(ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE;
  std::shared_ptr<DeviceFile> device = opener(name, access);
  if (device == nullptr) return INVALID_HANDLE_VALUE;
  HANDLE handle = open_kernel_handle(ZWIN_KIND_DEVICE, device);
  if (handle == 0) {
    device->close();
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(NO_ERROR);
  return handle;
}

}  // namespace zwin

extern "C" BOOL DeviceIoControl(HANDLE handle, DWORD code, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size,
                                LPDWORD returned, LPOVERLAPPED overlapped) {
  if (returned != nullptr) *returned = 0;
  if (overlapped != nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
  auto device = zwin::kernel_object_as<zwin::DeviceFile>(handle, ZWIN_KIND_DEVICE);
  if (device == nullptr) return FALSE;
  return device->device_control(code, in, in_size, out, out_size, returned);
}
