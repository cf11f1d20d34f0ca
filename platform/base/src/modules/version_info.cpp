// Version blocks of loaded modules, built from the tables the modules
// register.
//
// The block is the platform's own layout, read only by VerQueryValueA:
//   "ZVER", DWORD size of the whole block, DWORD translation, DWORD count,
//   then `count` pairs of NUL-ended texts (key, value).
// VerQueryValueA checks every length against the block's size, so a cut or
// damaged block answers FALSE instead of reading past it.

#include <dlfcn.h>
#include <limits.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <cstdio>
#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "win/error.h"
#include "win/path.h"
#include "win/version.h"

#ifndef ERROR_RESOURCE_TYPE_NOT_FOUND
#define ERROR_RESOURCE_TYPE_NOT_FOUND 1813L
#endif

namespace {

constexpr char kMagic[4] = {'Z', 'V', 'E', 'R'};
// Four 4-byte fields fill the header: magic at 0, size at 4, translation at 8, count at 12. The
// texts start at 16.
constexpr size_t kHeader = 16;

struct Registered {
  // Kept as a pointer, not a copy, so the table must stay valid while it is registered; its
  // address is also what unregistering matches on.
  const ZwinVersionInfo* info;
  std::string path;  // canonical path of the module holding it
};

struct Registry {
  std::mutex mutex;
  std::vector<Registered> entries;
};

Registry& registry() {
  // Never deleted, so modules can still unregister while static destructors run at process exit.
  static Registry* r = new Registry;
  return *r;
}

std::string canonical(const std::string& path) {
  char resolved[PATH_MAX];
  // A path that realpath cannot resolve is kept as given, so it can still match by exact text.
  return ::realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

std::string base_name(const std::string& path) {
  size_t slash = path.find_last_of("/\\");
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Both sides of the path comparison go through canonical(), so a symlink and its target match. A
// name without a directory may also match a module's file name in any directory, ignoring case.
const ZwinVersionInfo* find(LPCSTR file) {
  if (file == nullptr || file[0] == '\0') return nullptr;
  const std::string wanted = canonical(zwin::native_path(file));
  const bool bare = !zwin::has_directory(file);
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  // Walks from the newest entry back, so the latest registration wins when several match.
  for (auto it = r.entries.rbegin(); it != r.entries.rend(); ++it) {
    if (it->path == wanted) return it->info;
    if (bare && ::strcasecmp(base_name(it->path).c_str(), file) == 0) return it->info;
  }
  return nullptr;
}

void put_dword(std::vector<BYTE>& out, DWORD v) {
  // Low byte first: 0x04B00409 is written as 09 04 B0 04.
  for (int i = 0; i < 4; ++i) out.push_back(static_cast<BYTE>(v >> (8 * i)));
}

std::vector<BYTE> build(const ZwinVersionInfo& info) {
  std::vector<BYTE> out(kMagic, kMagic + 4);
  // Holds the place of the size, which is known only once all texts are in.
  put_dword(out, 0);
  // Language in the low half, code page in the high half: 0x0409 and 0x04B0 give 0x04B00409.
  put_dword(out, static_cast<DWORD>(info.language) | (static_cast<DWORD>(info.code_page) << 16));
  put_dword(out, info.count);
  for (UINT i = 0; i < info.count; ++i) {
    for (LPCSTR text : {info.strings[i].key, info.strings[i].value}) {
      // A null text becomes an empty one but keeps its NUL, so keys and values stay paired.
      const char* t = text != nullptr ? text : "";
      out.insert(out.end(), t, t + std::strlen(t) + 1);
    }
  }
  const DWORD size = static_cast<DWORD>(out.size());
  std::memcpy(out.data() + 4, &size, 4);
  return out;
}

DWORD get_dword(const BYTE* p) {
  DWORD v;
  // Copied bytewise because the caller's block need not be aligned for a DWORD.
  std::memcpy(&v, p, 4);
  return v;
}

// The NUL-ended text at `at`, or null when it runs past the block.
const char* text_at(const BYTE* block, size_t size, size_t at, size_t* length) {
  // Also keeps size - at below from wrapping around.
  if (at >= size) return nullptr;
  const void* nul = std::memchr(block + at, '\0', size - at);
  if (nul == nullptr) return nullptr;
  *length = static_cast<const BYTE*>(nul) - (block + at);
  return reinterpret_cast<const char*>(block + at);
}

}  // namespace

extern "C" {

BOOL zwin_version_register(const ZwinVersionInfo* info) {
  if (info == nullptr || (info->count > 0 && info->strings == nullptr)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  Dl_info where{};
  // Finds the module by the table's own address, so the table must be static data inside a loaded
  // module; one on the heap is refused.
  if (::dladdr(info, &where) == 0 || where.dli_fname == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  std::string path = where.dli_fname;
  // The main program may be reported by a bare name, which canonical() would resolve against the
  // current directory. The exe link gives its real path.
  if (path.empty() || path.find('/') == std::string::npos) {
    char exe[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) path.assign(exe, static_cast<size_t>(n));
  }
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  r.entries.push_back({info, canonical(path)});
  return TRUE;
}

// Drops every entry with this address, so one call undoes repeated registrations; an unknown table
// is ignored.
void zwin_version_unregister(const ZwinVersionInfo* info) {
  Registry& r = registry();
  std::lock_guard<std::mutex> lock(r.mutex);
  std::erase_if(r.entries, [info](const Registered& e) { return e.info == info; });
}

DWORD GetFileVersionInfoSizeA(LPCSTR file, LPDWORD handle) {
  if (handle != nullptr) *handle = 0;
  const ZwinVersionInfo* info = find(file);
  if (info == nullptr) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return 0;
  }
  // Measured with the same build() that GetFileVersionInfoA copies from, so the two agree.
  return static_cast<DWORD>(build(*info).size());
}

BOOL GetFileVersionInfoA(LPCSTR file, DWORD, DWORD size, LPVOID data) {
  if (data == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  const ZwinVersionInfo* info = find(file);
  if (info == nullptr) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return FALSE;
  }
  std::vector<BYTE> block = build(*info);
  std::memcpy(data, block.data(), std::min<size_t>(block.size(), size));
  // A 100-byte block copied into 40 bytes gets 40 as its size, so VerQueryValueA stops there.
  if (size >= kHeader && size < block.size()) {
    // A cut block says how much of it there is.
    const DWORD held = size;
    std::memcpy(static_cast<BYTE*>(data) + 4, &held, 4);
  }
  return TRUE;
}

BOOL VerQueryValueA(LPCVOID block_in, LPCSTR sub_block, LPVOID* buffer, UINT* length) {
  if (buffer != nullptr) *buffer = nullptr;
  if (length != nullptr) *length = 0;
  if (block_in == nullptr || sub_block == nullptr || buffer == nullptr || length == nullptr) return FALSE;
  const BYTE* block = static_cast<const BYTE*>(block_in);
  if (std::memcmp(block, kMagic, 4) != 0) return FALSE;
  const size_t size = get_dword(block + 4);
  if (size < kHeader) return FALSE;
  if (::strcasecmp(sub_block, "\\VarFileInfo\\Translation") == 0) {
    *buffer = const_cast<BYTE*>(block + 8);
    *length = 4;
    return TRUE;
  }
  static constexpr char kStrings[] = "\\StringFileInfo\\";
  constexpr size_t kPrefix = sizeof kStrings - 1;
  if (::strncasecmp(sub_block, kStrings, kPrefix) != 0) return FALSE;
  const char* table = sub_block + kPrefix;
  // Eight hex digits, a backslash and at least one key character make 10.
  if (std::strlen(table) < 10 || table[8] != '\\') return FALSE;
  char expected[9];
  const DWORD translation = get_dword(block + 8);
  // Language comes first in the text though it is the low half: 0x04B00409 gives "040904b0".
  std::snprintf(expected, sizeof expected, "%04x%04x", translation & 0xFFFF, translation >> 16);
  if (::strncasecmp(table, expected, 8) != 0) return FALSE;
  const char* key = table + 9;
  const DWORD count = get_dword(block + 12);
  size_t at = kHeader;
  for (DWORD i = 0; i < count; ++i) {
    size_t key_length = 0, value_length = 0;
    const char* k = text_at(block, size, at, &key_length);
    if (k == nullptr) return FALSE;
    const char* v = text_at(block, size, at + key_length + 1, &value_length);
    if (v == nullptr) return FALSE;
    // The first of duplicate keys wins. The result points into the caller's block, and its length
    // counts the NUL: "1.2" gives 4.
    if (::strcasecmp(k, key) == 0) {
      *buffer = const_cast<char*>(v);
      *length = static_cast<UINT>(value_length + 1);
      return TRUE;
    }
    // Steps over both texts and their NULs: from 16, key "A" with value "1.2" leads to 22.
    at += key_length + 1 + value_length + 1;
  }
  return FALSE;
}

}  // extern "C"
