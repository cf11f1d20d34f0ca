// The module list: libraries loaded by name, counted, behind handle-table
// tokens.
//
// dlopen and dlclose run outside the list's mutex, because a library's
// constructors and destructors may load and free libraries themselves.

#include "win/module.h"

#include <dlfcn.h>
#include <elf.h>
#include <link.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <atomic>
#include <cctype>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "../files/search_path.h"
#include "win/error.h"
#include "win/handles.h"
#include "win/path.h"
#include "win/system.h"

namespace {

struct Module {
  void* library = nullptr;     // dlopen handle
  link_map* map = nullptr;     // the object's link map, to tell its own exports
  std::string path;            // canonical native path, resolved once at load
  uint32_t count = 0;
  bool permanent = false;      // the program, or a library it did not load by name
};

struct ModuleList {
  std::mutex mutex;
  std::vector<std::pair<HMODULE, Module*>> loaded;  // guarded by mutex
  HMODULE program = 0;
};

ModuleList& modules() {
  static auto* list = new ModuleList;  // libraries may be freed during exit
  return *list;
}

std::atomic<UINT> error_mode{0};

std::string canonical(const std::string& native) {
  char resolved[PATH_MAX];
  return ::realpath(native.c_str(), resolved) != nullptr ? std::string(resolved) : native;
}

// The canonical name of a file found by the search. The program's folder
// is named by the kernel already resolved, so for a file in it only the
// file's own name can be a link: one readlink tells, instead of realpath's
// one for every folder of the path.
std::string canonical_found(const std::string& native) {
  static const std::string program = zwin::executable_directory_native();
  const size_t slash = native.rfind('/');
  if (program.size() > 1 && slash == program.size() && native.compare(0, slash, program) == 0) {
    const std::string_view leaf = std::string_view(native).substr(slash + 1);
    char target[1];
    if (!leaf.empty() && leaf != "." && leaf != ".." && ::readlink(native.c_str(), target, sizeof target) < 0 &&
        errno == EINVAL) {
      return native;
    }
  }
  return canonical(native);
}

std::string base_name(const std::string& path) {
  size_t cut = path.find_last_of("\\/:");
  return cut == std::string::npos ? path : path.substr(cut + 1);
}

// ".DLL" for a name without an extension; a trailing '.' means "none".
std::string with_default_extension(std::string name) {
  std::string base = base_name(name);
  if (!base.empty() && base.back() == '.') {
    name.pop_back();
  } else if (base.find('.') == std::string::npos) {
    name += ".DLL";
  }
  return name;
}

// What a failed dlopen of `path` means. The loader itself checks that the
// file is a shared object of this machine (its header, class, byte order,
// type), so a file that is none is refused there, unread beyond its header.
DWORD error_for_dlerror(const char* text, const std::string& path) {
  if (text == nullptr) return ERROR_BAD_EXE_FORMAT;
  if (std::strstr(text, "undefined symbol") != nullptr) return ERROR_PROC_NOT_FOUND;
  // The file was found but could not be opened or read: not a library we can load.
  if (std::strncmp(text, path.c_str(), path.size()) == 0 && text[path.size()] == ':') return ERROR_BAD_EXE_FORMAT;
  // The file itself was found, so what is missing is a library it needs.
  if (std::strstr(text, "cannot open shared object file") != nullptr) return ERROR_MOD_NOT_FOUND;
  return ERROR_BAD_EXE_FORMAT;
}

int note_base(dl_phdr_info* info, size_t, void* data) {
  static_cast<std::vector<ElfW(Addr)>*>(data)->push_back(info->dlpi_addr);
  return 0;
}

// The load addresses of the objects the process holds now: an object that
// is not among them after a dlopen was brought in by that dlopen.
std::vector<ElfW(Addr)> loaded_bases() {
  std::vector<ElfW(Addr)> bases;
  bases.reserve(64);
  ::dl_iterate_phdr(note_base, &bases);
  return bases;
}

link_map* map_of(void* library) {
  link_map* map = nullptr;
  return ::dlinfo(library, RTLD_DI_LINKMAP, &map) == 0 ? map : nullptr;
}

// Adds a module or counts one more load of it; returns its handle. The
// caller's extra dlopen reference is given back when it was known already.
// `fresh`: this load brought the library into the process, so an entry made
// for it meanwhile (it asked for its own handle while it loaded) is this
// load's, counted from here, not one of a library the program holds.
// Caller holds the mutex.
HMODULE add_locked(ModuleList& list, void* library, const std::string& path, bool permanent, bool fresh,
                   void** extra) {
  *extra = nullptr;
  for (auto& [handle, module] : list.loaded) {
    if (module->library == library) {
      *extra = library;
      if (module->permanent && fresh && !permanent && handle != list.program) {
        module->permanent = false;
        module->count = 0;
        zwin_handle_hold(handle, FALSE);
      }
      if (!module->permanent) ++module->count;
      return handle;
    }
  }
  auto module = std::make_unique<Module>();
  module->library = library;
  module->map = map_of(library);
  module->path = path;
  module->count = 1;
  module->permanent = permanent;
  HMODULE handle = zwin_handle_register(ZWIN_KIND_MODULE, module.get());
  if (handle == 0) {
    *extra = library;
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  // The name of a library the process holds for its life is nobody's to
  // free, so a count of the handles a caller left open passes over it.
  if (permanent) zwin_handle_hold(handle, TRUE);
  list.loaded.emplace_back(handle, module.release());
  return handle;
}

HMODULE add(void* library, const std::string& path, bool permanent, bool fresh = false) {
  ModuleList& list = modules();
  void* extra = nullptr;
  HMODULE handle;
  {
    std::lock_guard<std::mutex> lock(list.mutex);
    handle = add_locked(list, library, path, permanent, fresh, &extra);
  }
  if (extra != nullptr) ::dlclose(extra);
  return handle;
}

HMODULE program_handle() {
  ModuleList& list = modules();
  {
    std::lock_guard<std::mutex> lock(list.mutex);
    if (list.program != 0) return list.program;
  }
  char exe[PATH_MAX];
  ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
  std::string path = n > 0 ? canonical(std::string(exe, static_cast<size_t>(n))) : std::string();
  HMODULE handle = add(::dlopen(nullptr, RTLD_NOW), path, true);
  std::lock_guard<std::mutex> lock(list.mutex);
  if (list.program == 0) list.program = handle;
  return list.program;
}

// The file LoadLibraryA would load for a name, or empty with the error set.
std::string locate(const std::string& name) {
  std::string native;
  if (zwin::has_directory(name.c_str())) {
    native = zwin::native_path(name.c_str());
    struct stat st;
    if (native.empty() || ::stat(native.c_str(), &st) != 0) return zwin::fail(ERROR_FILE_NOT_FOUND), std::string();
    if (!S_ISREG(st.st_mode)) return zwin::fail(ERROR_ACCESS_DENIED), std::string();
  } else {
    // The search takes only regular files.
    std::string windows = zwin::windows_directory_native();
    native = zwin::find_in_folders(name, {zwin::module_directory_native(), zwin::executable_directory_native(),
                                          windows + "/SYSTEM32", windows});
    if (native.empty()) return zwin::fail(ERROR_FILE_NOT_FOUND), std::string();
  }
  return canonical_found(native);
}

struct PhdrSearch {
  const std::string* name;
  std::string found;
};

// Looks for an object of the process whose file name matches (without case).
int match_object(dl_phdr_info* info, size_t, void* data) {
  auto* search = static_cast<PhdrSearch*>(data);
  if (info->dlpi_name == nullptr || info->dlpi_name[0] == '\0') return 0;
  std::string path = info->dlpi_name;
  if (::strcasecmp(base_name(path).c_str(), search->name->c_str()) != 0) return 0;
  search->found = path;
  return 1;
}

// A symbol only when it lies in the module's own object, not in one it uses.
void* own_symbol(const Module& module, const char* name) {
  void* symbol = ::dlsym(module.library, name);
  if (symbol == nullptr) return nullptr;
  Dl_info info{};
  link_map* owner = nullptr;
  if (::dladdr1(symbol, &info, reinterpret_cast<void**>(&owner), RTLD_DL_LINKMAP) == 0) return nullptr;
  return owner == module.map ? symbol : nullptr;
}

// "Name" for a decorated "_Name@digits", else empty.
std::string undecorated(const char* name) {
  std::string s(name);
  size_t at = s.rfind('@');
  if (s.size() < 4 || s[0] != '_' || at == std::string::npos || at < 2 || at + 1 == s.size()) return {};
  for (size_t i = at + 1; i < s.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(s[i]))) return {};
  }
  return s.substr(1, at - 1);
}

}  // namespace

extern "C" {

HMODULE LoadLibraryA(LPCSTR name) {
  if (name == nullptr) return zwin::fail(ERROR_INVALID_PARAMETER), 0;
  if (*name == '\0') return zwin::fail(ERROR_FILE_NOT_FOUND), 0;
  std::string path = locate(with_default_extension(name));
  if (path.empty()) return 0;
  // One open of the file: dlopen's own. Whether this load brought the
  // library in is told by the objects held before it, not by a second
  // dlopen that would open the file again to compare it.
  const std::vector<ElfW(Addr)> before = loaded_bases();
  void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (library == nullptr) return zwin::fail(error_for_dlerror(::dlerror(), path)), 0;
  link_map* map = map_of(library);
  const bool fresh = map != nullptr && std::find(before.begin(), before.end(), map->l_addr) == before.end();
  return add(library, path, false, fresh);
}

BOOL FreeLibrary(HMODULE handle) {
  ModuleList& list = modules();
  std::unique_ptr<Module> gone;
  {
    std::lock_guard<std::mutex> lock(list.mutex);
    auto* module = zwin::resolve<Module>(handle, ZWIN_KIND_MODULE);
    if (module == nullptr) return zwin::fail(ERROR_INVALID_HANDLE);
    if (module->permanent || --module->count > 0) return TRUE;
    zwin_handle_unregister(handle, ZWIN_KIND_MODULE);
    std::erase_if(list.loaded, [handle](const auto& entry) { return entry.first == handle; });
    gone.reset(module);
  }
  ::dlclose(gone->library);
  return TRUE;
}

FARPROC GetProcAddress(HMODULE handle, LPCSTR name) {
  if (reinterpret_cast<uintptr_t>(name) < 0x10000) return zwin::fail(ERROR_PROC_NOT_FOUND), nullptr;
  ModuleList& list = modules();
  std::lock_guard<std::mutex> lock(list.mutex);  // keeps the library loaded during the look-up
  auto* module = zwin::resolve<Module>(handle, ZWIN_KIND_MODULE);
  if (module == nullptr) return zwin::fail(ERROR_INVALID_HANDLE), nullptr;
  void* symbol = own_symbol(*module, name);
  if (symbol == nullptr) {
    std::string plain = undecorated(name);
    if (!plain.empty()) symbol = own_symbol(*module, plain.c_str());
  }
  if (symbol == nullptr) return zwin::fail(ERROR_PROC_NOT_FOUND), nullptr;
  return reinterpret_cast<FARPROC>(symbol);
}

HMODULE GetModuleHandleA(LPCSTR name) {
  if (name == nullptr) return program_handle();
  std::string wanted = with_default_extension(name);
  bool by_path = zwin::has_directory(wanted.c_str());
  std::string path = by_path ? canonical(zwin::native_path(wanted.c_str())) : std::string();
  std::string base = base_name(wanted);
  ModuleList& list = modules();
  {
    std::lock_guard<std::mutex> lock(list.mutex);
    for (const auto& [handle, module] : list.loaded) {
      if (handle == list.program) continue;
      if (by_path ? module->path == path : ::strcasecmp(base_name(module->path).c_str(), base.c_str()) == 0) {
        return handle;
      }
    }
  }
  // A library of the process that was not loaded by name.
  PhdrSearch search{&base, {}};
  ::dl_iterate_phdr(match_object, &search);
  if (!search.found.empty() && (!by_path || canonical(search.found) == path)) {
    if (void* library = ::dlopen(search.found.c_str(), RTLD_NOW | RTLD_NOLOAD)) {
      return add(library, canonical(search.found), true);
    }
  }
  return zwin::fail(ERROR_MOD_NOT_FOUND), 0;
}

DWORD GetModuleFileNameA(HMODULE handle, LPSTR buffer, DWORD size) {
  if (handle == 0) handle = program_handle();
  std::string path;
  {
    ModuleList& list = modules();
    std::lock_guard<std::mutex> lock(list.mutex);
    auto* module = zwin::resolve<Module>(handle, ZWIN_KIND_MODULE);
    if (module == nullptr) return zwin::fail(ERROR_MOD_NOT_FOUND), 0;
    path = module->path;
  }
  if (buffer == nullptr || size == 0) return zwin::fail(ERROR_INSUFFICIENT_BUFFER), 0;
  if (path.size() < size) {
    std::memcpy(buffer, path.c_str(), path.size() + 1);
    return static_cast<DWORD>(path.size());
  }
  std::memcpy(buffer, path.data(), size - 1);
  buffer[size - 1] = '\0';
  SetLastError(ERROR_INSUFFICIENT_BUFFER);
  return size;
}

BOOL EnumProcessModules(HANDLE process, HMODULE* handles, DWORD bytes, LPDWORD needed) {
  if (process != GetCurrentProcess()) return zwin::fail(ERROR_ACCESS_DENIED);
  if (needed == nullptr || (handles == nullptr && bytes != 0)) return zwin::fail(ERROR_INVALID_PARAMETER);
  const HMODULE program = program_handle();
  std::vector<HMODULE> all{program};
  {
    ModuleList& list = modules();
    std::lock_guard<std::mutex> lock(list.mutex);
    for (const auto& entry : list.loaded) {
      if (entry.first != program) all.push_back(entry.first);
    }
  }
  *needed = static_cast<DWORD>(all.size() * sizeof(HMODULE));
  const size_t fits = std::min<size_t>(all.size(), bytes / sizeof(HMODULE));
  std::copy_n(all.begin(), fits, handles);
  return TRUE;
}

UINT SetErrorMode(UINT mode) { return error_mode.exchange(mode); }

}  // extern "C"
