#pragma once
// The format rule and the width rule that the copy, the direct transfer
// and the move apply.

#include "win/types.h"
#include "zerr.h"

namespace imglib::copy {

// Whether a compression format can hold `bits` per sample and `samples`:
// 0, -147 or -148.
ZERR check_format(DWORD format, DWORD bits, DWORD samples);

// Formats whose lines are stored as they are, not coded.
constexpr bool is_uncoded(DWORD format) { return format == 0x10 || format == 0x4000 || format == 0x400; }
constexpr bool is_bitonal_coded(DWORD format) {
  return format == 0x1 || format == 0x2 || format == 0x4 || format == 0x8 || format == 0x100 || format == 0x200;
}

struct WidthDecision {
  bool stays = true;
  DWORD width = 0;
};

// The destination width for a source `width`: alignment from the copy
// options, or from the destination's format flags when the options name
// none; rounded up with option 0x400, else down.
WidthDecision width_rule(DWORD width, DWORD options, DWORD dest_flags);

}  // namespace imglib::copy
