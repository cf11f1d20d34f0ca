#pragma once
// DibMap: hands a device-independent bitmap to another process through a
// named, page-file-backed file mapping: a 20-byte DibMapHeader followed by
// the packed DIB (its BITMAPINFOHEADER, colour table and pixel rows).

#include "win/types.h"
#include "win/export.h"

// The mapping's layout, little-endian, shared with the reading process.
struct DibMapHeader {
  WORD header_size;  // 20
  WORD reserved;     // 0
  DWORD dib_size;    // bytes of DIB after the header
  WORD width;        // the caller's values, low 16 bits
  WORD height;
  DWORD x_resolution;
  DWORD y_resolution;
};
static_assert(sizeof(DibMapHeader) == 20, "the layout is a wire format");

// Results besides 0 (the controls' error ids, and two statuses).
#define DIBMAP_ERR_NO_DIB 20160     // no DIB handle
#define DIBMAP_ERR_BAD_PARAM 20023  // no mapping name, no size pointer, or a DIB of 0 bytes
#define DIBMAP_ERR_POINTER (-108)   // no handle pointer
#define DIBMAP_ERR_LOCK (-9)        // the DIB handle cannot be locked
#define DIBMAP_ERR_MAPPING 7        // the DIB or the mapping is unusable

// Copies the packed DIB of the global memory block `dib` into a new
// read-write page-file mapping named `name`, of DIB size + 20 bytes, behind
// a DibMapHeader holding the four caller values. On success returns 0, the
// mapping handle in *mapping (the caller closes it once the reader is done;
// the mapping lives while any handle to it is open) and the DIB size in
// *dib_size. The arguments are checked in this order: DIBMAP_ERR_NO_DIB,
// name, DIBMAP_ERR_POINTER, size pointer, DIBMAP_ERR_LOCK, a header whose
// size field is 0 (DIBMAP_ERR_BAD_PARAM), then the layout and the mapping
// (DIBMAP_ERR_MAPPING). On any failure *mapping and *dib_size are left as
// they were.
// The DIB size is its header's size, its colour table (biClrUsed entries, or
// 2^biBitCount for 8 bits and fewer when biClrUsed is 0), the three or four
// bit-field masks of a 40-byte header, and its rows (4-byte aligned, as many
// as |biHeight|; biSizeImage bytes for compressed bitmaps). A header that is
// cut, names no usable layout, or needs more bytes than the block holds
// gives DIBMAP_ERR_MAPPING, as does an existing mapping of the same name that
// is smaller than needed (a larger one is written over). Nothing is read
// beyond the block. The mapping is readable by its owner only.
ZEXPORT LONG WINAPI ZDibMapDIBToFile(HGLOBAL dib, LPCSTR name, SHORT width, SHORT height, LONG x_resolution,
                                     LONG y_resolution, HANDLE* mapping, DWORD* dib_size);
