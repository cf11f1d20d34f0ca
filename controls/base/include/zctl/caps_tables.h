#pragma once
// The value-name tables of the property browser's lists: one table per list
// kind, each entry a capability bit (or 0) and the name shown for it.

#include <span>

#include "windows.h"

namespace zctl {

struct CapsEntry {
  DWORD value;
  const char* name;
};

// Kind 0 paper size, 1 resolution, 5 compression, 6 colour mode, 7 scan
// mode, 8 paper source, 9 paper destination, 10 scan direction, 11 density,
// 12 contrast, 13 dither; an empty span for a kind without a table (2, 3, 4
// and above 13).
std::span<const CapsEntry> CapsTable(int kind);

}  // namespace zctl
