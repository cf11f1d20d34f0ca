// File handles: opening with Windows dispositions and share modes, reading,
// writing and moving the file pointer.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <ctime>

#include "file_object.h"
#include "temporary_files.h"
#include "win/error.h"
#include "win/file.h"
#include "win/path.h"

namespace zwin {
namespace {

bool wants_read(DWORD access) { return (access & (GENERIC_READ | GENERIC_ALL)) != 0; }
bool wants_write(DWORD access) { return (access & (GENERIC_WRITE | GENERIC_ALL)) != 0; }

// O_NONBLOCK so that opening a FIFO never waits for its other end; only
// regular files are kept open. A write-only open asks for reading as well
// where the file allows it, so that its own descriptor can carry its share
// locks (they need read access); the handle still refuses reads.
int open_flags(DWORD access, bool readable) {
  bool r = wants_read(access) || readable, w = wants_write(access);
  return O_CLOEXEC | O_NONBLOCK | (r && w ? O_RDWR : w ? O_WRONLY : O_RDONLY);
}

bool is_device_name(const std::string& name) { return name.rfind("\\\\.\\", 0) == 0 || name.rfind("//./", 0) == 0; }

// Opens with the open's flags, falling back to write only when the file
// refuses the extra read access. `readable`: the descriptor reads.
int open_as(const std::string& native, DWORD access, int extra, mode_t mode, bool* readable) {
  const bool widen = wants_write(access) && !wants_read(access);
  if (widen) {
    int fd = ::open(native.c_str(), open_flags(access, true) | extra, mode);
    if (fd >= 0 || errno != EACCES) {
      *readable = fd >= 0;
      return fd;
    }
  }
  *readable = wants_read(access);
  return ::open(native.c_str(), open_flags(access, false) | extra, mode);
}

// Opens the existing file, or creates it when `create` (exclusively, so we
// know which happened). The existing file is tried first: the files a job
// rewrites (scripts, logs, documents) are there from the job before.
// -1 with errno.
int open_or_create(const std::string& native, DWORD access, bool create, mode_t mode, bool* created,
                   bool* readable) {
  *created = false;
  for (int attempt = 0; attempt < 8; ++attempt) {
    int fd = open_as(native, access, 0, 0, readable);
    if (fd >= 0 || !create || errno != ENOENT) return fd;
    fd = open_as(native, access, O_CREAT | O_EXCL, mode, readable);
    if (fd >= 0 || errno != EEXIST) {
      *created = fd >= 0;
      return fd;
    }
    // Made by another between the two opens: try again.
  }
  errno = EAGAIN;
  return -1;
}

// The temporary file a replacement of this process made for its writer,
// which that writer creates by name: opened as if it were created now, the
// first time only. -1 with errno EEXIST for any other file.
int open_reserved(const std::string& native, DWORD access, bool* readable, bool* created) {
  const int fd = open_as(native, access, O_NOFOLLOW, 0, readable);
  struct stat st;
  if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size == 0 &&
      files::claim_temporary(st.st_dev, st.st_ino)) {
    *created = true;
    return fd;
  }
  if (fd >= 0) ::close(fd);
  errno = EEXIST;
  return -1;
}

}  // namespace

FileObject::~FileObject() {
  claim_.release();  // its locks ride on the descriptor
  ::close(fd_);
}

BOOL FileObject::close() {
  claim_.release();
  return TRUE;
}

BOOL FileObject::read(void* buffer, DWORD bytes, DWORD* done, std::optional<uint64_t> at) {
  if (done != nullptr) *done = 0;
  if (!wants_read(access_)) return fail(ERROR_ACCESS_DENIED);
  if (bytes > 0 && buffer == nullptr) return fail(ERROR_NOACCESS);
  if (at && *at > uint64_t{INT64_MAX} - bytes) return fail(ERROR_INVALID_PARAMETER);
  DWORD total = 0;
  while (total < bytes) {
    char* to = static_cast<char*>(buffer) + total;
    ssize_t got = at ? ::pread(fd_, to, bytes - total, static_cast<off_t>(*at + total)) : ::read(fd_, to, bytes - total);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return fail_errno(errno);
    if (got == 0) break;
    total += static_cast<DWORD>(got);
    if (done != nullptr) *done = total;
    // Only regular files are kept open: a short read of one is its end.
    if (static_cast<DWORD>(got) < bytes - (total - static_cast<DWORD>(got))) break;
  }
  return TRUE;
}

BOOL FileObject::write(const void* buffer, DWORD bytes, DWORD* done, std::optional<uint64_t> at) {
  if (done != nullptr) *done = 0;
  if (!wants_write(access_)) return fail(ERROR_ACCESS_DENIED);
  if (bytes > 0 && buffer == nullptr) return fail(ERROR_NOACCESS);
  if (at && *at > uint64_t{INT64_MAX} - bytes) return fail(ERROR_INVALID_PARAMETER);
  DWORD total = 0;
  while (total < bytes) {
    const char* from = static_cast<const char*>(buffer) + total;
    ssize_t put =
        at ? ::pwrite(fd_, from, bytes - total, static_cast<off_t>(*at + total)) : ::write(fd_, from, bytes - total);
    if (put < 0 && errno == EINTR) continue;
    if (put <= 0) return fail_errno(put < 0 ? errno : ENOSPC);
    total += static_cast<DWORD>(put);
    if (done != nullptr) *done = total;
  }
  return TRUE;
}

std::optional<int64_t> FileObject::position_after(int64_t distance, DWORD method) {
  int64_t base = 0;
  if (method == FILE_CURRENT) {
    off_t at = ::lseek(fd_, 0, SEEK_CUR);
    if (at < 0) return fail_errno(errno), std::nullopt;
    base = at;
  } else if (method == FILE_END) {
    std::optional<int64_t> end = size();
    if (!end) return std::nullopt;
    base = *end;
  } else if (method != FILE_BEGIN) {
    return fail(ERROR_INVALID_PARAMETER), std::nullopt;
  }
  int64_t target;
  if (__builtin_add_overflow(base, distance, &target)) return fail(ERROR_INVALID_PARAMETER), std::nullopt;
  if (target < 0) return fail(ERROR_NEGATIVE_SEEK), std::nullopt;
  return target;
}

BOOL FileObject::move_to(int64_t position) {
  return ::lseek(fd_, static_cast<off_t>(position), SEEK_SET) < 0 ? fail_errno(errno) : TRUE;
}

std::optional<int64_t> FileObject::size() {
  struct stat st;
  if (::fstat(fd_, &st) != 0) return fail_errno(errno), std::nullopt;
  return int64_t{st.st_size};
}

namespace {

// One try at opening; `gone` when the file was deleted by another while it
// was being opened (the caller tries again).
std::shared_ptr<FileObject> open_once(const std::string& native, DWORD access, DWORD share, DWORD disposition,
                                      DWORD attributes, bool* existed, bool* gone) {
  bool create = disposition == CREATE_NEW || disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS;
  bool truncate = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  mode_t mode = (attributes & FILE_ATTRIBUTE_READONLY) ? 0444 : 0666;
  bool created = false;
  bool readable = false;
  int fd;
  if (disposition == CREATE_NEW) {
    fd = open_as(native, access, O_CREAT | O_EXCL, mode, &readable);
    created = fd >= 0;
    if (fd < 0 && errno == EEXIST) fd = open_reserved(native, access, &readable, &created);
  } else {
    fd = open_or_create(native, access, create, mode, &created, &readable);
  }
  if (fd < 0) {
    if (errno == EEXIST) return fail(ERROR_FILE_EXISTS), nullptr;
    return fail_errno(errno, native.c_str()), nullptr;
  }
  // O_NONBLOCK stays: it changes nothing for a regular file.
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return fail(ERROR_ACCESS_DENIED), nullptr;
  }
  std::optional<ShareClaim> claim = claim_share(FileId{st.st_dev, st.st_ino}, access, share, fd, readable);
  if (!claim) {
    ::close(fd);
    return fail(ERROR_SHARING_VIOLATION), nullptr;
  }
  // A delete that passed its check before the claim has taken the name.
  if (::fstat(fd, &st) == 0 && st.st_nlink == 0) {
    claim->release();
    ::close(fd);
    *gone = true;
    return fail(ERROR_FILE_NOT_FOUND), nullptr;
  }
  // Only now, when no other open forbids it, is an existing file emptied.
  if (truncate && !created && st.st_size > 0) {
    int result = wants_write(access) ? ::ftruncate(fd, 0) : ::truncate(native.c_str(), 0);
    if (result != 0) {
      int error = errno;
      claim->release();
      ::close(fd);
      return fail_errno(error), nullptr;
    }
  }
  if (existed != nullptr) *existed = !created;
  if (created) note_folder_entry(native, true);
  return std::make_shared<FileObject>(fd, access, std::move(*claim));
}

}  // namespace

std::shared_ptr<FileObject> open_file(const std::string& native, DWORD access, DWORD share, DWORD disposition,
                                      DWORD attributes, bool* existed) {
  if (existed != nullptr) *existed = false;
  if (disposition < CREATE_NEW || disposition > TRUNCATE_EXISTING ||
      (disposition == TRUNCATE_EXISTING && !wants_write(access))) {
    return fail(ERROR_INVALID_PARAMETER), nullptr;
  }
  if (native.empty()) return fail(ERROR_PATH_NOT_FOUND), nullptr;
  for (int attempt = 0; attempt < 8; ++attempt) {
    bool gone = false;
    auto file = open_once(native, access, share, disposition, attributes, existed, &gone);
    if (file != nullptr || !gone) return file;
  }
  return fail(ERROR_SHARING_VIOLATION), nullptr;
}

}  // namespace zwin

namespace zwin {
HANDLE open_device(const char* name, DWORD access);  // device.cpp
}

using zwin::FileObject;

extern "C" {

HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                   HANDLE) {
  if (name == nullptr || *name == '\0') return zwin::fail(ERROR_PATH_NOT_FOUND), INVALID_HANDLE_VALUE;
  if (zwin::is_device_name(name)) return zwin::open_device(name, access);
  bool existed = false;
  auto file = zwin::open_file(zwin::native_path(name), access, share, disposition, flags, &existed);
  if (file == nullptr) return INVALID_HANDLE_VALUE;
  HANDLE handle = zwin::open_kernel_handle(ZWIN_KIND_FILE, file);
  if (handle == 0) {
    file->close();
    return INVALID_HANDLE_VALUE;
  }
  SetLastError(existed && (disposition == CREATE_ALWAYS || disposition == OPEN_ALWAYS) ? ERROR_ALREADY_EXISTS
                                                                                        : NO_ERROR);
  return handle;
}

BOOL ReadFile(HANDLE handle, LPVOID buffer, DWORD bytes, LPDWORD read, LPOVERLAPPED overlapped) {
  if (read != nullptr) *read = 0;
  if (overlapped != nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
  auto file = zwin::kernel_object_as<FileObject>(handle, ZWIN_KIND_FILE);
  return file != nullptr && file->read(buffer, bytes, read);
}

BOOL WriteFile(HANDLE handle, LPCVOID buffer, DWORD bytes, LPDWORD written, LPOVERLAPPED overlapped) {
  if (written != nullptr) *written = 0;
  if (overlapped != nullptr) return zwin::fail(ERROR_INVALID_PARAMETER);
  auto file = zwin::kernel_object_as<FileObject>(handle, ZWIN_KIND_FILE);
  return file != nullptr && file->write(buffer, bytes, written);
}

DWORD SetFilePointer(HANDLE handle, LONG distance, PLONG high, DWORD method) {
  auto file = zwin::kernel_object_as<FileObject>(handle, ZWIN_KIND_FILE);
  if (file == nullptr) return INVALID_SET_FILE_POINTER;
  int64_t move = high != nullptr ? static_cast<int64_t>((uint64_t(uint32_t(*high)) << 32) | uint32_t(distance)) : distance;
  std::optional<int64_t> target = file->position_after(move, method);
  if (!target) return INVALID_SET_FILE_POINTER;
  if (high == nullptr && *target > int64_t{0xFFFFFFFE}) return zwin::fail(ERROR_INVALID_PARAMETER), INVALID_SET_FILE_POINTER;
  if (!file->move_to(*target)) return INVALID_SET_FILE_POINTER;
  if (high != nullptr) *high = static_cast<LONG>(*target >> 32);
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(*target);
}

DWORD GetFileSize(HANDLE handle, LPDWORD high) {
  auto file = zwin::kernel_object_as<FileObject>(handle, ZWIN_KIND_FILE);
  if (file == nullptr) return INVALID_FILE_SIZE;
  std::optional<int64_t> size = file->size();
  if (!size) return INVALID_FILE_SIZE;
  if (high != nullptr) *high = static_cast<DWORD>(*size >> 32);
  SetLastError(NO_ERROR);
  return static_cast<DWORD>(*size);
}

}  // extern "C"

namespace zwin {
namespace {

FileState state_of(const struct stat& st) {
  FileState state;
  state.device = st.st_dev;
  state.inode = st.st_ino;
  state.size = static_cast<uint64_t>(st.st_size);
  state.changed_seconds = st.st_mtim.tv_sec;
  state.changed_nanoseconds = st.st_mtim.tv_nsec;
  return state;
}

}  // namespace

bool file_state(HANDLE handle, FileState* state) {
  auto file = kernel_object_as<FileObject>(handle, ZWIN_KIND_FILE);
  struct stat st {};
  if (file == nullptr || ::fstat(file->fd(), &st) != 0) return false;
  *state = state_of(st);
  return true;
}

bool read_file_at(HANDLE handle, uint64_t offset, void* buffer, DWORD bytes, DWORD* done) {
  if (done != nullptr) *done = 0;
  auto file = kernel_object_as<FileObject>(handle, ZWIN_KIND_FILE);
  return file != nullptr && file->read(buffer, bytes, done, offset);
}

bool write_file_at(HANDLE handle, uint64_t offset, const void* buffer, DWORD bytes, DWORD* done) {
  if (done != nullptr) *done = 0;
  auto file = kernel_object_as<FileObject>(handle, ZWIN_KIND_FILE);
  return file != nullptr && file->write(buffer, bytes, done, offset);
}

bool stamp_file(HANDLE handle, FileState* state) {
  auto file = kernel_object_as<FileObject>(handle, ZWIN_KIND_FILE);
  if (file == nullptr) return false;
  struct timespec times[2] = {{0, UTIME_OMIT}, {}};
  struct stat st {};
  if (::clock_gettime(CLOCK_REALTIME, &times[1]) != 0 || ::futimens(file->fd(), times) != 0 ||
      ::fstat(file->fd(), &st) != 0) {
    return false;
  }
  if (st.st_mtim.tv_sec != times[1].tv_sec || st.st_mtim.tv_nsec != times[1].tv_nsec) return false;
  *state = state_of(st);
  return true;
}

}  // namespace zwin
