// Share modes between the opens of this process and, through locks on the
// file, between processes.
//
// Within the process a table keeps every open's access and share mode. Other
// processes see an open through open-file-description locks on bytes far
// past any data: each open holds a shared lock on a byte per access it has
// (read, write) and per sharing it refuses (read, write, delete), and a new
// open tests the bytes that would conflict with it. The test and the taking
// of the locks happen under an exclusive flock of the file (the gate), so
// two opens cannot both pass; a delete or rename checks under the same gate.
// The gate is taken before the table, and waited for only a moment: one
// held longer is another program's lock on the file, which the open meets
// as a sharing violation, and no open of another file waits meanwhile.
// Locks go with the descriptor, so a process that ends gives its opens back.
// Where the file system has no such locks, the table alone holds.

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "file_object.h"
#include "win/file.h"

namespace zwin {
namespace {

struct Open {
  uint64_t serial;
  DWORD access;
  DWORD share;
};

struct FileIdHash {
  size_t operator()(const FileId& id) const { return std::hash<uint64_t>()(uint64_t(id.device) * 31 + id.inode); }
};

struct ShareTable {
  std::mutex mutex;
  std::unordered_map<FileId, std::vector<Open>, FileIdHash> opens;
  uint64_t next_serial = 1;
};

ShareTable& table() {
  static auto* t = new ShareTable;  // files may close during exit
  return *t;
}

bool reads(DWORD access) { return (access & (GENERIC_READ | GENERIC_ALL)) != 0; }
bool writes(DWORD access) { return (access & (GENERIC_WRITE | GENERIC_ALL)) != 0; }
bool has_data_access(DWORD access) { return reads(access) || writes(access); }

// Opens without data access neither hold nor meet share rules.
bool conflicts(const Open& a, DWORD access, DWORD share) {
  if (!has_data_access(access) || !has_data_access(a.access)) return false;
  return (reads(access) && !(a.share & FILE_SHARE_READ)) || (writes(access) && !(a.share & FILE_SHARE_WRITE)) ||
         (reads(a.access) && !(share & FILE_SHARE_READ)) || (writes(a.access) && !(share & FILE_SHARE_WRITE));
}

bool table_conflicts(const std::vector<Open>& opens, DWORD access, DWORD share) {
  for (const Open& open : opens) {
    if (conflicts(open, access, share)) return true;
  }
  return false;
}

// ---- the marks other processes see ----

// The marked bytes, far past any data a file holds.
constexpr off_t kMarks = off_t{0x7FFF'FFFF'0000'0000};
enum Mark : off_t { kReading, kWriting, kReadRefused, kWriteRefused, kDeleteRefused, kMarkCount };

using MarkSet = unsigned;  // a bit per Mark

// Calls `step(lock)` with a lock of `type` over each run of marks side by
// side in `marks`, one call a run, until a step answers false; whether
// every step answered true.
template <class Step>
bool each_run(MarkSet marks, short type, Step step) {
  for (off_t first = 0; first < kMarkCount; ++first) {
    if (!(marks & (1u << first))) continue;
    off_t last = first;
    while (last + 1 < kMarkCount && (marks & (1u << (last + 1)))) ++last;
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = kMarks + first;
    lock.l_len = last - first + 1;
    if (!step(lock)) return false;
    first = last;
  }
  return true;
}

// Whether an open of another process holds any of the marks; false when
// the file system keeps no such locks.
bool marked_elsewhere(int fd, MarkSet marks) {
  return !each_run(marks, F_WRLCK, [fd](struct flock& lock) {
    return !(::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK);
  });
}

bool marked_elsewhere(int fd, Mark mark) { return marked_elsewhere(fd, MarkSet{1} << mark); }

// Takes a shared lock on each of the marks.
bool set_marks(int fd, MarkSet marks) {
  return each_run(marks, F_RDLCK, [fd](struct flock& lock) { return ::fcntl(fd, F_OFD_SETLK, &lock) == 0; });
}

void clear_marks(int fd) {
  struct flock lock {};
  lock.l_type = F_UNLCK;
  lock.l_whence = SEEK_SET;
  lock.l_start = kMarks;
  lock.l_len = kMarkCount;
  ::fcntl(fd, F_OFD_SETLK, &lock);
}

// How long an open waits for the gate of its file. The platform holds a
// gate for the few calls of one check; a gate held longer is another
// program's lock on the file, which the open meets as a sharing violation.
constexpr std::chrono::milliseconds kGateWait{250};

enum class GateTaken { kHeld, kBusy, kNone };

// Takes the gate of the file open at `fd`, waiting no longer than
// kGateWait: kBusy when another held it all that while, kNone on a file
// system without flock, where the marks alone hold.
GateTaken take_gate(int fd) {
  std::optional<std::chrono::steady_clock::time_point> deadline;  // from the first wait on
  timespec pause{0, 50'000};
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return GateTaken::kNone;
    const auto now = std::chrono::steady_clock::now();
    if (!deadline) deadline = now + kGateWait;
    if (now >= *deadline) return GateTaken::kBusy;
    ::nanosleep(&pause, nullptr);
    pause.tv_nsec = std::min(pause.tv_nsec * 2, long{5'000'000});
  }
  return GateTaken::kHeld;
}

// Holds the gate of a file while it lives.
class Gate {
 public:
  explicit Gate(int fd) : fd_(fd), taken_(take_gate(fd)) {}
  ~Gate() {
    if (taken_ == GateTaken::kHeld) ::flock(fd_, LOCK_UN);
  }
  Gate(const Gate&) = delete;
  Gate& operator=(const Gate&) = delete;
  bool busy() const { return taken_ == GateTaken::kBusy; }

 private:
  int fd_;
  GateTaken taken_;
};

// What an open with `access` and `share` may not meet in another process.
bool refused_elsewhere(int fd, DWORD access, DWORD share) {
  MarkSet marks = 0;
  if (reads(access)) marks |= 1u << kReadRefused;
  if (writes(access)) marks |= 1u << kWriteRefused;
  if (!(share & FILE_SHARE_READ)) marks |= 1u << kReading;
  if (!(share & FILE_SHARE_WRITE)) marks |= 1u << kWriting;
  return marks != 0 && marked_elsewhere(fd, marks);
}

// Marks an open for other processes; false when the file system keeps no
// such locks (the open then counts in this process only).
bool mark_open(int fd, DWORD access, DWORD share) {
  MarkSet marks = 0;
  if (reads(access)) marks |= 1u << kReading;
  if (writes(access)) marks |= 1u << kWriting;
  if (!(share & FILE_SHARE_READ)) marks |= 1u << kReadRefused;
  if (!(share & FILE_SHARE_WRITE)) marks |= 1u << kWriteRefused;
  if (!(share & FILE_SHARE_DELETE)) marks |= 1u << kDeleteRefused;
  if (!set_marks(fd, marks)) {
    clear_marks(fd);
    return false;
  }
  return true;
}

// A descriptor of the open's file that can hold shared locks (they need
// read access): the open's own when it reads, or a second one.
int lock_carrier(int fd, DWORD access, bool fd_reads, bool* own) {
  *own = false;
  if (fd_reads || reads(access)) return fd;
  const int carrier = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  *own = carrier >= 0;
  return carrier;
}

}  // namespace

ShareClaim& ShareClaim::operator=(ShareClaim&& other) noexcept {
  if (this != &other) {
    release();
    id_ = other.id_;
    serial_ = other.serial_;
    lock_fd_ = other.lock_fd_;
    own_lock_fd_ = other.own_lock_fd_;
    other.serial_ = 0;
    other.lock_fd_ = -1;
    other.own_lock_fd_ = false;
  }
  return *this;
}

void ShareClaim::release() {
  if (lock_fd_ >= 0) {
    clear_marks(lock_fd_);
    if (own_lock_fd_) ::close(lock_fd_);
    lock_fd_ = -1;
    own_lock_fd_ = false;
  }
  if (serial_ == 0) return;
  ShareTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto found = t.opens.find(id_);
  if (found != t.opens.end()) {
    std::erase_if(found->second, [this](const Open& o) { return o.serial == serial_; });
    if (found->second.empty()) t.opens.erase(found);
  }
  serial_ = 0;
}

std::optional<ShareClaim> claim_share(FileId id, DWORD access, DWORD share, int fd, bool fd_reads) {
  bool own = false;
  const int carrier = fd >= 0 && has_data_access(access) ? lock_carrier(fd, access, fd_reads, &own) : -1;
  // The gate first, so that an open waiting for it holds no other open of
  // the process, of this file or any other.
  std::optional<Gate> gate;
  if (carrier >= 0) gate.emplace(carrier);
  ShareTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  auto& opens = t.opens[id];
  const bool refused = (gate && gate->busy()) || table_conflicts(opens, access, share) ||
                       (carrier >= 0 && refused_elsewhere(carrier, access, share));
  if (refused) {
    gate.reset();
    if (own) ::close(carrier);
    if (opens.empty()) t.opens.erase(id);
    return std::nullopt;
  }
  const bool marked = carrier >= 0 && mark_open(carrier, access, share);
  gate.reset();
  if (!marked && own) {
    ::close(carrier);
    own = false;
  }
  uint64_t serial = t.next_serial++;
  opens.push_back(Open{serial, access, share});
  return ShareClaim(id, serial, marked ? carrier : -1, own);
}

DeleteCheck::DeleteCheck(const std::string& native, FileId id) {
  fd_ = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW);
  struct stat st;
  if (fd_ >= 0 && (::fstat(fd_, &st) != 0 || FileId{st.st_dev, st.st_ino} != id)) {
    ::close(fd_);
    fd_ = -1;
  }
  // The gate, held until the check ends, before the table, as an open
  // takes them.
  if (fd_ >= 0 && take_gate(fd_) == GateTaken::kBusy) return;
  ShareTable& t = table();
  std::lock_guard<std::mutex> lock(t.mutex);
  if (auto found = t.opens.find(id); found != t.opens.end()) {
    for (const Open& open : found->second) {
      if (has_data_access(open.access) && !(open.share & FILE_SHARE_DELETE)) return;
    }
  }
  if (fd_ >= 0 && marked_elsewhere(fd_, kDeleteRefused)) return;
  allowed_ = true;
}

DeleteCheck::~DeleteCheck() {
  if (fd_ >= 0) ::close(fd_);  // gives the gate back
}

std::optional<FileId> file_id(const std::string& native) {
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) return std::nullopt;
  return FileId{st.st_dev, st.st_ino};
}

}  // namespace zwin
