// Page processing and trap handling: command 1 prepared (the board's trap
// mode from the stop mode), every forwarded command's error matched against
// the hub's traps and the operator's choice taken, and the sides of a sheet
// counted so that a batch ends and a stop takes effect at a sheet boundary.

#include "filterhub.h"
#include "instance.h"
#include "zpm_messages.h"

namespace osprey_module {
namespace {

constexpr DWORD kCommandEndScan = 2;
constexpr LONG kReturn = Osprey_TrapAction_Return;            // 2
constexpr LONG kIgnore = Osprey_TrapAction_Ignore;            // 1
constexpr LONG kInteractive = Osprey_TrapAction_Interactive;  // 4
constexpr LONG kAutoResolve = Osprey_TrapAction_AutoResolve;  // 8

enum Code : LONG { kRescan = 3, kAbort = 4, kCorrect = 5 };

eOsprey_SettingID trap_of(ZERR error) { return static_cast<eOsprey_SettingID>(0x20000 | (error & 0xFFFF)); }

// A hub status turned back into a scan error: a folded status gives its low
// word, anything else -1.
ZERR unfold(LONG result) {
  return ((result >> 16) & 0xFF) == 2 ? static_cast<ZERR>(static_cast<SHORT>(result & 0xFFFF)) : ZERR_GENERAL;
}

// The trap action of `error` (Return when the hub cannot tell, and then the
// error itself is the answer).
ZERR get_action(OspreyModuleInstance& self, ZERR error, LONG* action) {
  *action = kReturn;
  LONG value = kReturn;
  if (self.hub == nullptr ||
      self.hub->GetLong(trap_of(error), 0, Osprey_SettingField_TrapAction, &value) != 0) {
    return error;
  }
  *action = value;
  return ZERR_OK;
}

ZERR set_action(OspreyModuleInstance& self, ZERR error, LONG action) {
  if (self.hub == nullptr || self.hub->SetLong(trap_of(error), action, 0, Osprey_SettingField_TrapAction) != 0) {
    return error;
  }
  return ZERR_OK;
}

// Shows the trap of `error` and reads the operator's choice (Abort when it
// cannot be read).
ZERR show_trap(OspreyModuleInstance& self, ZERR error, LONG* code) {
  *code = kAbort;
  if (self.hub == nullptr) return ZERR_GENERAL;
  if (LONG result = self.hub->Show(error)) {
    if (ZERR status = unfold(result)) return status;
  }
  LONG choice = kAbort;
  if (LONG result = self.hub->GetLong(Osprey_SettingID_DialogReturnCode, 0, 0, &choice)) {
    if (ZERR status = unfold(result)) return status;
  }
  *code = choice;
  return ZERR_OK;
}

// The front side that the scanner delivers again after a back side's
// rescan, freed; the board's handle then names nothing.
ZERR discard_front(OspreyModuleInstance& self) {
  DWORD image = 0;
  if (ZERR status = board_get(self, kBoardImage, &image)) return status;
  if (image == 0) return ZERR_OK;
  DeleteImageDesc(static_cast<ImageDesc>(image));
  return board_set(self, kBoardImage, 0);
}

// Command 1 to the scheduler; during a back side's rescan the front side
// delivered again is dropped and the next page asked for.
ZERR forward_page(OspreyModuleInstance& self, LONG index, DWORD_PTR value, DWORD size) {
  const ZERR status = call(self, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, index, value, size);
  if (!self.rescanPending || status == kNoMail) return status;
  if (status == ZERR_OK) {
    self.rescanPending = FALSE;
  } else {
    LONG action = kReturn;
    if (ZERR read = get_action(self, status, &action)) return read;
    if (action != kAutoResolve) self.rescanPending = FALSE;
  }
  if (self.rescanPending) return status;
  if (ZERR discarded = discard_front(self)) return discarded;
  return call(self, ZPM_MSG_COMMAND, ZPM_CMD_PROCESS, index, value, size);
}

ZERR forward_once(OspreyModuleInstance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size) {
  if (number == ZPM_CMD_PROCESS) return forward_page(self, index, value, size);
  return call(self, ZPM_MSG_COMMAND, number, index, value, size);
}

// The action saved while code 5 opens the correction dialog for one pass.
struct SavedAction {
  bool saved = false;
  ZERR error = 0;
  LONG action = 0;
};

// The operator's choice for `error` (asked, or Rescan while a rescan runs).
ZERR choose(OspreyModuleInstance& self, ZERR error, LONG action, SavedAction& saved, LONG* code) {
  if (self.rescanPending && action != kAutoResolve) {
    *code = kRescan;
    return ZERR_OK;
  }
  const ZERR shown = show_trap(self, error, code);
  if (saved.saved) {
    saved.saved = false;
    if (ZERR status = set_action(self, saved.error, saved.action)) return status;
  }
  return shown;
}

void arm_stop(OspreyModuleInstance& self, bool duplex) {
  if (!self.stopRequested || self.stopArmed) return;
  self.stopArmed = TRUE;
  self.stopCountdown = duplex ? (self.frontSide ? 2 : 1) : 0;
}

// The trap loop for a forwarded command's status; `shown` tells whether an
// Interactive trap was shown to the operator.
ZERR trap_loop(OspreyModuleInstance& self, DWORD number, ZERR status, bool duplex, LONG index, DWORD_PTR value,
               DWORD size, bool& shown, bool& ended) {
  SavedAction saved;
  while (status != ZERR_OK) {
    const ZERR error = status;
    LONG action = kReturn;
    if (ZERR read = get_action(self, error, &action)) return read;
    if (action == kReturn || self.stopMode == 3) return error;
    if (action == kIgnore) {
      ended = true;
      return ZERR_OK;
    }
    arm_stop(self, duplex);
    LONG code = kAbort;
    if (ZERR failed = choose(self, error, action, saved, &code)) return failed;
    switch (code) {
      case kRescan:
        if (duplex && !self.frontSide && !self.rescanPending) self.rescanPending = TRUE;
        status = forward_once(self, number, index, value, size);
        if (!duplex) self.stopCountdown = 1;
        if (status == kNoMail) return status;
        break;
      case kAbort:
        return error;
      case kCorrect:
        if (!saved.saved) saved = SavedAction{true, error, action};
        if (ZERR failed = set_action(self, error, kInteractive)) return failed;
        break;
      default:  // applied or ignored by the hub
        if (action == kInteractive) shown = true;
        status = ZERR_OK;
        break;
    }
  }
  return ZERR_OK;
}

ZERR trap_handling(OspreyModuleInstance& self, DWORD number, ZERR status, LONG index, DWORD_PTR value, DWORD size) {
  DWORD duplex = 0;
  if (ZERR read = board_get(self, kBoardDuplex, &duplex)) return read;
  bool shown = false, ended = false;
  status = trap_loop(self, number, status, duplex != 0, index, value, size, shown, ended);
  if (status != ZERR_OK || ended || number != ZPM_CMD_PROCESS || shown) return status;
  if (self.stopMode == 0 || (self.stopMode == 2 && self.firstPage)) {
    LONG code = 0;
    return show_trap(self, kUserStop, &code);
  }
  return ZERR_OK;
}

// Starts a batch at the first page after a reset.
ZERR start_batch(OspreyModuleInstance& self, DWORD pageBatch, bool duplex) {
  self.batchStarted = TRUE;
  self.frontSide = TRUE;
  self.firstPage = TRUE;
  self.stopCountdown = 0;
  self.stopRequested = FALSE;
  self.stopArmed = FALSE;
  self.rescanPending = FALSE;
  if (ZERR status = board_get(self, kBoardScanBatch, &self.scanBatchAtStart)) return status;
  send(self, ZPM_CMD_DISK_JOB_START);
  self.sidesLeft = pageBatch != 0 ? 0 : (duplex ? 2 : 1);
  return ZERR_OK;
}

DWORD trap_mode(const OspreyModuleInstance& self) {
  if (self.stopMode == 2 && self.firstPage) return 3;
  switch (self.stopMode) {
    case 0:
      return 1;
    case 3:
      return 2;
    default:
      return 0;
  }
}

ZERR account(OspreyModuleInstance& self, ZERR status) {
  if (status == kNoMail) return status;
  if (status != ZERR_OK) {
    batch_reset(self);
    return status;
  }
  self.firstPage = FALSE;
  DWORD duplex = 0;
  if (ZERR read = board_get(self, kBoardDuplex, &duplex)) return read;
  if (duplex != 0) self.frontSide = !self.frontSide;
  if (self.scanBatchAtStart == 0) {
    if (self.sidesLeft > 0) --self.sidesLeft;
    if (self.sidesLeft == 0) return batch_reset(self);
  } else if (self.stopArmed && self.stopCountdown > 0) {
    --self.stopCountdown;
  }
  return ZERR_OK;
}

}  // namespace

ZERR forward_command(OspreyModuleInstance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size) {
  if (self.hScheduler == 0) return ZERR_OK;
  const ZERR status = forward_once(self, number, index, value, size);
  if (status == kNoMail) return status;
  return trap_handling(self, number, status, index, value, size);
}

ZERR process_page(OspreyModuleInstance& self, LONG index, DWORD_PTR value, DWORD size) {
  DWORD pageBatch = 0, duplex = 0;
  if (ZERR status = board_get(self, kBoardScanBatch, &pageBatch)) return status;
  if (ZERR status = board_get(self, kBoardDuplex, &duplex)) return status;
  if (self.batchStarted) {
    if (self.stopArmed && self.stopCountdown == 0) {
      send(self, kCommandEndScan);
      batch_reset(self);  // the stop has counted down: the batch ends here
      return kCancelled;
    }
  } else if (ZERR status = start_batch(self, pageBatch, duplex != 0)) {
    return status;
  }
  // The side of this page, once a new batch has made it the front.
  if (ZERR status = board_set(self, kBoardFrontSide, self.frontSide ? 1 : 0)) return status;
  if (ZERR status = board_set(self, kBoardTrapMode, trap_mode(self))) return status;
  const bool batchOff = self.stopMode == 0;
  if (batchOff) {
    if (ZERR status = board_set(self, kBoardScanBatch, 0)) return status;
  }
  ZERR status = forward_command(self, ZPM_CMD_PROCESS, index, value, size);
  if (batchOff) {
    // Put back even after a failed page, so the host's batch setting is
    // never lost; only a page that succeeded reports the write.
    const ZERR restored = board_set(self, kBoardScanBatch, pageBatch);
    if (status == ZERR_OK) status = restored;
  }
  return account(self, status);
}

}  // namespace osprey_module
