// Process and system services.

#include "zcl/system.h"

// Maps the platform id to this library's own codes: Win32s gives 0, the Windows 95 family 2, and
// the rest 4 for major version 4, else 3.
ZERR WINAPI ZCLGetOSPlatform(DWORD* platform) {
  if (platform == nullptr) return ZERR_NULL;
  OSVERSIONINFOA info{};
  // GetVersionExA fails unless the structure's size is set first.
  info.dwOSVersionInfoSize = sizeof info;
  if (!GetVersionExA(&info)) return ZERR_GENERAL;
  switch (info.dwPlatformId) {
    case VER_PLATFORM_WIN32s: *platform = 0; break;
    case VER_PLATFORM_WIN32_WINDOWS: *platform = 2; break;
    default: *platform = info.dwMajorVersion == 4 ? 4 : 3; break;
  }
  return ZERR_OK;
}

DWORD WINAPI ZCLGetCpuType(void) { return 2816; }

DWORD WINAPI ZCLGetTickCount(void) { return GetTickCount(); }

ZERR WINAPI ZCLSleep(DWORD milliseconds) {
  Sleep(milliseconds);
  return ZERR_OK;
}

ZERR WINAPI ZCLWaitForTicks(DWORD milliseconds) {
  const DWORD start = GetTickCount();
  // Spins without yielding; the unsigned difference survives the tick count's wrap: from
  // 0xFFFFFFF0 to 0x10 is 32.
  while (GetTickCount() - start < milliseconds) {
  }
  return ZERR_OK;
}

// Either pointer may be null when the caller wants only the other id.
ZERR WINAPI ZCLGetProcessInfo(DWORD* processId, DWORD* threadId) {
  if (processId != nullptr) *processId = GetCurrentProcessId();
  if (threadId != nullptr) *threadId = GetCurrentThreadId();
  return ZERR_OK;
}

ZERR WINAPI ZCLExitList(DWORD_PTR, DWORD_PTR) { return ZERR_OK; }
