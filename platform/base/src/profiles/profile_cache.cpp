// The process's parsed copies of profile files.
//
// A copy is keyed on the file name as the caller gave it and is trusted
// while one stat of the file shows the same device, inode, size and
// nanosecond modification time. The kernel stamps a modification with its
// coarse clock, so a file rewritten within the same tick as the stamp we
// read can keep all four: a copy is trusted only once that clock, read
// after the file was, has passed the stamp (any later write then stamps a
// later time). Until then it is re-read (and compared) on every call, which
// is a few milliseconds at most. A stamp without a sub-second part comes
// from a file system that keeps whole seconds (FAT keeps even ones): such
// a copy is re-read until kCoarseSettleTime has passed.

#include "profile_cache.h"
#include "profile_transaction.h"

#include "win/profile.h"

#include <sys/stat.h>
#include <time.h>

#include <atomic>
#include <functional>
#include <mutex>
#include <unordered_map>
#include <unordered_set>

#include "../files/checked_open.h"
#include "win/path.h"

namespace zwin::profile {
namespace {

// Longer than the granularity of any file system without sub-second
// stamps (FAT's is 2 s).
constexpr int64_t kCoarseSettleTimeNs = 2'000'000'000;
constexpr size_t kMaxEntries = 64;

struct Stamp {
  dev_t dev = 0;
  ino_t ino = 0;
  off_t size = 0;
  int64_t mtime_ns = 0;

  static Stamp of(const struct stat& st) {
    return Stamp{st.st_dev, st.st_ino, st.st_size, int64_t{st.st_mtim.tv_sec} * 1'000'000'000 + st.st_mtim.tv_nsec};
  }
  bool operator==(const Stamp&) const = default;
};

struct Snapshot {
  std::string root;    // the drive root the name was mapped under
  std::string native;  // where the name led
  Stamp stamp;
  bool settled = false;  // old enough that any later change moves the stamp
  std::shared_ptr<const Document> document;
};

struct Entry {
  std::shared_ptr<const Snapshot> snapshot;
  uint64_t used = 0;
};

struct NameHash {
  using is_transparent = void;
  size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class Cache {
 public:
  std::shared_ptr<const Snapshot> find(std::string_view name) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = entries_.find(name);
    if (it == entries_.end()) return nullptr;
    it->second.used = ++clock_;
    return it->second.snapshot;
  }

  void store(std::string_view name, std::shared_ptr<const Snapshot> snapshot) {
    std::lock_guard<std::mutex> lock(mutex_);
    changes_.fetch_add(1, std::memory_order_release);
    auto it = entries_.find(name);
    if (it == entries_.end()) {
      if (entries_.size() >= kMaxEntries) evict_oldest();
      it = entries_.emplace(std::string(name), Entry{}).first;
    }
    it->second.snapshot = std::move(snapshot);
    it->second.used = ++clock_;
  }

  void erase(std::string_view name) {
    std::lock_guard<std::mutex> lock(mutex_);
    changes_.fetch_add(1, std::memory_order_release);
    if (auto it = entries_.find(name); it != entries_.end()) entries_.erase(it);
  }

  void erase_native(const std::string& native) {
    std::lock_guard<std::mutex> lock(mutex_);
    changes_.fetch_add(1, std::memory_order_release);
    std::erase_if(entries_, [&](const auto& e) { return e.second.snapshot->native == native; });
  }

  // How many times a copy was stored or dropped: while it stays, every
  // copy the cache held still is.
  uint64_t changes() const { return changes_.load(std::memory_order_acquire); }

 private:
  void evict_oldest() {
    auto oldest = entries_.begin();
    for (auto it = entries_.begin(); it != entries_.end(); ++it) {
      if (it->second.used < oldest->second.used) oldest = it;
    }
    if (oldest != entries_.end()) entries_.erase(oldest);
  }

  std::mutex mutex_;
  uint64_t clock_ = 0;
  std::atomic<uint64_t> changes_{0};
  std::unordered_map<std::string, Entry, NameHash, std::equal_to<>> entries_;
};

Cache& cache() {
  static Cache instance;
  return instance;
}

// The thread's read batch: how deep, the copies it checked (by the caller's
// name), each trusted while the cache still holds that copy, the last of
// them read (found again without a look-up while the cache is unchanged:
// a list of reads of one file), and the names
// it found no file for, missing for the rest of it unless this process
// writes a profile file. Inside a batch the process's environment (and so
// the drive root) is taken to stay as it was at each name's first read.
struct Batch {
  int depth = 0;
  std::unordered_map<std::string, std::shared_ptr<const Snapshot>, NameHash, std::equal_to<>> checked;
  std::unordered_set<std::string, NameHash, std::equal_to<>> missing;
  std::string last_name;
  std::shared_ptr<const Snapshot> last;
  uint64_t last_changes = 0;
};

Batch& batch() {
  thread_local Batch state;
  return state;
}

void note_last(Batch& b, std::string_view name, const std::shared_ptr<const Snapshot>& copy, uint64_t changes) {
  b.last_name.assign(name);
  b.last = copy;
  b.last_changes = changes;
}

void forget_last(Batch& b) {
  b.last_name.clear();
  b.last.reset();
}

// The copy the batch read last under this name, while the cache has not
// changed since (so it still holds that copy), else null.
const Snapshot* last_in_batch(const char* name) {
  const Batch& b = batch();
  if (b.depth == 0 || b.last == nullptr || b.last_changes != cache().changes() || b.last_name != name) return nullptr;
  return b.last.get();
}

// `changes` is the cache's count read before `copy` was found in it.
bool checked_in_batch(std::string_view name, const std::shared_ptr<const Snapshot>& copy, uint64_t changes) {
  Batch& b = batch();
  if (b.depth == 0 || copy == nullptr) return false;
  auto it = b.checked.find(name);
  if (it == b.checked.end() || it->second != copy) return false;
  note_last(b, name, copy, changes);
  return true;
}

void note_checked(std::string_view name, const std::shared_ptr<const Snapshot>& copy) {
  Batch& b = batch();
  if (b.depth > 0 && copy != nullptr && copy->settled) b.checked.insert_or_assign(std::string(name), copy);
}

bool missing_in_batch(std::string_view name) {
  const Batch& b = batch();
  return b.depth > 0 && b.missing.find(name) != b.missing.end();
}

void note_missing(std::string_view name) {
  Batch& b = batch();
  if (b.depth > 0) b.missing.emplace(name);
}

// A relative name with a directory depends on the current directory, which
// the key does not capture, so such names are never cached.
bool cacheable(const char* file) {
  if (!zwin::has_directory(file)) return true;
  char c = file[0];
  bool drive = ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) && file[1] == ':';
  return drive || c == '/' || c == '\\';
}

int64_t now_ns(clockid_t clock) {
  timespec ts{};
  ::clock_gettime(clock, &ts);
  return int64_t{ts.tv_sec} * 1'000'000'000 + ts.tv_nsec;
}

// Whether a change after this moment must move the stamp of a file whose
// modification time is `mtime_ns` (read before this call).
bool settled(int64_t mtime_ns) {
  if (mtime_ns % 1'000'000'000 == 0) return now_ns(CLOCK_REALTIME) - mtime_ns >= kCoarseSettleTimeNs;
  return now_ns(CLOCK_REALTIME_COARSE) > mtime_ns;
}

// Reads the file behind a native path; reuses the previous document when the
// bytes are unchanged. Null for a file that cannot be read (see profile.h).
std::shared_ptr<const Snapshot> read_snapshot(std::string root, std::string native, const Snapshot* previous) {
  files::Fd fd;
  struct stat st;
  std::string text;
  if (!files::open_checked(native, kMostProfileBytes, &fd, &st).ok()) return nullptr;
  text.reserve(static_cast<size_t>(st.st_size));
  if (!files::read_bounded(fd.get(), kMostProfileBytes, &text).ok()) return nullptr;
  fd.reset();

  auto snapshot = std::make_shared<Snapshot>();
  snapshot->root = std::move(root);
  snapshot->native = std::move(native);
  snapshot->stamp = Stamp::of(st);
  snapshot->settled = settled(snapshot->stamp.mtime_ns);
  if (previous != nullptr && previous->document->text() == text) {
    snapshot->document = previous->document;
  } else {
    snapshot->document = std::make_shared<const Document>(std::move(text));
  }
  return snapshot;
}

}  // namespace

std::string native_file(const char* file) {
  if (file == nullptr || *file == '\0') return {};
  if (zwin::has_directory(file)) return zwin::native_path(file);
  return zwin::native_path((zwin::windows_directory_native() + '/' + file).c_str());
}

std::shared_ptr<const Document> load(const char* file) {
  if (file == nullptr || *file == '\0') return nullptr;
  if (std::shared_ptr<const Document> copy; transaction_read(file, copy)) return copy;
  if (const Snapshot* last = last_in_batch(file)) return last->document;
  const bool keep = cacheable(file);
  const uint64_t changes = cache().changes();
  std::shared_ptr<const Snapshot> previous = keep ? cache().find(file) : nullptr;
  if (checked_in_batch(file, previous, changes)) return previous->document;
  if (keep && missing_in_batch(file)) return nullptr;

  std::string root = zwin::root();
  if (previous != nullptr && previous->root != root) previous = nullptr;
  if (previous != nullptr && previous->settled) {
    struct stat st;
    if (::stat(previous->native.c_str(), &st) == 0 && Stamp::of(st) == previous->stamp) {
      note_checked(file, previous);
      return previous->document;
    }
  }

  auto fresh = read_snapshot(std::move(root), native_file(file), previous.get());
  if (!keep) return fresh ? fresh->document : nullptr;
  if (fresh == nullptr) {
    cache().erase(file);
    note_missing(file);
    return nullptr;
  }
  cache().store(file, fresh);
  note_checked(file, fresh);
  return fresh->document;
}

void forget(const std::string& native) {
  cache().erase_native(native);
  Batch& b = batch();
  std::erase_if(b.checked, [&](const auto& e) { return e.second->native == native; });
  forget_last(b);
  // A write may have made a missing file under any spelling of its name.
  b.missing.clear();
}

}  // namespace zwin::profile

namespace zwin {

ProfileReadBatch::ProfileReadBatch() { ++profile::batch().depth; }

ProfileReadBatch::~ProfileReadBatch() {
  profile::Batch& b = profile::batch();
  if (--b.depth == 0) {
    b.checked.clear();
    b.missing.clear();
    profile::forget_last(b);
  }
}

}  // namespace zwin
