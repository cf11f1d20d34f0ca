// Attributes of a file: each opens the file (a document's page, or the file
// as one image), reads, and closes it again.

#include "checks.h"
#include "filterhub.h"
#include "ipl/formats.h"

namespace {

// Opens page `page` of the file, runs `read` on the image, closes; the
// status of the open or of the read.
template <class Read>
ZERR with_page(ZVStorageHandle session, LPCSTR name, DWORD page, Read read) {
  DWORD pages = 0;
  DocDesc doc = 0;
  ImageDesc image = 0;
  // A failed open of a document page leaves no document behind, so the handles decide below
  // whether there is something to close. The file is closed after a failed read as well, and the
  // status of that close is not reported.
  ZERR status = STG_DocAsImageOpen(session, name, page, &pages, &doc, &image);
  if (status == 0) status = read(image);
  if (doc != 0 || image != 0) STG_DocAsImageClose(session, doc, image);
  return status;
}

}  // namespace

STGAPI ZERR WINAPI STG_GetImageAttributeEx(ZVStorageHandle session, LPCSTR name, DWORD page, DWORD id,
                                           DWORD* value) {
  if (zstg::resolve(session) == nullptr) return ZERR_BAD_HANDLE;
  if (name == nullptr) return ZERR_BAD_FILE_SPEC;
  if (value == nullptr) return ZERR_BAD_POINTER;
  // The text is examined after the null checks, so a null value pointer is reported ahead of an
  // empty name.
  if (!zstg::good_text(name)) return ZERR_BAD_FILE_SPEC;
  *value = 0;
  return with_page(session, name, page, [&](ImageDesc image) {
    ZERR status = 0;
    *value = GetImageAttr(image, id, &status);
    return status;
  });
}

STGAPI ZERR WINAPI STG_GetImageAttribute(ZVStorageHandle session, LPCSTR name, DWORD mask, BOOL* flag) {
  if (flag == nullptr) return ZERR_BAD_POINTER;
  *flag = FALSE;
  DWORD flags = 0;
  const ZERR status = STG_GetImageAttributeEx(session, name, 1, IMGATTR_FORMATFLAGS, &flags);
  // One common bit is enough: flags 0x6 with mask 0x3 share 0x2 and give TRUE. On failure the flag
  // stays FALSE.
  if (status == 0) *flag = (flags & mask) != 0 ? TRUE : FALSE;
  return status;
}

STGAPI ZERR WINAPI STG_GetCompressionFormat(ZVStorageHandle session, LPCSTR name, DWORD* code) {
  if (code == nullptr) return ZERR_BAD_POINTER;
  DWORD value = 0;
  const ZERR status = STG_GetImageAttributeEx(session, name, 1, IMGATTR_COMPFORMAT, &value);
  // Unlike the flag above, *code keeps the caller's value when the read fails.
  if (status == 0) *code = value;
  return status;
}

STGAPI ZERR WINAPI STG_GetImageStrAttribute(ZVStorageHandle session, LPCSTR name, DWORD page, DWORD size,
                                            LPSTR buffer) {
  if (zstg::resolve(session) == nullptr) return ZERR_BAD_HANDLE;
  if (name == nullptr || !zstg::good_text(name)) return ZERR_BAD_FILE_SPEC;
  if (buffer == nullptr || size == 0) return ZERR_BAD_PARAM;
  // The last byte is set to zero and kept out of the length passed on: with size 80, byte 79 is
  // the terminator and the hub is given 79 bytes.
  buffer[size - 1] = '\0';
  return with_page(session, name, page, [&](ImageDesc image) {
    ZERR status = 0;
    GetImageAttrString(image, IMGATTR_DESCRIPTION, buffer, size - 1, &status);
    return status;
  });
}

// Needs no session, and either output may be null. ZGCOMPPACKBYTES gives TRUE for both, ZGCOMPRAW
// gives TRUE for the bit order alone, and other codes give FALSE twice.
STGAPI ZERR WINAPI STG_GetDefaultBitSexAndColor(DWORD code, BOOL* bitOrder, BOOL* colour) {
  const BOOL order = code == ZGCOMPPACKBYTES || code == ZGCOMPRAW ? TRUE : FALSE;
  const BOOL inverted = code == ZGCOMPPACKBYTES ? TRUE : FALSE;
  if (bitOrder != nullptr) *bitOrder = order;
  if (colour != nullptr) *colour = inverted;
  return 0;
}
