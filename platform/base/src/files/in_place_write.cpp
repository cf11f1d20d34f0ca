// New bytes written into a file over its old ones, with the old ones kept
// beside it until the file is whole.

#include "in_place_write.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <optional>

#include "file_object.h"
#include "rename_no_replace.h"
#include "temporary_files.h"
#include "unique_fd.h"
#include "win/file.h"
#include "win/path.h"

namespace zwin::files {
namespace {

// Copies bytes `at` to `size` of `from` to the same place in `to` through
// this process. 0, or the errno of the failure (EIO when `from` ends
// sooner).
int copy_through_buffer(int from, int to, off_t at, off_t size) {
  char buffer[64 * 1024];
  while (at < size) {
    const size_t want = static_cast<size_t>(std::min<off_t>(size - at, sizeof buffer));
    const ssize_t got = ::pread(from, buffer, want, at);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return got < 0 ? errno : EIO;
    for (ssize_t done = 0; done < got;) {
      const ssize_t put = ::pwrite(to, buffer + done, static_cast<size_t>(got - done), at + done);
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return put < 0 ? errno : EIO;
      done += put;
    }
    at += got;
  }
  return 0;
}

// Copies the first `size` bytes of `from` to the start of `to`, in the
// kernel (which shares the blocks where the file system can), or through
// this process where the kernel cannot copy between the two. 0, or the
// errno of the failure (EIO when `from` ends sooner).
int copy_bytes(int from, int to, off_t size) {
  off_t in = 0, out = 0;
  while (in < size) {
    const ssize_t n = ::copy_file_range(from, &in, to, &out, static_cast<size_t>(size - in), 0);
    if (n > 0) continue;
    if (n == 0) return EIO;
    if (errno == EINTR) continue;
    if (errno == EXDEV || errno == EINVAL || errno == ENOSYS || errno == EOPNOTSUPP)
      return copy_through_buffer(from, to, in, size);
    return errno;
  }
  return 0;
}

// Makes room for `size` bytes where the file system can say beforehand
// that there is none. 0, or the errno of the failure.
int reserve(int fd, int mode, off_t size) {
  if (size == 0 || ::fallocate(fd, mode, 0, size) == 0 || errno == EOPNOTSUPP) return 0;
  return errno;
}

// The file's whole bytes as `to` should end: `size` bytes of `from`, the
// length cut to them, on the disk when `sync`. 0, or the errno of the step
// that failed.
int write_whole(int from, int to, off_t size, bool sync) {
  if (const int error = copy_bytes(from, to, size); error != 0) return error;
  if (::ftruncate(to, size) != 0) return errno;
  return sync && ::fsync(to) != 0 ? errno : 0;
}

// The copy's name once it is whole: its temporary name with ".old" in
// place of ".tmp".
std::string kept_name(const std::string& temporary) {
  return temporary.substr(0, temporary.size() - 4) + ".old";
}

// The private copy of a file's old bytes, beside it. It is written under a
// temporary name, which a sweep takes should its writer die, and bears the
// name ".NAME.PID.N.old" only once it is whole (and synced, for a synced
// write): a copy of that name always holds the file's old bytes.
class OldBytes {
 public:
  // Keeps the `size` bytes of `file`; not ok, with the errno in error(),
  // when they cannot all be kept (nothing is left then).
  OldBytes(const std::string& path, int file, off_t size, bool sync) : size_(size), sync_(sync) {
    fd_.reset(create_temporary(path, &name_));
    if (!fd_.ok()) {
      error_ = errno;
      return;
    }
    error_ = copy_bytes(file, fd_.get(), size);
    if (error_ == 0 && sync && ::fsync(fd_.get()) != 0) error_ = errno;
    if (error_ == 0) error_ = take_kept_name(path);
    if (error_ != 0) remove();
  }
  ~OldBytes() { remove(); }
  OldBytes(const OldBytes&) = delete;
  OldBytes& operator=(const OldBytes&) = delete;

  bool ok() const { return error_ == 0; }
  int error() const { return error_; }
  // Puts the old bytes back into `file`; the copy stays beside it should
  // that fail.
  void put_back(int file) {
    if (write_whole(fd_.get(), file, size_, sync_) != 0) fd_.reset();
  }

 private:
  // Renames the whole copy to its kept name, never over another's copy
  // (a killed writer's of the same number). 0, or the errno.
  int take_kept_name(const std::string& path) {
    std::string kept = kept_name(name_);
    while (const int error = rename_no_replace(name_, kept)) {
      if (error != EEXIST) return error;
      kept = temporary_beside(path, ".old");
    }
    note_folder_entry(name_);
    note_folder_entry(kept, true);
    name_ = std::move(kept);
    unmark(fd_.get());
    return 0;
  }

  void remove() {
    if (!fd_.ok()) return;
    if (::unlink(name_.c_str()) == 0) note_folder_entry(name_);
    fd_.reset();
  }

  std::string name_;
  Fd fd_;
  off_t size_;
  bool sync_;
  int error_ = 0;
};

// The file at `path` opened to read and write, when it is still the file
// `old` was, and held under the share rules as a writer that lets others
// read; what it is now in *now.
int open_held(const std::string& path, const struct stat& old, Fd* file, std::optional<ShareClaim>* claim,
              struct stat* now) {
  file->reset(::open(path.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
  if (!file->ok()) return errno;
  if (::fstat(file->get(), now) != 0) return errno;
  if (now->st_dev != old.st_dev || now->st_ino != old.st_ino) return EBUSY;
  *claim = claim_share(FileId{now->st_dev, now->st_ino}, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ,
                       file->get(), true);
  return claim->has_value() ? 0 : EBUSY;
}

}  // namespace

int write_in_place(int from, const std::string& path, const struct stat& old, bool sync) {
  Fd file;
  std::optional<ShareClaim> claim;
  struct stat now, bytes;
  if (const int error = open_held(path, old, &file, &claim, &now); error != 0) return error;
  if (::fstat(from, &bytes) != 0) return errno;
  OldBytes kept(path, file.get(), now.st_size, sync);
  if (!kept.ok()) return kept.error();
  int error = reserve(file.get(), FALLOC_FL_KEEP_SIZE, bytes.st_size);
  if (error == 0) error = write_whole(from, file.get(), bytes.st_size, sync);
  if (error != 0) kept.put_back(file.get());
  claim->release();  // before the descriptor that carries its locks goes
  return error;
}

}  // namespace zwin::files
