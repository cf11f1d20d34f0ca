#pragma once
// The board loader ("AcbLdr32.Dll"): runs board command scripts, one command
// per line, through the board access library. Entries are plain exports found
// by their decorated standard-call names ("_LoadAcbOpen@4").

#include "acb/acbwin32.h"
#include "zrq/acb_services.h"
#include "win/export.h"

// Loader statuses (class 7).
inline constexpr AcbStatus LOADACB_ERR_ABORTED = 0x70001006u;
inline constexpr AcbStatus LOADACB_ERR_COMMAND_LINE = 0x70001007u;
inline constexpr AcbStatus LOADACB_ERR_ARGUMENT = 0x70001008u;
inline constexpr AcbStatus LOADACB_ERR_BOARD_NOT_OPEN = 0x70001009u;
inline constexpr AcbStatus LOADACB_ERR_OS_NOT_STARTED = 0x70001010u;
inline constexpr AcbStatus LOADACB_ERR_OS_NOT_LOADED = 0x70001011u;
inline constexpr AcbStatus LOADACB_ERR_NO_DATABASE = 0x7000101Au;

// Opens the loader with an output mode (0 quiet, 1 display file, 2 standard
// output) and an optional command file.
ZEXPORT AcbStatus WINAPI LoadAcbOpen(const LoadAcbOptions* options);
// Runs up to `lines` lines (0: up to 8000) from the command file, or else
// from the text `*cursor` points to, moving the cursor past each line read.
ZEXPORT AcbStatus WINAPI LoadAcbExecute(DWORD lines, LPCSTR* cursor, DWORD* done);
// Closes every board the loader opened and the loader's files.
ZEXPORT AcbStatus WINAPI LoadAcbClose(void);
// The text of a status: the loader's own for class 7, else the board stack's.
ZEXPORT LPCSTR WINAPI LoadAcbError(AcbStatus status);
