// Any file as page N: a page of a document file, or a file no document
// filter takes as its one image; and the page count of a file.

#include "checks.h"

STGAPI ZERR WINAPI STG_DocAsImageOpen(ZVStorageHandle session, LPCSTR name, DWORD page, DWORD* pages,
                                      DocDesc* document, ImageDesc* image) {
  if (document != nullptr) *document = 0;
  if (image != nullptr) *image = 0;
  if (pages == nullptr || document == nullptr || image == nullptr) return ZERR_BAD_POINTER;
  *pages = 0;
  if (zstg::resolve(session) == nullptr) return ZERR_BAD_HANDLE;
  if (name == nullptr || !zstg::good_text(name)) return ZERR_BAD_FILE_SPEC;
  DocDesc doc = 0;
  ZERR status = STG_DocOpen(session, name, pages, &doc);
  if (status != 0 && status != ZERR_UNKNOWN_FORMAT) return status;
  ImageDesc opened = 0;
  status = doc != 0 ? STG_DocOpenImage(session, doc, page, &opened) : STG_ImageOpen(session, name, &opened);
  // A page that does not open leaves no document open behind it.
  if (status != 0 && doc != 0) {
    STG_DocClose(session, doc);
    doc = 0;
  }
  *document = doc;
  *image = opened;
  return status;
}

STGAPI ZERR WINAPI STG_DocAsImageClose(ZVStorageHandle session, DocDesc document, ImageDesc image) {
  const ZERR status = STG_DocCloseImage(session, document, image);
  // The document goes even when its page did not: nothing is left open.
  if (document == 0) return status;
  const ZERR closed = STG_DocClose(session, document);
  return status != 0 ? status : closed;
}

STGAPI ZERR WINAPI STG_GetPageCount(ZVStorageHandle session, LPCSTR name, DWORD* pages) {
  if (pages == nullptr) return ZERR_BAD_POINTER;
  *pages = 0;
  if (zstg::resolve(session) == nullptr) return ZERR_BAD_HANDLE;
  if (name == nullptr || !zstg::good_text(name)) return ZERR_BAD_FILE_SPEC;
  DocDesc doc = 0;
  ImageDesc image = 0;
  const ZERR status = STG_DocAsImageOpen(session, name, 1, pages, &doc, &image);
  if (doc != 0 || image != 0) STG_DocAsImageClose(session, doc, image);
  return status;
}
