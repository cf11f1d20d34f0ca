#pragma once
// Colour encodings of in-memory images: 24-bit colour (bytes blue, green,
// red) and Y6Cb5Cr5, a reduced encoding of 6 bits of luminance and 5 bits
// of each colour difference, in three forms:
// - stored ("LSB"): 3 bytes a pixel, Y (0 to 63), Cb and Cr (0 to 31);
// - planar: the same bytes, each line three planes of W bytes (Y, Cb, Cr);
// - encoded: Y << 10 | Cb << 5 | Cr, high byte first in bytes 0 and 1 of a
//   3-byte pixel, byte 2 zero.
// Bit 0x10000000 of a descriptor's format flags (attribute 144) marks a
// 3-sample image in the stored form.
//
// The line maps take width and height from the destination image and walk
// both images through their line tables. Both images must hold lines of 8
// bits a sample, 3 samples (1 for a luminance destination) and be at least
// that large; otherwise -147, -148 or -24 and nothing is written. A bad
// image handle gives -16.

#include "filterhub.h"
#include "ipl/context.h"
#include "zerr.h"

// The format flag of the stored form.
inline constexpr DWORD IPL_FMT_Y6CB5CR5 = 0x10000000;

// 24-bit colour to the stored form; source and destination may be one image.
ZEXPORT ZERR WINAPI IPLMap24BitRGBTo16BitYCbCrStoredY6Cb5Cr5LSB(HIPLIMAGE source, HIPLIMAGE destination);
// The stored form to 24-bit colour; source and destination may be one image.
ZEXPORT ZERR WINAPI IPLMapY6Cb5Cr5LSBTo24BitRGB(HIPLIMAGE source, HIPLIMAGE destination);
// The stored form to planar and back; the two must be different images (-24).
ZEXPORT ZERR WINAPI IPLMapY6Cb5Cr5LSBToY6Cb5Cr5Planar(HIPLIMAGE source, HIPLIMAGE destination);
ZEXPORT ZERR WINAPI IPLMapY6Cb5Cr5LSBPlanarToY6Cb5Cr5LSB(HIPLIMAGE source, HIPLIMAGE destination);
// Bytes Y, Cb, Cr of 8 bits each to the encoded form.
ZEXPORT ZERR WINAPI IPLMapY8Cb8Cr8ToEncodedY6Cb5Cr5(HIPLIMAGE source, HIPLIMAGE destination);
// One byte of luminance a pixel into a 1-sample destination, from 24-bit
// colour or from the stored form; a non-zero `scale` writes Y x 4.
ZEXPORT ZERR WINAPI IPLMap24BitRGBTo6BitLuminance(HIPLIMAGE source, HIPLIMAGE destination, BOOL scale);
ZEXPORT ZERR WINAPI IPLMapY6Cb5Cr5To6BitLuminance(HIPLIMAGE source, HIPLIMAGE destination, BOOL scale);

// Descriptor-level conversions. Each takes the descriptor's image as
// uncompressed lines; a descriptor of another filter is replaced in
// *descriptor by an in-memory copy (the one passed in is deleted). The image
// must have 8 bits a sample (-147) and 3 samples (-148).
// IPLImageMapColorToY6Cb5Cr5: converts the image in place to the stored form
// and sets the flag; an image with the flag is left as it is. The second
// argument is not used.
ZEXPORT ZERR WINAPI IPLImageMapColorToY6Cb5Cr5(ImageDesc* descriptor, DWORD reserved);
// IPLImageMapColorTo24BitBitRGB: converts a flagged image in place back to
// 24-bit colour and clears the flag; an image without it is left as it is.
ZEXPORT ZERR WINAPI IPLImageMapColorTo24BitBitRGB(ImageDesc* descriptor);
// IPLImageMapColorTo6BitLuminance: fills a 1-sample 8-bit destination image
// with the luminance of the descriptor's image, by the flag's form.
ZEXPORT ZERR WINAPI IPLImageMapColorTo6BitLuminance(ImageDesc* descriptor, HIPLIMAGE destination, BOOL scale);
