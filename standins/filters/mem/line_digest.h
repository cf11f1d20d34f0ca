#pragma once
// A 64-bit digest of an image's lines (their format, size and bytes), by
// which the in-memory filter tells whether the lines of a page it decoded
// from coded data are still those lines: a module that reads a page leaves
// them as they were, one that changes it in place does not.

#include <cstdint>

#include "ipl/image.h"

namespace zflt::mem {

// The digest of `image`'s lines; 0 when the image has no lines to read.
uint64_t line_digest(HIPLIMAGE image);

}  // namespace zflt::mem
