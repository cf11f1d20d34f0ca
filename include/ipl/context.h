#pragma once
// The image library's context: open and close, the allocator every object
// and buffer comes from, the object tags, and the generic property functions
// that dispatch on an object's tag.
//
// An object handle (settings, storage, image, decompressor, compressor) is
// the token of the global-memory block that holds the object; the block opens
// with the object's 32-bit tag. A made-up, stale or foreign token is refused
// with -16 before any memory is read.
//
// The library takes no locks: callers use it from one thread at a time.

#include "win/types.h"
#include "zerr.h"

// An object of the library: a global-memory token.
typedef HANDLE IPLHANDLE;
typedef IPLHANDLE HIPLSETTINGS;
typedef IPLHANDLE HIPLSTORAGE;
typedef IPLHANDLE HIPLIMAGE;
typedef IPLHANDLE HIPLDECOMP;
typedef IPLHANDLE HIPLCOMP;

// The tag in the first 32-bit word of each kind of object.
enum IPLObjectTag : DWORD {
  IPL_TAG_SETTINGS = 0xABC1,
  IPL_TAG_STORAGE = 0xABC2,
  IPL_TAG_IMAGE = 0xBAD1,
  IPL_TAG_DECOMPRESSOR = 0xBAD2,
  IPL_TAG_COMPRESSOR = 0xBAD3,
};

// IPLOpen: counts one more user of the library and gives the new count
// through *count (set to 0 first). Returns 0; -108 for a null count, which is
// then not counted.
ZEXPORT ZERR WINAPI IPLOpen(LONG* count, LPVOID reserved);

// IPLClose: counts one user less. -6 "Not open" when the count is 0 (nothing
// changes). When the count reaches 0 the property tables of every object kind
// are destroyed; objects still open keep working and rebuild them on their
// next open. Returns 0. Neither argument is read.
ZEXPORT ZERR WINAPI IPLClose(LPVOID reserved1, LPVOID reserved2);

// IPLAlloc: a zero-filled, movable global-memory block of `bytes`, locked;
// returns its address. *status (optional) gets 0, -24 for 0 bytes, or -9
// "System memory allocation error" (the result is then null). The second
// argument is not used. Free the block with IPLFree.
ZEXPORT LPVOID WINAPI IPLAlloc(DWORD bytes, DWORD reserved, ZERR* status);

// IPLFree: unlocks and frees a block of IPLAlloc by its address. Returns 0
// (also for null); -16 for an address that is not such a block.
ZEXPORT ZERR WINAPI IPLFree(LPVOID address);

// IPLGlobalAlloc: as IPLAlloc with the caller's global-memory flags
// (GMEM_MOVEABLE, GMEM_ZEROINIT ...). -24 for 0 bytes or flags outside
// GMEM_VALID_FLAGS, -9 when memory is short. Free with IPLGlobalFree.
ZEXPORT LPVOID WINAPI IPLGlobalAlloc(DWORD bytes, UINT flags, ZERR* status);

// IPLGlobalFree: unlocks and frees a block of IPLGlobalAlloc; null is
// ignored. Returns 0, or -16 for an address that is not such a block.
ZEXPORT ZERR WINAPI IPLGlobalFree(LPVOID address);

// IPLSet: writes property `id` (element `index`) of any object, by the
// setter of its kind; `value` is the number itself, or the address of the
// data for properties that take a buffer, and `size` its byte size.
// -16 for a handle that is not a live object of the library.
ZEXPORT ZERR WINAPI IPLSet(IPLHANDLE object, DWORD id, LONG index, DWORD_PTR value, DWORD size);

// IPLGet: reads property `id` (element `index`) of any object into the
// size-byte buffer `value`, by the getter of its kind; -16 as IPLSet.
ZEXPORT ZERR WINAPI IPLGet(IPLHANDLE object, DWORD id, LONG index, LPVOID value, DWORD size);

// IPLCopy: copies one property value of at most 4 bytes from `source` to
// `destination`, which may be objects of different kinds. -24 for a size
// above 4 (the destination is unchanged); otherwise the first failing status
// of the read and the write.
ZEXPORT ZERR WINAPI IPLCopy(IPLHANDLE source, IPLHANDLE destination, DWORD id, LONG index, DWORD size);
