#pragma once
// Image storage objects: a small set of storage filters loaded by library
// name, descriptors made for one of them, files opened by whichever filter
// reads them, and images moved between descriptors and IPLImage objects.

#include "filterhub.h"
#include "ipl/context.h"
#include "win/types.h"
#include "zerr.h"

typedef IPLHANDLE HIPLSTORAGE;

enum IPLStorageProperty : DWORD {
  IPLST_nNumFilters = 600,  // slots in use, 0 to 20
  IPLST_szFltNames = 601,   // 30 names of 80 characters; a set loads the slot's filter
  IPLST_uFltID = 602,       // 30 filter identifiers (attribute 152), read-only
};

enum : DWORD {
  IPL_STG_BY_ID = 0x1,          // CreateDescrip: the second argument is a filter identifier
  IPL_STG_DELETE_SOURCE = 0x1,  // GetImage: delete the descriptor passed in after a copy
  IPL_STG_BITONAL = 0x2,        // GetImage: only a 1-bit, 1-sample image will do
};

// A new storage object with no filters in *storage (cleared first). -108 for
// a null pointer, -9 when memory is short.
ZEXPORT ZERR WINAPI IPLStorageOpen(HIPLSTORAGE* storage);

// Frees the slots' libraries and the object. -16 for a bad handle.
ZEXPORT ZERR WINAPI IPLStorageClose(HIPLSTORAGE storage);

// Sets or gets property `id`, element `index`, of `size` bytes (a string
// for 601). A set of 601 loads that slot's filter from [Defaults]
// FilterPath of "Zivra200.ini"; its outcome is not reported. -16 for a bad
// handle, -25 for an unknown id, -26 for a value or index out of range,
// -32506 for a wrong size, -108 for a null value.
ZEXPORT ZERR WINAPI IPLStorageSet(HIPLSTORAGE storage, DWORD id, LONG index, DWORD_PTR value, DWORD size);
ZEXPORT ZERR WINAPI IPLStorageGet(HIPLSTORAGE storage, DWORD id, LONG index, LPVOID value, DWORD size);

// (Re)loads the filter of a slot by its name: 0, the load failure, or the
// failure of the filter's identifier request (the slot is then cleared).
// A library without "StorageProc" leaves the slot empty and gives 0.
ZEXPORT ZERR WINAPI StorageFilterLoad(HIPLSTORAGE storage, LONG slot);

// A descriptor for one filter: a slot index, or with option 0x1 a filter
// identifier (14, the in-memory filter, needs no storage object). -137 when
// no such filter is loaded.
ZEXPORT ZERR WINAPI IPLStorageCreateDescrip(HIPLSTORAGE storage, DWORD indexOrId, ImageDesc* descriptor,
                                            DWORD options);

// Opens an existing file with the first filter of files that can. -134 for
// an empty or unreadable name, -136 when no filter opens it.
ZEXPORT ZERR WINAPI IPLStorageFileOpen(HIPLSTORAGE storage, ImageDesc* descriptor, LPCSTR fileName);

// Closes and deletes a descriptor of IPLStorageFileOpen; null is ignored. 0.
ZEXPORT ZERR WINAPI IPLStorageFileClose(ImageDesc descriptor);

// The in-memory filter's image kind for a compression format: RAW and
// PACKDIB 2, REE 4, every other 1. Returns 0 (-108 for a null out pointer).
ZEXPORT ZERR WINAPI IPLConvertZCFToZIF(DWORD format, DWORD* kind);

// Copies the file's image into a new in-memory descriptor (*memory) with
// IPLImageCopy and the given settings, and closes the file. 0, or -22 when
// the file's data broke (the copy is kept, its undecodable lines white);
// any other failure leaves *memory 0 and is returned.
ZEXPORT ZERR WINAPI IPLStorageFileCache(HIPLSTORAGE storage, ImageDesc* memory, LPCSTR fileName, HIPLSETTINGS settings);

// Gives `image` to the in-memory descriptor, which owns it from then on.
// -16 for a bad image handle; a failing attribute status is returned and
// the image then stays the caller's.
ZEXPORT ZERR WINAPI IPLStoragePutImage(ImageDesc memory, HIPLIMAGE image);

// An IPLImage of the descriptor's image in the line form of `format` (RAW
// or PACKDIB raw lines, REE run-transition lines). A descriptor of another
// filter is first copied into a new in-memory descriptor (copy options 0);
// with option 0x1 the descriptor passed in is then deleted. *memory gets
// the in-memory descriptor that holds *image (both belong to the caller
// through that descriptor). -147 with option 0x2 for an image that is not
// 1 bit 1 sample; on any failure nothing made here is left.
ZEXPORT ZERR WINAPI IPLStorageGetImage(ImageDesc descriptor, ImageDesc* memory, HIPLIMAGE* image, DWORD format,
                                       DWORD options);
