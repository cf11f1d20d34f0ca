#pragma once
// A file read whole, checked before its first byte: the one way the
// platform reads the files it keeps (profiles, the registry's hives) and
// the way a program reads a file it is named to read.
//
// The open never waits (a FIFO without a writer, a device), and the file
// the open gave is checked, not its name: it must be a regular file of at
// most the bytes its reader takes of that kind of file. A file that grows
// past that bound while it is read is refused as well, so no read goes
// beyond the bound.

#include <cstdint>
#include <string>

#include "win/types.h"

namespace zwin {

// What the check of a file to read found.
enum class FileFault {
  kNone,       // a regular file within the bound, read when asked
  kNotFound,   // no such file (or a folder of its path is missing)
  kDenied,     // the file may not be read (its permissions)
  kNotOpened,  // the open failed otherwise (error says why)
  kFolder,     // a folder
  kFifo,       // a FIFO (named pipe)
  kDevice,     // a character or block device
  kSocket,     // a socket
  kTooLarge,   // larger than the bound
  kNotRead,    // a read failed (error says why)
};

struct FileCheck {
  FileFault fault = FileFault::kNone;
  int error = 0;      // the system's error number of a failed open or read
  uint64_t size = 0;  // the file's size, once it is known to be a regular file
  bool ok() const { return fault == FileFault::kNone; }
};

// Opens the file at a native path to read, without waiting, and checks
// what the open gave: a regular file of at most `most` bytes.
WINBASEAPI FileCheck check_file_to_read(const std::string& native, uint64_t most);

// The same check, then the whole file into *bytes (replacing them; empty
// unless the check passed).
WINBASEAPI FileCheck read_file_checked(const std::string& native, uint64_t most, std::string* bytes);

}  // namespace zwin
