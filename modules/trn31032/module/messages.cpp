// The module's messages: create and destroy steps, get and set with the
// group mask and the follow-ups of a stored value, the dialog selection, the
// dialogs and the commands.

#include "module/messages.h"

#include <algorithm>
#include <cstring>

#include "board_scanner/scanner.h"
#include "module/module_state.h"
#include "pages/image_store.h"
#include "pages/page_step.h"
#include "pipeline/connection.h"
#include "zdhelpers.h"

namespace trn {
namespace {

constexpr ZERR kGroupRefused = -130;  // the table's answer for a group-1 entry
constexpr char kProductText[] = "Torrent Scan";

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

// TrnApplyScannerSettings: the settings written, paper out or jam kept as
// the scanner's status.
ZERR apply_settings(TrnInstance& self) {
  ZERR paper = 0;
  const ZERR status = apply(self, &paper);
  self.nScannerStatus = paper;
  return status;
}

// Command 11: the flags of a new job, then the settings to the scanner.
ZERR start_job(TrnInstance& self) {
  self.bScanFrontSide = TRUE;
  self.bStopRequested = FALSE;
  self.bPageHeld = FALSE;
  self.bScanJobStarted = FALSE;
  self.bStopAfterPage = FALSE;
  self.bWrenFlushBack = TRUE;
  return apply_settings(self);
}

// An open scanner is left as it is: a second open sends nothing.
ZERR open_command(TrnInstance& self, bool resetAllowed) {
  if (self.bScannerOpen) return ZERR_OK;
  if (ZERR status = open(self, resetAllowed)) return status;
  if (!resetAllowed) {
    if (ZERR status = read_descriptions(self)) return status;
  }
  return read_settings(self, nullptr);
}

// 0x41C: the scanner's paper out or jam, or the failure of asking; the get
// itself does not fail for it.
void refresh_scanner_status(TrnInstance& self) {
  ZERR paper = 0;
  const ZERR status = scanner_status(self, &paper);
  self.nScannerStatus = status != ZERR_OK ? status : paper;
}

// 0x815 to 0x818: the detected values, read once after each page.
ZERR refresh_detected(TrnInstance& self) {
  if (!self.bDetectedStale) return ZERR_OK;
  if (self.bScannerOpen) {
    if (ZERR status = scanner_status(self, nullptr)) return status;
  }
  if (ZERR status = wren_read_detected(self)) return status;
  self.bDetectedStale = FALSE;
  return ZERR_OK;
}

// Items whose value comes from the scanner before the table answers.
ZERR before_get(TrnInstance& self, DWORD id) {
  switch (id) {
    case kPaperWidth:
    case kPaperHeight:
      return self.bScannerKnown ? read_paper_size(self, id) : ZERR_OK;
    case kScannerStatus:
      refresh_scanner_status(self);
      return ZERR_OK;
    default:
      return id >= kBrightnessDetected && id <= kFoldDetected ? refresh_detected(self) : ZERR_OK;
  }
}

}  // namespace

ZERR created(TrnInstance& self) {
  init_state(self);
  return count_instance();
}

ZERR destroyed(TrnInstance& self) {
  // A job still running is halted and its messages drained first.
  if (self.bScanJobStarted && self.bBoardOpen) abort_command(self);
  image_store_destroy(self);
  ZERR status = ZERR_OK;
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
      if (ZERR status = before_get(self, id)) return status;
      return table_get(self, id, index, value, size);
  }
}

ZERR set_setting(TrnInstance& self, DWORD id, LONG index, DWORD_PTR value, DWORD size) {
  // A dialog selection the module has not is refused before it is stored.
  if (id == ZPM_SET_ACTIVE_DIALOG && index == 0 && !dialog_selection(value)) return kNoDialog;
  const ZERR status = ZCLSETSet(self.hTable, &self, id, index, size, group_mask(self), 0, value, nullptr);
  if (status == kGroupRefused) return kNotReserved;
  if (status == ZERR_BAD_ID) return ZPM_DefProcessProc(&self, ZPM_MSG_SET, id, index, value, size);
  if (status != ZERR_OK || index < 0) return status;
  return after_set(self, id);
}

ZERR show_dialog(TrnInstance& self, ZPMProcessProc proc, DWORD_PTR parent) {
  switch (self.uActiveDialog) {
    case 0:
    case 4:
      split_config(self);
      return select_scanner_dialog(self, proc);
    case 2:
      return advanced_dialog(self, proc, static_cast<HWND>(parent));
    default:
      return kNoDialog;
  }
}

ZERR run_command(TrnInstance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size) {
  switch (number) {
    case ZPM_CMD_PROCESS:
      self.bDetectedStale = TRUE;
      return process_command(self);
    case kCmdAbort:
      return abort_command(self);
    case kCmdStop:
      return stop_command(self);
    case ZPM_CMD_DEFAULTS:
      return set_defaults(self);
    case kCmdJobStart:
      return start_job(self);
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
      return ZERR_OK;
    case kCmdLoad:
      return reset(self);
    case kCmdWrenApply:
      return wren_apply(self);
    case kCmdPrepareRescan:
      if (ZERR status = apply_settings(self)) return status;
      return commit(self);
    case kCmdScannerStatus:
      return scanner_status(self, nullptr);
    case kCmdResetAndReport: {
      const ZERR status = reset(self);
      if (status != ZERR_OK) ZDStatusBox(status);
      return status;
    }
    default:
      return ZPM_DefProcessProc(&self, ZPM_MSG_COMMAND, number, index, value, size);
  }
}

}  // namespace trn
