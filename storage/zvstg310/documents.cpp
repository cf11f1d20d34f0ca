// Multi-page documents: open by trying every document filter, create with
// the filter of a label, close, remove, pack, and their pages.

#include "checks.h"
#include "filterhub.h"
#include "win/path.h"
#include "zcl/files.h"

#include <utility>

namespace zstg {
namespace {

// The descriptor is deleted whatever the close returns, so it also serves for one that was never
// opened.
void drop(DocDesc doc) {
  CloseDoc(doc);
  DeleteDocDesc(doc);
}

// Binds a new document descriptor to the file and to the record's libraries.
ZERR describe(const FilterRecord& r, LPCSTR name, DocDesc doc) {
  // The page attributes tie the document's pages to the storage filter of the same record. The
  // first attribute that fails ends the binding with its status.
  const std::pair<DWORD, LPARAM> attrs[] = {
      {DOCATTR_FILENAME, reinterpret_cast<LPARAM>(name)},
      {DOCATTR_DOCMODULE, static_cast<LPARAM>(r.doc_module)},
      {DOCATTR_PAGEPROC, reinterpret_cast<LPARAM>(r.storage_proc)},
      {DOCATTR_PAGEMODULE, static_cast<LPARAM>(r.storage_module)},
  };
  for (const auto& [id, value] : attrs) {
    ZERR status = 0;
    SetDocAttr(doc, id, value, &status);
    if (status != 0) return status;
  }
  return 0;
}

// A document that cannot be written is opened for reading (-3, then mode 0).
ZERR open_doc(DocDesc doc) {
  ZERR status = OpenDoc(doc);
  // Other failures are returned at once, and after the second try its status is the one that
  // counts.
  if (status == ZERR_ACCESS) {
    SetDocAttr(doc, DOCATTR_OPENMODE, 0, nullptr);
    status = OpenDoc(doc);
  }
  return status;
}

// Writes *pages on success alone, so the default a caller has put there survives a failure.
ZERR page_count(DocDesc doc, DWORD* pages) {
  ZERR status = 0;
  const DWORD count = GetDocAttr(doc, DOCATTR_PAGECOUNT, &status);
  if (status == 0) *pages = count;
  return status;
}

// One document filter's try: 0 with the open document, or a status that
// sends the walk on.
ZERR try_filter(const FilterRecord& r, LPCSTR name, DWORD* pages, DocDesc* document) {
  ZERR status = 0;
  DocDesc doc = CreateDocDesc(r.doc_proc, &status);
  // A missing descriptor must not come back as status 0, which callers take for success.
  if (doc == 0) return status != 0 ? status : ZERR_NO_MEMORY;
  // The steps depend on this order: a descriptor is bound before it is opened, and opened before
  // its pages are counted. The first failure skips the rest and drops the descriptor.
  if ((status = describe(r, name, doc)) == 0 && (status = open_doc(doc)) == 0 &&
      (status = page_count(doc, pages)) == 0) {
    *document = doc;
    return 0;
  }
  drop(doc);
  return status;
}

// Tries the records in order and stops at the first that opens the file, or at the first record
// without a document procedure. The individual statuses are discarded, so a failed walk gives
// ZERR_UNKNOWN_FORMAT, the status on which STG_DocAsImageOpen goes on to try the file as a single
// image.
ZERR open_with_document_filters(const Session& s, LPCSTR name, DWORD* pages, DocDesc* document) {
  for (UINT i = 0; i < s.doc_count && s.docs[i].doc_proc != nullptr; ++i) {
    if (try_filter(s.docs[i], name, pages, document) == 0) return 0;
  }
  return ZERR_UNKNOWN_FORMAT;
}

ZERR create_doc(DocDesc doc, BOOL overwrite) {
  ZERR status = CreateDoc(doc);
  // The old file is removed only after the filter itself reports that it exists; a second create
  // then decides the result.
  if (status == ZERR_EXISTS && overwrite) {
    RemoveDoc(doc);
    status = CreateDoc(doc);
  }
  return status;
}

// The counterpart of try_filter for a new file: the same binding and page count, with a create in
// place of the open.
ZERR create_with(const FilterRecord& r, LPCSTR name, BOOL overwrite, DWORD* pages, DocDesc* document) {
  ZERR status = 0;
  DocDesc doc = CreateDocDesc(r.doc_proc, &status);
  if (doc == 0) return status != 0 ? status : ZERR_NO_MEMORY;
  if ((status = describe(r, name, doc)) == 0 && (status = create_doc(doc, overwrite)) == 0 &&
      (status = page_count(doc, pages)) == 0) {
    *document = doc;
    return 0;
  }
  drop(doc);
  return status;
}

// Takes page `page` out of the document before a new one takes its place;
// a document of that one page starts again empty.
ZERR make_room(DocDesc doc, DWORD page) {
  DWORD count = 0;
  if (ZERR status = page_count(doc, &count)) return status;
  // The sole page is replaced by removing the file and creating it anew, under the same
  // descriptor. With three pages and page 2, the page is opened and removed instead.
  if (count == 1 && page == 1) {
    CloseDoc(doc);
    if (ZERR status = RemoveDoc(doc)) return status;
    return CreateDoc(doc);
  }
  // A page past the end has nothing to clear, which also covers an empty document, where count is
  // 0.
  if (page > count) return 0;
  ZERR status = 0;
  ImageDesc old = DocOpenImage(doc, 1, page, &status);
  if (old == 0) return status != 0 ? status : ZERR_NOT_FOUND;
  return DocRemoveImage(doc, old);
}

// Whether the document is there to open. A name with a folder takes one
// look at the file system (the filter's own open tells what else is
// wrong); a bare name is looked for where OpenFile looks.
bool document_exists(LPCSTR name) {
  // A bare name goes through ZCLFileExists. For a name with a folder, a directory of that name
  // does not count as a document.
  if (!zwin::has_directory(name)) return ZCLFileExists(name);
  const DWORD attributes = GetFileAttributesA(name);
  return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

}  // namespace
}  // namespace zstg

using zstg::Session;

STGAPI ZERR WINAPI STG_DocOpen(ZVStorageHandle session, LPCSTR name, DWORD* pages, DocDesc* document) {
  Session* s = nullptr;
  if (ZERR status = zstg::loaded_session(session, &s)) return status;
  if (name == nullptr || pages == nullptr || document == nullptr) return ZERR_BAD_POINTER;
  *document = 0;
  *pages = 1;
  if (!zstg::good_text(name)) return ZERR_BAD_FILE_SPEC;
  if (!zstg::document_exists(name)) return ZERR_FILE_NOT_FOUND;
  // *pages stays 1 when no filter takes the file, which is the right count for a caller that then
  // opens it as one image.
  return zstg::open_with_document_filters(*s, name, pages, document);
}

STGAPI ZERR WINAPI STG_DocCreate(ZVStorageHandle session, LPCSTR name, LPCSTR label, BOOL overwrite, DWORD* pages,
                                 DocDesc* document) {
  Session* s = nullptr;
  if (ZERR status = zstg::loaded_session(session, &s)) return status;
  if (name == nullptr || label == nullptr || pages == nullptr || document == nullptr) return ZERR_BAD_POINTER;
  *document = 0;
  *pages = 1;
  if (!zstg::good_text(label)) return ZERR_BAD_POINTER;
  if (!zstg::good_text(name)) return ZERR_BAD_FILE_SPEC;
  // Checked before a filter is chosen, so an existing file is reported even when the label is
  // unknown.
  if (!overwrite && ZCLFileExists(name)) return ZERR_EXISTS;
  const zstg::FilterRecord* r = zstg::document_by_label(*s, label);
  // A label known among the storage filters alone gives STG_ERR_NO_FILTER, since the format exists
  // but has no documents; a label in neither list is an unknown format.
  if (r == nullptr) return zstg::storage_by_label(*s, label) != nullptr ? STG_ERR_NO_FILTER : ZERR_UNKNOWN_FORMAT;
  if (r->doc_proc == nullptr) return STG_ERR_NO_FILTER;
  return zstg::create_with(*r, name, overwrite, pages, document);
}

STGAPI ZERR WINAPI STG_DocClose(ZVStorageHandle session, DocDesc document) {
  Session* s = nullptr;
  if (ZERR status = zstg::loaded_session(session, &s)) return status;
  if (document == 0) return ZERR_BAD_HANDLE;
  // The close status is not used, so that the descriptor is released even when closing fails.
  CloseDoc(document);
  return DeleteDocDesc(document);
}

STGAPI ZERR WINAPI STG_DocRemove(ZVStorageHandle session, DocDesc document) {
  Session* s = nullptr;
  if (ZERR status = zstg::loaded_session(session, &s)) return status;
  if (document == 0) return ZERR_BAD_HANDLE;
  // The document is closed before its file is removed, and its descriptor goes last because both
  // calls need it. The handle is dead afterwards.
  CloseDoc(document);
  RemoveDoc(document);
  return DeleteDocDesc(document);
}

STGAPI ZERR WINAPI STG_DocPack(ZVStorageHandle session, DocDesc document) {
  Session* s = nullptr;
  if (ZERR status = zstg::loaded_session(session, &s)) return status;
  if (document == 0) return ZERR_BAD_HANDLE;
  return PackDoc(document);
}

STGAPI ZERR WINAPI STG_DocPageCount(ZVStorageHandle session, DocDesc document, DWORD* pages) {
  Session* s = nullptr;
  if (ZERR status = zstg::loaded_session(session, &s)) return status;
  if (document == 0 || pages == nullptr) return ZERR_BAD_HANDLE;
  ZERR status = 0;
  *pages = GetDocAttr(document, DOCATTR_PAGECOUNT, &status);
  return status;
}

STGAPI ZERR WINAPI STG_DocOpenImage(ZVStorageHandle session, DocDesc document, DWORD page, ImageDesc* image) {
  Session* s = nullptr;
  // One status runs through all the checks instead of early returns, so that *image is set to 0 on
  // each failure, a bad session included.
  ZERR status = zstg::loaded_session(session, &s);
  if (status == 0 && (document == 0 || image == nullptr)) status = ZERR_BAD_HANDLE;
  if (status == 0 && page == 0) status = STG_ERR_BAD_PAGE;
  ImageDesc opened = status == 0 ? DocOpenImage(document, 1, page, &status) : 0;
  if (image != nullptr) *image = status == 0 ? opened : 0;
  return status;
}

STGAPI ZERR WINAPI STG_DocCreateImage(ZVStorageHandle session, DocDesc document, DWORD page, BOOL replace,
                                      ImageDesc* image) {
  Session* s = nullptr;
  if (ZERR status = zstg::loaded_session(session, &s)) return status;
  if (document == 0) {
    if (image != nullptr) *image = 0;
    return ZERR_BAD_HANDLE;
  }
  if (image == nullptr) return ZERR_BAD_HANDLE;
  *image = 0;
  // Room is made only for a replacement at a given page number; if that fails, no new page is
  // created.
  if (page != 0 && replace) {
    if (ZERR status = zstg::make_room(document, page)) return status;
  }
  ZERR status = 0;
  const ImageDesc made = DocCreateImage(document, 1, page, &status);
  *image = status == 0 ? made : 0;
  return status;
}

STGAPI ZERR WINAPI STG_DocCloseImage(ZVStorageHandle session, DocDesc document, ImageDesc image) {
  // Document 0 stands for a file that was opened as a single image, as STG_DocAsImageOpen leaves
  // it, so the call goes to the plain image function. With a document but no image there is
  // nothing to close and the result is 0.
  if (document == 0) return image != 0 ? STG_ImageClose(session, image) : ZERR_BAD_HANDLE;
  Session* s = nullptr;
  if (ZERR status = zstg::loaded_session(session, &s)) return status;
  return image != 0 ? DocCloseoutImage(document, image) : 0;
}

STGAPI ZERR WINAPI STG_DocRemoveImage(ZVStorageHandle session, DocDesc document, ImageDesc image) {
  if (document == 0) return image != 0 ? STG_ImageRemove(session, image) : ZERR_BAD_HANDLE;
  Session* s = nullptr;
  if (ZERR status = zstg::loaded_session(session, &s)) return status;
  if (image == 0) return 0;
  if (ZERR status = DocRemoveImage(document, image)) return status;
  DWORD pages = 0;
  if (ZERR status = STG_DocPageCount(session, document, &pages)) return status;
  // Removing the last page removes the whole document and deletes its descriptor, so the caller
  // must not use the document handle after that. For example, a two-page document survives the
  // first removal and is gone after the second.
  return pages == 0 ? STG_DocRemove(session, document) : 0;
}
