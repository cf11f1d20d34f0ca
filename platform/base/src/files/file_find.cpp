// Wildcard searches of a folder.

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "file_object.h"
#include "win/error.h"
#include "win/file.h"
#include "win/path.h"

namespace zwin {
namespace {

// Runs a wildcard search over a snapshot of a folder. FindFirstFileA splits the pattern into
// folder and name part, reads the whole folder once, and keeps the matching names, sorted, in a
// FindObject behind the handle. Only names are stored: attributes, times and size are read when an
// entry is handed out, and entries added later are not seen. The first call already delivers the
// first entry, so FindNextFileA goes on from the second.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c | 0x20) : c; }

// * matches any run, ? one character, both without regard to ASCII case.
bool glob(std::string_view pattern, std::string_view name) {
  // On a mismatch the last * takes one more character and matching restarts behind it. "*.tif"
  // against "a.b.tif" first tries the dot at 1, fails on 'b', and succeeds from the dot at 3.
  size_t p = 0, n = 0, star = std::string_view::npos, resume = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lower(pattern[p]) == lower(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      resume = n;
    } else if (star != std::string_view::npos) {
      p = star + 1;
      n = ++resume;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*') ++p;
  return p == pattern.size();
}

// A trailing ".*" also matches a name without an extension, as "*.*"
// matches every name.
bool matches(std::string_view pattern, std::string_view name) {
  if (glob(pattern, name)) return true;
  // "README.*" finds "README" this way, but "a.b.*" does not find "a.b", because that name has a
  // dot.
  return pattern.size() >= 2 && pattern.substr(pattern.size() - 2) == ".*" &&
         name.find('.') == std::string_view::npos && glob(pattern.substr(0, pattern.size() - 2), name);
}

class FindObject final : public KernelObject {
 public:
  FindObject(std::string folder, std::vector<std::string> names) : folder_(std::move(folder)), names_(std::move(names)) {}

  // The next entry that still exists; false at the end.
  bool next(LPWIN32_FIND_DATAA data) {
    // Threads sharing a handle share next_; the lock keeps two of them from getting the same
    // entry.
    std::lock_guard<std::mutex> lock(mutex_);
    while (next_ < names_.size()) {
      const std::string& name = names_[next_++];
      struct stat st;
      // stat follows links, so a link shows its target's data, and one whose target is gone is
      // skipped like a deleted entry.
      if (::stat((folder_ + "/" + name).c_str(), &st) != 0) continue;
      std::memset(data, 0, sizeof *data);
      data->dwFileAttributes = attributes_of(st);
      // A name that starts with a dot is what a listing hides here.
      if (name[0] == '.' && name != "." && name != "..") data->dwFileAttributes |= FILE_ATTRIBUTE_HIDDEN;
      // struct stat has no creation time, so the modification time is given for it.
      data->ftCreationTime = filetime_of(st.st_mtim);
      data->ftLastAccessTime = filetime_of(st.st_atim);
      data->ftLastWriteTime = filetime_of(st.st_mtim);
      if (!S_ISDIR(st.st_mode)) {
        // A size of 5 GiB, 0x140000000, becomes high 1 and low 0x40000000. Folders keep the zeros
        // of the memset.
        data->nFileSizeHigh = static_cast<DWORD>(uint64_t(st.st_size) >> 32);
        data->nFileSizeLow = static_cast<DWORD>(st.st_size);
      }
      std::memcpy(data->cFileName, name.c_str(), name.size() + 1);
      return true;
    }
    return false;
  }

 private:
  std::mutex mutex_;
  std::string folder_;
  std::vector<std::string> names_;
  size_t next_ = 0;
};

}  // namespace
}  // namespace zwin

extern "C" {

HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data) {
  if (data == nullptr) return zwin::fail(ERROR_NOACCESS), INVALID_HANDLE_VALUE;
  if (pattern == nullptr || *pattern == '\0') return zwin::fail(ERROR_PATH_NOT_FOUND), INVALID_HANDLE_VALUE;
  std::string_view whole(pattern);
  size_t cut = whole.find_last_of("\\/");
  // "C:\JOBS\*.TIF" is cut into "C:\JOBS\" and "*.TIF", and "C:*.TIF" into "C:" and "*.TIF".
  if (cut == std::string_view::npos && whole.size() >= 2 && whole[1] == ':') cut = 1;  // "C:*.TIF"
  std::string folder = cut == std::string_view::npos ? "." : std::string(whole.substr(0, cut + 1));
  std::string_view name_pattern = cut == std::string_view::npos ? whole : whole.substr(cut + 1);

  std::string native = zwin::native_path(folder.c_str());
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  DIR* dir = ::opendir(native.c_str());
  if (dir == nullptr) return zwin::fail(ERROR_PATH_NOT_FOUND), INVALID_HANDLE_VALUE;
  // A drive's root has no "." and ".." entries.
  bool drive_root = native.rfind('/') == zwin::root().size() && native.compare(0, zwin::root().size(), zwin::root()) == 0;
  std::vector<std::string> names;
  while (dirent* entry = ::readdir(dir)) {
    std::string_view name(entry->d_name);
    // cFileName has to hold the name and its terminator.
    if (name.size() >= MAX_PATH) continue;
    if (drive_root && (name == "." || name == "..")) continue;
    if (!name_pattern.empty() && zwin::matches(name_pattern, name)) names.emplace_back(name);
  }
  ::closedir(dir);
  // readdir promises no order. Names that differ only in case fall back to a byte comparison,
  // which keeps the order repeatable.
  std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
    int c = ::strcasecmp(a.c_str(), b.c_str());
    return c != 0 ? c < 0 : a < b;
  });
  auto search = std::make_shared<zwin::FindObject>(native, std::move(names));
  // With no match the search fails before a handle exists, so there is nothing to close.
  if (!search->next(data)) return zwin::fail(ERROR_FILE_NOT_FOUND), INVALID_HANDLE_VALUE;
  HANDLE handle = zwin::open_kernel_handle(ZWIN_KIND_FIND, search);
  return handle == 0 ? INVALID_HANDLE_VALUE : handle;
}

BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data) {
  if (data == nullptr) return zwin::fail(ERROR_NOACCESS);
  auto object = zwin::kernel_object_as<zwin::FindObject>(search, ZWIN_KIND_FIND);
  if (object == nullptr) return FALSE;
  // Reaching the end leaves the handle open; it still needs FindClose.
  return object->next(data) ? TRUE : zwin::fail(ERROR_NO_MORE_FILES);
}

BOOL FindClose(HANDLE search) { return zwin::close_kernel_handle(search, ZWIN_KIND_FIND); }

}  // extern "C"
