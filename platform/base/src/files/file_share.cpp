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
// The gate is taken before the table, so no open of another file waits
// meanwhile. An open waits on at a gate the platform's opens pass
// among themselves, however busy the file; a gate another program holds
// (its own lock on the file) it waits for only a moment, then meets as a
// sharing violation.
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

#include "byte_locks.h"
#include "file_object.h"
#include "gate_holders.h"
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
// In an order that puts the marks of the usual opens (a reader sharing
// reading and writing, a writer sharing reading) side by side, so that one
// call takes or tests them.
enum Mark : off_t { kReading, kDeleteRefused, kWriteRefused, kWriting, kReadRefused, kMarkCount };

using MarkSet = unsigned;  // a bit per Mark

// Calls `step(start, length)` over each run of marks side by side in
// `marks`, one call a run, until a step answers false; whether every step
// answered true.
template <class Step>
bool each_run(MarkSet marks, Step step) {
  for (off_t first = 0; first < kMarkCount; ++first) {
    if (!(marks & (1u << first))) continue;
    off_t last = first;
    while (last + 1 < kMarkCount && (marks & (1u << (last + 1)))) ++last;
    if (!step(kMarks + first, last - first + 1)) return false;
    first = last;
  }
  return true;
}

// Whether an open of another process holds any of the marks; false when
// the file system keeps no such locks.
bool marked_elsewhere(int fd, MarkSet marks) {
  return !each_run(marks, [fd](off_t start, off_t length) { return !files::bytes_locked_elsewhere(fd, start, length); });
}

bool marked_elsewhere(int fd, Mark mark) { return marked_elsewhere(fd, MarkSet{1} << mark); }

// Takes a shared lock on each of the marks.
bool set_marks(int fd, MarkSet marks) {
  return each_run(marks, [fd](off_t start, off_t length) { return files::lock_bytes(fd, F_RDLCK, start, length); });
}

void clear_marks(int fd) { files::lock_bytes(fd, F_UNLCK, kMarks, kMarkCount); }

// The holder of a file's gate says so with a shared lock on a byte beside
// the marks, from just after it takes the gate until just after it lets it
// go, so an open that waits can tell the platform's own opens from another
// program holding the file's flock.
constexpr off_t kGateHeld = kMarks + 8;

void mark_gate(int fd, short type) { files::lock_bytes(fd, type, kGateHeld); }

bool gate_marked_elsewhere(int fd) { return files::bytes_locked_elsewhere(fd, kGateHeld); }

enum class Holder { kFreeNow, kPlatform, kOther };

// Who holds a gate found held a while: the platform when its holder says
// so, or says nothing a moment longer (caught between taking the gate and
// saying so) and the kernel lists it as a process of the platform;
// kFreeNow when it was let go meanwhile, and is taken now.
Holder gate_holder(int fd) {
  if (gate_marked_elsewhere(fd)) return Holder::kPlatform;
  const timespec moment{0, 1'000'000};
  ::nanosleep(&moment, nullptr);
  if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return Holder::kFreeNow;
  if (gate_marked_elsewhere(fd)) return Holder::kPlatform;
  return files::gate_held_by_platform(fd) ? Holder::kPlatform : Holder::kOther;
}

// How long an open waits for a gate held all that while before it asks who
// holds it: another program (its own lock on the file), which the open
// then meets as a sharing violation, or the platform's opens, passing it
// among themselves, for which the open goes on waiting, however long that
// takes, and asks again after as long. It waits by trying again after a
// pause, not in the kernel's queue, where a turn would pass to the first
// waiter however little of the processor it gets, and every open behind it
// would sleep meanwhile though the gate were free.
constexpr std::chrono::milliseconds kGateWait{250};

enum class GateTaken { kHeld, kBusy, kNone };

GateTaken wait_for_gate(int fd) {
  std::optional<std::chrono::steady_clock::time_point> deadline;  // from the first wait on
  timespec pause{0, 50'000};
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return GateTaken::kHeld;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return GateTaken::kNone;
    const auto now = std::chrono::steady_clock::now();
    if (!deadline) deadline = now + kGateWait;
    if (now >= *deadline) {
      const Holder holder = gate_holder(fd);
      if (holder == Holder::kFreeNow) return GateTaken::kHeld;
      if (holder == Holder::kOther) return GateTaken::kBusy;
      deadline = now + kGateWait;
    }
    ::nanosleep(&pause, nullptr);
    pause.tv_nsec = std::min(pause.tv_nsec * 2, long{5'000'000});
  }
}

// Takes the gate of the file open at `fd`: kBusy when another program held
// it all of kGateWait, kNone on a file system without flock, where the
// marks alone hold.
GateTaken take_gate(int fd) {
  files::say_platform_process();
  const GateTaken taken = wait_for_gate(fd);
  if (taken == GateTaken::kHeld) mark_gate(fd, F_RDLCK);
  return taken;
}

void let_gate_go(int fd) {
  ::flock(fd, LOCK_UN);
  mark_gate(fd, F_UNLCK);
}

// Holds the gate of a file while it lives.
class Gate {
 public:
  explicit Gate(int fd) : fd_(fd), taken_(take_gate(fd)) {}
  ~Gate() {
    if (taken_ == GateTaken::kHeld) let_gate_go(fd_);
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
