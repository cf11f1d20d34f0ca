/*
 * Holds the checks that the file functions run before they touch a file: the session is resolved
 * and must be loaded, a text must be readable and not empty, and a label is looked up in the
 * session's storage or document records.
 */
#include "checks.h"

#include "ascii_case.h"
#include "zcl/files.h"

namespace zstg {
namespace {

// Names longer than this are still read; the check stops here.
constexpr DWORD kTextCheck = 1024;

// The first match wins when labels repeat.
const FilterRecord* by_label(const FilterRecord* records, UINT count, const char* label) {
  for (UINT i = 0; i < count; ++i) {
    if (zv::equal_ignore_case(records[i].label, label)) return &records[i];
  }
  return nullptr;
}

}  // namespace

ZERR loaded_session(ZVStorageHandle handle, Session** session) {
  *session = resolve(handle);
  if (*session == nullptr) return ZERR_BAD_HANDLE;
  return (*session)->loaded ? ZERR_OK : STG_ERR_NOT_LOADED;
}

bool good_text(const char* text) {
  return ZCLIsValidDataPtr(text, kTextCheck, ZCL_PTR_STRING) && text[0] != '\0';
}

const FilterRecord* storage_by_label(const Session& s, const char* label) {
  return by_label(s.stores, s.storage_count, label);
}

const FilterRecord* document_by_label(const Session& s, const char* label) {
  return by_label(s.docs, s.doc_count, label);
}

}  // namespace zstg
