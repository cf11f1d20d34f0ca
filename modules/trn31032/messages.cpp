// The module's messages: create and destroy steps, get and set with the
// group mask and the follow-ups of a stored value, the dialog selection, the
// dialogs and the commands.

#include "messages.h"

#include <algorithm>
#include <cstring>

#include "connection.h"
#include "module_state.h"
#include "zdhelpers.h"

namespace trn {
namespace {

// Carries out what the module's entry is asked to do with an instance. Gets and sets go to the
// settings table, and ids the table does not know go on to ZPM_DefProcessProc. A stored value then
// passes through after_set, which brings the fields derived from it up to date. Commands and
// dialogs work on the same instance fields, and the board and scanner work is left to the
// connection functions.
constexpr ZERR kGroupRefused = -130;  // the table's answer for a group-1 entry
constexpr char kProductText[] = "Torrent Scan";

// The group mask is 1 only once the open has finished, so a group-1 entry read earlier is refused,
// and the caller gets kNotReserved for it.
ZERR table_get(TrnInstance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  const ZERR status = ZCLSETGet(self.hTable, &self, id, index, size, group_mask(self), 0,
                                reinterpret_cast<void*>(value), nullptr);
  if (status == kGroupRefused) return kNotReserved;
  if (status == ZERR_BAD_ID) return ZPM_DefProcessProc(&self, ZPM_MSG_GET, id, index, value, size);
  return status;
}

ZERR product_name(LONG index, DWORD_PTR value, DWORD size) {
  if (index != 0 && index != 1) return kBadIndex;
  if (value == 0) return ZERR_NULL;
  if (size == 0) return ZERR_PARAM_SIZE;
  auto* out = reinterpret_cast<char*>(value);
  // Cuts the text to the caller's buffer: size 5 gives "Torr" and the terminator. Size 0 has to be
  // refused above, since size - 1 would wrap around.
  const size_t n = std::min<size_t>(std::strlen(kProductText), size - 1);
  std::memcpy(out, kProductText, n);
  out[n] = '\0';
  return ZERR_OK;
}

// 13: flag 1, 2, 4 give 1, 4, 8 bits; 14: flag 1, 2 give 1, 3 samples.
ZERR image_mode(TrnInstance& self, DWORD id) {
  if (id == kBitsPerSample) {
    switch (self.dwScanBitsPerSamp) {
      case 1: self.uBitsPerSample = 1; break;
      case 2: self.uBitsPerSample = 4; break;
      case 4: self.uBitsPerSample = 8; break;
      default: return ZERR_BAD_ID;
    }
  } else {
    switch (self.dwScanSampPerPixel) {
      case 1: self.uSamplesPerPixel = 1; break;
      case 2: self.uSamplesPerPixel = 3; break;
      default: return ZERR_BAD_ID;
    }
  }
  // Worked out from both fields whichever was set: 1 bit with 3 samples is not bitonal, and
  // becomes so once the samples drop to 1.
  self.bBitonal = self.uBitsPerSample == 1 && self.uSamplesPerPixel == 1;
  return ZERR_OK;
}

ZERR after_set(TrnInstance& self, DWORD id) {
  switch (id) {
    case kDpi:
    case kSize:
    case kDirection:
      self.bModesChanged = TRUE;
      return ZERR_OK;
    case kBitsPerSample:
    case kSamplesPerPixel:
      return image_mode(self, id);
    case kRotateAngle:
      // A change on either side raises the flag. With {1, 1} remembered, storing {2, 1} raises it,
      // and storing {2, 1} again does not. The flag is not lowered here, so an earlier change
      // stays pending.
      if (self.dwfScanRotateAngle[0] != self.lastRotateAngle[0] ||
          self.dwfScanRotateAngle[1] != self.lastRotateAngle[1]) {
        self.bRotationChanged = TRUE;
      }
      self.lastRotateAngle[0] = self.dwfScanRotateAngle[0];
      self.lastRotateAngle[1] = self.dwfScanRotateAngle[1];
      return ZERR_OK;
    default:
      return ZERR_OK;
  }
}

bool dialog_selection(DWORD_PTR value) { return value == 0 || value == 2 || value == 3 || value == 4; }

// Command 11: the flags of a new job.
void start_job(TrnInstance& self) {
  self.bScanFrontSide = TRUE;
  self.bStopRequested = FALSE;
  self.bPageHeld = FALSE;
  // Command 11 only prepares the job; it leaves this flag down, as command 12 does at the end.
  self.bScanJobStarted = FALSE;
  self.bStopAfterPage = FALSE;
  self.bWrenFlushBack = TRUE;
}

ZERR open_command(TrnInstance& self, bool resetAllowed) {
  if (ZERR status = open(self, resetAllowed)) return status;
  // Command 56 is done once the open succeeds; command 51 also reads the descriptions, and the
  // status of that read becomes its result.
  return resetAllowed ? ZERR_OK : read_descriptions(self);
}

}  // namespace

// The instance is counted last, and only if the spin class could be registered for the first one;
// a failure there is the status of the create.
ZERR created(TrnInstance& self) {
  init_state(self);
  return count_instance();
}

ZERR destroyed(TrnInstance& self) {
  ZERR status = ZERR_OK;
  // Either flag is enough to need a close. The instance is uncounted even if the close fails, so
  // the shared spin class is still released with the last one.
  if (self.bScannerOpen || self.bConnectionOpen) status = close_scanner(self);
  uncount_instance();
  return status;
}

ZERR get_setting(TrnInstance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  switch (id) {
    case kAlwaysOne:
      if (value == 0) return ZERR_NULL;
      if (size < sizeof(DWORD)) return ZERR_PARAM_SIZE;
      *reinterpret_cast<DWORD*>(value) = 1;
      return ZERR_OK;
    case kProductName:
      return product_name(index, value, size);
    default:
      return table_get(self, id, index, value, size);
  }
}

ZERR set_setting(TrnInstance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  // A dialog selection the module has not is refused before it is stored.
  if (id == ZPM_SET_ACTIVE_DIALOG && index == 0 && !dialog_selection(value)) return kNoDialog;
  const ZERR status = ZCLSETSet(self.hTable, &self, id, index, size, group_mask(self), 0, value, nullptr);
  if (status == kGroupRefused) return kNotReserved;
  if (status == ZERR_BAD_ID) return ZPM_DefProcessProc(&self, ZPM_MSG_SET, id, index, value, size);
  // Follow-ups run only for a value the table has stored under an index of 0 or more.
  if (status != ZERR_OK || index < 0) return status;
  return after_set(self, id);
}

ZERR show_dialog(TrnInstance& self, ZPMProcessProc proc, DWORD_PTR parent) {
  switch (self.uActiveDialog) {
    case 0:
    case 4:
      // Refreshes the board name, make and model from szConfigStr before the dialog asks for them
      // through proc. Selection 4 opens the same dialog, which then only shows its choice.
      split_config(self);
      return select_scanner_dialog(self, proc);
    case 2:
      // Here value is the parent window; Select Scanner takes the window with the focus instead.
      return advanced_dialog(self, proc, static_cast<HWND>(parent));
    default:
      return kNoDialog;
  }
}

ZERR run_command(TrnInstance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size) {
  switch (number) {
    case ZPM_CMD_DEFAULTS:
      return set_defaults(self);
    case kCmdJobStart:
      start_job(self);
      return ZERR_OK;
    case kCmdJobEnd:
      self.bScanJobStarted = FALSE;
      return ZERR_OK;
    case kCmdOpen:
      return open_command(self, false);
    case kCmdOpenWithReset:
      return open_command(self, true);
    case kCmdClose:
      return close_scanner(self);
    case kCmdApplySettings:
    case kCmdReadSettings:
      // Both commands are accepted and succeed without doing anything.
      return ZERR_OK;
    case kCmdLoad:
      return reset(self);
    case kCmdResetAndReport: {
      const ZERR status = reset(self);
      // Runs the same reset as command 55, but also shows a failure to the user; the caller still
      // gets the status.
      if (status != ZERR_OK) ZDStatusBox(status);
      return status;
    }
    default:
      return ZPM_DefProcessProc(&self, ZPM_MSG_COMMAND, number, index, value, size);
  }
}

}  // namespace trn
