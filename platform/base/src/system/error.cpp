// The per-thread last error and the mapping of errno values onto it.

#include "win/error.h"

#include <sys/stat.h>

#include <array>
#include <cerrno>
#include <string>
#include <utility>

namespace {

// Keeps one last-error code per thread and turns POSIX failures into Windows codes. fail_errno
// joins the two: it picks a code, stores it with SetLastError and returns FALSE, so a caller can
// return its result directly. ENOENT with a path goes through error_for_missing, which looks at
// the disk to tell a missing file from a missing folder; otherwise the table decides.
thread_local DWORD last_error = 0;

constexpr std::array<std::pair<int, DWORD>, 23> kErrnoTable{{
    {ENOENT, ERROR_FILE_NOT_FOUND},
    {ENOTDIR, ERROR_PATH_NOT_FOUND},
    {ELOOP, ERROR_PATH_NOT_FOUND},
    {EMFILE, ERROR_TOO_MANY_OPEN_FILES},
    {ENFILE, ERROR_TOO_MANY_OPEN_FILES},
    {EACCES, ERROR_ACCESS_DENIED},
    {EPERM, ERROR_ACCESS_DENIED},
    {EROFS, ERROR_ACCESS_DENIED},
    {EISDIR, ERROR_ACCESS_DENIED},
    {ENXIO, ERROR_ACCESS_DENIED},
    {EBADF, ERROR_INVALID_HANDLE},
    {ENOMEM, ERROR_NOT_ENOUGH_MEMORY},
    {EXDEV, ERROR_NOT_SAME_DEVICE},
    {EBUSY, ERROR_SHARING_VIOLATION},
    {ETXTBSY, ERROR_SHARING_VIOLATION},
    {EEXIST, ERROR_FILE_EXISTS},
    {EINVAL, ERROR_INVALID_PARAMETER},
    {ENOSPC, ERROR_DISK_FULL},
    {EFBIG, ERROR_DISK_FULL},
    {EDQUOT, ERROR_DISK_FULL},
    {ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE},
    {ENOTEMPTY, ERROR_DIR_NOT_EMPTY},
    {EFAULT, ERROR_NOACCESS},
}};

}  // namespace

extern "C" {

DWORD GetLastError(void) { return last_error; }

void SetLastError(DWORD error) { last_error = error; }

}  // extern "C"

namespace zwin {

DWORD error_from_errno(int error) {
  for (const auto& [number, windows] : kErrnoTable) {
    if (number == error) return windows;
  }
  // The catch-all for an errno without an entry in the table.
  return ERROR_GEN_FAILURE;
}

DWORD error_for_missing(const char* path) {
  if (path == nullptr) return ERROR_FILE_NOT_FOUND;
  std::string folder(path);
  while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
  size_t slash = folder.rfind('/');
  // A bare name lies in the current folder, so only the file itself can be missing.
  if (slash == std::string::npos) return ERROR_FILE_NOT_FOUND;
  // "/a/b" is cut to "/a", but "/b" keeps its slash: an empty path would make stat fail and
  // wrongly report a missing folder.
  folder.resize(slash == 0 ? 1 : slash);
  struct stat st;
  return ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode) ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
}

BOOL fail_errno(int error, const char* path) {
  SetLastError(error == ENOENT && path != nullptr ? error_for_missing(path) : error_from_errno(error));
  return FALSE;
}

}  // namespace zwin
