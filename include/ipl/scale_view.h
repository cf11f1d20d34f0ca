#pragma once
// Scaling of gray, palette, colour and bitonal images into a caller's
// buffer: the lines of one rectangle of a scaled view of the image, one
// destination line per rectangle row.
//
// Every scaler takes the source image, the destination buffer, the step
// between its lines in bytes (negative for a bottom-up bitmap), the
// rectangle (left, top, right, bottom in scaled coordinates: rows top to
// bottom - 1, right - left pixels each) and the ratios hN / hM and vN / vM: a
// destination position p shows source position p x N / M, so N > M reduces
// and N < M enlarges. The rectangle must lie within the scaled image, which
// is ceil(W x M / N) by ceil(H x M / N) pixels; -24 otherwise, for a ratio
// term of 0 and for a null pointer, before anything is written.
//
// The bilinear scalers hold positions in 1/2048 pixel; per pixel they add a
// step and blend two columns already blended from two lines. Equal ratios
// copy the pixels unchanged.

#include "ipl/context.h"
#include "win/types.h"
#include "zerr.h"

// A record of the sorted palette of IPLScale8BitColorBilinear: the largest
// of the entry's red, green and blue, the colour, and the palette index
// (its low byte is used). The records are in ascending order of `value`.
typedef struct IPLSortedColor {
  LONG value;
  BYTE red;
  BYTE green;
  BYTE blue;
  DWORD index;
} IPLSortedColor;

// 8-bit gray (one byte a pixel, any line form with byte rows).
ZEXPORT ZERR WINAPI IPLScale8BitBilinear(HIPLIMAGE image, BYTE* destination, LONG step, const RECT* rect, DWORD hN,
                                         DWORD hM, DWORD vN, DWORD vM);

// 8-bit palette indexes: the palette colours (`palette`, 256 entries of red,
// green, blue, flags) are blended and each result turned back into the index
// of the nearest colour of `sorted` (256 records); the distance of two
// colours is the largest difference of their channels.
ZEXPORT ZERR WINAPI IPLScale8BitColorBilinear(HIPLIMAGE image, BYTE* destination, LONG step, const RECT* rect,
                                              DWORD hN, DWORD hM, DWORD vN, DWORD vM, const BYTE* palette,
                                              const IPLSortedColor* sorted);

// 24-bit colour (three bytes a pixel, each blended alike); the view is
// shifted half a source pixel to the left.
ZEXPORT ZERR WINAPI IPLScale24BitBilinear(HIPLIMAGE image, BYTE* destination, LONG step, const RECT* rect, DWORD hN,
                                          DWORD hM, DWORD vN, DWORD vM);

// Bitonal images to 8-bit gray. The image is first turned into raw lines in
// place (its failure is returned). With `mirror` non-zero the image is read
// turned by 180 degrees.
// IPLScaleToGrayInterpolate reduces (hN / hM above 1, else -24): each
// destination pixel is 255 times the white share of its footprint, the
// square of hN / hM source pixels that it covers; partly covered source
// pixels count by the part covered, and what lies outside the image is white.
ZEXPORT ZERR WINAPI IPLScaleToGrayInterpolate(HIPLIMAGE image, BYTE* destination, LONG step, const RECT* rect,
                                              DWORD hN, DWORD hM, DWORD vN, DWORD vM, DWORD mirror);
// IPLScaleToGrayZoomUp enlarges (hN <= hM, else -24) by bilinear blending of
// 0 (black) and 255 (white); results 128 to 163 stay, darker ones become 0
// and lighter ones 255. Rows are sampled one step in; a row whose lower
// line lies past the last repeats the row before it (the first such row is
// not produced and the destination does not advance), or is white when the
// image is read mirrored.
ZEXPORT ZERR WINAPI IPLScaleToGrayZoomUp(HIPLIMAGE image, BYTE* destination, LONG step, const RECT* rect, DWORD hN,
                                         DWORD hM, DWORD vN, DWORD vM, DWORD mirror);
