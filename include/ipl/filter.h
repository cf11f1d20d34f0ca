#pragma once
// Three-line filters of bitonal images: 3 x 3 neighbourhood rules applied to
// the whole page in place, one pass per filter chosen.

#include "ipl/context.h"
#include "win/types.h"
#include "zerr.h"

// The filters, applied in this order when their bit is set (1 is black;
// P the pixel, U D L R its neighbours above, below, left and right, UL UR
// DL DR the diagonals).
enum IPLFilterBit : DWORD {
  IPL_FILTER_SMOOTH = 0x1,        // black when 3 of U D L R are, or P and 2 of them
  IPL_FILTER_ERODE = 0x2,         // black when all nine are
  IPL_FILTER_DILATE = 0x4,        // black when any of the nine is
  IPL_FILTER_SQUARES = 0x8,       // black when P lies in a black 2 x 2 square with the line above or below
  IPL_FILTER_FILL_SQUARES = 0x10, // white only when P lies in such a white square
  IPL_FILTER_WEAK_BLACK = 0x20,   // black when P is, in a black square, or between U and D, or L and R
  IPL_FILTER_WEAK_WHITE = 0x40,   // white only when P is, in a white square, or between white U and D, or L and R
  IPL_FILTER_SPREAD = 0x80,       // black when any of P R D DR is
  IPL_FILTER_OUTLINE = 0x100,     // black when P is and one of the nine is white
};

// IPLFilter: turns the image into raw lines (IPLImageConvert; its failure
// is returned and the image is unchanged), then runs every filter whose bit
// is set in `mask` (bits above 0x100 are ignored), each on the unfiltered
// result of the one before. The first and last lines, the first 4 pixels of
// every line and the last 4 pixel positions of its pitch keep their values;
// pixels past the width are read as white and stay white. -16 for a bad
// handle, -7 for an image without lines, -147 for an image that is not
// bitonal, -9 when memory is short (the image is then unchanged). `elapsed`,
// when not null, gets the milliseconds spent.
ZEXPORT ZERR WINAPI IPLFilter(HIPLIMAGE image, DWORD mask, DWORD* elapsed);
