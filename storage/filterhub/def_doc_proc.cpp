// The default document procedure: the attributes a document descriptor keeps.

#include "descriptor.h"
#include "doc_header.h"
#include "filterhub.h"

using namespace filterhub;

namespace {

// The header field of a document attribute, or null.
DWORD* doc_field(DocHeader& header, DWORD id) {
  // The page count has no case here, so reading it through the default procedure gives
  // ZERR_BAD_ID.
  switch (id) {
    case DOCATTR_DOCMODULE:
      return &header.doc_module;
    case DOCATTR_PAGEMODULE:
      return &header.page_module;
    case DOCATTR_CREATED:
      return &header.created;
    case DOCATTR_OPEN:
      return &header.open;
    case DOCATTR_HANDLE:
      return &header.own;
    case DOCATTR_USER1:
      return &header.user1;
    case DOCATTR_USER2:
      return &header.user2;
    default:
      return nullptr;
  }
}

}  // namespace

// The size query arrives with null data, before a block exists, so it and the init message are
// answered ahead of the null check. Any other message besides get and set succeeds with 0, without
// the header being looked up.
ZEXPORT DWORD WINAPI DefDocProc(LPVOID data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status) {
  if (message == DOCMSG_INIT || message == DOCMSG_GETDATASIZE) {
    report(status, 0);
    return 0;
  }
  if (data == nullptr) {
    report(status, kBadDescriptor);
    return 0;
  }
  if (message != DOCMSG_GETATTR && message != DOCMSG_SETATTR) {
    report(status, 0);
    return 0;
  }
  DocHeader* header = header_of<DocHeader>(data);
  if (header == nullptr) {
    report(status, kBadDescriptor);
    return 0;
  }
  const auto id = static_cast<DWORD>(wParam);
  DWORD* field = doc_field(*header, id);
  if (message == DOCMSG_GETATTR) {
    report(status, field != nullptr ? 0 : ZERR_BAD_ID);
    return field != nullptr ? *field : 0;
  }
  // Tested before the missing field, so that the page count, which has none, reports read-only
  // instead of a bad id. The handle can be read but not replaced.
  if (id == DOCATTR_PAGECOUNT || id == DOCATTR_HANDLE) {
    report(status, kReadOnly);
    return 0;
  }
  if (field == nullptr) {
    report(status, ZERR_BAD_ID);
    return 0;
  }
  // The caller gets the former value. The created and open flags are stored as 0 or 1, so setting
  // 5 keeps 1.
  const DWORD old = *field;
  const auto value = static_cast<DWORD>(lParam);
  *field = (id == DOCATTR_CREATED || id == DOCATTR_OPEN) ? (value != 0 ? 1 : 0) : value;
  report(status, 0);
  return old;
}
