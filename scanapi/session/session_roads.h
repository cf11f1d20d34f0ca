#pragma once
// Where the session meets the roads that other parts of the library own: the
// boards and the scanner behind them, the board tasks, the image store, the
// board configuration records, and the display, print and storage handles.
// Each road has its entry here, and only here, so that it joins the session
// in one place.

#include <optional>

#include "session.h"

namespace zrq::roads {

// Closes the board (or the software source) of a session whose bBoardOpen is
// set: jobs, tasks and the scanner first, then the boards or hSweng.
ZERR board_close(ZVSession& session);

// What was open on a session before a loader run closed its board.
struct OpenParts {
  bool board = false;
  bool scanner = false;
  bool disk = false;
  bool tasks = false;
};
// Notes what is open and closes the board when it is open; the close's
// failure is not returned (the load that follows starts the board afresh).
ZERR board_close_for_load(ZVSession& session, OpenParts* open);
// Opens again what was open, in order board, scanner, disk source, tasks;
// the first failure stops the reopening and is returned.
ZERR board_reopen_after_load(ZVSession& session, const OpenParts& open);

// Releases a pending image-store record with its image.
void release_pending_store_record(ZVSession& session);

// Sets up the task table of a new session.
ZERR tasks_init(ZVSession& session);

// The scanner checks: -6 the board is not open, -31739 no board and no
// software source, then -112 (open check: the scanner must be reserved) or
// -41 (closed check: it must not be).
ZERR scanner_open_check(const ZVSession& session);
ZERR scanner_closed_check(const ZVSession& session);

// One scanner attribute of the master board's scanner (its front handle):
// operation 5 writes *value, the reading operations (1 value, 3 capability,
// 10 minimum, 11 maximum) read into *value; the status as ZVScnAttr gives it.
ZERR scanner_attribute(ZVSession& session, DWORD operation, DWORD attribute, DWORD* value);

// The engine name and model code of board configuration record index:
// -83 no record there, -32440 a board type of no known model, -26 the board
// libraries failed.
ZERR engine_record(LONG index, char (&engine)[9], DWORD* modelCode);

// The model code of the configuration record whose engine name equals the
// name without regard to case, among the records 0 to 9 (records of unknown
// board type are passed over): -32440 none names it; -108 a null name; the
// reader's other failures. The model out may be null.
ZERR engine_model(const char* name, DWORD* modelCode);

// Settings of the handle kinds that are not sessions: nothing when the
// handle is not of that kind, else the owner's status.
std::optional<ZERR> display_get(HANDLE handle, DWORD id, LONG selector, DWORD size, void* buffer);
std::optional<ZERR> display_set(HANDLE handle, DWORD id, LONG selector, DWORD size, DWORD_PTR value);
std::optional<ZERR> print_get(HANDLE handle, DWORD id, LONG selector, DWORD size, void* buffer);
std::optional<ZERR> print_set(HANDLE handle, DWORD id, LONG selector, DWORD size, DWORD_PTR value);
std::optional<ZERR> storage_get(HANDLE handle, DWORD id, LONG selector, DWORD size, void* buffer);
std::optional<ZERR> storage_set(HANDLE handle, DWORD id, LONG selector, DWORD size, DWORD_PTR value);

// Closes the session's storage session.
void storage_close(ZVSession& session);

}  // namespace zrq::roads
