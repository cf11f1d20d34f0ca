#pragma once
// The storage filter protocol: the procedures that storage and document
// filter plug-ins export, their messages and the numbered attributes that
// pass through them. The dispatcher (filterhub.h) sends every message; a
// filter answers those it knows and hands the rest to DefStorageProc or
// DefDocProc.

#include "win/types.h"
#include "zerr.h"

// An image descriptor: a global memory handle made by CreateImageDesc.
typedef HGLOBAL ImageDesc;
// A document descriptor: a global memory handle made by CreateDocDesc.
typedef HGLOBAL DocDesc;

// A filter procedure (exported as "StorageProc" by a storage filter, as
// "DocProc" by a document filter): private data of the descriptor, message,
// two parameters and a status that carries a value in and out as each
// message says. Returns a 32-bit value.
typedef DWORD(WINAPI* STORAGEPROC)(LPVOID data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status);
typedef DWORD(WINAPI* DOCPROC)(LPVOID data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status);

// Messages of a storage filter.
enum : UINT {
  STGMSG_INIT = 1,              // status out < 0 fails the creation
  STGMSG_GETDATASIZE = 2,       // null data and null status: the private data size
  STGMSG_DESTROY = 3,
  STGMSG_GETATTR = 4,           // wParam id, lParam 0 or a buffer (status in: its size)
  STGMSG_SETATTR = 5,           // wParam id, lParam value or pointer; result the old value
  STGMSG_TESTFLAGS = 6,         // wParam 2, 20 or 144, lParam mask; result the masked bits
  STGMSG_CLEARFLAGS = 7,
  STGMSG_SETFLAGS = 8,
  STGMSG_OPEN = 10,
  STGMSG_CLOSE = 11,
  STGMSG_CREATE = 12,
  STGMSG_REMOVE = 13,
  STGMSG_SEEK = 14,             // wParam bytes per line or 0, lParam positions (first << 16 | second)
  STGMSG_RETRIEVE = 15,         // wParam byte count, lParam buffer; result bytes delivered
  STGMSG_STORE = 16,            // wParam byte count, lParam buffer, status in the end flag
  STGMSG_CREATECOMPATIBLE = 17, // to the new descriptor, lParam the source's private data
  STGMSG_MOVE = 20,             // to the source, lParam the destination's private data
};

// Status out of the data messages (14 to 16) and end flag in of a store.
enum : ZERR {
  STG_END_OF_IMAGE = 1,
  STG_END_OF_STRIP = 2,
};

// Messages of a document filter.
enum : UINT {
  DOCMSG_INIT = 1,          // any status other than 0 fails the creation
  DOCMSG_GETDATASIZE = 2,   // null data: the private data size
  DOCMSG_GETATTR = 3,       // wParam id, lParam 0 or a buffer (status in: its size)
  DOCMSG_SETATTR = 4,       // wParam id, lParam value or pointer; result the old value
  DOCMSG_CREATE = 6,
  DOCMSG_OPEN = 7,
  DOCMSG_CLOSE = 8,
  DOCMSG_PACK = 9,
  DOCMSG_REMOVE = 10,
  DOCMSG_DESTROY = 11,
  DOCMSG_CREATEPAGE = 12,   // lParam the page number (0: after the last); result its ImageDesc
  DOCMSG_OPENPAGE = 13,     // lParam the page number from 1; result its ImageDesc
  DOCMSG_CLOSEOUTPAGE = 14, // wParam the page's ImageDesc
  DOCMSG_REMOVEPAGE = 15,   // wParam the page's ImageDesc
};

// Image attributes. Those up to 226 that the dispatcher keeps in the
// descriptor are answered by DefStorageProc; the others are the filters'.
enum : DWORD {
  IMGATTR_PROCESSID = 1,       // creator process id, read-only
  IMGATTR_STATE = 2,           // bit 0 open, bit 1 created in this open; read-only to a set
  IMGATTR_WRITABLE = 4,        // state bit 1 as 0 or 1
  IMGATTR_POSITION1 = 7,       // position words, reset by open, close, create and remove
  IMGATTR_POSITION2 = 8,
  IMGATTR_WIDTH = 10,
  IMGATTR_HEIGHT = 11,
  IMGATTR_STRIPLINES = 13,     // lines per strip
  IMGATTR_PITCH = 14,          // bytes per line
  IMGATTR_XRES = 15,
  IMGATTR_YRES = 16,
  IMGATTR_FORMATWORD = 20,     // compression and main flags in one word, never stored
  IMGATTR_KFACTOR = 22,        // G3 two-dimensional coding factor
  IMGATTR_SAMPLESPERPIXEL = 25,
  IMGATTR_BITSPERSAMPLE = 26,
  IMGATTR_FILENAME = 128,      // pointer to a NUL-terminated path
  IMGATTR_OPENMODE = 130,
  IMGATTR_COMPFORMAT = 143,    // one ZGCOMP code
  IMGATTR_FORMATFLAGS = 144,
  IMGATTR_DESCRIPTION = 148,   // text of up to 256 bytes
  IMGATTR_FILTERID = 152,
  IMGATTR_VERSION = 153,
  IMGATTR_DEFEXT = 154,        // default file extension, at most 3 characters
  IMGATTR_FILTERCAPS = 155,    // STGCAPS_* bits
  IMGATTR_WRITECOMP = 156,     // the ZGCOMP codes the filter can write
  IMGATTR_COMPTYPE = 190,      // compression type number
  IMGATTR_LEVEL = 201,         // the dispatcher's constant 0x001E031E
  IMGATTR_HANDLE = 202,        // the descriptor's own handle
  IMGATTR_PALETTECOUNT = 211,
  IMGATTR_HPALETTE = 215,
  IMGATTR_PALETTE = 216,       // 256 entries of red, green, blue, 0
  IMGATTR_QUALITY = 218,       // JPEG quality, 0 to 100
  IMGATTR_MEMKIND = 221,
  IMGATTR_MEMIMAGE = 222,
  IMGATTR_MEMOFFERS = 223,    // IMGMEM_OFFERS_* bits: the kinds of lines the held image can give
  IMGATTR_ALTCOMPFORMAT = 226, // fallback compression code
  IMGATTR_MAPPINGNAME = 227,
  IMGATTR_HANDOVER = 230,      // moves with the image on a copy
};

// What an in-memory image can give (attribute 223).
#define IMGMEM_OFFERS_CODED 0x1u  // its coded data
#define IMGMEM_OFFERS_LINES 0x2u  // raw or packed-bitmap lines
#define IMGMEM_OFFERS_RUNS 0x24u  // run-transition lines (either bit)

// Constant answers of the dispatcher.
#define IMGATTR_LEVEL_VALUE 0x001E031Eu
#define IMG_PALETTE_BYTES 1024u

// Capability bits (attribute 155).
#define STGCAPS_DISK 0x2u  // the filter reads and writes files

// Filter identifiers (attribute 152) that callers act on.
enum : DWORD {
  STGFLT_ID_GRAYWRITER = 3,  // writes the 8-bit gray image handed to it into the named file
  STGFLT_ID_PACKEDDIB = 12,  // 3-sample lines in the sample order of packed bitmaps
  STGFLT_ID_MEMORY = 14,     // the in-memory filter
};

// Document attributes.
enum : DWORD {
  DOCATTR_VERSION = 2,
  DOCATTR_DEFEXT = 4,       // default file extension, at most 3 characters
  DOCATTR_DOCMODULE = 5,    // module handle of the document library
  DOCATTR_PAGEMODULE = 6,   // module handle of the page library
  DOCATTR_PAGEPROC = 7,     // the page library's StorageProc
  DOCATTR_FILENAME = 8,     // pointer to a NUL-terminated path
  DOCATTR_PAGECOUNT = 9,
  DOCATTR_CREATED = 13,     // created in the current open, 0 or 1
  DOCATTR_OPEN = 14,        // 0 or 1
  DOCATTR_HANDLE = 16,      // the descriptor's own handle, read-only
  DOCATTR_USER1 = 50,
  DOCATTR_USER2 = 51,
  DOCATTR_OPENMODE = 130,   // set to 0 before a second open after -3
};
