/*
 * Checks a copy's width against the multiple of 8, 16 or 32 that the options or else the
 * destination's flags ask for, and offers another width when it does not fit.
 */
#include "copy/copy_rules.h"
#include "ipl/copy.h"

namespace imglib::copy {

WidthDecision width_rule(DWORD width, DWORD options, DWORD dest_flags) {
  constexpr DWORD kAlign = IPL_COPY_WIDTH8 | IPL_COPY_WIDTH16 | IPL_COPY_WIDTH32;
  if ((options & kAlign) == 0) {
    // A destination that needs aligned widths says so in its flags.
    if (dest_flags & 0x800000) {
      options |= IPL_COPY_WIDTH8;
    } else if (dest_flags & 0x10000) {
      options |= IPL_COPY_WIDTH16;
    } else if (dest_flags & 0x20000) {
      options |= IPL_COPY_WIDTH32;
    }
  }
  struct Step {
    DWORD bit, multiple;
  };
  constexpr Step kSteps[] = {{IPL_COPY_WIDTH8, 8}, {IPL_COPY_WIDTH16, 16}, {IPL_COPY_WIDTH32, 32}};
  for (const Step& s : kSteps) {
    if (!(options & s.bit) || width % s.multiple == 0) continue;
    // Width 100 against 16 offers 96, or 112 with IPL_COPY_WIDTH_UP; a width below the multiple
    // rounds down to 0.
    const DWORD down = width - width % s.multiple;
    return {false, (options & IPL_COPY_WIDTH_UP) ? down + s.multiple : down};
  }
  return {true, width};
}

}  // namespace imglib::copy
