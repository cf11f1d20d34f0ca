// Registers or unregisters a server library by calling its
// DllRegisterServer or DllUnregisterServer.
//
//   regsvr32 [/u] [/s] <library>
//
// Prints what happened (nothing with /s) and ends with 0 on success, 3 when
// the library does not load, 4 when it lacks the entry, 5 when the entry
// fails, 1 for a wrong command line.

#include <cstdio>
#include <cstring>
#include <string>

#include "windows.h"

namespace {

struct Options {
  bool unregister = false;
  bool silent = false;
  const char* library = nullptr;
};

bool parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if ((a[0] == '/' || a[0] == '-') && a[1] != '\0' && a[2] == '\0') {
      const char c = static_cast<char>(a[1] | 0x20);
      if (c == 'u') o.unregister = true;
      else if (c == 's') o.silent = true;
      else return false;
    } else if (o.library == nullptr) {
      o.library = a;
    } else {
      return false;
    }
  }
  return o.library != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  Options o;
  if (!parse(argc, argv, o)) {
    std::fprintf(stderr, "usage: regsvr32 [/u] [/s] <library>\n");
    return 1;
  }
  CoInitialize(nullptr);
  const char* entry = o.unregister ? "DllUnregisterServer" : "DllRegisterServer";
  int status = 0;
  const HMODULE module = LoadLibraryA(o.library);
  if (module == 0) {
    if (!o.silent) std::printf("%s: the library did not load (error %u)\n", o.library, GetLastError());
    status = 3;
  } else if (auto fn = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(module, entry))); fn == nullptr) {
    if (!o.silent) std::printf("%s: %s was not found\n", o.library, entry);
    status = 4;
  } else if (const HRESULT hr = fn(); FAILED(hr)) {
    if (!o.silent) std::printf("%s: %s failed with 0x%08X\n", o.library, entry, static_cast<unsigned>(hr));
    status = 5;
  } else if (!o.silent) {
    std::printf("%s: %s succeeded\n", o.library, entry);
  }
  if (module != 0) FreeLibrary(module);
  CoUninitialize();
  return status;
}
