// A file filter for the session's loader tests: it answers the constants a
// loader reads the way few real filters do (no version, no extension) and
// leaves everything else to the descriptor. Built without its entry point
// (ZV_NO_ENTRY) it is a library that is no filter.

#include "filterhub.h"
#include "ipl/formats.h"

#ifndef ZV_NO_ENTRY
ZEXPORT DWORD WINAPI StorageProc(LPVOID data, UINT message, WPARAM wParam, LPARAM lParam, ZERR* status) {
  ZERR local = status != nullptr ? *status : 0;
  DWORD value = 0;
  if (message == STGMSG_GETDATASIZE) return 8;
  if (message == STGMSG_GETATTR && wParam == IMGATTR_VERSION) {
    local = ZERR_BAD_ID;  // knows no version
  } else if (message == STGMSG_GETATTR && wParam == IMGATTR_DEFEXT) {
    if (lParam != 0 && local >= 1) *reinterpret_cast<char*>(lParam) = '\0';
    local = lParam != 0 && local >= 1 ? 0 : ZERR_BUFFER_SMALL;
  } else if (message == STGMSG_GETATTR && wParam == IMGATTR_FILTERCAPS) {
    local = 0;
    value = STGCAPS_DISK;
  } else if (message == STGMSG_GETATTR && wParam == IMGATTR_WRITECOMP) {
    local = 0;
    value = ZGCOMPG4 | ZGCOMPRAW;
  } else if (message == STGMSG_INIT || message == STGMSG_DESTROY) {
    local = 0;
  } else if (message == STGMSG_OPEN || message == STGMSG_CREATE) {
    local = ZERR_UNKNOWN_FORMAT;  // holds no images
  } else {
    value = DefStorageProc(data, message, wParam, lParam, &local);
  }
  if (status != nullptr) *status = local;
  return value;
}
#else
ZEXPORT DWORD WINAPI NotAFilter(void) { return 0; }
#endif
