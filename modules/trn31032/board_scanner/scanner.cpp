// The scanner behind the board: its firmware checked against the scanner
// database, its reservation and handles, its close.

#include <cstring>

#include "binding/command_blocks.h"
#include "board_scanner/scanner.h"
#include "board_scanner/scanner_attr.h"
#include "pipeline/connection.h"
#include "pipeline/status.h"
#include "scanner/firmware_check.h"
#include "tilda310.h"

namespace trn {
namespace {

namespace acb = zrq::acb;

// Takes the scanner from an open board to reserved and configured, and back again. scanner_open
// identifies, reserves and then applies or reads the first settings, stopping at the first
// failure; scanner_ready opens on demand, and scanner_close gives back the handles and the
// reservation. The steps share bBoardOpen, bScannerOpen and board.bScannerReserved in the
// instance: the board must be open first, and the reserved flag decides whether a failed open has
// something to undo. Handles are opened just on boards that attribute_board accepts.
constexpr DWORD kReserveValue = 15;
constexpr WORD kScannerFlagsItem = 17;
constexpr DWORD kSlavePresent = 0x1;

DWORD board_of(const TrnInstance& self) { return static_cast<DWORD>(self.board.number); }

ZERR open_handles(TrnInstance& self) {
  const DWORD board = board_of(self);
  DWORD handle = 0, flags = 0;
  if (ZERR status = scn_attr(board, 0, kAttrOpenMaster, 0, 0, &handle, nullptr, nullptr, nullptr)) return status;
  self.hScanner = handle;
  if (ZERR status = scn_attr(board, handle, kAttrCapability, kScannerFlagsItem, 0, nullptr, nullptr, &flags, nullptr)) {
    return status;
  }
  self.bfScanners = flags;
  // Without the slave bit there is no second handle. close_handles tests the same bit, so
  // bfScanners must keep this value until the close.
  if ((flags & kSlavePresent) == 0) return ZERR_OK;
  if (ZERR status = scn_attr(board, 0, kAttrOpenSlave, 0, 0, &handle, nullptr, nullptr, nullptr)) return status;
  self.hScannerSlave = handle;
  return ZERR_OK;
}

// Closes a scanner handle and forgets it.
ZERR close_handle(TrnInstance& self, DWORD& handle) {
  const ZERR status = scn_attr(board_of(self), handle, kAttrClose, 0, 0, nullptr, nullptr, nullptr, nullptr);
  handle = 0;
  return status;
}

ZERR close_handles(TrnInstance& self) {
  if (ZERR status = close_handle(self, self.hScanner)) return status;
  if ((self.bfScanners & kSlavePresent) != 0) return close_handle(self, self.hScannerSlave);
  return ZERR_OK;
}

// A scanner the module knows is applied; another has its capabilities and
// settings read first. Failures of the apply do not fail the open.
ZERR first_settings(TrnInstance& self) {
  if (self.bScannerKnown) {
    self.bScannerReady = TRUE;
  } else {
    if (ZERR status = read_caps(self, nullptr)) return status;
    if (ZERR status = read_settings(self, nullptr)) return status;
  }
  apply(self, nullptr);
  return ZERR_OK;
}

}  // namespace

ZERR scanner_ready(TrnInstance& self, bool open) {
  if (!self.bBoardOpen) {
    if (!open) return kBoardNotOpen;
    if (ZERR status = trn::open(self, false)) return status;
  }
  if (self.bScannerOpen) return ZERR_OK;
  // Whatever made the open fail, the caller sees kNotReserved.
  if (scanner_open(self) != ZERR_OK) return kNotReserved;
  self.bScannerOpen = TRUE;
  // For a known scanner first_settings applies without calling read_settings, so the modes are
  // read here.
  return read_settings(self, nullptr);
}

ZERR scanner_identify(TrnInstance& self) {
  if (self.hTilda == 0) {
    if (ZERR status = TILInitTilda(&self.hTilda)) return status;
  }
  BYTE answer[96] = {};
  // A failing board command is reported as a wrong make; its own status is not passed on.
  if (acb::AcbPcbCmd157(board_of(self), answer) != 0) return kWrongMake;
  return zrq::scanner::check_firmware(self.hTilda, self.szMakeToken, self.szModelToken, answer);
}

ZERR scanner_reserve(TrnInstance& self) {
  WORD reserved = 0;
  ZERR status = status_xlate(acb::AcbPcbCmd148(board_of(self), &reserved, kReserveValue), 0);
  self.board.bScannerReserved = reserved;
  // The command can succeed and still answer 0 in the reserved word, which means the reservation
  // was not granted.
  if (status == ZERR_OK && !reserved) status = kAlreadyReserved;
  if (status == ZERR_OK && attribute_board(self)) status = open_handles(self);
  if (status == ZERR_OK) {
    self.bScannerOpen = TRUE;
    return ZERR_OK;
  }
  // Reached with the reservation held when open_handles failed, so it is released here. If 148
  // granted nothing, no 149 is sent.
  if (self.bBoardOpen && self.board.bScannerReserved) {
    acb::AcbPcbCmd149(board_of(self));
    self.board.bScannerReserved = FALSE;
  }
  self.bScannerOpen = FALSE;
  return status;
}

ZERR scanner_open(TrnInstance& self) {
  if (!self.bBoardOpen) return kBoardNotOpen;
  if (self.bScannerOpen) return kAlreadyReserved;
  ZERR status = scanner_identify(self);
  if (status == ZERR_OK) status = scanner_reserve(self);
  if (status == ZERR_OK) status = first_settings(self);
  // scanner_reserve has already undone its own failures, so this close serves a failure in
  // first_settings. The first error is returned, not the close's result.
  if (status != ZERR_OK && self.board.bScannerReserved) scanner_close(self);
  return status;
}

ZERR scanner_close(TrnInstance& self) {
  ZERR status = scanner_ready(self, false);
  if (status == ZERR_OK && attribute_board(self)) status = close_handles(self);
  if (status == ZERR_OK) status = status_xlate(acb::AcbPcbCmd149(board_of(self)), 0);
  self.bScannerOpen = FALSE;
  self.board.bScannerReserved = FALSE;
  self.bScannerReady = FALSE;
  return status;
}

}  // namespace trn
