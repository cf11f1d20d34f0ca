// The roads of the session: the boards or the software source, the scanner
// behind the master board, storage sessions of the storage API, display and
// print handles with their settings objects of the image library.

#include "session_roads.h"

#include "brx_module.h"
#include "zrq/disk_jobs.h"

#include <cstring>

#include "ascii_case.h"
#include "binding/board_open.h"
#include "tasks/board_tasks.h"
#include "store/image_store.h"
#include "tasks/scan_jobs_internal.h"
#include "scanner/scanner_io.h"
#include "scanner/scanner_open.h"
#include "scripts/script_generate.h"
#include "display/display_handle.h"
#include "print/print_handle.h"
#include "session_modules.h"
#include "services/statuses.h"
#include "zrq/acb_config.h"
#include "zrq/board.h"
#include "zrq/scanner.h"
#include "zrq/storage.h"

namespace zrq::roads {

namespace {
// Session calls are passed on here to the boards, scanner, tasks, modules, store and the display,
// print and storage handles. Closing and reopening are built around the session's open and
// reserved flags: the close takes things down from the scanner to the boards and clears the flags,
// and a loader run saves them beforehand so that the same parts can be opened again. The scanner
// checks read those flags without changing them. The remaining entries adapt arguments, or first
// test whether a handle is of their kind.
constexpr ZERR kNoSourceOpen = -31739;
}  // namespace

ZERR board_close(ZVSession& session) {
  // A scanner counts as reserved through the master board, or through the session's own flag when
  // a software source takes the place of boards. An active job is aborted before its scanner is
  // closed.
  if (session.board[0].bScanResv || (!session.bHardware && session.bReserved)) {
    if (session.bScanJobActive) jobs::abort(session);
    scanner::close(session);
  }
  if (session.board[0].bDiskResv) {
    if (session.bDiskJobActive) ZVDiskAbort(session.self);
    ZVDiskClose(session.self);
  }
  tasks::flush(session);
  ZERR status = tasks::close_all(session);
  // Boards are closed even when closing the tasks failed, but the software source is destroyed
  // only after the tasks closed cleanly. The brx step below likewise runs only if no failure has
  // been noted.
  if (session.bHardware) {
    jobs::font_off(session);
    boards::close_boards(session);
  } else if (status == ZERR_OK) {
    status = modules::destroy_source(session);
  }
  if (status == ZERR_OK) status = brx::destroy(session.self);
  // From here on the steps run whatever the status, so a failed close still leaves the session
  // marked as closed and unreserved.
  store::release(session);
  session.bBoardOpen = FALSE;
  session.bSlaveOpen = FALSE;
  session.bReserved = FALSE;
  return status;
}

// The flags are copied first because board_close clears some of them, bBoardOpen among them. The
// scan task of the master board stands for the tasks as a whole.
ZERR board_close_for_load(ZVSession& session, OpenParts* open) {
  open->board = session.bBoardOpen != FALSE;
  open->scanner = session.board[0].bScanResv != FALSE;
  open->disk = session.board[0].bDiskResv != FALSE;
  open->tasks = session.board[0].task[tasks::kScan].bOpen != FALSE;
  if (!open->board) return ZERR_OK;
  // A board whose OS no longer answers (halted by a probe, or hung) fails
  // its close; the host's side is released all the same, and the script
  // about to run is what brings such a board back.
  board_close(session);
  return ZERR_OK;
}

// What was open before the load is open after it: a reserved scanner or disk
// source stays reserved across a reset of its board.
ZERR board_reopen_after_load(ZVSession& session, const OpenParts& open) {
  if (!open.board) return ZERR_OK;
  // The board comes first, since the scanner, disk source and tasks all work through it. Parts
  // opened before a failure stay open.
  if (ZERR status = ZVBoardOpen(session.self)) return status;
  if (open.scanner) {
    if (ZERR status = ZVScannerOpen(session.self)) return status;
  }
  if (open.disk) {
    if (ZERR status = ZVDiskOpen(session.self)) return status;
  }
  return open.tasks ? tasks::open_all(session) : ZERR_OK;
}

void release_pending_store_record(ZVSession& session) { store::release(session); }

ZERR tasks_init(ZVSession& session) { return tasks::init(session); }

namespace {
// With hardware an open board is enough; without it a software source module must exist as well.
ZERR source_check(const ZVSession& session) {
  if (!session.bBoardOpen) return ZERR_NOT_OPEN;
  if (!session.bHardware && session.hSweng == 0) return kNoSourceOpen;
  return ZERR_OK;
}
}  // namespace

ZERR scanner_open_check(const ZVSession& session) {
  if (ZERR status = source_check(session)) return status;
  return session.bReserved ? ZERR_OK : kZrqNotReserved;
}

ZERR scanner_closed_check(const ZVSession& session) {
  if (ZERR status = source_check(session)) return status;
  return session.bReserved ? kZrqAlreadyReserved : ZERR_OK;
}

ZERR scanner_attribute(ZVSession& session, DWORD operation, DWORD attribute, DWORD* value) {
  if (value == nullptr) return ZERR_BAD_POINTER;
  const ZVBoard& master = session.board[0];
  const bool write = operation == scanner::kOpSet;
  // A write passes the value in and a null output pointer; a read passes 0 in and has the result
  // stored through value.
  return ZVScnAttr(master.hdl, master.hScan[0], operation, attribute, write ? *value : 0, nullptr, nullptr,
                   write ? nullptr : value, nullptr, nullptr);
}

ZERR engine_record(LONG index, char (&engine)[9], DWORD* modelCode) {
  AcbCfgRecord record{};
  ZERR status = ZRQ_ParseAcbCFGRecord(index, &record);
  // The record starts zeroed and its name and model are copied whatever the status, so the caller
  // must test the status before using them.
  std::memcpy(engine, record.szEngine, sizeof engine);
  if (modelCode != nullptr) *modelCode = record.modelCode;
  return status;
}

ZERR engine_model(const char* name, DWORD* modelCode) { return scripts::engine_model(name, modelCode); }

// An empty optional means the handle is not a display handle, which keeps that case apart from a
// failure status of the display code itself. The print and storage pairs below follow the same
// rule.
std::optional<ZERR> display_get(HANDLE handle, DWORD id, LONG selector, DWORD size, void* buffer) {
  if (display::resolve(handle) == nullptr) return std::nullopt;
  return display::get(handle, id, selector, size, buffer);
}
std::optional<ZERR> display_set(HANDLE handle, DWORD id, LONG selector, DWORD size, DWORD_PTR value) {
  if (display::resolve(handle) == nullptr) return std::nullopt;
  return display::set(handle, id, selector, size, value);
}
std::optional<ZERR> print_get(HANDLE handle, DWORD id, LONG selector, DWORD size, void* buffer) {
  if (print::resolve(handle) == nullptr) return std::nullopt;
  return print::get(handle, id, selector, size, buffer);
}
std::optional<ZERR> print_set(HANDLE handle, DWORD id, LONG selector, DWORD size, DWORD_PTR value) {
  if (print::resolve(handle) == nullptr) return std::nullopt;
  return print::set(handle, id, selector, size, value);
}
std::optional<ZERR> storage_get(HANDLE handle, DWORD id, LONG selector, DWORD size, void* buffer) {
  // Storage handles are recognised by the validation call, and any status but success counts as
  // another kind of handle.
  if (ZVStorageValidateHandle(handle) != ZERR_OK) return std::nullopt;
  return ZVStorageGetSetting(handle, id, selector, size, buffer);
}
std::optional<ZERR> storage_set(HANDLE handle, DWORD id, LONG selector, DWORD size, DWORD_PTR value) {
  if (ZVStorageValidateHandle(handle) != ZERR_OK) return std::nullopt;
  return ZVStorageSetSetting(handle, id, selector, size, value);
}

void storage_close(ZVSession& session) {
  // The status of the close is dropped and the handle zeroed in either case.
  ZVStorageClose(session.hStorage);
  session.hStorage = 0;
}

}  // namespace zrq::roads
