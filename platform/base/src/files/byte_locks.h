#pragma once
// Open-file-description locks on bytes of a file, which the platform keeps
// far past any data as marks other processes see: they go with the open
// that took them, and hold between processes and their threads alike.

#include <fcntl.h>

namespace zwin::files {

inline struct flock byte_range(short type, off_t start, off_t length = 1) {
  struct flock lock {};
  lock.l_type = type;
  lock.l_whence = SEEK_SET;
  lock.l_start = start;
  lock.l_len = length;
  return lock;
}

// Takes (F_RDLCK, F_WRLCK) or lets go (F_UNLCK) of the bytes without
// waiting; whether that was done.
inline bool lock_bytes(int fd, short type, off_t start, off_t length = 1) {
  struct flock lock = byte_range(type, start, length);
  return ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Whether another open holds a lock on any of the bytes; false where the
// file system keeps no such locks.
inline bool bytes_locked_elsewhere(int fd, off_t start, off_t length = 1) {
  struct flock lock = byte_range(F_WRLCK, start, length);
  return ::fcntl(fd, F_OFD_GETLK, &lock) == 0 && lock.l_type != F_UNLCK;
}

}  // namespace zwin::files
