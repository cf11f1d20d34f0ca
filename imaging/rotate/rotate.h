#pragma once
// Turning images by quarter turns, inside the library (the exports are in
// ipl/rotate.h).

#include "core/image_object.h"

namespace imglib::rotate {

// `source` turned a quarter clockwise into `destination` (which may be the
// source itself).
ZERR quarter_turn(IPLImage& source, IPLImage& destination);

// The image turned upside down in place.
ZERR half_turn(IPLImage& image);

// IPLImageRotate on live images.
ZERR rotate_image(IPLImage& source, IPLImage& destination, DWORD code);

// The header of a turned image: `source`'s properties with width and height
// and the two resolutions exchanged, in `format`.
void turned_header(const IPLImage& source, IPLImage& out, DWORD format);

// The source's lines turned a quarter clockwise, as new storage of `shape`
// (the turned size): run-transition lines from run-transition lines, rows
// of a packed bitmap from a packed bitmap.
ZERR quarter_turn_runs(const IPLImage& source, const LineShape& shape, ImageLines& out);
ZERR quarter_turn_bitmap(const IPLImage& source, const LineShape& shape, ImageLines& out);

}  // namespace imglib::rotate
