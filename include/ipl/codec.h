#pragma once
// Decompressor and compressor objects, and chunked byte buffers.
//
// A decompressor (IPLDecompressor) pulls coded bytes from its caller through
// a data source (ipl/callbacks.h) and hands out one decoded line a call, as a
// run-transition record (ZGCOMPREE) or a raw line (ZGCOMPRAW, ZGCOMPPACKDIB).
// A compressor (IPLCompressor) takes one line a call and pushes coded bytes
// to its caller through a data destination. Coded data is never held whole.
//
// Callbacks and contexts travel as 32-bit values: `lpfnDataSrc` and
// `lpfnDataDst` are tokens of the process handle table under which the
// callback's address was registered as ZWIN_KIND_POINTER
// (zwin_handle_register, win/handles.h). `dwUserContext` is handed to the
// callback as the address registered under it when it is such a token, and
// as the number itself otherwise (a handle of another library, say).
//
// Format flags (`dwFmtFlags`, ZGFMT_* of ipl/formats.h):
//   0x8 clear: every coded byte is bit-reversed on its way in and out, except
//       PackBytes data and RAW and PACKDIB input;
//   0x4: every coded byte is inverted after that, on input except for RAW,
//       PACKDIB and PackBytes, on output for every format;
//   0x2: decoded bitonal lines of the facsimile formats have each byte
//       bit-reversed when set, 1-bit RAW and PACKDIB input when clear;
//   0x1: decoded lines are inverted once more (not PackBytes input).
// JPEG data bypasses all four.

#include "ipl/callbacks.h"
#include "ipl/context.h"
#include "win/types.h"
#include "zerr.h"

// Decompressor properties (IPLDecompSet / IPLDecompGet, IPLSet / IPLGet).
enum IPLDecompProperty : DWORD {
  IPLD_uWidth = 500,            // pixels; 1 to 32000 at start
  IPLD_uHeight = 501,           // lines; 0 when not known (the data ends the image)
  IPLD_uPitch = 502,            // bytes of a raw output line; 0: the plain pitch
  IPLD_dwCmpFmt = 503,          // coded format; default ZGCOMPG4
  IPLD_dwFmtFlags = 504,        // format flags; default 0
  IPLD_uKFactor = 507,          // kept; G3 2D lines say how they are coded
  IPLD_uTileLength = 508,       // lines a tile or strip; 0 for none
  IPLD_dwDestCmpFmt = 509,      // ZGCOMPREE (default), ZGCOMPRAW or ZGCOMPPACKDIB
  IPLD_uBitsPerPixel = 513,     // default 1
  IPLD_uColorPlanes = 514,      // default 1
  IPLD_dwCompDataOffset = 522,  // coded bytes taken so far
  IPLD_lpfnDataSrc = 702,       // token of the data source
  IPLD_dwUserContext = 704,     // handed to the data source
};

// Compressor properties (IPLCompSet / IPLCompGet, IPLSet / IPLGet).
enum IPLCompProperty : DWORD {
  IPLC_uWidth = 500,        // pixels; 1 to 32000 at start
  IPLC_uHeight = 501,       // lines
  IPLC_dwCmpFmt = 503,      // coded format; default ZGCOMPG4
  IPLC_dwFmtFlags = 504,    // format flags; default 0
  IPLC_uKFactor = 507,      // G3 2D: lines a group, the first coded 1D
  IPLC_uTileLength = 508,   // kept
  IPLC_dwSrcCmpFmt = 511,   // lines handed in: ZGCOMPREE (default), ZGCOMPRAW, ZGCOMPPACKDIB
  IPLC_dwOptSrcFmt = 512,   // read-only: the line format the codec takes directly
  IPLC_uBitsPerPixel = 513, // default 1
  IPLC_uColorPlanes = 514,  // default 1
  IPLC_uQuality = 521,      // JPEG quality 0 to 100; default 75
  IPLC_lpfnDataDst = 703,   // token of the data destination
  IPLC_dwUserContext = 704, // handed to the data destination
};

// Out flags of IPLDecompGetLine.
enum : DWORD {
  IPL_LINE_MORE = 0x1,  // JPEG: lines remain
  IPL_LINE_LAST = 0x4,  // the last line, or the end of the image
  IPL_LINE_MADE = 0x8,  // a line was produced
};

// The format flags (dwFmtFlags) each object accepts.
enum : DWORD {
  IPL_DECOMP_FMTFLAGS = 0x13F7080F,
  IPL_COMP_FMTFLAGS = 0x3F7080F,
};

// IPLCompLine options.
enum : DWORD {
  IPL_COMP_START = 0x1,  // start the compressor before the line
  IPL_COMP_END = 0x2,    // end the image after the line
};

// IPLDecompOpen: a new decompressor with the default properties. *decomp is
// set to 0 first. -108 for a null out pointer, -9 when memory is short.
ZEXPORT ZERR WINAPI IPLDecompOpen(HIPLDECOMP* decomp);

// IPLDecompClose: frees the decompressor, its buffers and its JPEG state.
// -16 for a bad handle.
ZEXPORT ZERR WINAPI IPLDecompClose(HIPLDECOMP decomp);

// IPLDecompSet / IPLDecompGet: a property (IPLDecompProperty) by the
// settings-table rules: -25 unknown id, -33 a format or flag outside its
// allowed set (the dwFmtFlags set is IPL_DECOMP_FMTFLAGS), -16 bad handle.
ZEXPORT ZERR WINAPI IPLDecompSet(HIPLDECOMP decomp, DWORD id, LONG index, DWORD_PTR value, DWORD size);
ZEXPORT ZERR WINAPI IPLDecompGet(HIPLDECOMP decomp, DWORD id, LONG index, LPVOID value, DWORD size);

// IPLDecompStart: takes the current properties for a new image and makes the
// buffers. Called by IPLDecompGetLine on its first line. Returns 0; -95 for a
// width of 0 or above 32000 or a pitch above 128000 bytes; -32395 for a
// coded format or line format that cannot be decoded or delivered (ZGCOMPREE
// is never decoded); -147 / -148 for bits or planes outside 1 to 24 and 1 to
// 3, and for anything but 1 bit and 1 plane with the facsimile formats or
// with ZGCOMPREE lines; -9 when memory is short.
ZEXPORT ZERR WINAPI IPLDecompStart(HIPLDECOMP decomp);

// IPLDecompGetLine: reads coded bytes through the data source as needed and
// decodes the next line into `line`, in dwDestCmpFmt: a raw line of the
// pitch, or a run-transition record (which needs 2 x width + 16 bytes).
// *length gets the pitch or the record's length; *flags IPL_LINE_MADE for a
// line and IPL_LINE_LAST with it once uHeight lines were made or the image
// ended (JPEG: 9 while lines remain, 12 for the last).
// Returns 0. An end of the coded data (the coded end-of-data mark, or a
// source that has no more bytes) gives a blank line and 0 with both flags.
// A line that cannot be decoded gives a blank line and -22 (when at most 10
// bytes were left, as trailing bytes are, it is forgiven: 0, the line
// counted); a source that ends before giving any byte -22 and a blank line.
// -130 when the source has no bytes yet but has not said the data ended (the
// next call asks again); -24 for a source that reports the end of a strip
// (-20) to a decompressor without uTileLength; -145 without a data source;
// any other status of the source as it is; -108 for a null line or flags
// pointer; JPEG: -4 for a header that is not an acceptable image, -144 when
// the coder or the source fails.
ZEXPORT ZERR WINAPI IPLDecompGetLine(HIPLDECOMP decomp, LPVOID line, DWORD* length, DWORD* flags);

// IPLDecompLine: decodes the next line from the bytes already held, without
// asking the source, as IPLDecompGetLine does otherwise. -130 when the held
// bytes end inside the line and the data has not ended; -32395 for JPEG.
ZEXPORT ZERR WINAPI IPLDecompLine(HIPLDECOMP decomp, LPVOID line, DWORD* length);

// IPLCompOpen: a new compressor with the default properties. *comp is set
// to 0 first. -108 for a null out pointer, -9 when memory is short.
ZEXPORT ZERR WINAPI IPLCompOpen(HIPLCOMP* comp);

// IPLCompClose: frees the compressor, its buffers and its JPEG state; bytes
// not yet delivered are dropped. -16 for a bad handle.
ZEXPORT ZERR WINAPI IPLCompClose(HIPLCOMP comp);

// IPLCompSet / IPLCompGet: as IPLDecompSet / IPLDecompGet (the dwFmtFlags
// set is IPL_COMP_FMTFLAGS); uQuality above 100 gives -26; dwOptSrcFmt is read-only
// (-11), and a get of it first works it out from dwCmpFmt and the bits:
// ZGCOMPRAW (1 bit) or ZGCOMPPACKDIB for RAW, PackBytes and JPEG,
// ZGCOMPREE for the others.
ZEXPORT ZERR WINAPI IPLCompSet(HIPLCOMP comp, DWORD id, LONG index, DWORD_PTR value, DWORD size);
ZEXPORT ZERR WINAPI IPLCompGet(HIPLCOMP comp, DWORD id, LONG index, LPVOID value, DWORD size);

// IPLCompStart: takes the current properties for a new image. Returns 0;
// -95 for a width of 0 or above 32000; -147 / -148 for bits and planes the
// format cannot code (facsimile formats 1 bit 1 plane; RAW, PackBytes and
// PACKDIB 1 or 8 bits, 1 or 3 planes, 1 bit with 1 plane; JPEG 8 bits, 1 or
// 3 planes) or lines handed in as ZGCOMPREE with more than 1 bit; -32395 for
// a coded format other than G3 1D, G3 2D, TIFF2, G4, PackBytes and JPEG;
// JPEG: -145 without a data destination, -144 when the coder fails; -9 when
// memory is short.
ZEXPORT ZERR WINAPI IPLCompStart(HIPLCOMP comp);

// IPLCompress: codes one line in dwSrcCmpFmt (a raw line of the plain pitch,
// width x bits x planes / 8 rounded up, or a run-transition record) into the
// output buffer. The buffer is handed to the data destination whenever it
// fills, also inside a line. Returns 0; -130 before IPLCompStart; -108 for a
// null line; the destination's status once it has failed (nothing more is
// coded or delivered after that).
ZEXPORT ZERR WINAPI IPLCompress(HIPLCOMP comp, LPCVOID line);

// IPLCompLine: IPL_COMP_START starts the compressor first; a non-null line is
// coded (IPLCompress); IPL_COMP_END ends the image (end-of-data codes, the
// last byte padded with 0 bits; JPEG finishes its stream). Then the output
// buffer is delivered when it holds at least the flush threshold (16383
// bytes; PackBytes 32767 - 2 x pitch), or at the end when it holds anything.
// Returns the first failing status of those steps, the destination's
// included; -145 without a data destination when bytes are to go out.
ZEXPORT ZERR WINAPI IPLCompLine(HIPLCOMP comp, LPCVOID line, DWORD options);

// A chunk of an IPLChunkBuffer: an IPLAlloc block with its counts, links and
// data, reached only through the buffer functions.
typedef struct IPLChunk IPLChunk;

// A chain of chunks holding blocks of bytes (lines, coded data) so that no
// single allocation grows with what is stored. The record is the caller's;
// IPLBufferInit fills it in.
typedef struct IPLChunkBuffer {
  DWORD dwChunkSize;  // data bytes a chunk holds
  DWORD dwPadBefore;  // bytes kept free before each chunk's data
  DWORD dwPadAfter;   // bytes kept free after each chunk's data
  DWORD dwAllocSize;  // chunk size plus both pads
  BOOL bSplit;        // a block may be split across chunks
  IPLChunk* lpFirst;
  IPLChunk* lpCurrent;  // the chunk being filled
  IPLChunk* lpLast;
  DWORD dwTotal;  // bytes stored, slack included
} IPLChunkBuffer;

// A read position in an IPLChunkBuffer.
typedef struct IPLBufferCxt {
  IPLChunkBuffer* lpBuffer;
  IPLChunk* lpChunk;  // the chunk being read; null past either end
  DWORD dwLeft;       // bytes of it not read yet
  LPBYTE lpRead;      // the next byte to read
} IPLBufferCxt;

// IPLBufferGetData directions.
enum : DWORD {
  IPL_BUF_FIRST = 0x1,
  IPL_BUF_NEXT = 0x2,
  IPL_BUF_FREE = 0x4,  // with NEXT or PREVIOUS: free the chunk being left
  IPL_BUF_LAST = 0x8,
  IPL_BUF_PREVIOUS = 0x10,
};

// IPLBufferInit / IPLBufferInitWithPad: an empty buffer of chunks holding
// `chunkSize` data bytes each (no chunk is made yet). The record is written
// over as it stands (chunks of an earlier use are not freed). 0; -108 for a
// null buffer, -24 for a chunk size of 0 or a chunk that one block cannot
// hold.
ZEXPORT ZERR WINAPI IPLBufferInit(IPLChunkBuffer* buffer, DWORD chunkSize, BOOL split);
ZEXPORT ZERR WINAPI IPLBufferInitWithPad(IPLChunkBuffer* buffer, DWORD chunkSize, BOOL split, DWORD padBefore,
                                         DWORD padAfter);

// IPLBufferClear: the total and every chunk's counts back to 0; the chunks
// stay for reuse. IPLBufferFree: frees every chunk. Both: 0; -108 for a null
// buffer, -4 for a broken chain (nothing is freed past the break).
ZEXPORT ZERR WINAPI IPLBufferClear(IPLChunkBuffer* buffer);
ZEXPORT ZERR WINAPI IPLBufferFree(IPLChunkBuffer* buffer);

// IPLBufferStoreData: appends `count` bytes from `data` (or only room for
// them with `reserveOnly`), followed by 10 bytes of slack for a line record
// (`lineRecord`, which also counts one line in the chunk). A block that the
// current chunk cannot take goes to the next chunk (with `bSplit`, the rest
// of the current chunk first takes its first part). *address (optional) gets
// where the block starts. 0 (also for a count of 0, which stores nothing);
// -108 for a null buffer, or null data to copy; -24 for a block larger than
// a chunk without bSplit; -9 when memory is short; -4 for a broken chain.
ZEXPORT ZERR WINAPI IPLBufferStoreData(IPLChunkBuffer* buffer, LPCVOID data, DWORD count, LPVOID* address,
                                       BOOL lineRecord, BOOL reserveOnly);

// IPLBufferInitCxt: a read position at the start of the buffer. -32502 when
// the buffer has no chunk, -108 for a null pointer, -4 for a broken chain.
ZEXPORT ZERR WINAPI IPLBufferInitCxt(IPLBufferCxt* context, IPLChunkBuffer* buffer);

// IPLBufferRetrieveData: copies up to `count` bytes from the read position
// into `destination`, across chunks; *copied gets the bytes copied and
// *atEnd 1 once the chain is exhausted. -24 for a nonzero `reserved`; -108
// for a null pointer; -4 for a broken chain.
ZEXPORT ZERR WINAPI IPLBufferRetrieveData(IPLBufferCxt* context, LPVOID destination, DWORD count, DWORD* copied,
                                          BOOL* atEnd, DWORD reserved);

// IPLBufferGetData: moves the read position to a whole chunk (IPL_BUF_*) and
// gives its data address, bytes used and (optional) line count; past either
// end the address is null and the result 0. -24 without a direction; -108
// for a null pointer; -4 for a broken chain.
ZEXPORT ZERR WINAPI IPLBufferGetData(IPLBufferCxt* context, LPBYTE* data, DWORD* used, DWORD* lines,
                                     DWORD direction);
