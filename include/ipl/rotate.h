#pragma once
// Turning images by quarter turns. Quarter-turn codes (also the values of the
// image property uRotation): 1 no turn, 2 one quarter turn clockwise, 4 a
// half turn, 8 three quarter turns clockwise.
//
// A clockwise quarter turn of a W x H image gives an H x W image in which
// source pixel (x, y) lands at (H - 1 - y, x): source column x becomes line
// x, and source line 0 the right-most column. Bitonal images are turned as
// run-transition lines without expanding them to pixels (the result is
// ZGCOMPREE); 8-bit and 24-bit images as packed bitmaps (ZGCOMPPACKDIB). The
// result keeps the source's palette, and its resolutions are the source's
// exchanged.

#include "ipl/context.h"
#include "win/types.h"
#include "zerr.h"

// IPLImageRotate: turns `source` by `code` into `destination`.
//   2  a quarter turn (as IPLImageRotate90);
//   4  a half turn, in place only: `destination` must be `source` (-16
//      otherwise); every line is mirrored and the order of lines reversed;
//   8  a quarter turn into `destination`, then a half turn of it in place.
// -139 when the two images' dwCmpFmt differ (nothing is touched), -32398 for
// code 1 or any other value; other statuses as IPLImageRotate90. `elapsed`,
// when not null, gets the milliseconds spent.
ZEXPORT ZERR WINAPI IPLImageRotate(HIPLIMAGE source, HIPLIMAGE destination, DWORD code, DWORD* elapsed);

// IPLImageRotate90: a clockwise quarter turn of `source` into `destination`,
// which may be `source` itself (it then takes over the turned image whole).
// A bitonal source is first turned into run-transition lines in place; lines
// it never stored read as white. A different destination must be without
// lines (-8) and takes the turned size, pixel layout, format and lines.
// -16 for a bad handle, -7 for a source without lines or a multi-bit source
// that is not a packed bitmap, -95 / -22 when the turned lines cannot be
// held (a side above 65535 for run-transition lines, or a line too long for
// a chunk of the line storage), -9 when memory is short. On failure the
// destination is unchanged.
ZEXPORT ZERR WINAPI IPLImageRotate90(HIPLIMAGE source, HIPLIMAGE destination, DWORD* elapsed);
