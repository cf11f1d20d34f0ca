// Loading libraries by path with the load error mapped to a status, and the
// environment.

#include <cstring>
#include <string>

#include "zcl/files.h"

namespace {
constexpr size_t kMaxLibraryPath = 252;
}

ZERR WINAPI ZCLLoadDll(LPCSTR path, HMODULE* module) {
  if (path == nullptr || module == nullptr) return ZERR_BAD_POINTER;
  UINT previous = SetErrorMode(SEM_NOOPENFILEERRORBOX);
  HMODULE loaded = LoadLibraryA(path);
  DWORD error = loaded == 0 ? GetLastError() : 0;
  SetErrorMode(previous);
  if (loaded != 0) {
    *module = loaded;
    return ZERR_OK;
  }
  switch (error) {
    case ERROR_FILE_NOT_FOUND: return -31738;    // "Cannot load DLL -- file not found"
    case ERROR_NOT_ENOUGH_MEMORY: return -31737; // "Cannot load DLL -- insufficient memory"
    case ERROR_BAD_FORMAT:
    case ERROR_BAD_EXE_FORMAT: return -31736;    // "Cannot load DLL -- invalid format"
    default: return -31735;                      // "Cannot load DLL -- reason unknown"
  }
}

ZERR WINAPI ZCLLoadLibraryFromPath(LPCSTR directory, LPCSTR fileName, HMODULE* module) {
  if (directory == nullptr || fileName == nullptr) return ZERR_BAD_POINTER;
  if (std::strlen(directory) + std::strlen(fileName) > kMaxLibraryPath) return ZERR_PARAM_SIZE;
  std::string path = directory;
  path += '\\';
  path += fileName;
  return ZCLLoadDll(path.c_str(), module);
}

DWORD WINAPI ZCLGetEnvVar(LPCSTR name, LPSTR buffer, DWORD size) { return GetEnvironmentVariableA(name, buffer, size); }
