#pragma once
// Loader scripts: the board command script that the board loader runs line
// by line to bring a board's operating system, primitives and tasks up,
// generated from the session's boards and scanner and the scanner
// database, or loaded from a file, saved with a dated header, and run.
// Script texts are lines ending in CR LF in one caller buffer, terminated.
// The script files "LOADER.SCR" and "LOADSCAN.SCR" and their logs live in
// the log directory: "Zivra200.ini" [Defaults] LogDirectory, else Directory.

#include "win/types.h"
#include "zerr.h"
#include "zrq/export.h"

// Generation flags.
#define ZV_SCRIPT_SCANNER 0x01u       // the scanner primitive line
#define ZV_SCRIPT_DIAG_CHECK 0x04u    // a DIAG line per board with " C"
#define ZV_SCRIPT_DIAG_INIT 0x08u     // a DIAG line per board with " I B1"
#define ZV_SCRIPT_SCANNER_ONLY 0x10u  // only the scanner primitive, after taking the old one off

// ZVScriptGenerate: the script for the session's boards at level 0 or 1
// (level 1 adds the text, patch, barcode and skew primitives and three
// tasks). *length counts the text and, when it fits the buffer, its
// terminator. A software source gets the empty script; so does a master
// board without I/O (model code bit 0x1000). -16 not a session; -109 level
// above 1; -108 null buffer or length; -32440 no master engine, or an engine
// no configuration record names; -27 the buffer ran out (the length then
// counts the lines before); statuses of the scanner database and the board.
ZRQAPI ZERR WINAPI ZVScriptGenerate(HANDLE session, DWORD level, DWORD flags, LPSTR buffer, DWORD size,
                                    DWORD* length);

// ZVScriptLoad: reads at most size bytes of the script file (an empty or
// null path: "LOADER.SCR" of the log directory) without terminating them.
// -108 null buffer or count; -12 the file does not open; -27 the path does
// not fit.
ZRQAPI ZERR WINAPI ZVScriptLoad(LPCSTR path, LPSTR buffer, DWORD size, DWORD* read);

// ZVScriptDefault: the model's own load script of the scanner database when
// it names one (with flag ZV_SCRIPT_SCANNER), else the generated script.
ZRQAPI ZERR WINAPI ZVScriptDefault(HANDLE session, DWORD level, DWORD flags, LPSTR buffer, DWORD size,
                                   DWORD* length);

// ZVScriptSave: writes "REM ***** Created : " and the local date and time,
// then the text up to its terminator (at most size bytes; the caller's text
// is not changed). -108 null text; -13 the file cannot be made or written.
ZRQAPI ZERR WINAPI ZVScriptSave(LPCSTR path, LPCSTR text, DWORD size);

// Progress callback of ZVBoardLoad: (caller value, the line about to run,
// percentage); any result but 0 stops the run and becomes its result.
typedef ZERR(WINAPI* ZVLoadProgress)(DWORD_PTR value, LPCSTR line, DWORD percent);

// ZVBoardLoad: a software source's module loads its source (command 55);
// for a board the script is saved as "LOADER.SCR" and run with the log
// "LOADER.LOG"; a failing line (but for UNLOADPRIM lines) stops the run and
// its first 79 characters go to the failing-line buffer.
ZRQAPI ZERR WINAPI ZVBoardLoad(HANDLE session, ZVLoadProgress progress, DWORD_PTR value, LPCSTR text,
                               DWORD size, LPSTR failedLine, DWORD failedSize);

// ZVScannerLoad: generates, saves ("LOADSCAN.SCR") and runs ("LOADSCAN.LOG")
// the scanner-only script of level 1.
ZRQAPI ZERR WINAPI ZVScannerLoad(HANDLE session);
