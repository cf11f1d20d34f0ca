// Whole-file operations: delete, rename, copy, make folders, attributes.

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

#include "file_object.h"
#include "rename_no_replace.h"
#include "win/error.h"
#include "win/file.h"
#include "win/path.h"

namespace zwin {
namespace {

// Deletes, moves and copies files, makes folders and reads attributes, setting the last error when
// something fails. The entry points turn Windows names into native paths through native_of before
// they touch the disk. A delete or move works under a DeleteCheck, while a copy takes a share
// claim on its source. A move is a rename first, and becomes copy_file followed by an unlink only
// when the two names lie on different file systems. Operations that may change a folder's names
// then report them through note_folder_entry.
bool read_only(const struct stat& st) { return (st.st_mode & 0222) == 0; }

// Native path, or the failure for a null name.
bool native_of(LPCSTR name, std::string* native) {
  if (name == nullptr || *name == '\0') return fail(ERROR_PATH_NOT_FOUND);
  *native = native_path(name);
  return true;
}

// A rename that never replaces: ERROR_ALREADY_EXISTS when `to` exists.
bool rename_no_replace(const std::string& from, const std::string& to) {
  // The helper returns its error as a value; putting it in errno lets move_file and copy_file read
  // a failure here as they do after a plain rename.
  const int error = files::rename_no_replace(from, to);
  errno = error;
  return error == 0;
}

// Null offsets make copy_file_range use and advance both descriptors' own offsets, so the read and
// write loop below goes on from wherever the kernel's copy stopped.
bool copy_bytes(int from, int to) {
  for (;;) {
    ssize_t n = ::copy_file_range(from, nullptr, to, nullptr, 1 << 30, 0);
    if (n == 0) return true;
    if (n > 0) continue;
    if (errno == EINTR) continue;
    // These errors mean the kernel cannot copy between this pair of files, so the buffer loop
    // takes over; another error ends the copy.
    if (errno != EXDEV && errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    break;
  }
  char buffer[65536];
  for (;;) {
    ssize_t n = ::read(from, buffer, sizeof buffer);
    if (n == 0) return true;
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    // A write may take fewer bytes than asked, so the rest is offered again from where it stopped.
    for (ssize_t done = 0; done < n;) {
      ssize_t put = ::write(to, buffer + done, static_cast<size_t>(n - done));
      if (put < 0 && errno == EINTR) continue;
      if (put <= 0) return false;
      done += put;
    }
  }
}

// Copies `from` to a temporary file beside `to` and renames it into place.
BOOL copy_file(const std::string& from, const std::string& to, bool fail_if_exists) {
  int source = ::open(from.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);  // a FIFO must not wait
  if (source < 0) return fail_errno(errno, from.c_str());
  struct stat st;
  // A folder can be opened for reading too, so the kind is checked here before any bytes are
  // copied.
  if (::fstat(source, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(source);
    return fail(ERROR_ACCESS_DENIED);
  }
  // Sharing only reading makes an open writer of the source refuse the copy, while other readers
  // that share reading do not.
  std::optional<ShareClaim> reading = claim_share(FileId{st.st_dev, st.st_ino}, GENERIC_READ, FILE_SHARE_READ, source);
  if (!reading) {
    ::close(source);
    return fail(ERROR_SHARING_VIOLATION);
  }
  struct stat existing;
  // An existing target is judged before any bytes move. fail_if_exists comes first, so a read-only
  // target then gives ERROR_FILE_EXISTS, not ERROR_ACCESS_DENIED.
  if (::stat(to.c_str(), &existing) == 0) {
    DWORD error = 0;
    if (fail_if_exists) {
      error = ERROR_FILE_EXISTS;
    } else if (S_ISDIR(existing.st_mode) || read_only(existing)) {
      error = ERROR_ACCESS_DENIED;
    } else if (!claim_share(FileId{existing.st_dev, existing.st_ino}, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE)) {
      error = ERROR_SHARING_VIOLATION;
    }
    if (error != 0) {
      ::close(source);
      return fail(error);
    }
  }
  size_t slash = to.rfind('/');
  // The temporary file shares the target's folder so that the final rename stays on one file
  // system: "/a/b.txt" gives "/a/.zwcopy-XXXXXX", whose X's mkostemp fills in.
  std::string temp = (slash == std::string::npos ? std::string(".") : to.substr(0, slash)) + "/.zwcopy-XXXXXX";
  int target = ::mkostemp(temp.data(), O_CLOEXEC);
  if (target < 0) {
    int error = errno;
    ::close(source);
    return fail_errno(error, to.c_str());
  }
  bool ok = copy_bytes(source, target);
  // Kept now, because the calls that follow may overwrite errno.
  int error = errno;
  if (ok) {
    // mkostemp makes the file with mode 0600, so the source's times and permission bits are put on
    // it before it gets its final name.
    const struct timespec times[2] = {st.st_atim, st.st_mtim};
    ::futimens(target, times);
    ::fchmod(target, st.st_mode & 07777);
  }
  // The close stands first so that it runs even after a failed copy; a late write error may show
  // only here.
  ok = ::close(target) == 0 && ok;
  ::close(source);
  if (ok) {
    // The target may have appeared since the stat above, so with fail_if_exists the rename itself
    // must refuse to replace.
    ok = fail_if_exists ? rename_no_replace(temp, to) : ::rename(temp.c_str(), to.c_str()) == 0;
    if (!ok) error = errno;
  } else if (error == 0) {
    error = EIO;
  }
  if (!ok) {
    ::unlink(temp.c_str());
    return error == EEXIST ? fail(ERROR_FILE_EXISTS) : fail_errno(error, to.c_str());
  }
  return TRUE;
}

}  // namespace

// The folder test comes first, so a folder without write bits is still only a directory. For
// files, mode 0444 gives READONLY and 0644 gives NORMAL.
DWORD attributes_of(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return FILE_ATTRIBUTE_DIRECTORY;
  return read_only(st) ? FILE_ATTRIBUTE_READONLY : FILE_ATTRIBUTE_NORMAL;
}

FILETIME filetime_of(const struct timespec& time) {
  constexpr int64_t kSecondsFrom1601To1970 = 11644473600;
  // One second and 250 ns after 1970 becomes 11644473601 * 10,000,000 + 2 = 116444736010000002
  // units; the remaining 50 ns are dropped.
  uint64_t units = static_cast<uint64_t>((int64_t{time.tv_sec} + kSecondsFrom1601To1970) * 10'000'000 + time.tv_nsec / 100);
  return FILETIME{static_cast<DWORD>(units), static_cast<DWORD>(units >> 32)};
}

}  // namespace zwin

extern "C" {

BOOL DeleteFileA(LPCSTR name) {
  std::string native;
  if (!zwin::native_of(name, &native)) return FALSE;
  struct stat st;
  if (::lstat(native.c_str(), &st) != 0) return zwin::fail_errno(errno, native.c_str());
  // lstat describes a link itself, so a link is removed without regard to the file it leads to,
  // and only regular files are refused as read-only.
  if (S_ISDIR(st.st_mode) || (S_ISREG(st.st_mode) && zwin::read_only(st))) return zwin::fail(ERROR_ACCESS_DENIED);
  // Lives until the function returns, so the unlink happens while the check still holds.
  const zwin::DeleteCheck check(native, zwin::FileId{st.st_dev, st.st_ino});
  if (!check.allowed()) return zwin::fail(ERROR_SHARING_VIOLATION);
  if (::unlink(native.c_str()) != 0) return zwin::fail_errno(errno, native.c_str());
  zwin::note_folder_entry(native);
  return TRUE;
}

namespace {

BOOL move_file(const std::string& from, std::string to, LPCSTR new_name, bool replace, bool copy_allowed) {
  struct stat st;
  if (::lstat(from.c_str(), &st) != 0) return zwin::fail_errno(errno, from.c_str());
  std::optional<zwin::DeleteCheck> check(std::in_place, from, zwin::FileId{st.st_dev, st.st_ino});
  if (!check->allowed()) return zwin::fail(ERROR_SHARING_VIOLATION);
  if (to == from) {
    // The new name differs only in case: it matched the file itself.
    std::string spelled(new_name);
    size_t cut = spelled.find_last_of("\\/:");
    size_t slash = from.rfind('/');
    // Keeps the folder of `from` and takes only the last part as the caller spelled it:
    // "/data/readme.txt" with "D:\README.TXT" becomes "/data/README.TXT".
    to = from.substr(0, slash + 1) + spelled.substr(cut == std::string::npos ? 0 : cut + 1);
    if (to == from) return TRUE;
    return ::rename(from.c_str(), to.c_str()) == 0 ? TRUE : zwin::fail_errno(errno, to.c_str());
  }
  if (replace) {
    if (::rename(from.c_str(), to.c_str()) == 0) return TRUE;
  } else if (zwin::rename_no_replace(from, to)) {
    return TRUE;
  }
  const int error = errno;
  // The check can hold the source's gate, and copy_file's claim on the same file would wait at it
  // without end.
  check.reset();  // the copy below takes claims of its own
  errno = error;
  if (errno == EEXIST) return zwin::fail(ERROR_ALREADY_EXISTS);
  if (errno == EXDEV && !copy_allowed) return zwin::fail(ERROR_NOT_SAME_DEVICE);
  // Only a regular file is carried across file systems; a folder or link fails with the rename's
  // own error.
  if (errno != EXDEV || !S_ISREG(st.st_mode)) return zwin::fail_errno(errno, to.c_str());
  // Another file system: copy, then remove the original.
  if (!zwin::copy_file(from, to, !replace)) {
    // copy_file reports an existing target in CopyFileA's terms, while a move answers
    // ERROR_ALREADY_EXISTS.
    return GetLastError() == ERROR_FILE_EXISTS ? zwin::fail(ERROR_ALREADY_EXISTS) : FALSE;
  }
  return ::unlink(from.c_str()) == 0 ? TRUE : zwin::fail_errno(errno, from.c_str());
}

// The move, and the path layer told of both names.
BOOL move_and_note(LPCSTR existing, LPCSTR new_name, bool replace, bool copy_allowed) {
  std::string from, to;
  if (!zwin::native_of(existing, &from) || !zwin::native_of(new_name, &to)) return FALSE;
  // Both names are noted below whether or not the move succeeded.
  const BOOL moved = move_file(from, to, new_name, replace, copy_allowed);
  // A new spelling of the same file leaves `from` gone, which makes the
  // folder be read again.
  zwin::note_folder_entry(from);
  zwin::note_folder_entry(to);
  return moved;
}

}  // namespace

BOOL MoveFileA(LPCSTR existing, LPCSTR new_name) { return move_and_note(existing, new_name, false, true); }

// Without MOVEFILE_COPY_ALLOWED, a move to another file system fails with ERROR_NOT_SAME_DEVICE.
BOOL MoveFileExA(LPCSTR existing, LPCSTR new_name, DWORD flags) {
  return move_and_note(existing, new_name, (flags & MOVEFILE_REPLACE_EXISTING) != 0,
                       (flags & MOVEFILE_COPY_ALLOWED) != 0);
}

BOOL CopyFileA(LPCSTR existing, LPCSTR new_name, BOOL fail_if_exists) {
  std::string from, to;
  if (!zwin::native_of(existing, &from) || !zwin::native_of(new_name, &to)) return FALSE;
  if (from == to) return zwin::fail(ERROR_SHARING_VIOLATION);  // a file cannot be copied onto itself
  const BOOL copied = zwin::copy_file(from, to, fail_if_exists != FALSE);
  zwin::note_folder_entry(to);
  return copied;
}

BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES) {
  std::string native;
  if (!zwin::native_of(name, &native)) return FALSE;
  if (::mkdir(native.c_str(), 0777) == 0) {
    zwin::note_folder_entry(native);
    return TRUE;
  }
  if (errno == EEXIST) return zwin::fail(ERROR_ALREADY_EXISTS);
  // For mkdir, ENOENT means a missing parent folder, hence the path error.
  return zwin::fail(errno == ENOENT ? ERROR_PATH_NOT_FOUND : zwin::error_from_errno(errno));
}

DWORD GetFileAttributesA(LPCSTR name) {
  std::string native;
  if (!zwin::native_of(name, &native)) return INVALID_FILE_ATTRIBUTES;
  struct stat st;
  // stat follows links, so the answer describes the file a link leads to.
  if (::stat(native.c_str(), &st) != 0) return zwin::fail_errno(errno, native.c_str()), INVALID_FILE_ATTRIBUTES;
  return zwin::attributes_of(st);
}

}  // extern "C"
