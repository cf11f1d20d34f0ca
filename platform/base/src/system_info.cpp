// System folders, process and thread ids, and the version the system sees.

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "string_out.h"
#include "win/error.h"
#include "win/path.h"
#include "win/system.h"

namespace {

constexpr char kWindowsDirectory[] = "C:\\WINDOWS";
constexpr char kSystemDirectory[] = "C:\\WINDOWS\\SYSTEM32";

}  // namespace

extern "C" {

// The path has 10 characters, so a buffer of 11 bytes or more is filled and 10 returned; a smaller
// or null one is left alone and 11 returned.
UINT GetWindowsDirectoryA(LPSTR buffer, UINT size) {
  zwin::windows_directory_native();
  return zwin::copy_string_out(kWindowsDirectory, buffer, size);
}

UINT GetSystemDirectoryA(LPSTR buffer, UINT size) {
  ::mkdir((zwin::windows_directory_native() + "/SYSTEM32").c_str(), 0755);
  return zwin::copy_string_out(kSystemDirectory, buffer, size);
}

DWORD GetCurrentProcessId(void) { return static_cast<DWORD>(::getpid()); }

DWORD GetCurrentThreadId(void) { return static_cast<DWORD>(::gettid()); }

BOOL GetVersionExA(LPOSVERSIONINFOA info) {
  if (info == nullptr) return zwin::fail(ERROR_NOACCESS);
  DWORD size = info->dwOSVersionInfoSize;
  // The size field tells which of the two structures the caller passed; other sizes are refused
  // before anything is written.
  if (size != sizeof(OSVERSIONINFOA) && size != sizeof(OSVERSIONINFOEXA)) return zwin::fail(ERROR_INSUFFICIENT_BUFFER);
  std::memset(info, 0, size);
  // The memset wiped the size too, so it is put back from the copy taken above.
  info->dwOSVersionInfoSize = size;
  info->dwMajorVersion = 5;
  info->dwMinorVersion = 0;
  info->dwBuildNumber = 2195;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  // wProductType lies past the end of the smaller structure, so it is written only when the caller
  // declared the larger one.
  if (size == sizeof(OSVERSIONINFOEXA)) reinterpret_cast<LPOSVERSIONINFOEXA>(info)->wProductType = 1;  // workstation
  return TRUE;
}

}  // extern "C"
