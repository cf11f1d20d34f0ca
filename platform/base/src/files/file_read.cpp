// Checked, bounded reads of whole files.

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "checked_open.h"
#include "win/file_read.h"

namespace zwin::files {
namespace {

// Reads a file whole into a string, up to a size the caller sets, and tells failures apart by
// kind. open_checked opens the file and refuses what is not regular or already too large;
// read_bounded then enforces the limit again on the bytes that really arrive.
FileCheck open_fault(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR: return {FileFault::kNotFound, error};
    case EACCES:
    case EPERM: return {FileFault::kDenied, error};
    default: return {FileFault::kNotOpened, error};
  }
}

FileFault kind_fault(mode_t mode) {
  if (S_ISREG(mode)) return FileFault::kNone;
  if (S_ISDIR(mode)) return FileFault::kFolder;
  if (S_ISFIFO(mode)) return FileFault::kFifo;
  if (S_ISSOCK(mode)) return FileFault::kSocket;
  return FileFault::kDevice;
}

}  // namespace

// The kind and size come from the open descriptor, not the path, so they describe the very file
// that will be read. A size equal to `most` passes.
FileCheck open_checked(const std::string& native, uint64_t most, Fd* fd, struct stat* st) {
  // Without blocking: the open of a FIFO would wait for a writer.
  fd->reset(::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  if (!fd->ok()) return open_fault(errno);
  if (::fstat(fd->get(), st) != 0) return {FileFault::kNotOpened, errno};
  if (const FileFault fault = kind_fault(st->st_mode); fault != FileFault::kNone) return {fault};
  const auto size = static_cast<uint64_t>(st->st_size);
  if (size > most) return {FileFault::kTooLarge, 0, size};
  return {FileFault::kNone, 0, size};
}

// Appends to `out` and counts only what it added itself; after a fault, the chunks already
// appended stay there.
FileCheck read_bounded(int fd, uint64_t most, std::string* out) {
  const size_t start = out->size();
  char chunk[16384];
  for (;;) {
    const uint64_t got = out->size() - start;
    // One byte past the bound tells a file that grew.
    const size_t want = static_cast<size_t>(std::min<uint64_t>(sizeof chunk, most - std::min(most, got) + 1));
    const ssize_t n = ::read(fd, chunk, want);
    if (n == 0) return {FileFault::kNone, 0, got};
    if (n < 0) {
      if (errno == EINTR) continue;
      return {FileFault::kNotRead, errno, got};
    }
    if (got + static_cast<uint64_t>(n) > most) return {FileFault::kTooLarge, 0, got + static_cast<uint64_t>(n)};
    out->append(chunk, static_cast<size_t>(n));
  }
}

}  // namespace zwin::files

namespace zwin {

FileCheck check_file_to_read(const std::string& native, uint64_t most) {
  files::Fd fd;
  struct stat st {};
  return files::open_checked(native, most, &fd, &st);
}

FileCheck read_file_checked(const std::string& native, uint64_t most, std::string* bytes) {
  bytes->clear();
  files::Fd fd;
  struct stat st {};
  FileCheck check = files::open_checked(native, most, &fd, &st);
  if (!check.ok()) return check;
  // The size is only a hint for the allocation, since the file may change before it is read.
  bytes->reserve(static_cast<size_t>(check.size));
  check = files::read_bounded(fd.get(), most, bytes);
  // A caller gets the whole file or an empty string, not a part.
  if (!check.ok()) bytes->clear();
  return check;
}

}  // namespace zwin
