// Document descriptors: making and deleting them, the document's state, its
// attributes and its pages.

#include "descriptor.h"
#include "doc_header.h"
#include "filterhub.h"
#include "format_word.h"
#include "win/system.h"

using namespace filterhub;

namespace {

// The status travels both ways: the procedure finds `status_in` there and may overwrite it. With
// the default of 0, a procedure that never touches it reports success.
Answer send(const Locked<DocHeader>& desc, UINT message, WPARAM wParam = 0, LPARAM lParam = 0, ZERR status_in = 0) {
  Answer answer;
  answer.status = status_in;
  answer.value = desc->proc(desc.data(), message, wParam, lParam, &answer.status);
  return answer;
}

// A message whose value is the caller's (attributes, pages, its own).
DWORD value_call(DocDesc doc, UINT message, WPARAM wParam, LPARAM lParam, ZERR status_in, ZERR* status) {
  // The block stays locked while the procedure runs, so the private data pointer it receives
  // remains valid.
  Locked<DocHeader> desc(doc);
  if (!desc) {
    report(status, desc.status());
    return 0;
  }
  const Answer answer = send(desc, message, wParam, lParam, status_in);
  report(status, answer.status);
  return answer.value;
}

}  // namespace

// Asks the procedure for its private size, allocates header and data in one zeroed block, then
// sends the init message. The handle returned is that block, unlocked.
ZEXPORT DocDesc WINAPI CreateDocDesc(DOCPROC proc, ZERR* status) {
  if (proc == nullptr) {
    report(status, ZERR_BAD_HANDLE);
    return 0;
  }
  const DWORD process = GetCurrentProcessId();
  ZERR result = 0;
  const DWORD private_size = proc(nullptr, DOCMSG_GETDATASIZE, 0, 0, &result);
  NewBlock block = allocate_descriptor(sizeof(DocHeader), private_size);
  if (block.handle == 0) {
    report(status, block.status);
    return 0;
  }
  auto* header = static_cast<DocHeader*>(block.memory);
  // The header is filled in before the init message because header_of recognises a descriptor by
  // its signature and private size.
  header->signature = DocHeader::kSignature;
  header->process_id = process;
  header->own = block.handle;
  header->private_size = private_size;
  header->proc = proc;
  proc(private_data(header), DOCMSG_INIT, 0, 0, &result);
  GlobalUnlock(block.handle);
  // A failed init frees the block without sending a destroy message; the procedure's status goes
  // to the caller.
  if (result != 0) {
    GlobalFree(block.handle);
    report(status, result);
    return 0;
  }
  report(status, 0);
  return block.handle;
}

// The descriptor is gone afterwards whatever the procedure answers; the status returned is that of
// the destroy message, and one from closing is dropped.
ZEXPORT ZERR WINAPI DeleteDocDesc(DocDesc doc) {
  Locked<DocHeader> desc(doc);
  if (!desc) return desc.status();
  // CloseDoc takes a second lock on the same block and releases it again, so the lock held here
  // stays in force.
  if (desc->open) CloseDoc(doc);
  const ZERR status = send(desc, DOCMSG_DESTROY).status;
  // Without the signature, the memory no longer passes for a descriptor.
  desc->signature = 0;
  desc.free();
  return status;
}

ZEXPORT ZERR WINAPI OpenDoc(DocDesc doc) {
  Locked<DocHeader> desc(doc);
  if (!desc) return desc.status();
  if (desc->open) return ZERR_ALREADY_OPEN;
  // Cleared before the message, so it stays 0 even when opening fails.
  desc->created = 0;
  const ZERR status = send(desc, DOCMSG_OPEN).status;
  if (status == 0) desc->open = 1;
  return status;
}

ZEXPORT ZERR WINAPI CloseDoc(DocDesc doc) {
  Locked<DocHeader> desc(doc);
  if (!desc) return desc.status();
  if (!desc->open) return ZERR_NOT_OPEN;
  const ZERR status = send(desc, DOCMSG_CLOSE).status;
  // Cleared after the message and whatever its status, so a failed close still leaves the document
  // closed.
  desc->open = 0;
  return status;
}

ZEXPORT ZERR WINAPI CreateDoc(DocDesc doc) {
  Locked<DocHeader> desc(doc);
  if (!desc) return desc.status();
  if (desc->open) return ZERR_ALREADY_OPEN;
  const ZERR status = send(desc, DOCMSG_CREATE).status;
  // Both flags are set only on success; `created` tells a new document from one that OpenDoc
  // opened.
  if (status == 0) desc->open = desc->created = 1;
  return status;
}

// Works only on a closed document and leaves the descriptor itself in place.
ZEXPORT ZERR WINAPI RemoveDoc(DocDesc doc) {
  Locked<DocHeader> desc(doc);
  if (!desc) return desc.status();
  if (desc->open) return ZERR_ALREADY_OPEN;
  return send(desc, DOCMSG_REMOVE).status;
}

ZEXPORT ZERR WINAPI PackDoc(DocDesc doc) {
  Locked<DocHeader> desc(doc);
  if (!desc) return desc.status();
  if (!desc->open) return ZERR_NOT_OPEN;
  return send(desc, DOCMSG_PACK).status;
}

ZEXPORT DWORD WINAPI GetDocAttr(DocDesc doc, DWORD id, ZERR* status) {
  return value_call(doc, DOCMSG_GETATTR, id, 0, 0, status);
}

ZEXPORT DWORD WINAPI GetDocAttrString(DocDesc doc, DWORD id, LPVOID buffer, DWORD size, ZERR* status) {
  // The buffer size goes in through the status, the only parameter left for it, and the
  // procedure's result replaces it.
  return value_call(doc, DOCMSG_GETATTR, id, reinterpret_cast<LPARAM>(buffer), static_cast<ZERR>(size), status);
}

ZEXPORT DWORD WINAPI SetDocAttr(DocDesc doc, DWORD id, LPARAM value, ZERR* status) {
  return value_call(doc, DOCMSG_SETATTR, id, value, 0, status);
}

ZEXPORT DWORD WINAPI CallDocProc(DocDesc doc, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status) {
  // The caller's own status value is passed in, so messages that take a size there work through
  // this call too.
  return value_call(doc, message, wParam, lParam, status != nullptr ? *status : 0, status);
}

ZEXPORT ImageDesc WINAPI DocCreateImage(DocDesc doc, WPARAM wParam, LPARAM lParam, ZERR* status) {
  // Whether the document must be open is left to the procedure; its value is returned as the
  // page's descriptor.
  return value_call(doc, DOCMSG_CREATEPAGE, wParam, lParam, 0, status);
}

ZEXPORT ImageDesc WINAPI DocOpenImage(DocDesc doc, WPARAM wParam, LPARAM lParam, ZERR* status) {
  return value_call(doc, DOCMSG_OPENPAGE, wParam, lParam, 0, status);
}

ZEXPORT ZERR WINAPI DocCloseoutImage(DocDesc doc, ImageDesc page) {
  ZERR status = 0;
  // The page handle travels as wParam. The procedure's value is dropped and only its status is
  // returned, or the lock's status when the document handle is bad.
  value_call(doc, DOCMSG_CLOSEOUTPAGE, page, 0, 0, &status);
  return status;
}

ZEXPORT ZERR WINAPI DocRemoveImage(DocDesc doc, ImageDesc page) {
  ZERR status = 0;
  value_call(doc, DOCMSG_REMOVEPAGE, page, 0, 0, &status);
  return status;
}
