#pragma once
// Scanner Properties (dialog 1): the rules its combos follow, reachable by
// the suite.

#include "frame/frame.h"

namespace zvdlg {

// A colour mode and the sample settings it stands for (flags of
// dwScanBitsPerSamp, dwScanSampPerPixel, dwfScanColorMode, and
// bScanSampColor).
struct ImageType {
  DWORD mode;
  DWORD bits;
  DWORD samples;
  DWORD colourMode;
  DWORD sampleColour;
};
// The row of a colour mode (1, 2, 4, 8, 16), or null.
const ImageType* image_type(DWORD mode);
// Writes the mode's sample settings; -24 for a mode without a row.
ZERR write_image_type(HANDLE session, DWORD mode);

// The orientations a paper size allows at the resolution code and units:
// the direction capability as it is without landscape; without landscape
// for "Minimum"; else portrait, "Panel" when capable, and landscape when
// the paper's length is at most the width of "Maximum" plus 16.
ZERR allowed_orientations(HANDLE session, DWORD size, DWORD dpi, DWORD units, DWORD* out);
// The paper sizes an orientation allows: every capable size, in landscape
// those whose length is at most the width of "Maximum" plus 16.
ZERR allowed_papers(HANDLE session, DWORD orientation, DWORD dpi, DWORD units, DWORD* out);

}  // namespace zvdlg
