// File mappings over memory file descriptors.
//
// A mapping's memory is a Section: a descriptor and the range of it that
// holds the mapping's bytes. Handles and views hold the Section, so it lives
// while either is open. Unnamed page-file mappings are memfds; files are
// mapped through a duplicate of their descriptor.
//
// A named page-file mapping is a file of the shared-memory folder whose first
// page is a header with the number of processes holding the object; its bytes
// follow that page. A new object is made under a private name, filled in and
// then published with link(), so no process ever sees one half made. The
// process that drops the count from 1 marks the header dead before it removes
// the name, and a process that finds a dead object waits for the name to go
// and makes a new one. A process that ends normally gives up its holds as
// it exits, as the system closes the handles of an ending process.

#include "win/mapping.h"
#include "win/mapping_size.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <strings.h>

#include <atomic>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "../files/file_object.h"
#include "win/error.h"
#include "win/kernel_object.h"
#include "win/path.h"

namespace zwin {
namespace {

constexpr uint64_t kGranularity = 65536;
constexpr uint32_t kMagic = 0x50414D5A;  // "ZMAP"
constexpr uint32_t kDead = 0xFFFFFFFFu;
constexpr const char* kSharedFolder = "/dev/shm";

// The first page of a named object.
struct SharedHeader {
  uint32_t magic;
  uint32_t protect;
  std::atomic<uint32_t> holders;  // processes holding the object; kDead once it is going
  uint32_t reserved;
  uint64_t size;
};
static_assert(std::atomic<uint32_t>::is_always_lock_free, "the count is shared between processes");

uint64_t page_size() {
  static const uint64_t size = static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
  return size;
}

uint64_t fnv1a(std::string_view text) {
  uint64_t hash = 0xCBF29CE484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001B3ull;
  }
  return hash;
}

// The key of a mapping name: "Local\" and "Global\" name the same objects.
std::string name_key(const char* name) {
  std::string_view n(name);
  for (std::string_view prefix : {std::string_view("Local\\"), std::string_view("Global\\")}) {
    if (n.size() >= prefix.size() && ::strncasecmp(n.data(), prefix.data(), prefix.size()) == 0) {
      n.remove_prefix(prefix.size());
      break;
    }
  }
  return std::string(n);
}

// The namespace of the named objects under a root: the user and the
// resolved root. Resolving walks the root's path (a readlink per part), so
// each process does it once per root; a root that does not exist yet is
// taken as spelt and resolved again next time.
std::string namespace_prefix(const std::string& root) {
  static std::mutex mutex;
  static std::map<std::string, std::string> resolved_roots;
  std::lock_guard<std::mutex> lock(mutex);
  if (auto it = resolved_roots.find(root); it != resolved_roots.end()) return it->second;
  std::string resolved_root = root;
  char resolved[PATH_MAX];
  const bool found = ::realpath(root.c_str(), resolved) != nullptr;
  if (found) resolved_root = resolved;
  char prefix[80];
  std::snprintf(prefix, sizeof prefix, "zivra-map-%u-%016llx-", static_cast<unsigned>(::getuid()),
                static_cast<unsigned long long>(fnv1a(resolved_root)));
  if (found) resolved_roots.emplace(root, prefix);
  return prefix;
}

// The file name of a named object: one namespace per user and root, the
// name spelt with file-name-safe characters (a hash when it gets too long).
std::string shared_path(const std::string& key) {
  const std::string prefix = namespace_prefix(zwin::root());
  std::string spelt;
  for (unsigned char c : key) {
    if (std::isalnum(c) || c == '_' || c == '-' || c == '.') {
      spelt.push_back(static_cast<char>(c));
    } else {
      char hex[4];
      std::snprintf(hex, sizeof hex, "%%%02X", c);
      spelt += hex;
    }
  }
  if (spelt.size() + prefix.size() > 200) {
    char hashed[24];
    std::snprintf(hashed, sizeof hashed, "#%016llx", static_cast<unsigned long long>(fnv1a(key)));
    spelt = hashed;
  }
  return std::string(kSharedFolder) + "/" + prefix + spelt;
}

class Section;

// Shared sections of this process, given up at exit.
std::mutex& shared_mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::set<Section*>& shared_sections() {
  static auto* set = new std::set<Section*>;
  return *set;
}
void release_at_exit();

// Named sections of this process, so that a name is one object here.
std::mutex& registry_mutex() {
  static auto* mutex = new std::mutex;  // sections may end during exit
  return *mutex;
}
std::map<std::string, std::weak_ptr<Section>>& registry() {
  static auto* map = new std::map<std::string, std::weak_ptr<Section>>;
  return *map;
}

class Section {
 public:
  Section(int fd, uint64_t data_offset, uint64_t size, DWORD protect)
      : fd_(fd), data_offset_(data_offset), size_(size), protect_(protect) {}
  Section(const Section&) = delete;
  Section& operator=(const Section&) = delete;

  ~Section() {
    if (header_ != nullptr) {
      {
        std::lock_guard<std::mutex> lock(shared_mutex());
        shared_sections().erase(this);
      }
      release_shared();
      ::munmap(header_, page_size());
    }
    ::close(fd_);
    if (!key_.empty()) {
      std::lock_guard<std::mutex> lock(registry_mutex());
      auto it = registry().find(key_);
      if (it != registry().end() && it->second.expired()) registry().erase(it);
    }
  }

  int fd() const { return fd_; }
  uint64_t data_offset() const { return data_offset_; }
  uint64_t size() const { return size_; }
  DWORD protect() const { return protect_; }

  void set_key(std::string key) { key_ = std::move(key); }
  void set_shared(SharedHeader* header, std::string path) {
    header_ = header;
    path_ = std::move(path);
    static std::once_flag once;
    std::call_once(once, [] { std::atexit(release_at_exit); });
    std::lock_guard<std::mutex> lock(shared_mutex());
    shared_sections().insert(this);
  }

  // Drops this process's hold, once; the last holder marks the object dead
  // and removes its name.
  void release_shared() {
    if (released_.exchange(true)) return;
    uint32_t holders = header_->holders.load();
    for (;;) {
      if (holders == 1) {
        if (header_->holders.compare_exchange_weak(holders, kDead)) {
          ::unlink(path_.c_str());
          return;
        }
      } else if (holders == 0 || holders == kDead) {
        return;  // not ours to count down (cannot happen for a live hold)
      } else if (header_->holders.compare_exchange_weak(holders, holders - 1)) {
        return;
      }
    }
  }

 private:
  int fd_;
  uint64_t data_offset_;
  uint64_t size_;
  DWORD protect_;
  std::string key_;
  SharedHeader* header_ = nullptr;
  std::string path_;
  std::atomic<bool> released_{false};
};

void release_at_exit() {
  std::lock_guard<std::mutex> lock(shared_mutex());
  for (Section* section : shared_sections()) section->release_shared();
}

// Rights of a mapping handle.
constexpr DWORD kRead = 1, kWrite = 2, kCopy = 4;

DWORD rights_of_protect(DWORD protect) {
  switch (protect) {
    case PAGE_READWRITE:
      return kRead | kWrite | kCopy;
    case PAGE_WRITECOPY:
    case PAGE_READONLY:
      return kRead | kCopy;
    default:
      return 0;
  }
}

DWORD rights_of_access(DWORD access) {
  DWORD rights = 0;
  if (access & FILE_MAP_WRITE) rights |= kRead | kWrite;
  if (access & FILE_MAP_READ) rights |= kRead;
  if (access & FILE_MAP_COPY) rights |= kRead | kCopy;
  return rights;
}

class MappingObject final : public KernelObject {
 public:
  MappingObject(std::shared_ptr<Section> section, DWORD rights) : section_(std::move(section)), rights_(rights) {}
  const std::shared_ptr<Section>& section() const { return section_; }
  DWORD rights() const { return rights_; }

 private:
  std::shared_ptr<Section> section_;
  DWORD rights_;
};

struct View {
  std::shared_ptr<Section> section;
  size_t length;
};

std::mutex& views_mutex() {
  static auto* mutex = new std::mutex;
  return *mutex;
}
std::map<const void*, View>& views() {
  static auto* map = new std::map<const void*, View>;
  return *map;
}

// Maps the header page of a named object and counts this process in.
// Null when the object is not (or no longer) a live mapping.
SharedHeader* attach(int fd) {
  struct stat st;
  if (::fstat(fd, &st) != 0 || static_cast<uint64_t>(st.st_size) < page_size()) return nullptr;
  void* page = ::mmap(nullptr, page_size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (page == MAP_FAILED) return nullptr;
  auto* header = static_cast<SharedHeader*>(page);
  bool live = header->magic == kMagic && header->size <= static_cast<uint64_t>(st.st_size) - page_size();
  uint32_t holders = header->holders.load();
  while (live) {
    if (holders == 0 || holders == kDead) {
      live = false;
    } else if (header->holders.compare_exchange_weak(holders, holders + 1)) {
      return header;
    }
  }
  ::munmap(page, page_size());
  return nullptr;
}

enum class Found { kOpened, kMissing, kDead, kDenied, kFailed };

// Opens the named object at `path`.
Found open_shared(const std::string& path, std::shared_ptr<Section>* out) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    if (errno == ENOENT) return Found::kMissing;
    return errno == EACCES || errno == EPERM ? Found::kDenied : Found::kFailed;
  }
  SharedHeader* header = attach(fd);
  if (header == nullptr) {
    ::close(fd);
    return Found::kDead;
  }
  auto section = std::make_shared<Section>(fd, page_size(), header->size, header->protect);
  section->set_shared(header, path);
  *out = std::move(section);
  return Found::kOpened;
}

// Makes the named object at `path` unless the name exists: kMissing means
// it was made, kOpened that another process published it first (nothing
// was made then).
Found create_shared(const std::string& path, uint64_t size, DWORD protect, std::shared_ptr<Section>* out) {
  static std::atomic<uint32_t> serial{0};
  char suffix[48];
  std::snprintf(suffix, sizeof suffix, ".new-%d-%u", static_cast<int>(::getpid()), serial.fetch_add(1));
  const std::string temporary = path + suffix;
  int fd = ::open(temporary.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0) return Found::kFailed;
  auto discard = [&] {
    ::unlink(temporary.c_str());
    ::close(fd);
  };
  if (size > static_cast<uint64_t>(INT64_MAX) - page_size() ||
      ::ftruncate(fd, static_cast<off_t>(page_size() + size)) != 0) {
    discard();
    return Found::kFailed;
  }
  void* page = ::mmap(nullptr, page_size(), PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
  if (page == MAP_FAILED) {
    discard();
    return Found::kFailed;
  }
  auto* header = static_cast<SharedHeader*>(page);
  header->magic = kMagic;
  header->protect = protect;
  header->holders.store(1);
  header->size = size;
  if (::link(temporary.c_str(), path.c_str()) != 0) {
    int error = errno;
    ::munmap(page, page_size());
    discard();
    return error == EEXIST ? Found::kOpened : Found::kFailed;
  }
  ::unlink(temporary.c_str());
  auto section = std::make_shared<Section>(fd, page_size(), size, protect);
  section->set_shared(header, path);
  *out = std::move(section);
  return Found::kMissing;
}

// Opens or makes a named page-file object. `created` tells which.
std::shared_ptr<Section> open_or_create_shared(const std::string& key, uint64_t size, DWORD protect, bool create,
                                               bool* created) {
  const std::string path = shared_path(key);
  *created = false;
  // A dead object's name goes as soon as its last holder has marked it, so
  // the wait is short; the bound keeps a stuck name from hanging the caller.
  for (int attempt = 0; attempt < 2000; ++attempt) {
    std::shared_ptr<Section> section;
    switch (open_shared(path, &section)) {
      case Found::kOpened:
        return section;
      case Found::kDenied:
        SetLastError(ERROR_ACCESS_DENIED);
        return nullptr;
      case Found::kFailed:
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
      case Found::kDead:
        ::usleep(100);
        continue;
      case Found::kMissing:
        break;
    }
    if (!create) {
      SetLastError(ERROR_FILE_NOT_FOUND);
      return nullptr;
    }
    switch (create_shared(path, size, protect, &section)) {
      case Found::kMissing:
        *created = true;
        return section;
      case Found::kOpened:
        continue;  // published by another process meanwhile: open it
      default:
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return nullptr;
    }
  }
  SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return nullptr;
}

std::shared_ptr<Section> registered(const std::string& key) {
  std::lock_guard<std::mutex> lock(registry_mutex());
  auto it = registry().find(key);
  return it == registry().end() ? nullptr : it->second.lock();
}

void register_section(const std::string& key, const std::shared_ptr<Section>& section) {
  section->set_key(key);
  std::lock_guard<std::mutex> lock(registry_mutex());
  registry()[key] = section;
}

std::shared_ptr<Section> file_section(HANDLE file, DWORD protect, uint64_t size) {
  auto object = kernel_object_as<FileObject>(file, ZWIN_KIND_FILE);
  if (object == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const int mode = ::fcntl(object->fd(), F_GETFL) & O_ACCMODE;
  const bool readable = mode == O_RDONLY || mode == O_RDWR;
  const bool writable = mode == O_WRONLY || mode == O_RDWR;
  if (!readable || (protect == PAGE_READWRITE && !writable)) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  std::optional<int64_t> current = object->size();
  if (!current) return nullptr;
  if (size == 0) {
    if (*current == 0) {
      SetLastError(ERROR_FILE_INVALID);
      return nullptr;
    }
    size = static_cast<uint64_t>(*current);
  } else if (size > static_cast<uint64_t>(*current)) {
    if (protect != PAGE_READWRITE) {
      SetLastError(ERROR_ACCESS_DENIED);
      return nullptr;
    }
    if (size > static_cast<uint64_t>(INT64_MAX) || ::ftruncate(object->fd(), static_cast<off_t>(size)) != 0) {
      fail_errno(errno);
      return nullptr;
    }
  }
  int fd = ::fcntl(object->fd(), F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    fail_errno(errno);
    return nullptr;
  }
  return std::make_shared<Section>(fd, 0, size, protect);
}

std::shared_ptr<Section> memory_section(uint64_t size, DWORD protect) {
  int fd = ::memfd_create("zivra-mapping", MFD_CLOEXEC);
  if (fd < 0 || size > static_cast<uint64_t>(INT64_MAX) || ::ftruncate(fd, static_cast<off_t>(size)) != 0) {
    if (fd >= 0) ::close(fd);
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  return std::make_shared<Section>(fd, 0, size, protect);
}

HANDLE open_handle(std::shared_ptr<Section> section, DWORD rights, DWORD last_error) {
  HANDLE handle = open_kernel_handle(ZWIN_KIND_MAPPING, std::make_shared<MappingObject>(std::move(section), rights));
  if (handle != 0) SetLastError(last_error);
  return handle;
}

}  // namespace
}  // namespace zwin

using namespace zwin;

extern "C" HANDLE CreateFileMappingA(HANDLE file, LPSECURITY_ATTRIBUTES, DWORD protect, DWORD max_high, DWORD max_low,
                                     LPCSTR name) {
  protect &= 0xFFu;  // SEC_* flags sit above the protection
  const DWORD rights = rights_of_protect(protect);
  if (rights == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const uint64_t size = (uint64_t{max_high} << 32) | max_low;
  const bool page_file = file == INVALID_HANDLE_VALUE;
  if (page_file && size == 0) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::string key = name != nullptr ? name_key(name) : std::string();
  if (!key.empty()) {
    if (auto existing = registered(key)) return open_handle(existing, rights_of_protect(existing->protect()), ERROR_ALREADY_EXISTS);
  }
  std::shared_ptr<Section> section;
  bool created = true;
  if (!page_file) {
    section = file_section(file, protect, size);
  } else if (key.empty()) {
    section = memory_section(size, protect);
  } else {
    section = open_or_create_shared(key, size, protect, true, &created);
  }
  if (section == nullptr) return 0;
  if (!key.empty()) register_section(key, section);
  return open_handle(section, rights_of_protect(section->protect()), created ? 0 : ERROR_ALREADY_EXISTS);
}

extern "C" HANDLE OpenFileMappingA(DWORD access, BOOL, LPCSTR name) {
  if (name == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const std::string key = name_key(name);
  std::shared_ptr<Section> section = key.empty() ? nullptr : registered(key);
  if (section == nullptr && !key.empty()) {
    bool created = false;
    section = open_or_create_shared(key, 0, 0, false, &created);
    if (section != nullptr) register_section(key, section);
  } else if (key.empty()) {
    SetLastError(ERROR_FILE_NOT_FOUND);
  }
  if (section == nullptr) return 0;
  const DWORD wanted = rights_of_access(access);
  if (wanted == 0 || (wanted & ~rights_of_protect(section->protect())) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return 0;
  }
  return open_handle(section, wanted, 0);
}

extern "C" LPVOID MapViewOfFile(HANDLE mapping, DWORD access, DWORD offset_high, DWORD offset_low, SIZE_T bytes) {
  auto object = kernel_object_as<MappingObject>(mapping, ZWIN_KIND_MAPPING);
  if (object == nullptr) return nullptr;
  const std::shared_ptr<Section>& section = object->section();
  int prot = 0, flags = MAP_SHARED;
  DWORD needed = 0;
  if (access & FILE_MAP_WRITE) {
    prot = PROT_READ | PROT_WRITE;
    needed = kRead | kWrite;
  } else if (access & FILE_MAP_COPY) {
    prot = PROT_READ | PROT_WRITE;
    flags = MAP_PRIVATE;
    needed = kRead | kCopy;
  } else if (access & FILE_MAP_READ) {
    prot = PROT_READ;
    needed = kRead;
  }
  if (needed == 0 || (needed & ~object->rights()) != 0) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const uint64_t offset = (uint64_t{offset_high} << 32) | offset_low;
  if (offset % kGranularity != 0) {
    SetLastError(ERROR_MAPPED_ALIGNMENT);
    return nullptr;
  }
  if (offset >= section->size() || bytes > section->size() - offset) {
    SetLastError(ERROR_ACCESS_DENIED);
    return nullptr;
  }
  const size_t length = bytes == 0 ? static_cast<size_t>(section->size() - offset) : bytes;
  void* base = ::mmap(nullptr, length, prot, flags, section->fd(), static_cast<off_t>(section->data_offset() + offset));
  if (base == MAP_FAILED) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  std::lock_guard<std::mutex> lock(views_mutex());
  views()[base] = View{section, length};
  return base;
}

extern "C" BOOL UnmapViewOfFile(LPCVOID base) {
  View view;
  {
    std::lock_guard<std::mutex> lock(views_mutex());
    auto it = views().find(base);
    if (it == views().end()) return fail(ERROR_INVALID_ADDRESS);
    view = std::move(it->second);
    views().erase(it);
  }
  ::munmap(const_cast<void*>(base), view.length);
  return TRUE;  // the section goes with `view` when nothing else holds it
}

extern "C" BOOL zwin_mapping_size(HANDLE mapping, ULONGLONG* bytes) {
  auto object = kernel_object_as<MappingObject>(mapping, ZWIN_KIND_MAPPING);
  if (object == nullptr) return FALSE;
  if (bytes == nullptr) return fail(ERROR_INVALID_PARAMETER);
  *bytes = object->section()->size();
  return TRUE;
}
