// The output of one scanned page: a new page of a document in one of three
// write modes (overwrite, insert, append), or a single-image file.

#include "checks.h"

STGAPI ZERR WINAPI STG_DocOpenOverwrite(ZVStorageHandle session, LPCSTR label, LPCSTR name, DWORD page,
                                        DocDesc* document, ImageDesc* image, DWORD* pages) {
  const ZERR opened = STG_DocOpen(session, name, pages, document);
  if (opened == ZERR_FILE_NOT_FOUND) {
    if (page != 1) return STG_ERR_BAD_PAGE;
    if (ZERR status = STG_DocCreate(session, name, label, TRUE, pages, document)) return status;
    *pages = 1;
  } else {
    if (pages != nullptr && page > 1 && page == *pages + 1) ++*pages;
    if (opened != 0) return opened;
  }
  return STG_DocCreateImage(session, *document, page, TRUE, image);
}

// A document that is missing is made; but one that another writer made
// since the open found none is appended to, not replaced (replacing it
// would drop the pages that writer was told are stored).
STGAPI ZERR WINAPI STG_DocOpenAppend(ZVStorageHandle session, LPCSTR label, LPCSTR name, DWORD /*page*/,
                                     DocDesc* document, ImageDesc* image, DWORD* pages) {
  ZERR opened = STG_DocOpen(session, name, pages, document);
  DWORD at = 0;  // after the last page
  if (opened == ZERR_FILE_NOT_FOUND) {
    const ZERR created = STG_DocCreate(session, name, label, FALSE, pages, document);
    if (created == ZERR_EXISTS) {
      opened = STG_DocOpen(session, name, pages, document);
    } else if (created != 0) {
      return created;
    } else {
      at = 1;
      opened = 0;
    }
  }
  if (opened != 0) return opened;
  const ZERR status = STG_DocCreateImage(session, *document, at, FALSE, image);
  if (status == 0) ++*pages;
  return status;
}

STGAPI ZERR WINAPI STG_DocOpenInsert(ZVStorageHandle session, LPCSTR name, DWORD page, DocDesc* document,
                                     ImageDesc* image, DWORD* pages) {
  if (STG_DocOpen(session, name, pages, document) != 0) return ZERR_FILE_NOT_FOUND;
  const ZERR status = STG_DocCreateImage(session, *document, page, FALSE, image);
  if (status == 0) ++*pages;
  return status;
}

namespace {

ZERR open_output(ZVStorageHandle session, LPCSTR name, DWORD page, DWORD mode, DocDesc* document, ImageDesc* image,
                 DWORD* pages) {
  char label[zstg::kLabelBytes] = "";
  BOOL document_filter = FALSE;
  if (ZERR status = STG_GetSetting(session, STG_SET_szLabel, 0, sizeof label, label)) return status;
  if (ZERR status = STG_GetSetting(session, STG_SET_bDocFilter, 0, sizeof document_filter, &document_filter)) {
    return status;
  }
  if (!document_filter) {
    const ZERR status = STG_ImageCreate(session, name, label, TRUE, image);
    if (status == 0 && pages != nullptr) *pages = 1;
    return status;
  }
  switch (mode & 0xFF) {
    case STG_WRITE_OVERWRITE:
      return STG_DocOpenOverwrite(session, label, name, page, document, image, pages);
    case STG_WRITE_INSERT:
      return STG_DocOpenInsert(session, name, page, document, image, pages);
    case STG_WRITE_APPEND:
      return STG_DocOpenAppend(session, label, name, page, document, image, pages);
    default:
      return ZERR_BAD_PARAM;
  }
}

}  // namespace

STGAPI ZERR WINAPI STG_CreateDoc(ZVStorageHandle session, LPCSTR name, DWORD page, DWORD mode, DocDesc* document,
                                 ImageDesc* image, DWORD* pages) {
  if (document == nullptr || image == nullptr) return ZERR_BAD_POINTER;
  // Outs only: what the caller's variables held before is never closed here.
  *document = 0;
  *image = 0;
  const ZERR status = open_output(session, name, page, mode, document, image, pages);
  if (status != 0 && (*document != 0 || *image != 0)) {
    STG_DocAsImageClose(session, *document, *image);
    *document = 0;
    *image = 0;
  }
  return status;
}
