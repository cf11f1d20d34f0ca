// Loads libzwincups.so once, from the folder of the system's libraries.

#include "cups_link.h"

#include <dlfcn.h>

#include <mutex>

#include "win/path.h"
#include "win/system.h"

namespace zwin::spool {
namespace {

const ZwinCupsBackend* load() {
  const std::string path = module_directory_native() + "/libzwincups.so";
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) {
    log_cups("the CUPS back end cannot be loaded", ::dlerror());
    return nullptr;
  }
  auto entry = reinterpret_cast<ZwinCupsBackendEntry>(::dlsym(library, "zwin_cups_backend"));
  const ZwinCupsBackend* table = entry != nullptr ? entry() : nullptr;
  if (table == nullptr || table->version != kZwinCupsBackendVersion) {
    log_cups("the CUPS back end is of another version", path.c_str());
    return nullptr;
  }
  // Kept loaded for the process's life: jobs may hold its writers.
  return table;
}

}  // namespace

const ZwinCupsBackend* cups_backend() {
  static std::once_flag once;
  static const ZwinCupsBackend* table = nullptr;
  std::call_once(once, [] { table = load(); });
  return table;
}

void log_cups(const std::string& what, const char* message) {
  const std::string line = "spooler: " + what + ": " + (message != nullptr ? message : "") + "\n";
  OutputDebugStringA(line.c_str());
}

}  // namespace zwin::spool
