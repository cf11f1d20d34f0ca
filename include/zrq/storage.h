#pragma once
// The storage API under the scanning API's names, so that an application
// links one library for scanning and for image files. Each ZV function takes
// the same arguments as the STG_ function named beside it and returns its
// status unchanged (include/zvstg310.h says what each does).

#include "win/types.h"
#include "zerr.h"
#include "zrq/export.h"
#include "zvstg310.h"

// ZVStorageOpen: a storage session with its filters loaded from the lists
// "WIN32 Storage Filters" and "WIN32 Document Filters" of "Zivra200.ini".
// *session is 0 unless the call succeeds: a session whose settings or
// filters failed is closed again, never handed out half made. The statuses
// of STG_Open, STG_SetSetting and STG_Refresh.
ZRQAPI ZERR WINAPI ZVStorageOpen(ZVStorageHandle* session);

// ZVCloseDoc: STG_DocAsImageClose of the document and image the pointers
// hold (0 for a null pointer); on success both are set to 0 through the
// pointers given, on failure they are left.
ZRQAPI ZERR WINAPI ZVCloseDoc(ZVStorageHandle session, DocDesc* document, ImageDesc* image);

ZRQAPI ZERR WINAPI ZVStorageValidateHandle(ZVStorageHandle session);              // STG_ValidateHandle
ZRQAPI ZERR WINAPI ZVStorageClose(ZVStorageHandle session);                       // STG_Close
ZRQAPI ZERR WINAPI ZVStorageGetSetting(ZVStorageHandle session, DWORD id, LONG index, DWORD size,
                                       LPVOID out);                                // STG_GetSetting
ZRQAPI ZERR WINAPI ZVStorageSetSetting(ZVStorageHandle session, DWORD id, LONG index, DWORD size,
                                       DWORD_PTR value);                           // STG_SetSetting
ZRQAPI ZERR WINAPI ZVStorageImageOpen(ZVStorageHandle session, LPCSTR name, ImageDesc* image);  // STG_ImageOpen
ZRQAPI ZERR WINAPI ZVStorageImageCreate(ZVStorageHandle session, LPCSTR name, LPCSTR label, BOOL overwrite,
                                        ImageDesc* image);                         // STG_ImageCreate
ZRQAPI ZERR WINAPI ZVStorageImageClose(ZVStorageHandle session, ImageDesc image);  // STG_ImageClose
ZRQAPI ZERR WINAPI ZVStorageImageRemove(ZVStorageHandle session, ImageDesc image);  // STG_ImageRemove
ZRQAPI ZERR WINAPI ZVStorageImageMove(ZVStorageHandle session, ImageDesc source,
                                      ImageDesc destination);                      // STG_ImageMove
// STG_ImageCopy, under the library's exception guard: a fault in the copy
// is reported and, when ignored, returns -289.
ZRQAPI ZERR WINAPI ZVStorageImageCopy(ZVStorageHandle session, ImageDesc source, ImageDesc destination);
ZRQAPI ZERR WINAPI ZVStorageDocOpen(ZVStorageHandle session, LPCSTR name, DWORD* pages,
                                    DocDesc* document);                            // STG_DocOpen
ZRQAPI ZERR WINAPI ZVStorageDocCreate(ZVStorageHandle session, LPCSTR name, LPCSTR label, BOOL overwrite,
                                      DWORD* pages, DocDesc* document);            // STG_DocCreate
ZRQAPI ZERR WINAPI ZVStorageDocClose(ZVStorageHandle session, DocDesc document);   // STG_DocClose
ZRQAPI ZERR WINAPI ZVStorageDocRemove(ZVStorageHandle session, DocDesc document);  // STG_DocRemove
ZRQAPI ZERR WINAPI ZVStorageDocOpenImage(ZVStorageHandle session, DocDesc document, DWORD page,
                                         ImageDesc* image);                        // STG_DocOpenImage
ZRQAPI ZERR WINAPI ZVStorageDocPageCount(ZVStorageHandle session, DocDesc document,
                                         DWORD* pages);                            // STG_DocPageCount
ZRQAPI ZERR WINAPI ZVStorageDocCreateImage(ZVStorageHandle session, DocDesc document, DWORD page, BOOL replace,
                                           ImageDesc* image);                      // STG_DocCreateImage
ZRQAPI ZERR WINAPI ZVStorageDocCloseImage(ZVStorageHandle session, DocDesc document,
                                          ImageDesc image);                        // STG_DocCloseImage
ZRQAPI ZERR WINAPI ZVStorageDocRemoveImage(ZVStorageHandle session, DocDesc document,
                                           ImageDesc image);                       // STG_DocRemoveImage
ZRQAPI ZERR WINAPI ZVStorageDocAsImageOpen(ZVStorageHandle session, LPCSTR name, DWORD page, DWORD* pages,
                                           DocDesc* document, ImageDesc* image);   // STG_DocAsImageOpen
// A second name of ZVStorageDocAsImageOpen.
ZRQAPI ZERR WINAPI ZVStorageDocImageOpen(ZVStorageHandle session, LPCSTR name, DWORD page, DWORD* pages,
                                         DocDesc* document, ImageDesc* image);
ZRQAPI ZERR WINAPI ZVStorageDocAsImageClose(ZVStorageHandle session, DocDesc document,
                                            ImageDesc image);                      // STG_DocAsImageClose
ZRQAPI ZERR WINAPI ZVGetPageCount(ZVStorageHandle session, LPCSTR name, DWORD* pages);  // STG_GetPageCount
ZRQAPI ZERR WINAPI ZVGetImageAttribute(ZVStorageHandle session, LPCSTR name, DWORD mask,
                                       BOOL* flag);                                // STG_GetImageAttribute
ZRQAPI ZERR WINAPI ZVGetImageAttributeEx(ZVStorageHandle session, LPCSTR name, DWORD page, DWORD id,
                                         DWORD* value);                            // STG_GetImageAttributeEx
ZRQAPI ZERR WINAPI ZVGetCompressionFormat(ZVStorageHandle session, LPCSTR name,
                                          DWORD* code);                            // STG_GetCompressionFormat
ZRQAPI ZERR WINAPI ZVGetImageStrAttribute(ZVStorageHandle session, LPCSTR name, DWORD page, DWORD size,
                                          LPSTR buffer);                           // STG_GetImageStrAttribute
ZRQAPI ZERR WINAPI ZVGetDefaultBitSexAndColor(DWORD code, BOOL* bitOrder,
                                              BOOL* colour);                       // STG_GetDefaultBitSexAndColor
ZRQAPI ZERR WINAPI ZVCreateDoc(ZVStorageHandle session, LPCSTR name, DWORD page, DWORD mode, DocDesc* document,
                               ImageDesc* image, DWORD* pages);                    // STG_CreateDoc
