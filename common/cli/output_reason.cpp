// Why an output could not be written. An object of its own in the library,
// so a library that only tells the reason (an applet's box) takes nothing
// else of the command-line manners.

#include <cerrno>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "command_line.h"
#include "win/path.h"
#include "windows.h"

namespace zvcli {

namespace {

// The folder a native path is in: "." for a bare name.
std::string folder_of(const std::string& path) {
  std::string trimmed = path;
  while (trimmed.size() > 1 && trimmed.back() == '/') trimmed.pop_back();
  const size_t slash = trimmed.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : trimmed.substr(0, slash);
}

// What stands at the name or above it that no writer gets past; empty when
// nothing does.
std::string what_stands_in_the_way(const std::string& native) {
  struct stat st {};
  const bool exists = ::stat(native.c_str(), &st) == 0;
  if (exists && S_ISDIR(st.st_mode)) return "is a folder";
  if (exists && !S_ISREG(st.st_mode)) return "is not a regular file";
  // The nearest entry above the name that exists.
  std::string folder = folder_of(native);
  bool missing = false;
  while (::stat(folder.c_str(), &st) != 0 && folder != "/" && folder != ".") {
    missing = true;
    folder = folder_of(folder);
  }
  if (!S_ISDIR(st.st_mode)) return folder + " is not a folder";
  if (missing) return "no such folder";
  // A file is made in its folder and takes its name there, so both must
  // be writable.
  for (const std::string& path : {folder, native}) {
    if (path == native && !exists) continue;
    if (::faccessat(AT_FDCWD, path.c_str(), W_OK | (path == folder ? X_OK : 0), AT_EACCESS) != 0) {
      if (errno == EROFS) return "read-only file system";
      if (errno == EACCES || errno == EPERM) return "permission denied";
    }
  }
  struct statvfs disk {};
  if (::statvfs(folder.c_str(), &disk) == 0 && disk.f_blocks > 0 && disk.f_bavail == 0) return "disk full";
  return {};
}

// The words of a last error a writer leaves when it fails part way.
std::string words_of(DWORD error) {
  switch (error) {
    case ERROR_DISK_FULL: return "disk full";
    case ERROR_ACCESS_DENIED: return "permission denied";
    case ERROR_PATH_NOT_FOUND: return "no such folder";
    case ERROR_FILENAME_EXCED_RANGE: return "name too long";
    case ERROR_INVALID_NAME: return "not a valid file name";
    case ERROR_TOO_MANY_OPEN_FILES: return "too many open files";
    case ERROR_NOT_ENOUGH_MEMORY: return "out of memory";
    case ERROR_SHARING_VIOLATION: return "in use by another program";
    default: return {};
  }
}

}  // namespace

std::string why_not_written(const std::string& native) {
  const DWORD error = GetLastError();
  std::string reason = what_stands_in_the_way(native);
  if (reason.empty()) reason = words_of(error);
  return reason.empty() ? "cannot be written" : reason;
}

}  // namespace zvcli
