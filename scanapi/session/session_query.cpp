// The version of the scanning API and the page data of the last page.

#include <cstring>

#include "session.h"
#include "services/statuses.h"

namespace {

DWORD read_dword(const BYTE* at) {
  DWORD value = 0;
  std::memcpy(&value, at, sizeof value);
  return value;
}

void write_dword(BYTE* at, DWORD value) { std::memcpy(at, &value, sizeof value); }

void write_word(BYTE* at, WORD value) { std::memcpy(at, &value, sizeof value); }

// The token of a host copy, registered on first use and kept while the copy
// stays the same block.
HANDLE token_of(HANDLE& token, BYTE* block) {
  if (token != 0 && zwin_handle_resolve(token, ZWIN_KIND_POINTER) == block) return token;
  if (token != 0) zwin_handle_unregister(token, ZWIN_KIND_POINTER);
  token = block != nullptr ? zwin_handle_register(ZWIN_KIND_POINTER, block) : 0;
  return token;
}

}  // namespace

ZRQAPI ZERR WINAPI ZVGetVersion(ZVVersion* version) {
  version->version = 0x031E;
  std::memcpy(version->name, "Scan API", 9);
  version->reserved = 0;
  return ZERR_OK;
}

ZRQAPI ZERR WINAPI ZVDataQueryExt(HANDLE handle, INT kind, BYTE* out) {
  ZVSession* session = ZVSessionResolve(handle);
  if (session == nullptr) return ZERR_BAD_HANDLE;
  if (out == nullptr) return ZERR_BAD_POINTER;
  if (!session->bBoardOpen) return kZrqSequencing;
  ZVPageSlot& slot = session->pages[kind == 5 ? 0 : 1];
  std::memcpy(out, slot.record, kPageRecordSize);
  if (read_dword(slot.record + kPageRecordListAddress) != 0) {
    write_dword(out + kPageRecordListAddress, token_of(slot.listToken, slot.list));
    write_word(out + kPageRecordListCount, slot.listCount);
  } else {
    write_word(out + kPageRecordListCount, 0);
  }
  if (read_dword(slot.record + kPageRecordExtraAddress) != 0) {
    write_dword(out + kPageRecordExtraAddress, token_of(slot.extraToken, slot.extra));
  }
  return ZERR_OK;
}
