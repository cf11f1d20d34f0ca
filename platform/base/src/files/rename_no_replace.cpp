// The rename that never replaces, and its way on file systems that refuse
// the kernel's flag for it (network and user-space file systems, older
// kernels).

#include "rename_no_replace.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace zwin::files {
namespace {

bool same_file(const std::string& a, const std::string& b) {
  struct stat sa, sb;
  return ::lstat(a.c_str(), &sa) == 0 && ::lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

// The file system has no hard links (or `from` is a folder, which never
// has a second one).
bool links_refused(int error) { return error == EPERM || error == EOPNOTSUPP || error == ENOSYS || error == EMLINK; }

// The new name as a second link, then the old one removed. A network file
// system may answer EEXIST to a link it made when its first answer was
// lost: the name then leads to the file itself.
int link_then_unlink(const std::string& from, const std::string& to) {
  if (::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) != 0 && !(errno == EEXIST && same_file(from, to)))
    return errno;
  if (::unlink(from.c_str()) == 0) return 0;
  const int error = errno;
  ::unlink(to.c_str());  // the link just made: `from` stays the one name
  return error;
}

}  // namespace

int rename_no_replace(const std::string& from, const std::string& to) {
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
  if (errno != EINVAL && errno != ENOSYS) return errno;
  const int error = link_then_unlink(from, to);
  if (!links_refused(error)) return error;
  // Neither the flag nor links (a folder, or a file system of neither):
  // the name is looked for just before the rename.
  struct stat st;
  if (::lstat(to.c_str(), &st) == 0) return EEXIST;
  return ::rename(from.c_str(), to.c_str()) == 0 ? 0 : errno;
}

}  // namespace zwin::files
