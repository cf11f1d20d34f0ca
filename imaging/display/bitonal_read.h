#pragma once
// What the bitonal road reads of the settings, and the page it draws from.

#include "display/run_band.h"
#include "display/run_page.h"
#include "ipl/context.h"

namespace imglib::display {

struct BitonalView {
  BandRequest request;  // all but the rectangle and the fill direction
  LONG rotation = 1;
};

// Reads the actual ratios, rotation, gray mode and emphasis of the settings
// (the ratios exchanged for a quarter turn).
ZERR read_view(HIPLSETTINGS settings, BitonalView& view);

// The run lines of an image as the rotation shows them: the image's own for
// no turn or a half turn, a turned copy for a quarter turn. The image is
// first converted to run lines. -7 for an image without lines.
ZERR page_for_view(HIPLIMAGE image, LONG rotation, RunPage& page);

}  // namespace imglib::display
