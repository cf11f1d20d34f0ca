#pragma once
// The steps of a checked read (win/file_read.h), for the platform's own
// readers that keep the descriptor or its status (the profile cache, the
// registry's copies, the locked rewrite).

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "unique_fd.h"
#include "win/file_read.h"

namespace zwin::files {

// Opens a native path to read without waiting and checks the descriptor:
// a regular file of at most `most` bytes. *fd holds it either way (closed
// on a fault of the open), *st its status once fstat has run.
FileCheck open_checked(const std::string& native, uint64_t most, Fd* fd, struct stat* st);

// Reads an open file to its end into *out (appended), refusing it as too
// large once more than `most` bytes have come.
FileCheck read_bounded(int fd, uint64_t most, std::string* out);

}  // namespace zwin::files
