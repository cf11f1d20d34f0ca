// Disk jobs: stored pages through the engine as if scanned.

#include "zrq/disk_jobs.h"

#include <cstring>

#include "tasks/board_tasks.h"
#include "disk_send.h"
#include "tasks/scan_jobs_internal.h"
#include "scanner/scanner_open.h"
#include "session/session_table.h"
#include "sources/source_config.h"
#include "services/statuses.h"
#include "zcl/exception.h"
#include "zpm310.h"
#include "zrq/settings.h"
#include "zrq/source_config.h"
#include "zrq/storage.h"
#include "zrq/tasks.h"

namespace zrq::disk {
namespace {

// Answer of start for a zero image descriptor, given before the job state is looked at.
constexpr ZERR kBadImage = -17;
constexpr DWORD kCopyOptionsSetting = 15;  // the storage session's dwCopyOptions
constexpr DWORD kCompression = 143;
constexpr DWORD kG4 = 8;
constexpr DWORD kSoftwareFormatCap = 89;
constexpr DWORD kChainJobStart = 11;
constexpr DWORD kChainJobEnd = 12;

// Without a status pointer a failed read goes unnoticed and the returned value is used as it
// stands; pass one where failure must change the decision, as needs_copy does for the format.
DWORD attribute(ImageDesc image, DWORD id, ZERR* status = nullptr) {
  ZERR local = ZERR_OK;
  return GetImageAttr(image, id, status != nullptr ? status : &local);
}

ZERR command(DWORD module, DWORD id) { return ZPM_CallProcessProc(module, ZPM_MSG_COMMAND, id, 0, 0, 0); }

// Writes at the ZCLSET_IDX_CAP index, while set_value below writes at index 0, so an id present in
// both places has to be cleared through both.
void set_cap(ZVSession& s, DWORD id, DWORD value) { session::table_set(s, id, ZCLSET_IDX_CAP, 4, value); }
void set_value(ZVSession& s, DWORD id, DWORD value) { session::table_set(s, id, 0, 4, value); }

// The disk has none of the scanner's features.
constexpr DWORD kScannerFeatures[] = {
    ZVS_bPatchTrigger,   ZVS_bBacksideEnable, ZVS_bDuplex,          ZVS_bRicohIPEnable,
    ZVS_bBHAceEnable,    ZVS_bFujitIPCEnable, ZVS_bFujitZoomEnable, ZVS_bKodakATPEnable,
    ZVS_bScannerBarEnable, ZVS_bScannerPatchEnable, ZVS_bAutoEAEndorse,
};

void drop_scanner_features(ZVSession& s) {
  for (DWORD id : kScannerFeatures) set_cap(s, id, 0);
  set_value(s, ZVS_bBacksideEnable, 0);
  set_value(s, ZVS_bFujitIPC3Cap, 0);
  std::memset(&s.srGet, 0, sizeof s.srGet);
}

// The hardware convolver of attribute-scanner boards, from the source.
ZERR convolver(ZVSession& s) {
  // Model codes 11 and 12 are also the ones for which describe pads raw lines to 32 pixels instead
  // of 16; keep the two tests in step.
  const bool attributeBoard = s.board[0].modelCode == 11 || s.board[0].modelCode == 12;
  if (!s.bHardware || !attributeBoard) {
    set_cap(s, ZVS_bHdwrIPConv, 0);
    s.bHdwrIPConv = FALSE;
    s.dwfHdwrIPConv = 0;
    return ZERR_OK;
  }
  // The capability is set before the source's two values are read for the active source index; a
  // failed first read leaves dwfHdwrIPConv as it was.
  set_cap(s, ZVS_bHdwrIPConv, 1);
  const LONG index = s.activeSourceIndex;
  if (ZERR status = ZVSourceConfigGet(s.hSourceConfig, ZRQ_SET_bSRCHDWRIPCONV, index, 4, &s.bHdwrIPConv)) return status;
  return ZVSourceConfigGet(s.hSourceConfig, ZRQ_SET_dwfSRCHDWRIPCONV, index, 4, &s.dwfHdwrIPConv);
}

// The source is opened before it is loaded, and the first failing step ends the call with its
// status.
ZERR open_software(ZVSession& s) {
  if (ZERR status = command(s.hSweng, ZPM_CMD_OPEN_SOURCE)) return status;
  if (ZERR status = command(s.hSweng, ZPM_CMD_LOAD)) return status;
  if (s.hClip != 0) {
    if (ZERR status = ZPM_CallProcessProc(s.hClip, ZPM_MSG_SET, 2, 0, 0, 4)) return status;
  }
  s.srGet.modes.dpi = 2;
  s.sDim[0] = s.sDim[2] = 0xFF;
  s.sDim[1] = s.sDim[3] = 0x7F;
  return session::table_set(s, ZVS_dwFormat, ZCLSET_IDX_CAP, 4, kSoftwareFormatCap);
}

// The reservation flag refuses a second open until close clears it. It is set after the software
// source has opened, so a failure there leaves the session unreserved.
ZERR open(ZVSession& s) {
  if (s.board[0].bDiskResv) return kZrqAlreadyReserved;
  if (!s.bHardware) {
    if (ZERR status = open_software(s)) return status;
  }
  s.board[0].bDiskResv = TRUE;
  s.bReserved = TRUE;
  if (s.bHardware) s.bPickRectCap = TRUE;
  if (ZERR status = convolver(s)) return status;
  drop_scanner_features(s);
  return ZERR_OK;
}

// Readies the chain, then the tasks, then marks the job active. The font step runs first, so its
// failure returns before the chain has been started.
ZERR job(ZVSession& s, LONG taskFlags) {
  if (s.bHardware) {
    if (ZERR status = jobs::font_for_job(s)) return status;
  }
  if (ZERR status = command(s.hScheduler, kChainJobStart)) return status;
  s.pages[0].board = s.pages[1].board = 0;
  s.bPairPending = FALSE;
  // send_block uses this up on the job's first block: a first block of kind 0x201 goes out as
  // 0x1201, or a one-block page of kind 0x203 as 0x1203, and later pages carry no such bit.
  s.bDiskJobFirstBlock = TRUE;
  if (ZERR status = ZVTasksUpdate(s.self, taskFlags)) return status;
  s.bDualBoardJob = FALSE;
  const ZERR status = ZVTasksFlush(s.self);
  // The active flags change after a successful flush; until then start answers kZrqSequencing.
  if (status == ZERR_OK) {
    s.bScanJobActive = FALSE;
    s.bDiskJobActive = TRUE;
  }
  return status;
}

// A memory image holding a copy of the source, made with these copy
// options (0: coded G4 for the board; 1: for the software source).
ZERR copy_to_memory(ZVSession& s, ImageDesc source, ImageDesc* copy, DWORD options) {
  if (copy == nullptr) return ZERR_NULL;
  *copy = 0;
  // The storage session is opened on first need and kept in the session for later copies.
  if (s.hStorage == 0) {
    if (ZERR status = ZVStorageOpen(&s.hStorage)) return status;
  }
  if (ZERR status = ZVStorageImageCreate(s.hStorage, nullptr, "MEM", FALSE, copy)) return status;
  ZERR status = ZERR_OK;
  // Each step from here runs while the status is still good, so the first failure is the one
  // returned.
  if (options == 0) SetImageAttr(*copy, kCompression, kG4, &status);
  // The option is a setting of the shared storage session, and the board and software roads use
  // different values, so it is set again before each copy.
  if (status == ZERR_OK) status = ZVStorageSetSetting(s.hStorage, kCopyOptionsSetting, 0, 4, options);
  if (status == ZERR_OK) status = ZVStorageImageCopy(s.hStorage, source, *copy);
  if (status != ZERR_OK) {
    // A failed copy is removed and the descriptor zeroed, leaving the caller nothing to release.
    ZVStorageImageRemove(s.hStorage, *copy);
    *copy = 0;
  }
  return status;
}

// Strips shorter than the page, or data the board cannot take as it is,
// go through a G4 copy.
bool needs_copy(ImageDesc image) {
  // With height 3300, a strip of 100 asks for a copy, while a strip of 0 or 3300 does not; the
  // format may still ask for one.
  const DWORD height = attribute(image, 11), strip = attribute(image, 13);
  ZERR formatStatus = ZERR_OK;
  const DWORD format = attribute(image, 190, &formatStatus);
  return (strip != 0 && strip < height) || format == 6 || formatStatus != ZERR_OK;
}

// Both bitonal checks come before any copy, so a grey or colour image is refused without touching
// storage.
ZERR start_board(ZVSession& s, ImageDesc image, ZVAnnotationRecord* annotation) {
  if (attribute(image, 26) != 1) return ZRQ_NOT_BITONAL_DEPTH;
  if (attribute(image, 25) != 1) return ZRQ_NOT_BITONAL_SAMPLES;
  if (!needs_copy(image)) return send_page(s, image, annotation);
  ImageDesc copy = 0;
  if (ZERR status = copy_to_memory(s, image, &copy, 0)) return status;
  // send_page reads the image block by block before it returns, so the copy can be removed whether
  // the send worked or not; the send's status is the answer.
  const ZERR status = send_page(s, copy, annotation);
  ZVStorageImageRemove(s.hStorage, copy);
  return status;
}

// The source always gets a copy, so the caller's image stays the caller's.
ZERR start_software(ZVSession& s, ImageDesc image) {
  ImageDesc copy = 0;
  if (ZERR status = copy_to_memory(s, image, &copy, 1)) return status;
  const ZERR status = ZPM_CallProcessProc(s.hSweng, ZPM_MSG_SET, ZPM_SET_IMAGE, 0, copy, 4);
  if (status != ZERR_OK) ZVStorageImageRemove(s.hStorage, copy);  // else the source's now
  return status;
}

ZERR start(ZVSession& s, ImageDesc image, ZVAnnotationRecord* annotation) {
  if (image == 0) return kBadImage;
  if (!s.bDiskJobActive) return kZrqSequencing;
  return s.bHardware ? start_board(s, image, annotation) : start_software(s, image);
}

// The software source stops before the chain ends. If either command fails, the job stays marked
// active and abort can be called again.
ZERR abort(ZVSession& s) {
  if (!s.bHardware) {
    if (ZERR status = command(s.hSweng, ZPM_CMD_ABORT)) return status;
  }
  const ZERR status = command(s.hScheduler, kChainJobEnd);
  if (status == ZERR_OK) s.bDiskJobActive = FALSE;
  return status;
}

// Resolves the handle itself instead of using with_open_board, because the reservation must be
// released even when the board is not open; that case still answers ZERR_NOT_OPEN.
ZERR close(HANDLE handle) {
  ZVSession* s = ZVSessionResolve(handle);
  if (s == nullptr) return ZERR_BAD_HANDLE;
  ZERR status = ZERR_NOT_OPEN;
  // A failing source close is remembered, not returned at once, so the flags below are cleared
  // regardless.
  if (s->bBoardOpen) status = s->bHardware ? ZERR_OK : command(s->hSweng, ZPM_CMD_CLOSE_SOURCE);
  s->board[0].bDiskResv = FALSE;
  s->bReserved = FALSE;
  scanner::forget(*s);
  return status;
}

// The board checks of every call; the body runs on an open board.
template <class Body>
ZERR with_open_board(HANDLE handle, Body body) {
  // The body receives a resolved session with an open board, so the functions above do not repeat
  // those checks. A bad handle is reported ahead of a closed board.
  return zcl::guarded(__FILE__, __LINE__, [&]() -> ZERR {
    ZVSession* s = ZVSessionResolve(handle);
    if (s == nullptr) return ZERR_BAD_HANDLE;
    if (!s->bBoardOpen) return ZERR_NOT_OPEN;
    return body(*s);
  });
}

}  // namespace

}  // namespace zrq::disk

using zrq::disk::with_open_board;

// open and abort fit the body's signature and are passed directly; job and start need a lambda to
// carry their extra arguments.
ZRQAPI ZERR WINAPI ZVDiskOpen(HANDLE session) { return with_open_board(session, zrq::disk::open); }
ZRQAPI ZERR WINAPI ZVDiskJob(HANDLE session, LONG taskFlags) {
  return with_open_board(session, [&](ZVSession& s) { return zrq::disk::job(s, taskFlags); });
}
ZRQAPI ZERR WINAPI ZVDiskStart(HANDLE session, ImageDesc image, ZVAnnotationRecord* annotation) {
  return with_open_board(session, [&](ZVSession& s) { return zrq::disk::start(s, image, annotation); });
}
ZRQAPI ZERR WINAPI ZVDiskAbort(HANDLE session) { return with_open_board(session, zrq::disk::abort); }
ZRQAPI ZERR WINAPI ZVDiskClose(HANDLE session) {
  return zcl::guarded(__FILE__, __LINE__, [&] { return zrq::disk::close(session); });
}
