// Mapping of Windows paths onto the native file system.

#include "win/path.h"

#include <dirent.h>
#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string_view>
#include <vector>

namespace zwin {
namespace {

// Turns Windows and native path names into native paths. native_path chooses a starting directory
// from the form of the name, and resolve_from then walks the rest one component at a time, with
// append_component finding the spelling used on disk. Drives are lower-case directories under
// root(). Nothing is cached, so each call sees the current environment and directories.
bool is_separator(char c) { return c == '\\' || c == '/'; }

// lstat does not follow links, so a dangling symbolic link counts as an existing name.
bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

// Appends one component to a resolved directory, matching case-insensitively
// when the exact spelling does not exist.
void append_component(std::string& dir, std::string_view component, bool& resolvable) {
  if (dir.empty() || dir.back() != '/') dir.push_back('/');
  std::string exact = dir + std::string(component);
  if (!resolvable || component == "." || component == ".." || exists(exact)) {
    dir = std::move(exact);
    return;
  }
  std::string found;
  if (DIR* d = ::opendir(dir.c_str())) {
    std::string wanted(component);
    // If several entries differ only in case, the first one readdir returns wins; an exact match
    // was already handled above.
    while (dirent* entry = ::readdir(d)) {
      if (::strcasecmp(entry->d_name, wanted.c_str()) == 0) {
        found = entry->d_name;
        break;
      }
    }
    ::closedir(d);
  }
  if (found.empty()) {
    resolvable = false;  // nothing deeper can exist
    dir = std::move(exact);
  } else {
    dir += found;
  }
}

std::string resolve_from(std::string base, std::string_view rest) {
  bool resolvable = true;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && is_separator(rest[i])) ++i;
    size_t start = i;
    while (i < rest.size() && !is_separator(rest[i])) ++i;
    if (i > start) append_component(base, rest.substr(start, i - start), resolvable);
  }
  // Reached with an empty base when the path was made of separators alone, such as "/".
  return base.empty() ? std::string(1, '/') : base;
}

void make_directories(const std::string& path) {
  std::string partial;
  for (size_t i = 0; i < path.size(); ++i) {
    partial.push_back(path[i]);
    // Creates each parent in turn: "/a/b" makes "/a/" and then "/a/b". Directories that exist make
    // mkdir fail, which is ignored.
    if ((path[i] == '/' && i > 0) || i + 1 == path.size()) ::mkdir(partial.c_str(), 0755);
  }
}

}  // namespace

std::string root() {
  const char* env = std::getenv("ZIVRA_ROOT");
  std::string r;
  if (env != nullptr && *env != '\0') {
    r = env;
  } else if (const char* home = std::getenv("HOME"); home != nullptr && *home != '\0') {
    r = std::string(home) + "/.local/share/zivra";
  } else {
    r = "/tmp/zivra";
  }
  while (r.size() > 1 && r.back() == '/') r.pop_back();
  return r;
}

std::string native_path(const char* path) {
  if (path == nullptr) return {};
  std::string_view p(path);
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
    std::string rest;
    rest.reserve(p.size());
    // Setting bit 0x20 lower-cases an ASCII letter, 'C' (0x43) to 'c' (0x63). "C:\Temp" becomes
    // "c/\Temp", and resolve_from skips the doubled separator to give "c/Temp" under the root.
    rest.push_back(static_cast<char>(p[0] | 0x20));
    rest.push_back('/');
    rest.append(p.data() + 2, p.size() - 2);
    return resolve_from(root(), rest);
  }
  if (!p.empty() && p[0] == '/') return resolve_from("", p);
  // Rooted but without a drive, so it is taken as drive C. The added prefix matches the branch
  // above, so this recurses only once.
  if (!p.empty() && p[0] == '\\') return native_path(("C:" + std::string(p)).c_str());
  char cwd[4096];
  std::string base = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
  return resolve_from(base, p);
}

bool has_directory(const char* path) {
  if (path == nullptr) return false;
  for (const char* c = path; *c; ++c) {
    if (*c == '\\' || *c == '/' || *c == ':') return true;
  }
  return false;
}

std::string windows_directory_native() {
  std::string dir = native_path("C:\\WINDOWS");
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) {
    // Making SYSTEM32 also makes the Windows directory and any missing parents, so this works with
    // an empty root.
    make_directories(dir + "/SYSTEM32");
    dir = native_path("C:\\WINDOWS");
  }
  return dir;
}

std::string module_directory_native() {
  if (const char* env = std::getenv("ZIVRA_MODULE_PATH"); env != nullptr && *env != '\0') return env;
  Dl_info info{};
  // dladdr on a function of this module gives the file the module was loaded from.
  if (::dladdr(reinterpret_cast<void*>(&module_directory_native), &info) != 0 && info.dli_fname != nullptr) {
    std::string file = info.dli_fname;
    size_t slash = file.rfind('/');
    if (slash != std::string::npos) return file.substr(0, slash);
  }
  return ".";
}

}  // namespace zwin
