#pragma once
// Devices of the kernel host: CreateFileA of "\\.\NAME" opens the device
// that the symbolic link NAME names, DeviceIoControl sends it a device
// control request, CloseHandle its cleanup and close requests.
//
// Kept: names are compared without regard to case; the first open of a
// name loads the driver that serves it (once per process); a name no device
// answers fails with ERROR_FILE_NOT_FOUND; an open asks for no access
// rights or sharing of its own (FILE_FLAG_OVERLAPPED, no access and no
// sharing open as any other); DeviceIoControl hands the caller's buffers to
// the driver as they are and fails with the Windows error of the request's
// status; without an OVERLAPPED it returns when the request is done.
// Left out: overlapped requests (ERROR_INVALID_PARAMETER), ReadFile and
// WriteFile on a device, device handles shared between processes.

#include <memory>

#include "win/file.h"
#include "win/kernel_object.h"
#include "win/types.h"

extern "C" {

// Sends control code `code` to the device of `device`. TRUE when the request
// succeeded; *returned (when given) receives the bytes the driver reported.
WINBASEAPI BOOL DeviceIoControl(HANDLE device, DWORD code, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size,
                                LPDWORD returned, LPOVERLAPPED overlapped);

}  // extern "C"

namespace zwin {

// An open device, as the kernel host makes it.
class ZWINAPI_EXPORT DeviceFile : public KernelObject {
 public:
  // FALSE with the last error set when the request failed.
  virtual BOOL device_control(DWORD code, LPVOID in, DWORD in_size, LPVOID out, DWORD out_size, LPDWORD returned) = 0;
};

// Opens "\\.\NAME" (the name as the caller gave it); null with the last
// error set.
using DeviceOpener = std::shared_ptr<DeviceFile> (*)(const char* name, DWORD access);

// Installed by the kernel host when it is loaded. The base loads the kernel
// host (libzwinkernel.so from the module folder) at the first device open.
WINBASEAPI void set_device_opener(DeviceOpener opener);

}  // namespace zwin
