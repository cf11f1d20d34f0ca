#include "page_file.h"

#include <cerrno>

#include "win/error.h"
#include "win/file_replacement.h"

bool WritePageFile(const std::string& path, const std::function<bool(const std::string& temporary)>& write) {
  zwin::FileReplacement replacement(path.c_str());
  if (!replacement.ok()) return false;
  errno = 0;
  // A writer of the C library leaves why in errno, as ENOSPC on a full disk.
  if (!write(replacement.temporary())) return zwin::fail_errno(errno != 0 ? errno : EIO);
  return replacement.Commit();
}
