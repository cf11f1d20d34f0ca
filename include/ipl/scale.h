#pragma once
// Scaling bitonal images held as run-transition lines, without leaving the
// run form: columns are mapped through a table, lines sampled or merged.

#include "ipl/context.h"
#include "ipl/settings.h"
#include "win/types.h"
#include "zerr.h"

// IPLImageScaleRuns: fills the empty `destination` with `source` scaled by
// the settings' factors: nHorzScaleN source columns become nHorzScaleM, and
// nVertScaleN lines nVertScaleM (each 1 to 255). The output is
// width x M / N by height x M / N (integer division) in run-transition
// lines. With bHorzEmphasis a black run that would vanish keeps one column
// (unless it maps to column 0 at both ends); with bVertEmphasis the source
// lines that fall on one output line are OR-ed together instead of all but
// one being dropped. An output height of 0 gives an image without lines.
// -32378 for a source or output width of 0 or above 32758, or a factor
// outside 1 to 255; -16 for a bad handle; -8 for a destination with lines;
// the statuses of opening the source's lines as the clean-up steps do; the
// settings' and stores' statuses otherwise (the destination then holds the
// lines stored so far).
ZEXPORT ZERR WINAPI IPLImageScaleRuns(HIPLIMAGE source, HIPLIMAGE destination, HIPLSETTINGS settings);
