// The module's commands: send (1), stop and release (2), reset (3), open
// and inquire (51), close (52), inquire again (54).

#include <cstring>

#include "instance.h"

namespace flashload {
namespace {

// Index 0 opens the pass-through and inquires; a description's index does
// nothing; one past the descriptions is refused before anything opens.
ZERR open_and_inquire(FlashLoadInstance& self) {
  if (self.dwScannerIndex > self.dwScannerCount) return ZERR_BAD_VALUE;
  if (self.dwScannerIndex != 0) return ZERR_OK;
  if (ZERR status = open_link(self)) return status;
  return inquire(self);
}

ZERR inquire_again(FlashLoadInstance& self) {
  self.lastResult = inquire(self);
  return self.lastResult;
}

// The instance is released: no descriptions, no tag, no table. The
// pass-through closes too, at once or, under a running send, when that
// send has unwound.
ZERR stop_and_release(FlashLoadInstance& self) {
  self.stop = TRUE;
  free_descriptions(self);
  std::memset(self.tag, 0, sizeof self.tag);
  const ZERR status = ZCLSETTableDestroy(self.hTable);
  self.hTable = 0;
  if (self.sending) {
    self.closeWhenDone = TRUE;
  } else {
    close_link(self);
    drop_link(self);
  }
  return status;
}

}  // namespace

ZERR command(FlashLoadInstance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size) {
  switch (number) {
    case kSend:
      return send_file(self);
    case kStopAndRelease:
      return stop_and_release(self);
    case kReset:
      return reset(self);
    case kOpen:
      return open_and_inquire(self);
    case kClose:
      return close_link(self);
    case kInquire:
      return inquire_again(self);
    default:
      return ZPM_DefProcessProc(&self, ZPM_MSG_COMMAND, number, index, value, size);
  }
}

}  // namespace flashload
