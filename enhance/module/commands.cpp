// Osprey.zpm's commands: defaults, the stop request, the batch end, open,
// close and reload; the rest go to the scheduler through the trap handling.

#include "instance.h"
#include "zpm_messages.h"

namespace osprey_module {
namespace {

constexpr DWORD kCommandApply = 53;
constexpr DWORD kCommandOpenAgain = 56;

ZERR stop_request(OspreyModuleInstance& self) {
  if (self.stopRequested) return ZERR_OK;
  self.stopRequested = TRUE;
  return send(self, ZPM_CMD_STOP);
}

// The scheduler opens first; then the hub starts on it, the chain hears
// command 53 and the tray icon appears. A failing step ends the open.
ZERR open(OspreyModuleInstance& self, DWORD number) {
  if (ZERR status = send(self, number)) return status;
  if (self.hub == nullptr) return ZERR_BAD_POINTER;
  if (LONG status = self.hub->Start(static_cast<DWORD>(self.hScheduler))) return status;
  if (ZERR status = send(self, kCommandApply)) return status;
  show_tray(self);
  return ZERR_OK;
}

ZERR close(OspreyModuleInstance& self) {
  remove_tray(self);
  if (self.hub != nullptr) self.hub->Stop();
  try {
    return send(self, ZPM_CMD_CLOSE_SOURCE);
  } catch (...) {
    return ZERR_OK;
  }
}

ZERR reload(OspreyModuleInstance& self) {
  const ZERR status = send(self, ZPM_CMD_LOAD_SOURCE);
  if (status == ZERR_OK && self.hub != nullptr) self.hub->OnUpdate();
  return status;
}

}  // namespace

ZERR batch_reset(OspreyModuleInstance& self) {
  self.batchStarted = FALSE;
  self.stopRequested = FALSE;
  self.stopCountdown = 0;
  self.stopArmed = FALSE;
  return send(self, ZPM_CMD_DISK_JOB_END);
}

ZERR command(OspreyModuleInstance& self, DWORD number, LONG index, DWORD_PTR value, DWORD size) {
  switch (number) {
    case ZPM_CMD_PROCESS:
      return process_page(self, index, value, size);
    case ZPM_CMD_DEFAULTS: {
      const ZERR status = set_defaults(self);
      return status != ZERR_OK ? status : forward_command(self, number, index, value, size);
    }
    case ZPM_CMD_LOAD:
      return ZERR_OK;  // the scheduler read its INI file when it was created
    case ZPM_CMD_STOP:
      return stop_request(self);
    case ZPM_CMD_DISK_JOB_END: {
      const ZERR status = batch_reset(self);
      return status != ZERR_OK ? status : forward_command(self, number, index, value, size);
    }
    case ZPM_CMD_OPEN_SOURCE:
    case kCommandOpenAgain:
      return open(self, number);
    case ZPM_CMD_CLOSE_SOURCE:
      return close(self);
    case ZPM_CMD_LOAD_SOURCE:
      return reload(self);
    default:
      return forward_command(self, number, index, value, size);
  }
}

}  // namespace osprey_module
