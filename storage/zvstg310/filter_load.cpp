// One filter into its record: its libraries and the constants its
// descriptors answer.

#include <algorithm>
#include <cstring>

#include "filterhub.h"
#include "filters.h"
#include "win/module.h"
#include "zcl/files.h"

namespace zstg {
namespace {

template <class F>
F bound(HMODULE module, const char* name) {
  // The detour through void (*)() is the usual way to turn GetProcAddress's generic pointer into
  // one of an unlike function type. An export that is not found comes out as null, which
  // bind_storage and bind_document test for.
  return reinterpret_cast<F>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

ZERR load_library(const char* path, const char* name, HMODULE* module) {
  return ZCLLoadLibraryFromPath(path, name, module);
}

// Handles and procedures are cleared once freed, so a second call on the same record does nothing.
// unload_filters relies on this when it passes over records that were never filled or that fail()
// has already emptied.
void free_libraries(FilterRecord& r) {
  if (r.storage_module != 0) FreeLibrary(r.storage_module);
  if (r.doc_module != 0) FreeLibrary(r.doc_module);
  r.storage_module = 0;
  r.doc_module = 0;
  r.storage_proc = nullptr;
  r.doc_proc = nullptr;
}

// An image descriptor that is deleted with its holder.
class Descriptor {
 public:
  // A constructor has no return value, so the reason for a failure goes to *status and the caller
  // tests get() against 0 before using the descriptor.
  explicit Descriptor(STORAGEPROC proc, ZERR* status) : desc_(CreateImageDesc(proc, status)) {}
  ~Descriptor() {
    if (desc_ != 0) DeleteImageDesc(desc_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ImageDesc get() const { return desc_; }

 private:
  ImageDesc desc_;
};

class DocDescriptor {
 public:
  explicit DocDescriptor(DOCPROC proc, ZERR* status) : desc_(CreateDocDesc(proc, status)) {}
  ~DocDescriptor() {
    if (desc_ != 0) DeleteDocDesc(desc_);
  }
  DocDescriptor(const DocDescriptor&) = delete;
  DocDescriptor& operator=(const DocDescriptor&) = delete;
  DocDesc get() const { return desc_; }

 private:
  DocDesc desc_;
};

// The version (153): a filter that does not know it (-25) has version 0. A
// storage filter's other failures are passed over, a page filter's end the
// load.
ZERR read_version(ImageDesc d, FilterRecord& r, bool strict) {
  ZERR status = 0;
  r.version = GetImageAttr(d, IMGATTR_VERSION, &status);
  if (status == ZERR_BAD_ID) r.version = 0;
  return strict ? status : ZERR_OK;
}

// 156, 143, 144 and 155, then the extension of a file filter.
ZERR read_constants(const Session& s, ImageDesc d, FilterRecord& r) {
  ZERR status = 0;
  // Codes the filter accepts but the image library's compressor cannot produce are masked out:
  // filter bits 1011 with compressor bits 1001 leave 1001.
  r.writable = GetImageAttr(d, IMGATTR_WRITECOMP, &status) & s.compressor_codes;
  if (status != 0) return status;
  r.compression = GetImageAttr(d, IMGATTR_COMPFORMAT, &status);
  if (status != 0) return status;
  r.format_flags = GetImageAttr(d, IMGATTR_FORMATFLAGS, &status);
  if (status != 0) return status;
  r.disk = (GetImageAttr(d, IMGATTR_FILTERCAPS, &status) & STGCAPS_DISK) != 0 ? TRUE : FALSE;
  // One return for two cases: a failed query, or a filter without the disk bit, which ends here
  // with status 0 and keeps the empty extension of the cleared record.
  if (status != 0 || !r.disk) return status;
  char ext[kExtensionBytes] = "";
  GetImageAttrString(d, IMGATTR_DEFEXT, ext, sizeof ext, &status);
  // Only negative values count as failures for the string query, unlike the tests for nonzero
  // above.
  if (status < 0) return status;
  ext[sizeof ext - 1] = '\0';
  // A filter that names no extension gets its label instead, cut to three characters and the
  // terminator: label "MTIFF" would give "MTI".
  copy_cut(r.storage_ext, sizeof r.storage_ext, ext[0] != '\0' ? ext : r.label);
  return ZERR_OK;
}

ZERR read_page_filter(const Session& s, FilterRecord& r, bool strict_version) {
  ZERR status = 0;
  Descriptor d(r.storage_proc, &status);
  if (d.get() == 0) return status;
  if ((status = read_version(d.get(), r, strict_version)) != 0) return status;
  return read_constants(s, d.get(), r);
}

ZERR read_document_filter(FilterRecord& r) {
  ZERR status = 0;
  DocDescriptor d(r.doc_proc, &status);
  if (d.get() == 0) return status;
  // The document filter is handed its page procedure here, so bind_document must have bound both
  // libraries before this runs.
  SetDocAttr(d.get(), DOCATTR_PAGEPROC, reinterpret_cast<LPARAM>(r.storage_proc), &status);
  if (status != 0) return status;
  r.doc_version = GetDocAttr(d.get(), DOCATTR_VERSION, &status);
  if (status != 0) return status;
  char ext[kExtensionBytes] = "";
  GetDocAttrString(d.get(), DOCATTR_DEFEXT, ext, sizeof ext, &status);
  if (status < 0) return status;
  ext[sizeof ext - 1] = '\0';
  copy_cut(r.doc_ext, sizeof r.doc_ext, ext);
  return ZERR_OK;
}

ZERR bind_storage(FilterRecord& r, const char* path) {
  // The module handle goes into the record before the export is looked up, so that fail() can free
  // the library when the entry is missing.
  if (ZERR status = load_library(path, r.storage_library, &r.storage_module)) return status;
  r.storage_proc = bound<STORAGEPROC>(r.storage_module, "StorageProc");
  return r.storage_proc != nullptr ? ZERR_OK : STG_ERR_NO_ENTRY;
}

ZERR bind_document(FilterRecord& r, const char* path) {
  if (ZERR status = load_library(path, r.doc_library, &r.doc_module)) return status;
  r.doc_proc = bound<DOCPROC>(r.doc_module, "DocProc");
  if (r.doc_proc == nullptr) return STG_ERR_NO_ENTRY;
  // The page library fills the same storage fields as a plain storage filter, which lets
  // read_page_filter serve both kinds of record.
  return bind_storage(r, path);
}

// Passes success through untouched, so the loaders can wrap their last step in it; any other
// status frees what was bound so far.
ZERR fail(FilterRecord& r, ZERR status) {
  if (status != ZERR_OK) free_libraries(r);
  return status;
}

}  // namespace

void copy_cut(char* field, DWORD size, const char* text) {
  // `size` must be at least 1, since size - 1 is unsigned and 0 would wrap to a huge limit. A
  // 12-byte label field keeps 11 characters.
  const size_t n = std::min<size_t>(std::strlen(text), size - 1);
  std::memcpy(field, text, n);
  field[n] = '\0';
}

ZERR load_storage_filter(const Session& s, FilterRecord& r, const char* path, const char* label, const char* library) {
  // The record is overwritten without freeing anything, so it must hold no library at this point
  // or the handle would be lost.
  r = FilterRecord{};
  copy_cut(r.label, sizeof r.label, label);
  copy_cut(r.storage_library, sizeof r.storage_library, library);
  if (ZERR status = bind_storage(r, path)) return fail(r, status);
  return fail(r, read_page_filter(s, r, false));
}

ZERR load_document_filter(const Session& s, FilterRecord& r, const char* path, const char* label,
                          const char* doc_library, const char* page_library) {
  r = FilterRecord{};
  copy_cut(r.label, sizeof r.label, label);
  copy_cut(r.doc_library, sizeof r.doc_library, doc_library);
  copy_cut(r.storage_library, sizeof r.storage_library, page_library);
  if (ZERR status = bind_document(r, path)) return fail(r, status);
  if (ZERR status = read_document_filter(r)) return fail(r, status);
  return fail(r, read_page_filter(s, r, true));
}

void unload_filters(Session& s) {
  // Both loops cover the whole arrays and not just the counted records. Once the counts are 0,
  // record_at returns null for every index, so the texts and constants left in the records are out
  // of its reach.
  for (FilterRecord& r : s.docs) free_libraries(r);
  for (FilterRecord& r : s.stores) free_libraries(r);
  s.doc_count = 0;
  s.storage_count = 0;
  s.uActiveFilterMax = 0;
  s.loaded = FALSE;
}

}  // namespace zstg
