#pragma once
// ZVSTG310, the storage API: storage sessions that load the storage and
// document filters listed in an INI file, keep one of them active, and open,
// create, copy and remove images and multi-page documents through them.
//
// A caller opens a session (STG_Open), names the INI file and its two filter
// sections (settings 16, 17 and 18: "Zivra200.ini", "WIN32 Storage Filters"
// and "WIN32 Document Filters"), loads the filters (STG_Refresh) and ends
// with STG_Close. Image and document descriptors are not tracked by the
// session: close them before a refresh or close frees the filter libraries.
//
// Rules every function shares:
// - A session is a token of the handle table; a null, stale or foreign token
//   gives -16 without any memory being read.
// - Functions on files need the filters loaded (-137 otherwise), except the
//   image copy and move.
// - Unless a function says otherwise the checks run in this order: session,
//   loaded, pointers, names. -108 for a missing name, label or out pointer;
//   -134 for a name that is not a readable string or is empty.
// - Statuses of the filters and of the dispatcher pass through unchanged.
//   A failed open or create leaves no descriptor behind.
// - Calls on one session come from one thread at a time.

#include "stgfilter.h"
#include "win/handles.h"
#include "win/types.h"
#include "zerr.h"

#define STGAPI extern "C" ZWINAPI_EXPORT

// A storage session is a token of the handle table of this kind.
typedef HANDLE ZVStorageHandle;
#define ZWIN_KIND_ZVSTORAGE (ZWIN_KIND_LIBRARY_FIRST + 0x10)

// Settings of a session (STG_GetSetting / STG_SetSetting).
enum : DWORD {
  STG_SET_szFileOpenDlgFilter = 1,  // string, 255 bytes, read-only: "<label> Files(*.<ext>)|*.<ext>|" per file filter, then "All Files(*.*)|*.*|"
  STG_SET_uActiveFilter = 2,        // unsigned: the active filter, document filters first, then storage filters
  STG_SET_uActiveFilterMax = 3,     // unsigned, read-only: filters loaded
  STG_SET_bDiskFilter = 4,          // boolean, read-only: the active filter reads and writes files
  STG_SET_bDocFilter = 5,           // boolean, read-only: the active filter is a document filter
  STG_SET_dwStgVersion = 6,         // read-only: version of the active (page) storage filter
  STG_SET_dwDocVersion = 7,         // read-only: version of the active document filter
  STG_SET_szLabel = 8,              // string, 12 bytes, read-only
  STG_SET_szStgDllName = 9,         // string, 13 bytes, read-only
  STG_SET_szDocDllName = 10,        // string, 13 bytes, read-only
  STG_SET_szStgDefExt = 11,         // string, 4 bytes, read-only
  STG_SET_szDocDefExt = 12,         // string, 4 bytes, read-only
  STG_SET_dwfCompression = 13,      // one ZGCOMP code the active filter can write (capability: its writable codes)
  STG_SET_dwfCompFormat = 14,       // format flags for new images
  STG_SET_dwCopyOptions = 15,       // the session's image-library settings, dwCopyOptions (default 4)
  STG_SET_szIniFilename = 16,       // string, 13 bytes: the INI file of the filter lists
  STG_SET_szStgSection = 17,        // string, 128 bytes: section of StgFlt1 .. StgFlt15
  STG_SET_szDocSection = 18,        // string, 128 bytes: section of DocFlt1 .. DocFlt15
};

// Write modes of STG_CreateDoc (low byte).
enum : DWORD {
  STG_WRITE_OVERWRITE = 0,
  STG_WRITE_INSERT = 1,
  STG_WRITE_APPEND = 2,
};

// Statuses of the storage API besides those of zerr.h.
#define STG_ERR_NOT_LOADED (-137)        // "Storage filter not loaded"
#define STG_ERR_BAD_PAGE (-162)          // "Invalid page number"
#define STG_ERR_NO_ENTRY (-31740)        // "Unable to find required function in DLL"
#define STG_ERR_NO_FILTER (-32247)       // "No appropriate document/storage filter found"

// ---- Sessions ---------------------------------------------------------------

// STG_Open: a new session with its settings at their defaults and no
// filters, its own image-library settings object and the compression codes
// the image library can write. *session is set to 0 first and receives the
// session on success. -16 for a null out pointer, -9 when memory or handles
// run out, or the failing status of the image library; a failed open leaves
// nothing allocated.
STGAPI ZERR WINAPI STG_Open(ZVStorageHandle* session);

// STG_Close: unloads the filters and frees the session (with the last
// session of the process, the settings table they share). -16 for a null or
// bad session; a failure of the image library is returned and the session
// stays.
STGAPI ZERR WINAPI STG_Close(ZVStorageHandle session);

// STG_Refresh: unloads the filters and loads them again: DocFlt1..15 of the
// document section ("label, document library, page library"), StgFlt1..15
// of the storage section ("label, library"), each list ended by its first
// empty key, then the built-in "MEM" ZMEM32.FLT, "BMP" ZBMP32.FLT and "EMS"
// ZEMS32.FLT; libraries come from [Defaults] FilterPath of the INI file.
// Labels are cut to 11 characters and library names to 12. Filter 0 becomes
// active. Of the storage filters, 15 fit with the built-ins: INI filters
// beyond the first 12 are passed over and named in the debug output.
// -32247 for a key without its commas; -27 for a FilterPath that fills 255
// bytes or a file-dialog text beyond 255; -31740 for a library without its
// entry point; -137 when nothing loaded; the statuses of loading a library
// and of the filters' answers. A failed refresh leaves no filter loaded.
STGAPI ZERR WINAPI STG_Refresh(ZVStorageHandle session);

// STG_GetSetting: reads element `index` of setting `id` into `out` of `size`
// bytes (the settings table's rules: strings cut with -27, index -1 the
// capability ...). -32502 null out; -24 id 0 or size 0; -16 bad session.
STGAPI ZERR WINAPI STG_GetSetting(ZVStorageHandle session, DWORD id, LONG index, DWORD size, LPVOID out);

// STG_SetSetting: writes a setting: `value` is the number for numeric
// settings and a pointer to the text for strings (size its byte count).
// Writing setting 2 loads the filters first when they are not loaded, then
// makes that filter active: the compression and format flags of the filter
// that was active are kept for it, and the new one's are taken. -24 id 0,
// size 0 or a filter index not below the count; -16 bad session; -11
// read-only settings; -33 a compression the active filter cannot write.
STGAPI ZERR WINAPI STG_SetSetting(ZVStorageHandle session, DWORD id, LONG index, DWORD size, DWORD_PTR value);

// STG_ValidateHandle: 0 for a live session, -16 otherwise.
STGAPI ZERR WINAPI STG_ValidateHandle(ZVStorageHandle session);

// ---- Images -----------------------------------------------------------------

// STG_ImageOpen: opens an existing image file with the first file filter (in
// storage filter order) that accepts it. *image is set to 0 first. -108 null
// name or out; -134 bad name; -135 no such file; -136 when no filter opens
// it. The caller ends the image with STG_ImageClose.
STGAPI ZERR WINAPI STG_ImageOpen(ZVStorageHandle session, LPCSTR name, ImageDesc* image);

// STG_ImageCreate: creates an image with the storage filter whose label
// matches (without regard to case), in the named file or, with a null name,
// in the filter alone (label "MEM": an in-memory image). *image is set to 0
// first. -108 null or empty label, null out; -134 bad name; -8 an existing
// file without `overwrite` (with it the file is replaced: the old one stays
// until STG_ImageClose puts the new one, whole, in its place); -136 no storage
// filter of that label; -32499 a name for a filter that is not a file filter.
STGAPI ZERR WINAPI STG_ImageCreate(ZVStorageHandle session, LPCSTR name, LPCSTR label, BOOL overwrite,
                                   ImageDesc* image);

// STG_ImageClose: closes the image and deletes its descriptor; 0, or the
// close's failure (an image written that is not stored whole).
// STG_ImageRemove: the same, removing the stored image between; 0.
STGAPI ZERR WINAPI STG_ImageClose(ZVStorageHandle session, ImageDesc image);
STGAPI ZERR WINAPI STG_ImageRemove(ZVStorageHandle session, ImageDesc image);

// STG_ImageCopy / STG_ImageMove: the image library's copy or move of the
// source into the destination with the session's copy settings (setting 15);
// the filters need not be loaded. Returns the copy's status.
STGAPI ZERR WINAPI STG_ImageCopy(ZVStorageHandle session, ImageDesc source, ImageDesc destination);
STGAPI ZERR WINAPI STG_ImageMove(ZVStorageHandle session, ImageDesc source, ImageDesc destination);

// ---- Documents --------------------------------------------------------------

// STG_DocOpen: opens an existing document with the first document filter
// that accepts it (read-only when it cannot be written). *document is set to
// 0 and *pages to 1 first; on success *pages is the page count. -108 null
// name, count or out; -134 bad name; -135 no such file; -136 no filter.
STGAPI ZERR WINAPI STG_DocOpen(ZVStorageHandle session, LPCSTR name, DWORD* pages, DocDesc* document);

// STG_DocCreate: creates a document file with the document filter of that
// label (without regard to case). *document 0 and *pages 1 first. -108 null
// name, label, count or out, or an empty label; -134 bad name; -8 an
// existing file without `overwrite`; -136 no filter of that label; -32247
// a storage filter's label.
STGAPI ZERR WINAPI STG_DocCreate(ZVStorageHandle session, LPCSTR name, LPCSTR label, BOOL overwrite, DWORD* pages,
                                 DocDesc* document);

// STG_DocClose: closes the document and deletes its descriptor (the status
// of the deletion). STG_DocRemove: the same, removing the file between.
// STG_DocPack: rewrites the document without the pages taken out. -16 null
// document.
STGAPI ZERR WINAPI STG_DocClose(ZVStorageHandle session, DocDesc document);
STGAPI ZERR WINAPI STG_DocRemove(ZVStorageHandle session, DocDesc document);
STGAPI ZERR WINAPI STG_DocPack(ZVStorageHandle session, DocDesc document);

// STG_DocPageCount: the document's page count. -16 null document or out.
STGAPI ZERR WINAPI STG_DocPageCount(ZVStorageHandle session, DocDesc document, DWORD* pages);

// STG_DocOpenImage: opens page `page` (from 1) of the document. The page
// belongs to the document: give it back with STG_DocCloseImage or
// STG_DocRemoveImage. -16 null document or out; -162 page 0. *image is
// written (0 on failure) whenever the out pointer is given.
STGAPI ZERR WINAPI STG_DocOpenImage(ZVStorageHandle session, DocDesc document, DWORD page, ImageDesc* image);

// STG_DocCreateImage: a new page at `page` (0: after the last). With
// `replace` and a page that exists, that page is taken out first (a
// one-page document is made again empty); a page above the count is simply
// added. -16 null document or out; -137 filters not loaded.
STGAPI ZERR WINAPI STG_DocCreateImage(ZVStorageHandle session, DocDesc document, DWORD page, BOOL replace,
                                      ImageDesc* image);

// STG_DocCloseImage: gives a page back to its document (a new page stays in
// it); without a document, closes an image of STG_ImageOpen/Create.
// STG_DocRemoveImage: takes the page out of the document, and removes the
// document file when it was the last page; without a document, removes the
// image. -16 without document and image.
STGAPI ZERR WINAPI STG_DocCloseImage(ZVStorageHandle session, DocDesc document, ImageDesc image);
STGAPI ZERR WINAPI STG_DocRemoveImage(ZVStorageHandle session, DocDesc document, ImageDesc image);

// ---- A file as page N -------------------------------------------------------

// STG_DocAsImageOpen: opens page `page` of a document file, or a file that
// no document filter takes as a single image (page ignored, *pages 1,
// *document 0). The count is set to 0 first; the document and image out
// values receive 0 on failure. -108 null count, document or image pointer;
// -16 bad session; -134 bad name. End the pair with STG_DocAsImageClose.
STGAPI ZERR WINAPI STG_DocAsImageOpen(ZVStorageHandle session, LPCSTR name, DWORD page, DWORD* pages,
                                      DocDesc* document, ImageDesc* image);
STGAPI ZERR WINAPI STG_DocAsImageClose(ZVStorageHandle session, DocDesc document, ImageDesc image);

// STG_GetPageCount: the pages of a file (1 for a single image); *pages is set
// to 0 first (the pointer is required). -16 bad session; -134 bad name.
STGAPI ZERR WINAPI STG_GetPageCount(ZVStorageHandle session, LPCSTR name, DWORD* pages);

// ---- Output for a scanned page ----------------------------------------------

// The three write modes; each opens (or creates) the document and a new page
// in it, and keeps *pages (in/out) as the caller's running count.
// Overwrite: a missing file is created with `label` for page 1 only (-162
// for any other page); page count + 1 adds a page; an existing page is
// replaced. Append: a missing file is created; the page goes after the last
// (page not used). Insert: the page goes at `page`; -135 for a document that
// cannot be opened.
STGAPI ZERR WINAPI STG_DocOpenOverwrite(ZVStorageHandle session, LPCSTR label, LPCSTR name, DWORD page,
                                        DocDesc* document, ImageDesc* image, DWORD* pages);
STGAPI ZERR WINAPI STG_DocOpenAppend(ZVStorageHandle session, LPCSTR label, LPCSTR name, DWORD page,
                                     DocDesc* document, ImageDesc* image, DWORD* pages);
STGAPI ZERR WINAPI STG_DocOpenInsert(ZVStorageHandle session, LPCSTR name, DWORD page, DocDesc* document,
                                     ImageDesc* image, DWORD* pages);

// STG_CreateDoc: opens the output for one scanned page with the active
// filter. A document filter takes the write mode (low byte: STG_WRITE_*;
// any other gives -24); a storage filter always (re)creates a single-image
// file and sets *pages to 1 (*document 0). -108 null document or image
// pointer. On failure whatever was opened is closed and both outs are 0.
STGAPI ZERR WINAPI STG_CreateDoc(ZVStorageHandle session, LPCSTR name, DWORD page, DWORD mode, DocDesc* document,
                                 ImageDesc* image, DWORD* pages);

// ---- Attributes of a file (each opens the file and closes it again) ---------

// STG_GetImageAttribute: *flag 1 when attribute 144 (format flags) of page 1
// shares a bit with `mask`, else 0 (0 first; the pointer is required).
STGAPI ZERR WINAPI STG_GetImageAttribute(ZVStorageHandle session, LPCSTR name, DWORD mask, BOOL* flag);

// STG_GetImageAttributeEx: attribute `id` of page `page`. *value is set to 0
// first. -16 bad session; -134 null or empty name; -108 null out.
STGAPI ZERR WINAPI STG_GetImageAttributeEx(ZVStorageHandle session, LPCSTR name, DWORD page, DWORD id,
                                           DWORD* value);

// STG_GetCompressionFormat: the compression code (143) of page 1; *code is
// written only on success.
STGAPI ZERR WINAPI STG_GetCompressionFormat(ZVStorageHandle session, LPCSTR name, DWORD* code);

// STG_GetImageStrAttribute: the description (148) of page `page` into
// `buffer` of `size` bytes, always NUL-terminated. -16 bad session; -134 bad
// name; -24 null buffer or size 0.
STGAPI ZERR WINAPI STG_GetImageStrAttribute(ZVStorageHandle session, LPCSTR name, DWORD page, DWORD size,
                                            LPSTR buffer);

// STG_GetDefaultBitSexAndColor: the default bit order and colour inversion of
// a compression code: ZGCOMPPACKBYTES (1, 1), ZGCOMPRAW (1, 0), any other
// (0, 0). Needs no session; null outs are passed over. Returns 0.
STGAPI ZERR WINAPI STG_GetDefaultBitSexAndColor(DWORD code, BOOL* bitOrder, BOOL* colour);
