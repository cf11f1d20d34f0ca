#pragma once
// Image objects (IPLImage): a header of numbered properties, a table with the
// address of every line, and the lines in one of three forms:
//   ZGCOMPRAW      nPitch bytes a line, 8 pixels a byte, first pixel in the
//                  top bit, bits after the last pixel 0;
//   ZGCOMPREE      a run-transition record a line (ipl/runs.h), the default;
//   ZGCOMPPACKDIB  one global-memory block laid out as a device-independent
//                  bitmap: 40 header bytes (zero), uNumColors palette entries
//                  (blue, green, red, 0), then nHeight rows of nPitch bytes,
//                  top row first.
// The line table holds nHeight + 10 addresses; the ten after the last line
// point at a blank end line, so filters may read up to ten lines past the
// bottom.
//
// An image's pitch is always the aligned pitch of its width, bits per sample
// and samples per pixel: 1-bit lines are padded to 32 bits, 8-bit and 24-bit
// lines to 4 bytes.

#include "ipl/context.h"
#include "win/types.h"
#include "zcl/geometry.h"
#include "zerr.h"

// Image properties (IPLImageSet / IPLImageGet and IPLSet / IPLGet).
enum IPLImageProperty : DWORD {
  IPLI_uRotation = 127,         // 1, 2, 4 or 8 (0 to 3 quarter turns); default 1
  IPLI_nWidth = 500,            // pixels; default 0; sets the pitch
  IPLI_nHeight = 501,           // lines; default 0
  IPLI_nPitch = 502,            // bytes a line; read-only
  IPLI_dwCmpFmt = 503,          // ZGCOMPRAW, ZGCOMPREE (default) or ZGCOMPPACKDIB
  IPLI_LineAddress = 505,       // get only, index = line: the line's address
  IPLI_LineTable = 506,         // get only: the address of the line table
  IPLI_uBitsPerSample = 513,    // 1 or 8; default 1; sets the pitch
  IPLI_uSamplesPerPixel = 514,  // 1 or 3; default 1; sets the pitch
  IPLI_nHDpi = 516,             // default 200; 0 stores 200
  IPLI_nVDpi = 517,             // default 200; 0 stores 200
  IPLI_uNumColors = 518,        // 0 to 256; default 256
  IPLI_Palette = 519,           // uNumColors entries of 4 bytes, through a buffer
};

// IPLImageAllocate and IPLImageDataStore options.
enum : DWORD {
  IPL_IMAGE_BLANK = 0x1,    // allocate: every line blank, the image complete
  IPL_STORE_LAST = 0x1,     // store: the last call; missing lines become blank
  IPL_STORE_RESERVE = 0x2,  // store: RAW and REE lines get room, not bytes
};

// Pitch rules. Both write the pitch through `pitch` and return 0 (-108 for a
// null pitch). `type` is the pixel type (bits per sample), `bytesPerPixel`
// the samples per pixel. Results are kept to 16 bits.
// IPLImageWidthToAlignPitch: type 1 gives ((width + 31) >> 3) & 0x1FFC
// (4 bytes for every started 32 pixels); type 4 ((width + 7) >> 1) & 0x7FFC;
// type 8 (width x bytesPerPixel + 3) & 0xFFFC; any other type rounds *pitch up
// to a multiple of 4.
ZEXPORT ZERR WINAPI IPLImageWidthToAlignPitch(DWORD width, DWORD type, DWORD bytesPerPixel, DWORD* pitch);
// IPLImageWidthToPitch: type 1 gives the whole bytes of a bitonal line,
// ((width + 7) >> 3) & 0x1FFF; type 4 as the aligned rule; type 8
// width x bytesPerPixel; any other type leaves *pitch unchanged.
ZEXPORT ZERR WINAPI IPLImageWidthToPitch(DWORD width, DWORD type, DWORD bytesPerPixel, DWORD* pitch);

// IPLImageOpen: a new image without lines, with the default properties
// (0 x 0, 200 x 200 dpi, 256 colours, 1 bit, 1 sample, REE, rotation 1).
// *image is set to 0 first. -108 for a null out pointer, -9 when memory is
// short.
ZEXPORT ZERR WINAPI IPLImageOpen(HIPLIMAGE* image);

// IPLImageClose: frees the image and all its lines; the handle is dead
// afterwards. -16 for a bad handle.
ZEXPORT ZERR WINAPI IPLImageClose(HIPLIMAGE image);

// IPLImageReplace: `target` takes over the properties and lines of
// `source`, whose handle is dead afterwards; the target's own lines are
// freed. -16 when either handle is bad (source checked first). The same
// handle twice changes nothing.
ZEXPORT ZERR WINAPI IPLImageReplace(HIPLIMAGE target, HIPLIMAGE source);

// IPLImageSet: writes a property (see IPLImageProperty). Besides the
// settings-table statuses (-11 read-only, -26 out of range, -158 bad index):
//   500, 501, 513, 514 may change only while the image has no lines (-8);
//   513 other than 1 or 8 gives -147, 514 other than 1 or 3 -148;
//   503 on an image with lines converts them (as IPLImageConvert);
//   127 outside 1, 2, 4, 8 gives -32398; another code turns the image in
//   place by the difference in quarter turns (ipl/rotate.h), and the
//   property takes the new code only when the turn succeeded (-7 for an
//   image without lines); the same code changes nothing;
//   519 copies uNumColors x 4 bytes from the buffer at `value` (-108 null,
//   -27 when size is smaller).
ZEXPORT ZERR WINAPI IPLImageSet(HIPLIMAGE image, DWORD id, LONG index, DWORD_PTR value, DWORD size);

// IPLImageGet: reads a property into the size-byte buffer `value`.
//   505 (index = line) and 506 write an address into a pointer-sized buffer
//   (-32506 for another size): -7 without lines, -26 for a line not below
//   nHeight, -15 for a line not stored yet;
//   519 copies uNumColors x 4 bytes (-27 when size is smaller).
ZEXPORT ZERR WINAPI IPLImageGet(HIPLIMAGE image, DWORD id, LONG index, LPVOID value, DWORD size);

// IPLImageValidate: checks every run-transition line; always 0 for a live
// image (no check is made), -16 for a bad handle.
ZEXPORT ZERR WINAPI IPLImageValidate(HIPLIMAGE image);

// IPLImageAllocate: makes the line storage for the current width, height,
// pitch and format. IPL_IMAGE_BLANK stores every line blank and completes the
// image (not for REE: -33). -8 when the image has lines, -95 for a width or
// height of 0 or a width the pitch cannot hold (REE lines: at most 65535
// pixels), -147 / -148 for pixel layouts other than 1 bit 1 sample, 8 bits 1
// sample and 8 bits 3 samples (REE: 1 bit 1 sample only), -32395 for a
// format other than RAW, REE and PACKDIB, -9 when memory is short (nothing is
// kept).
ZEXPORT ZERR WINAPI IPLImageAllocate(HIPLIMAGE image, DWORD options);

// IPLImageDataStore: appends `count` lines from `data`, the next line
// `stride` bytes further on (an image without lines is allocated first).
//   RAW: nPitch bytes a line. PACKDIB: up to nPitch bytes of each line, at
//   most `stride`, into the next bitmap row. REE: each record as its length
//   word says; it must be even, at least 10, and fit a chunk of the line
//   storage with its 10 bytes of room (-22 otherwise; no line of the call is
//   stored then).
//   IPL_STORE_LAST completes a RAW or REE image: the missing lines become
//   blank. IPL_STORE_RESERVE gives RAW and REE lines room without copying
//   (an REE line's size still comes from the length word at `data`).
// -15 when the lines would pass nHeight (nothing is stored), -108 for null
// data with lines to store, -9 when memory is short.
ZEXPORT ZERR WINAPI IPLImageDataStore(HIPLIMAGE image, LPCVOID data, DWORD stride, DWORD count, DWORD options);

// IPLImageConvert: converts the lines in place to ZGCOMPRAW, ZGCOMPREE or
// ZGCOMPPACKDIB; an image without lines only takes the new format. The same
// format is a no-op (0). -32395 for any other format; -147 / -148 when the
// lines are not 1 bit 1 sample and one side is REE; -22 for a stored REE line
// that does not end within its record, or an encoded line too long for the
// line storage; -9 when memory is short. On failure the image is unchanged.
ZEXPORT ZERR WINAPI IPLImageConvert(HIPLIMAGE image, DWORD format);

// IPLImageCopyToFMT: a new image in `format` made from the lines of
// `image`: REE to RAW, or RAW or PACKDIB to REE. *copy is set to 0 first.
// -108 for a null out pointer, -32395 for any other pair, -7 for an image
// without lines; other statuses as IPLImageConvert. On failure no image is
// left.
ZEXPORT ZERR WINAPI IPLImageCopyToFMT(HIPLIMAGE image, HIPLIMAGE* copy, DWORD format);

// Image rectangles are RECT: left, top, right, bottom, signed 32 bits.

// IPLRectSet: writes the four coordinates. 0; -108 for a null rectangle.
ZEXPORT ZERR WINAPI IPLRectSet(RECT* rect, LONG top, LONG left, LONG right, LONG bottom);

// IPLRectScale: left and right times the x ratio, top and bottom times the y
// ratio (numerator, then divided by the denominator, rounding toward zero).
// 0; -108 for a null rectangle, -31484 for a zero denominator and -31487 for
// a result beyond 32 bits (the rectangle is then unchanged).
ZEXPORT ZERR WINAPI IPLRectScale(RECT* rect, ZCLScaleFactors factors);

// IPLRectClip: -32391 "Bad context value: OutputRect" when the rectangle's
// top or left lies before the clip's. Otherwise right and bottom are cut to
// the clip's; 0 when the rectangle is still non-empty, else -32391 (the cut
// values stay). -108 for a null pointer.
ZEXPORT ZERR WINAPI IPLRectClip(RECT* rect, const RECT* clip);
