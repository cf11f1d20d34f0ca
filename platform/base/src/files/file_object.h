#pragma once
// The kernel object behind a file handle or an HFILE, and the share rules
// between the opens of this process and of other processes.

#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "win/kernel_object.h"

namespace zwin {

struct FileId {
  dev_t device;
  ino_t inode;
  bool operator==(const FileId&) const = default;
};

// One open's claim on a file under the share rules; given back on release
// or destruction (release before the open's descriptor is closed: the
// claim's locks for other processes ride on it).
class ShareClaim {
 public:
  ShareClaim() = default;
  ShareClaim(FileId id, uint64_t serial, int lock_fd, bool own_lock_fd)
      : id_(id), serial_(serial), lock_fd_(lock_fd), own_lock_fd_(own_lock_fd) {}
  ShareClaim(ShareClaim&& other) noexcept
      : id_(other.id_), serial_(other.serial_), lock_fd_(other.lock_fd_), own_lock_fd_(other.own_lock_fd_) {
    other.serial_ = 0;
    other.lock_fd_ = -1;
    other.own_lock_fd_ = false;
  }
  ShareClaim& operator=(ShareClaim&& other) noexcept;
  ShareClaim(const ShareClaim&) = delete;
  ShareClaim& operator=(const ShareClaim&) = delete;
  ~ShareClaim() { release(); }
  void release();

 private:
  FileId id_{};
  uint64_t serial_ = 0;
  int lock_fd_ = -1;  // the descriptor that carries the claim to other processes
  bool own_lock_fd_ = false;
};

// Claims an open of the file with GENERIC_READ/GENERIC_WRITE `access` and
// FILE_SHARE_* `share`; nullopt when an open forbids it. With the open's
// descriptor `fd` the claim holds against the opens of other processes too;
// without (-1), against this process's only. `fd_reads`: the descriptor
// was opened for reading (it then carries the locks itself) though `access`
// asks only for writing.
std::optional<ShareClaim> claim_share(FileId id, DWORD access, DWORD share, int fd = -1, bool fd_reads = false);

// A delete or rename of a file: allowed when every open of it, in any
// process, shares deleting. While the check lives no open can claim the
// file, so what it found stays true until the name is gone.
class DeleteCheck {
 public:
  DeleteCheck(const std::string& native, FileId id);
  ~DeleteCheck();
  DeleteCheck(const DeleteCheck&) = delete;
  DeleteCheck& operator=(const DeleteCheck&) = delete;
  bool allowed() const { return allowed_; }

 private:
  int fd_ = -1;
  bool allowed_ = false;
};

// The identity of a file by native path, when it exists.
std::optional<FileId> file_id(const std::string& native);

// The Windows attributes of a file: FILE_ATTRIBUTE_DIRECTORY,
// FILE_ATTRIBUTE_READONLY when no one may write, else FILE_ATTRIBUTE_NORMAL.
DWORD attributes_of(const struct stat& st);

// A Unix time as a FILETIME (100 ns units since 1601).
FILETIME filetime_of(const struct timespec& time);

class FileObject final : public KernelObject {
 public:
  FileObject(int fd, DWORD access, ShareClaim claim) : fd_(fd), access_(access), claim_(std::move(claim)) {}
  ~FileObject() override;
  BOOL close() override;

  // These set the last error and return FALSE on failure. With `at` they
  // read or write at that offset and leave the file pointer where it is.
  BOOL read(void* buffer, DWORD bytes, DWORD* done, std::optional<uint64_t> at = std::nullopt);
  BOOL write(const void* buffer, DWORD bytes, DWORD* done, std::optional<uint64_t> at = std::nullopt);
  // The position `distance` bytes from FILE_BEGIN, FILE_CURRENT or FILE_END.
  std::optional<int64_t> position_after(int64_t distance, DWORD method);
  BOOL move_to(int64_t position);
  std::optional<int64_t> size();
  int fd() const { return fd_; }

 private:
  int fd_;
  DWORD access_;
  ShareClaim claim_;
};

// Opens a native path with CreateFileA's access, share, disposition and
// attributes; null with the last error set. `existed` tells whether an
// existing file was opened.
std::shared_ptr<FileObject> open_file(const std::string& native, DWORD access, DWORD share, DWORD disposition,
                                      DWORD attributes, bool* existed = nullptr);

}  // namespace zwin
