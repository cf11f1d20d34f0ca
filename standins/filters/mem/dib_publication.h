#pragma once
// An image shown to other processes: its lines as a packed DIB in a named
// mapping that only its owner can open (DibMap's layout). Publishing again
// replaces the mapping; withdrawing closes it.

#include "ipl/image.h"
#include "win/types.h"
#include "zerr.h"

namespace zflt::mem {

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
