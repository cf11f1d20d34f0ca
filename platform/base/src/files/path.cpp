// Mapping of Windows paths onto the native file system.

#include "win/path.h"

#include <dirent.h>
#include <dlfcn.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <mutex>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zwin {
namespace {

bool is_separator(char c) { return c == '\\' || c == '/'; }

bool exists(const std::string& path) {
  struct stat st;
  return ::lstat(path.c_str(), &st) == 0;
}

bool is_folder(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool is_file(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 && !S_ISDIR(st.st_mode);
}

bool is_kind(const std::string& path, Wanted wanted) {
  if (wanted == Wanted::kFolder) return is_folder(path);
  if (wanted == Wanted::kFileToRead) return is_file(path);
  return exists(path);
}

// FNV-1a of a name's bytes with ASCII letters folded to lower case.
uint64_t folded_hash(std::string_view name) {
  uint64_t h = 1469598103934665603ull;
  for (char c : name) {
    h ^= static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c + 32 : c);
    h *= 1099511628211ull;
  }
  return h;
}

// The names of one folder, compactly: their bytes in one block, and their
// folded hashes sorted beside where each name starts.
class NameSet {
 public:
  void clear() {
    bytes_.clear();
    entries_.clear();
    added_.clear();
  }
  // A name learnt after the scan.
  void add(std::string_view name) {
    added_.emplace(folded_hash(name), static_cast<uint32_t>(bytes_.size()));
    bytes_.append(name);
    bytes_.push_back('\0');
  }
  // Adds many names at once, sorted once.
  void add_unsorted(std::string_view name) {
    entries_.push_back({folded_hash(name), static_cast<uint32_t>(bytes_.size())});
    bytes_.append(name);
    bytes_.push_back('\0');
  }
  void sort() { std::sort(entries_.begin(), entries_.end()); }
  // The stored spelling of `name` without regard to case, or empty.
  std::string find(std::string_view name) const {
    const std::string wanted(name);
    const Entry key{folded_hash(name), 0};
    for (auto it = std::lower_bound(entries_.begin(), entries_.end(), key); it != entries_.end() && it->hash == key.hash;
         ++it) {
      if (::strcasecmp(bytes_.data() + it->offset, wanted.c_str()) == 0) return bytes_.data() + it->offset;
    }
    for (auto [it, end] = added_.equal_range(key.hash); it != end; ++it) {
      if (::strcasecmp(bytes_.data() + it->second, wanted.c_str()) == 0) return bytes_.data() + it->second;
    }
    return {};
  }

 private:
  struct Entry {
    uint64_t hash;
    uint32_t offset;
    bool operator<(const Entry& o) const { return hash < o.hash || (hash == o.hash && offset < o.offset); }
  };
  std::string bytes_;
  std::vector<Entry> entries_;                         // of the scan, sorted
  std::unordered_multimap<uint64_t, uint32_t> added_;  // learnt since
};

// What a folder scan learnt: every entry's name by its folded spelling, kept
// while the folder's modification time stays what it was, and brought up to
// date by this process's own creations, renames and deletions
// (note_folder_entry), so that a batch of new files into one folder does
// not read the folder again for each. A few folders are kept.
class FolderIndex {
 public:
  // The existing spelling of `name` in `dir`, or empty.
  std::string find(const std::string& dir, std::string_view name) {
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) return {};
    std::lock_guard<std::mutex> lock(mutex_);
    Folder& f = folders_[dir];
    f.used = ++clock_;
    if (!f.scanned || !same_state(f, st)) scan(dir, st, f);
    const std::string found = f.names.find(name);
    trim();
    return found;
  }

  void note(const std::string& entry, bool created) {
    const size_t slash = entry.rfind('/');
    if (slash == std::string::npos) return;
    const std::string dir = slash == 0 ? "/" : entry.substr(0, slash);
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = folders_.find(dir);
    if (it == folders_.end() || !it->second.scanned) return;
    struct stat st;
    if (::stat(dir.c_str(), &st) != 0) {
      folders_.erase(it);
      return;
    }
    Folder& f = it->second;
    const std::string name = entry.substr(slash + 1);
    if (!created && !exists(entry)) {
      // Another spelling of the name may remain: the next miss reads the
      // folder again.
      f.scanned = false;
      return;
    }
    if (f.names.find(name).empty()) f.names.add(name);
    f.device = st.st_dev;
    f.inode = st.st_ino;
    f.modified = st.st_mtim;
  }

 private:
  struct Folder {
    bool scanned = false;
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    uint64_t used = 0;
    NameSet names;
  };
  static constexpr size_t kMaxFolders = 8;

  static bool same_state(const Folder& f, const struct stat& st) {
    return f.device == st.st_dev && f.inode == st.st_ino && f.modified.tv_sec == st.st_mtim.tv_sec &&
           f.modified.tv_nsec == st.st_mtim.tv_nsec;
  }

  static void scan(const std::string& dir, const struct stat& st, Folder& f) {
    f.names.clear();
    f.scanned = false;
    DIR* d = ::opendir(dir.c_str());
    if (d == nullptr) return;
    while (dirent* entry = ::readdir(d)) f.names.add_unsorted(entry->d_name);
    ::closedir(d);
    f.names.sort();
    f.scanned = true;
    f.device = st.st_dev;
    f.inode = st.st_ino;
    f.modified = st.st_mtim;
  }

  // Forgets the folder used longest ago while too many are kept.
  void trim() {
    while (folders_.size() > kMaxFolders) {
      auto oldest = folders_.begin();
      for (auto it = folders_.begin(); it != folders_.end(); ++it) {
        if (it->second.used < oldest->second.used) oldest = it;
      }
      folders_.erase(oldest);
    }
  }

  std::mutex mutex_;
  std::unordered_map<std::string, Folder> folders_;
  uint64_t clock_ = 0;
};

FolderIndex& folder_index() {
  static FolderIndex* index = new FolderIndex;  // never destroyed: used during exit
  return *index;
}

// Appends one component to a resolved directory: the exact spelling when it
// exists, else the one that matches without regard to case. `missing` is a
// path already found not to exist.
void append_component(std::string& dir, std::string_view component, bool& resolvable, const std::string& missing) {
  if (dir.empty() || dir.back() != '/') dir.push_back('/');
  std::string exact = dir + std::string(component);
  if (!resolvable || component == "." || component == ".." || (exact != missing && exists(exact))) {
    dir = std::move(exact);
    return;
  }
  std::string found = folder_index().find(dir.size() > 1 ? dir.substr(0, dir.size() - 1) : dir, component);
  if (found.empty()) {
    resolvable = false;  // nothing deeper can exist
    dir = std::move(exact);
  } else {
    dir += found;
  }
}

// No floor: "." and ".." pass to the file system as they stand.
constexpr size_t kNoFloor = std::string::npos;

// The components of `rest` below `base`, each looked up on disk (`look`)
// or taken as spelt. With a floor (the length of the drive's own folder in
// `base`), "." and ".." are taken by name, as Windows does, and ".." never
// climbs above the drive's root: "C:\.." is "C:\", so no name reaches
// outside its drive.
std::string walk(std::string base, std::string_view rest, size_t floor, bool look, const std::string& missing) {
  struct Step {
    size_t length;  // of the path before the component
    bool resolvable;
  };
  std::vector<Step> steps;
  bool resolvable = true;
  size_t i = 0;
  while (i < rest.size()) {
    while (i < rest.size() && is_separator(rest[i])) ++i;
    size_t start = i;
    while (i < rest.size() && !is_separator(rest[i])) ++i;
    if (i == start) continue;
    std::string_view component = rest.substr(start, i - start);
    if (floor != kNoFloor && component == ".") continue;
    if (floor != kNoFloor && component == "..") {
      if (!steps.empty()) {
        base.resize(steps.back().length);
        resolvable = steps.back().resolvable;
        steps.pop_back();
      }
      continue;
    }
    if (floor != kNoFloor) steps.push_back({base.size(), resolvable});
    if (look) {
      append_component(base, component, resolvable, missing);
    } else {
      if (base.empty() || base.back() != '/') base.push_back('/');
      base.append(component);
    }
  }
  return base.empty() ? std::string(1, '/') : base;
}

// Resolves `rest` below `base` (see walk). A name spelt as it is on disk is
// found with one look at the whole of it; only one that is not, or does not
// exist, is looked up folder by folder.
std::string resolve_from(std::string base, std::string_view rest, size_t floor = kNoFloor) {
  std::string whole = walk(base, rest, floor, false, {});
  if (exists(whole)) return whole;
  return walk(std::move(base), rest, floor, true, whole);
}

// A native name below `base` (empty for an absolute one): a head of it up
// to a slash that is a folder spelt as given, backslashes and all, or the
// whole when it is of the kind wanted spelt so, is taken as it is, since a
// backslash is a lawful character of a native name; the rest, or the whole
// when nothing of the kind exists, is resolved as any name. A head must be
// a folder to hold the rest; a name given as a folder to write into must be
// one, and a name of a file to read must be a file: one of the other kind
// of that spelling leaves the name to its Windows reading.
std::string resolve_native(std::string base, std::string_view rest, Wanted wanted) {
  for (size_t end = rest.size(); end > 0 && end != std::string_view::npos; end = rest.rfind('/', end - 1)) {
    const std::string_view head = rest.substr(0, end);
    if (head.find('\\') == std::string_view::npos) break;  // read the same either way
    std::string literal = base.empty() ? std::string(head) : base + '/' + std::string(head);
    if (end == rest.size() ? is_kind(literal, wanted) : is_folder(literal)) {
      return resolve_from(std::move(literal), rest.substr(end));
    }
  }
  return resolve_from(std::move(base), rest);
}

// The drive's folder under the root ("$ZIVRA_ROOT/c") when `cwd` lies in
// one, else empty.
std::string drive_folder_of(const std::string& cwd) {
  const std::string r = root();
  const size_t end = r.size() + 2;
  if (cwd.size() < end || cwd.compare(0, r.size(), r) != 0 || cwd[r.size()] != '/') return {};
  if (cwd.size() > end && cwd[end] != '/') return {};
  return cwd.substr(0, end);
}

void make_directories(const std::string& path) {
  std::string partial;
  for (size_t i = 0; i < path.size(); ++i) {
    partial.push_back(path[i]);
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

std::string native_path(const char* path, Wanted wanted) {
  if (path == nullptr) return {};
  std::string_view p(path);
  if (p.size() >= 2 && p[1] == ':' && ((p[0] >= 'A' && p[0] <= 'Z') || (p[0] >= 'a' && p[0] <= 'z'))) {
    const char drive[2] = {static_cast<char>(p[0] | 0x20), '\0'};
    std::string base = resolve_from(root(), drive);
    const size_t floor = base.size();
    return resolve_from(std::move(base), p.substr(2), floor);
  }
  if (!p.empty() && p[0] == '/') return resolve_native("", p, wanted);
  if (!p.empty() && p[0] == '\\') return native_path(("C:" + std::string(p)).c_str());
  char cwd[4096];
  std::string base = ::getcwd(cwd, sizeof cwd) ? cwd : ".";
  // A relative name from a folder of a drive stays on that drive.
  const std::string drive = drive_folder_of(base);
  if (drive.empty()) return resolve_native(base, p, wanted);
  return resolve_from(drive, base.substr(drive.size()) + '/' + std::string(p), drive.size());
}

namespace {

// The real path of the longest existing head of `native`, with the rest
// appended as given (names that do not exist yet hold no links). Empty when
// an entry that is there cannot be followed: a link to nothing would be
// created where it points.
std::string real_head(const std::string& native) {
  std::string head = native;
  std::string tail;
  char resolved[PATH_MAX];
  while (!head.empty()) {
    if (::realpath(head.c_str(), resolved) != nullptr) return std::string(resolved) + tail;
    if (exists(head)) return {};
    const size_t slash = head.rfind('/');
    if (slash == std::string::npos) return {};
    tail = head.substr(slash) + tail;
    head.resize(slash);
  }
  return tail;
}

}  // namespace

std::string native_path_inside_root(const char* path) {
  if (path == nullptr || *path == '\0') return {};
  const std::string native = native_path(path);
  std::string top = real_head(root());
  const std::string real = real_head(native);
  if (top.empty() || real.empty()) return {};
  if (top.back() != '/') top += '/';
  // A remaining ".." of a native name is the file system's.
  if (real.find("/../") != std::string::npos || real.ends_with("/..")) return {};
  return real.starts_with(top) ? native : std::string();
}

bool has_directory(const char* path) {
  if (path == nullptr) return false;
  for (const char* c = path; *c; ++c) {
    if (*c == '\\' || *c == '/' || *c == ':') return true;
  }
  return false;
}

std::string windows_directory_native() {
  // When the folder spelt as named exists, the mapping resolves "C:\\WINDOWS"
  // to it (an exact spelling wins): one look instead of the walk.
  const std::string r = root();
  std::string dir = r + (r.back() == '/' ? "c/WINDOWS" : "/c/WINDOWS");
  struct stat st;
  if (::stat(dir.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) return dir;
  dir = native_path("C:\\WINDOWS");
  if (::stat(dir.c_str(), &st) != 0) {
    make_directories(dir + "/SYSTEM32");
    dir = native_path("C:\\WINDOWS");
  }
  return dir;
}

void note_folder_entry(const std::string& native, bool created) { folder_index().note(native, created); }

std::string module_directory_native() {
  if (const char* env = std::getenv("ZIVRA_MODULE_PATH"); env != nullptr && *env != '\0') return env;
  Dl_info info{};
  if (::dladdr(reinterpret_cast<void*>(&module_directory_native), &info) != 0 && info.dli_fname != nullptr) {
    std::string file = info.dli_fname;
    size_t slash = file.rfind('/');
    if (slash != std::string::npos) return file.substr(0, slash);
  }
  return ".";
}

}  // namespace zwin
