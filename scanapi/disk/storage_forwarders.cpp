// The storage API under the scanning API's names.

#include "zcl/exception.h"
#include "zrq/storage.h"

// Arguments go through unchecked and the status comes back unchanged, here and in the forwarders
// below.
ZRQAPI ZERR WINAPI ZVStorageValidateHandle(ZVStorageHandle s) { return STG_ValidateHandle(s); }
ZRQAPI ZERR WINAPI ZVStorageClose(ZVStorageHandle s) { return STG_Close(s); }
ZRQAPI ZERR WINAPI ZVStorageGetSetting(ZVStorageHandle s, DWORD id, LONG index, DWORD size, LPVOID out) {
  return STG_GetSetting(s, id, index, size, out);
}
// The value travels in the argument itself, where the get call takes a pointer to write through.
// Disk jobs set their copy options this way, with index 0 and size 4.
ZRQAPI ZERR WINAPI ZVStorageSetSetting(ZVStorageHandle s, DWORD id, LONG index, DWORD size, DWORD_PTR value) {
  return STG_SetSetting(s, id, index, size, value);
}
ZRQAPI ZERR WINAPI ZVStorageImageOpen(ZVStorageHandle s, LPCSTR name, ImageDesc* image) {
  return STG_ImageOpen(s, name, image);
}
// Name and label are separate arguments: disk jobs pass a null name with the label "MEM" to get
// their memory images.
ZRQAPI ZERR WINAPI ZVStorageImageCreate(ZVStorageHandle s, LPCSTR name, LPCSTR label, BOOL overwrite,
                                        ImageDesc* image) {
  return STG_ImageCreate(s, name, label, overwrite, image);
}
ZRQAPI ZERR WINAPI ZVStorageImageClose(ZVStorageHandle s, ImageDesc image) { return STG_ImageClose(s, image); }
// Takes the same arguments as the close above, so a mix-up would compile. Disk jobs use the remove
// for memory copies they are done with.
ZRQAPI ZERR WINAPI ZVStorageImageRemove(ZVStorageHandle s, ImageDesc image) { return STG_ImageRemove(s, image); }
ZRQAPI ZERR WINAPI ZVStorageImageMove(ZVStorageHandle s, ImageDesc source, ImageDesc destination) {
  return STG_ImageMove(s, source, destination);
}
// Alone among these forwarders, the copy runs inside the exception guard, under the label
// "STORAGE" instead of the file name. Called from a disk job's start, it is nested in that call's
// own guard.
ZRQAPI ZERR WINAPI ZVStorageImageCopy(ZVStorageHandle s, ImageDesc source, ImageDesc destination) {
  return zcl::guarded("STORAGE", __LINE__, [&]() -> ZERR { return STG_ImageCopy(s, source, destination); });
}
// The page count comes before the document in the argument list; ZVCreateDoc at the end has it
// last.
ZRQAPI ZERR WINAPI ZVStorageDocOpen(ZVStorageHandle s, LPCSTR name, DWORD* pages, DocDesc* document) {
  return STG_DocOpen(s, name, pages, document);
}
ZRQAPI ZERR WINAPI ZVStorageDocCreate(ZVStorageHandle s, LPCSTR name, LPCSTR label, BOOL overwrite, DWORD* pages,
                                      DocDesc* document) {
  return STG_DocCreate(s, name, label, overwrite, pages, document);
}
ZRQAPI ZERR WINAPI ZVStorageDocClose(ZVStorageHandle s, DocDesc document) { return STG_DocClose(s, document); }
ZRQAPI ZERR WINAPI ZVStorageDocRemove(ZVStorageHandle s, DocDesc document) { return STG_DocRemove(s, document); }
ZRQAPI ZERR WINAPI ZVStorageDocOpenImage(ZVStorageHandle s, DocDesc document, DWORD page, ImageDesc* image) {
  return STG_DocOpenImage(s, document, page, image);
}
ZRQAPI ZERR WINAPI ZVStorageDocPageCount(ZVStorageHandle s, DocDesc document, DWORD* pages) {
  return STG_DocPageCount(s, document, pages);
}
// The page number and the replace flag go on as given; no range check is made on this side.
ZRQAPI ZERR WINAPI ZVStorageDocCreateImage(ZVStorageHandle s, DocDesc document, DWORD page, BOOL replace,
                                           ImageDesc* image) {
  return STG_DocCreateImage(s, document, page, replace, image);
}
ZRQAPI ZERR WINAPI ZVStorageDocCloseImage(ZVStorageHandle s, DocDesc document, ImageDesc image) {
  return STG_DocCloseImage(s, document, image);
}
ZRQAPI ZERR WINAPI ZVStorageDocRemoveImage(ZVStorageHandle s, DocDesc document, ImageDesc image) {
  return STG_DocRemoveImage(s, document, image);
}
// Gives back a document and an image together; ZVStorageDocAsImageClose takes both.
ZRQAPI ZERR WINAPI ZVStorageDocAsImageOpen(ZVStorageHandle s, LPCSTR name, DWORD page, DWORD* pages,
                                           DocDesc* document, ImageDesc* image) {
  return STG_DocAsImageOpen(s, name, page, pages, document, image);
}
// A second exported name for the same storage call as ZVStorageDocAsImageOpen, so a change to one
// belongs in the other too.
ZRQAPI ZERR WINAPI ZVStorageDocImageOpen(ZVStorageHandle s, LPCSTR name, DWORD page, DWORD* pages,
                                         DocDesc* document, ImageDesc* image) {
  return STG_DocAsImageOpen(s, name, page, pages, document, image);
}
ZRQAPI ZERR WINAPI ZVStorageDocAsImageClose(ZVStorageHandle s, DocDesc document, ImageDesc image) {
  return STG_DocAsImageClose(s, document, image);
}
ZRQAPI ZERR WINAPI ZVGetPageCount(ZVStorageHandle s, LPCSTR name, DWORD* pages) {
  return STG_GetPageCount(s, name, pages);
}
// Asks by mask and answers with a flag, without a page argument; the Ex form below takes a page
// and an attribute id and answers with a value.
ZRQAPI ZERR WINAPI ZVGetImageAttribute(ZVStorageHandle s, LPCSTR name, DWORD mask, BOOL* flag) {
  return STG_GetImageAttribute(s, name, mask, flag);
}
ZRQAPI ZERR WINAPI ZVGetImageAttributeEx(ZVStorageHandle s, LPCSTR name, DWORD page, DWORD id, DWORD* value) {
  return STG_GetImageAttributeEx(s, name, page, id, value);
}
ZRQAPI ZERR WINAPI ZVGetCompressionFormat(ZVStorageHandle s, LPCSTR name, DWORD* code) {
  return STG_GetCompressionFormat(s, name, code);
}
// The buffer's size comes before the buffer and is passed on untouched, so it must match the room
// the caller really has.
ZRQAPI ZERR WINAPI ZVGetImageStrAttribute(ZVStorageHandle s, LPCSTR name, DWORD page, DWORD size, LPSTR buffer) {
  return STG_GetImageStrAttribute(s, name, page, size, buffer);
}
// Needs no storage handle, unlike the other calls here: the question is about a code, not about a
// stored image.
ZRQAPI ZERR WINAPI ZVGetDefaultBitSexAndColor(DWORD code, BOOL* bitOrder, BOOL* colour) {
  return STG_GetDefaultBitSexAndColor(code, bitOrder, colour);
}
// Document, image and page count are three separate outputs, in the order the storage call takes
// them.
ZRQAPI ZERR WINAPI ZVCreateDoc(ZVStorageHandle s, LPCSTR name, DWORD page, DWORD mode, DocDesc* document,
                               ImageDesc* image, DWORD* pages) {
  return STG_CreateDoc(s, name, page, mode, document, image, pages);
}
