/*
 * Decides by format whether a depth can be held, naming the first value that doesn't fit.
 */
#include "copy/copy_rules.h"
#include "core/status.h"
#include "ipl/formats.h"

namespace imglib::copy {

ZERR check_format(DWORD format, DWORD bits, DWORD samples) {
  switch (format) {
    case ZGCOMPG31D:
    case ZGCOMPG32D:
    case ZGCOMPTIFF2:
    case ZGCOMPG4:
    case ZGCOMPG4RAW:
    case ZGCOMPREE:
      // Bits are tested first here, so 8 bits with 3 samples gives kBadBits; the groups below test
      // samples first.
      if (bits != 1) return kBadBits;
      if (samples != 1) return kBadSamples;
      return ZERR_OK;
    case ZGCOMPRAW:
    case ZGCOMPPACKBYTES:
    case ZGCOMPPACKDIB:
      if (samples != 1 && samples != 3) return kBadSamples;
      if (bits != 1 && bits != 8) return kBadBits;
      return ZERR_OK;
    case ZGCOMPJPEG:
      if (samples != 1 && samples != 3) return kBadSamples;
      if (bits != 8) return kBadBits;
      return ZERR_OK;
    default:
      // A format not listed passes with any depth.
      return ZERR_OK;
  }
}

}  // namespace imglib::copy
