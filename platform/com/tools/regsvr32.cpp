// Registers or unregisters a server library by calling its
// DllRegisterServer or DllUnregisterServer.
//
//   regsvr32 [/u] [/s] <library>
//
// Prints what happened (nothing with /s; failures go to standard error) and
// ends with 0 on success, 3 when the library does not load (a library named
// by a path that is no file it could be, a folder, a FIFO, a device, is
// named so at once), 4 when it lacks
// the entry, 5 when the entry fails or what it wrote to the registry cannot
// be put on the disk, 2 with the usage for a wrong command line.

#include <cstdio>
#include <cstring>
#include <string>

#include "command_line.h"
#include "windows.h"

namespace {

constexpr zvcli::Usage kUsage{"regsvr32",
                              "regsvr32 [/u] [/s] <library>\n"
                              "  <library>  the server library: a path, or a bare name looked for in the program's\n"
                              "             folder, then in C:\\WINDOWS\\SYSTEM32 and C:\\WINDOWS of the machine root\n"
                              "  /u         call DllUnregisterServer instead of DllRegisterServer\n"
                              "  /s         print nothing\n"
                              "  Options may also be written -u and -s."};

struct Options {
  bool unregister = false;
  bool silent = false;
  const char* library = nullptr;
};

// Empty when the line is good, else what is wrong with it.
std::string parse(int argc, char** argv, Options& o) {
  for (int i = 1; i < argc; ++i) {
    const char* a = argv[i];
    if ((a[0] == '/' || a[0] == '-') && a[1] != '\0' && a[2] == '\0') {
      const char c = static_cast<char>(a[1] | 0x20);
      if (c == 'u') o.unregister = true;
      else if (c == 's') o.silent = true;
      else return std::string("unknown option ") + a;
    } else if (a[0] == '-' && a[1] == '-') {
      return std::string("unknown option ") + a;
    } else if (o.library == nullptr) {
      o.library = a;
    } else {
      return std::string("one library at a time: ") + a;
    }
  }
  return o.library != nullptr ? std::string() : std::string("no library named");
}

// Why the library did not load, in words a person can act on.
std::string load_failure(DWORD error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return "library not found (a bare name is looked for in the program's folder, then in "
             "C:\\WINDOWS\\SYSTEM32 and C:\\WINDOWS of the machine root)";
    case ERROR_MOD_NOT_FOUND:
      return "a library it needs was not found";
    case ERROR_BAD_EXE_FORMAT:
      return "not a library this system can load";
    default:
      return "the library did not load (error " + std::to_string(error) + ")";
  }
}

// Whether the registry's changes of this process are on the disk.
bool registry_on_disk() {
  bool ok = true;
  for (HKEY root : {HKEY_CLASSES_ROOT, HKEY_LOCAL_MACHINE, HKEY_CURRENT_USER}) ok = RegFlushKey(root) == ERROR_SUCCESS && ok;
  return ok;
}

}  // namespace

int main(int argc, char** argv) {
  zvcli::answer_help(argc, argv, kUsage);
  Options o;
  if (const std::string wrong = parse(argc, argv, o); !wrong.empty()) return zvcli::bad_usage(kUsage, wrong);
  // A library named by a path is checked first, so what is wrong with it is
  // said; the loader itself refuses what is no regular file without waiting.
  std::string file = o.library;
  if (!o.silent && !zvcli::library_found(kUsage, o.library, &file)) return 3;
  CoInitialize(nullptr);
  const char* entry = o.unregister ? "DllUnregisterServer" : "DllRegisterServer";
  int status = 0;
  const HMODULE module = LoadLibraryA(file.c_str());
  if (module == 0) {
    const DWORD error = GetLastError();
    if (!o.silent) std::fprintf(stderr, "%s: %s\n", o.library, load_failure(error).c_str());
    status = 3;
  } else if (auto fn = reinterpret_cast<LPFNREGISTERSERVER>(reinterpret_cast<void*>(GetProcAddress(module, entry))); fn == nullptr) {
    if (!o.silent) std::fprintf(stderr, "%s: %s was not found in it\n", o.library, entry);
    status = 4;
  } else if (const HRESULT hr = fn(); FAILED(hr)) {
    if (!o.silent) std::fprintf(stderr, "%s: %s failed with 0x%08X\n", o.library, entry, static_cast<unsigned>(hr));
    status = 5;
  } else if (!registry_on_disk()) {
    // Success is told only once the registry's change is on the disk.
    if (!o.silent) std::fprintf(stderr, "%s: %s: the registry cannot be written to the disk\n", o.library, entry);
    status = 5;
  } else if (!o.silent) {
    std::printf("%s: %s succeeded\n", o.library, entry);
  }
  if (module != 0) FreeLibrary(module);
  CoUninitialize();
  return status;
}
