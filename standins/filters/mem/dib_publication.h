#pragma once
// An image shown to other processes: its lines as a packed DIB in a named
// mapping that only its owner can open (DibMap's layout). Publishing again
// replaces the mapping; withdrawing closes it.

#include "ipl/image.h"
#include "win/types.h"
#include "zerr.h"

namespace zflt::mem {

// The image's lines (raw: 1, 8 or 24 bits) as a packed DIB, bottom row
// first, in a new movable global block the caller owns.
ZERR make_packed_dib(HIPLIMAGE image, HGLOBAL* out);
// A new image (raw lines) of a packed DIB of 1, 8 or 24 bits in a global
// block; the block stays the caller's. -24 for anything else. A 1-bit DIB
// whose first colour is the darker one has its bits turned, so that a set
// bit of the image is black.
ZERR image_from_dib(HGLOBAL dib, HIPLIMAGE* out);

class DibPublication {
 public:
  DibPublication() = default;
  DibPublication(const DibPublication&) = delete;
  DibPublication& operator=(const DibPublication&) = delete;
  ~DibPublication() { withdraw(); }

  // `image` holds raw lines (1, 8 or 24 bits); `name` is at most 260 bytes.
  ZERR publish(HIPLIMAGE image, const char* name);
  void withdraw();

 private:
  HANDLE mapping_ = 0;
};

}  // namespace zflt::mem
