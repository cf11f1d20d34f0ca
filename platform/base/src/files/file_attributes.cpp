// Extended attributes handed from an old file to its replacement, and the
// permissions of a new file.

#include "file_attributes.h"

#include <endian.h>
#include <sys/xattr.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string_view>
#include <vector>

#include "temporary_files.h"

namespace zwin::files {
namespace {

// Reads what a size-asking call gives: `call(buffer, size)` answers the
// length, or -1 with errno. Grows the buffer while the answer outgrows it.
// False, with errno set, on a failure.
bool read_sized(const std::function<ssize_t(char*, size_t)>& call, std::string* out) {
  for (int tries = 0; tries < 8; ++tries) {
    const ssize_t wanted = call(nullptr, 0);
    if (wanted < 0) return false;
    out->assign(static_cast<size_t>(wanted), '\0');
    const ssize_t got = wanted == 0 ? 0 : call(out->data(), out->size());
    if (got >= 0) {
      out->resize(static_cast<size_t>(got));
      return true;
    }
    if (errno != ERANGE) return false;  // it grew between the two calls
  }
  errno = ERANGE;
  return false;
}

// The names of a file's attributes; none where the file system keeps none.
bool names_of(const std::function<ssize_t(char*, size_t)>& list, std::vector<std::string>* names) {
  std::string all;
  if (!read_sized(list, &all)) {
    if (errno != ENOTSUP) return false;
    all.clear();
  }
  for (size_t at = 0; at < all.size();) {
    const size_t end = all.find('\0', at);
    const size_t stop = end == std::string::npos ? all.size() : end;
    if (stop > at) names->emplace_back(all, at, stop - at);
    at = stop + 1;
  }
  return true;
}

bool system_label(std::string_view name) { return name.starts_with("security."); }

bool listed(const std::vector<std::string>& names, const std::string& name) {
  return std::find(names.begin(), names.end(), name) != names.end();
}

// Takes off `to` what it has of its own: the ACL its folder gave it at its
// creation, or any other attribute the old file lacks.
int remove_others(int to, const std::vector<std::string>& keep) {
  std::vector<std::string> own;
  if (!names_of([to](char* b, size_t n) { return ::flistxattr(to, b, n); }, &own)) return errno;
  for (const std::string& name : own) {
    if (name == kReplacementMark || system_label(name) || listed(keep, name)) continue;
    if (::fremovexattr(to, name.c_str()) != 0 && errno != ENODATA) return errno;
  }
  return 0;
}

// The three permissions of a default ACL that a create's mode limits: the
// owner's, the mask's (the owning group's without a mask) and others'.
// False when the value is no ACL.
bool default_acl_permissions(std::string_view acl, mode_t* mode) {
  constexpr uint32_t kVersion = 2;
  constexpr uint16_t kUserObj = 0x01, kGroupObj = 0x04, kMask = 0x10, kOther = 0x20;
  uint32_t version;
  if (acl.size() < sizeof version || (acl.size() - sizeof version) % 8 != 0) return false;
  std::memcpy(&version, acl.data(), sizeof version);
  if (le32toh(version) != kVersion) return false;
  int user = -1, group = -1, mask = -1, other = -1;
  for (size_t at = sizeof version; at < acl.size(); at += 8) {
    uint16_t tag, perm;
    std::memcpy(&tag, acl.data() + at, sizeof tag);
    std::memcpy(&perm, acl.data() + at + 2, sizeof perm);
    const int bits = le16toh(perm) & 7;
    switch (le16toh(tag)) {
      case kUserObj: user = bits; break;
      case kGroupObj: group = bits; break;
      case kMask: mask = bits; break;
      case kOther: other = bits; break;
      default: break;
    }
  }
  if (user < 0 || group < 0 || other < 0) return false;
  *mode = static_cast<mode_t>((user << 6) | ((mask >= 0 ? mask : group) << 3) | other);
  return true;
}

// 0666 less the umask, read without changing it, which other threads may
// be creating files under.
mode_t umask_mode() {
  mode_t mask = 022;
  if (FILE* status = std::fopen("/proc/self/status", "re")) {
    char line[256];
    unsigned value = 0;
    while (std::fgets(line, sizeof line, status) != nullptr) {
      if (std::sscanf(line, "Umask: %o", &value) == 1) {
        mask = static_cast<mode_t>(value);
        break;
      }
    }
    std::fclose(status);
  }
  return 0666 & ~mask;
}

}  // namespace

int copy_attributes(const std::string& from, int to) {
  std::vector<std::string> names;
  if (!names_of([&from](char* b, size_t n) { return ::llistxattr(from.c_str(), b, n); }, &names)) return errno;
  if (const int error = remove_others(to, names); error != 0) return error;
  for (const std::string& name : names) {
    if (name == kReplacementMark) continue;
    std::string value;
    const bool copied =
        read_sized([&](char* b, size_t n) { return ::lgetxattr(from.c_str(), name.c_str(), b, n); }, &value) &&
        ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0;
    if (!copied && errno != ENODATA && !system_label(name)) return errno;
  }
  return 0;
}

mode_t new_file_mode(const std::string& dir) {
  std::string acl;
  mode_t mode;
  const bool inherits =
      read_sized([&dir](char* b, size_t n) { return ::getxattr(dir.c_str(), "system.posix_acl_default", b, n); },
                 &acl) &&
      default_acl_permissions(acl, &mode);
  return inherits ? mode & 0666 : umask_mode();
}

}  // namespace zwin::files
