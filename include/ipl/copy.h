#pragma once
// The image copy pipeline: converts a stored image of any format into a
// stored image of another, line by line, between two image descriptors.

#include "filterhub.h"
#include "ipl/context.h"
#include "win/types.h"
#include "zerr.h"

// Copy option bits (settings property dwCopyOptions, 550).
enum : DWORD {
  IPL_COPY_SAME_FORMAT = 0x1,     // destination takes the source's format and flags
  IPL_COPY_PAL_DEVICE = 0x4,      // colour to palette for a palette screen and raw destination
  IPL_COPY_PAL_ALWAYS = 0x8,      // colour to palette always
  IPL_COPY_GRAY = 0x10,           // multi-bit source to 8-bit gray
  IPL_COPY_BITONAL = 0x20,        // multi-bit source to bitonal; destination keeps its format
  IPL_COPY_SAME_FLAGS = 0x40,     // destination takes the source's format flags
  IPL_COPY_WIDTH8 = 0x80,
  IPL_COPY_WIDTH16 = 0x100,
  IPL_COPY_WIDTH32 = 0x200,
  IPL_COPY_WIDTH_UP = 0x400,      // round a width up to the multiple, else down
};

// Copies the open source image into the destination descriptor (created
// for writing by the caller, except an in-memory one, which the copy
// creates), converting it as the settings ask. Writes uLinesDecomped (520)
// and dwCompDataOffset (522) into the settings on every return.
// Returns 0; -22 when the source's coded data broke (every line is still
// written, the undecodable ones white); -147/-148 when a format cannot
// hold the depth; -32395 for a format no codec handles; -24 when bitonal
// output is needed and dwBitonalDither names no method; -13 when the
// destination takes fewer bytes than given; -16 for two-pass quantisation
// into a destination that is not in memory; -4 when the quantizer fails;
// or the failing status of a descriptor call.
ZEXPORT ZERR WINAPI IPLImageCopy(ImageDesc source, ImageDesc destination, HIPLSETTINGS settings);

// Moves the source image into the destination: by handing the descriptor
// over when both are in-memory images of equal format, flags and quality
// and the width stays, else by IPLImageCopy. On success the source image
// is closed. Returns 0 or the failure of the move or copy.
ZEXPORT ZERR WINAPI IPLImageMove(ImageDesc source, ImageDesc destination, HIPLSETTINGS settings);

// Copies `pixels` 3-byte pixels, swapping the first and third byte of each
// (blue-green-red to red-green-blue and back); the lines may be the same.
// Returns 0.
ZEXPORT ZERR WINAPI IPLColorLineToRGB(LPCVOID source, LPVOID destination, DWORD pixels);

// Planar (three planes of byteCount / 3 bytes) to interleaved 3-byte
// pixels, and back. The lines must not overlap. Return 0.
ZEXPORT ZERR WINAPI IPLPlanarToInterleaved(LPCVOID source, LPVOID destination, DWORD byteCount);
ZEXPORT ZERR WINAPI IPLInterleavedToPlanar(LPCVOID source, LPVOID destination, DWORD byteCount);
