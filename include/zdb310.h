#pragma once
// ZDB310, the debug and log library: trace lines with optional tick-count
// stamps and indentation by call nesting, function entry and exit lines,
// error lines with the functions entered, memory dumps and assertion
// reports. Output goes to the debugger and to a log file as the route bits
// choose; route, flags and log file name live in the WIN.INI section [ZDB]
// and are read when the library is loaded.
//
// Formats: every function taking a format uses ZDB_kformat's conversions
// (below), never the C library's.
//
// Threads: one lock guards the library's state, so lines from several
// threads never break each other's state; whole lines may come out in any
// order.

#include <cstdarg>

#include <windows.h>

#define ZDBAPI extern "C" ZWINAPI_EXPORT

// Route bits (WIN.INI [ZDB] keys in brackets).
#define ZDB_ROUTE_MONO 0x01u     // [Mono] the debugger output
#define ZDB_ROUTE_COMM 0x02u     // [Comm] kept and saved, no output
#define ZDB_ROUTE_PRINTER 0x04u  // [Printer] kept and saved, no output
#define ZDB_ROUTE_FILE 0x08u     // [File] the log file
#define ZDB_ROUTE_FLUSH 0x10u    // [Flush] close the log file after every line
#define ZDB_ROUTE_ASSERT 0x20u   // [Assert] show failed assertions in a box

// Debug flag bit 23: every trace, entry and exit line starts with the tick
// count as ten decimal digits and " : ".
#define ZDB_FLAG_TIMER_OUTPUT 0x00800000u
// The flags when [ZDB] DebugFlags is absent.
#define ZDB_DEFAULT_FLAGS 0x30000000u

// The longest log file name kept; longer names are cut.
#define ZDB_MAX_FILE_NAME 80
// The most bytes ZDB_kformat and ZDB_lsprintf write, with the NUL; the text
// of every trace line is cut to this size less one too.
#define ZDB_FORMAT_BUFFER 1024

// ---- Settings ---------------------------------------------------------------

// Reads [ZDB] of WIN.INI into the route, the log file name and the flags
// (what the library also does when it is loaded): Mono, Comm, Printer, File,
// Flush and Assert set their route bit when their value is "on" in any
// letter case; FileName defaults to "ZDB.LOG"; DebugFlags is hexadecimal,
// default "30000000". Returns the flags.
ZDBAPI DWORD WINAPI ZDBGetDebugProfile(void);

// The route bits.
ZDBAPI UINT WINAPI ZDBGetDebugRoute(void);

// Sets the route bits; returns the new route.
ZDBAPI UINT WINAPI ZDBSetDebugRoute(UINT route);

// The debug flags.
ZDBAPI DWORD WINAPI ZDBGetDebugFlags(void);

// Sets the debug flags; returns the old flags.
ZDBAPI DWORD WINAPI ZDBSetDebugFlags(DWORD flags);

// Sets the log file name (cut to ZDB_MAX_FILE_NAME characters; a null name
// changes nothing). A relative name is taken from the current folder when
// the file is opened. An open log file of another name is closed, so the
// next line goes to the new file.
ZDBAPI void WINAPI ZDBSetLogFile(LPCSTR name);

// Stops logging, sets the log file name as ZDBSetLogFile does, turns the File
// route on and sets the log level from the environment variable ZDB_LEVEL
// (a decimal number; 9 when it is not set or empty). Level 0 silences trace,
// entry and exit lines; until logging is first started the level is 3.
ZDBAPI void WINAPI ZDB_start_logging(LPCSTR name);

// Turns the File route off, closes the log file and forgets the kind of the
// last line; returns 0.
ZDBAPI int WINAPI ZDB_stop_logging(void);

// The settings dialog, modal to the owner (the library's template
// "ZDBDebugDlg"): check boxes for the 32 flags and the 6 route bits, the log
// file name, Reload (route and flags from [ZDB] at once), Clear (every flag
// and route box), Append and Create (the named log file opened at its end or
// created empty, at once and under that name) and "Save". OK takes flags,
// route and a non-empty name and, with "Save" checked, writes every [ZDB]
// key; it returns 0. Cancel returns -52 and takes nothing more. Mode 1 of
// ZDBDebugDlg2 sets the title "Quillcraft Debug Settings" and the flags'
// names, mode 0 keeps the template's texts. -1 when the dialog cannot be
// shown.
ZDBAPI int WINAPI ZDBDebugDlg(HWND owner);
ZDBAPI int WINAPI ZDBDebugDlg2(HWND owner, int mode);

// ---- Output -----------------------------------------------------------------

// The text to the debugger when the Mono route is on (in pieces of at most 98
// characters, each line feed preceded by a carriage return) and to the log
// file when the File route is on. A null text is ignored.
//
// Log file rules: the file is opened for reading and writing (created when
// absent) at its end when none is open; every line feed is preceded by a
// carriage return and at most 256 bytes are written a call; the first write
// of the process is preceded by a line feed, the byte 12 and a line feed;
// with the Flush route on, a text with a line feed closes the file after the
// write. A file that cannot be opened makes the write do nothing.
ZDBAPI void WINAPI ZDBDebugOut(LPCSTR text);

// Formats (cut to ZDB_FORMAT_BUFFER - 1 characters) and writes the text with
// ZDBDebugOut; returns the length of the formatted text.
ZDBAPI int ZDB_printf(LPCSTR format, ...);
ZDBAPI int WINAPI ZDB_vprintf(LPCSTR format, va_list args);

// Formats into the caller's buffer, which must hold the result and its NUL:
// at most ZDB_FORMAT_BUFFER bytes are written, a longer result is cut.
// Returns the length written without the NUL; 0 with nothing written for a
// null buffer, an empty text for a null format.
ZDBAPI int ZDB_lsprintf(LPSTR buffer, LPCSTR format, ...);

// The formatter, with ZDB_lsprintf's buffer rule. After "%":
// - flags "-" left-align, "+" a plus sign on non-negative d and i, "#" the
//   alternate form (x: "0x", X: "0X", o: a leading "0", for values other
//   than 0), "0" pad with zeros (after any sign or "0x") instead of blanks;
// - a width in digits or "*" (an int argument; a negative one left-aligns);
// - a precision "." with digits or "*" that limits the characters written
//   of the converted value, for every conversion (a negative "*" means none);
// - size prefixes: "h" ignored; "l", "L" and "F" take an integer argument as
//   a long (64 bits here), where plain conversions take an int (32 bits);
//   "N" makes "P" write the offset only. Strings and pointers are always
//   taken at the full pointer width.
// - conversions: d i (signed decimal), u (unsigned decimal), x X
//   (hexadecimal, lower and upper case), o (octal), b (binary), c (a
//   character), s (a string; null writes "(null)"), p (a pointer in
//   lower-case hexadecimal, at least 4 digits), P (a pointer as segment and
//   offset "SSSS:OOOO" in upper case: the low 16 bits are the offset, the
//   rest, at least 4 digits, the segment), S (writes nothing and takes no
//   argument); any other character is written as it stands ("%%" gives
//   "%"). A format that ends inside a conversion ends there.
ZDBAPI int WINAPI ZDB_kformat(LPSTR buffer, LPCSTR format, va_list args);

// A trace line: nothing at log level 0; a blank line first when the last
// line was an exit line; the tick-count stamp when flag 0x800000 is set; three
// blanks per nesting level; the text; a line feed.
ZDBAPI void ZDB_log(LPCSTR format, ...);

// As ZDB_log, without the stamp and the line feed.
ZDBAPI void ZDB_log_no_lf(LPCSTR format, ...);

// Keeps the name as the function entered at the current nesting level (for
// levels 0 to 39); unless the level is 0 writes a blank line when the last
// line was a trace or exit line, then the stamp, the indentation, "-> " and
// the name. Returns the new nesting count.
ZDBAPI int WINAPI ZDB_log_fcn_entry(LPCSTR name);

// Counts the nesting down (not below 0); unless the level is 0 writes the
// stamp, the indentation, "<- ", the name, " = " and the formatted result.
// Forgets the function entered at the new level; returns the new count.
ZDBAPI int ZDB_log_fcn_exit(LPCSTR name, LPCSTR format, ...);

// An error line at any log level (after a blank line when the last line was
// an exit line): the indentation, "ERROR = 0x%04x ( %d ) Today's date and
// time - " with the code, the formatted message; then a line
// "  Level n: name" for every level from the current nesting down to 0 with
// the function entered there (empty above level 39).
ZDBAPI void ZDB_log_error(int code, LPCSTR format, ...);

// A hexadecimal dump at any log level, every line indented:
// "Begin Block name ( @0x<address>: Size = <size> )", one line per 16 bytes
// (two blanks, the bytes as pairs of upper-case digits with a blank after
// every fourth, padded to 36 characters, then the bytes as characters with
// "." for those below 32 or above 126), and "End Block". Memory that cannot be
// read (or a null address) gives the two frame lines only.
ZDBAPI void WINAPI ZDB_dump_block(LPCSTR name, LPCVOID address, UINT size);

// Returns the pointer.
ZDBAPI LPVOID WINAPI ZDB_ptr_to_addr(LPCVOID pointer);

// Reports a failed assertion: the trace line "ASSERT FAIL: file[line]:
// <expression>". With the Assert route on, beeps and asks in a system-modal
// box titled "ASSERTION FAILED!" (Abort, Retry, Ignore): Ignore returns 0,
// Retry -1 (the caller breaks into the debugger), Abort ends the process at
// once with exit status 3. Without the Assert route returns 0.
ZDBAPI int WINAPI ZDBAssertFailedLine(LPCSTR file, LPCSTR expression, int line);
