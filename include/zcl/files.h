#pragma once
// Files, text lines, temporary files, paths, libraries and pointer checks.
// Most file functions keep the calling pattern of the 16-bit Windows file
// functions (_lopen style handles, OpenFile styles).

#include <windows.h>

#include "zcl/export.h"
#include "zerr.h"

// Pointer checks used by every library entry point. ZCLIsValidDataPtr gives
// 1 when the pointer is not null and, for flag 1, `size` bytes are readable,
// for flag 2 writable, for flag 4 it is a readable string of at most `size`
// characters (flags combine); else 0.
#define ZCL_PTR_READ 1u
#define ZCL_PTR_WRITE 2u
#define ZCL_PTR_STRING 4u
ZCLAPI BOOL WINAPI ZCLIsValidDataPtr(const void* pointer, DWORD size, DWORD flags);
// 1 when the pointer is not null and points to executable code.
ZCLAPI BOOL WINAPI ZCLIsValidCodePtr(const void* pointer);

// The Windows functions OpenFile, _lopen, _lclose, _lcreat, _lread, _lwrite
// and _llseek, returning their results.
ZCLAPI HFILE WINAPI ZCLOpenFile(LPCSTR name, OFSTRUCT* of, UINT style);
ZCLAPI HFILE WINAPI ZCLOpen(LPCSTR name, INT mode);
ZCLAPI HFILE WINAPI ZCLClose(HFILE file);
ZCLAPI HFILE WINAPI ZCLCreate(LPCSTR name, INT attribute);
ZCLAPI UINT WINAPI ZCLRead(HFILE file, LPVOID buffer, UINT bytes);
ZCLAPI UINT WINAPI ZCLWrite(HFILE file, LPCVOID buffer, UINT bytes);
ZCLAPI LONG WINAPI ZCLSeek(HFILE file, LONG offset, INT origin);

// OpenFile with OF_DELETE; returns its result.
ZCLAPI HFILE WINAPI ZCLDelete(LPCSTR name);
// The same, giving 0 on success and -1 on failure.
ZCLAPI INT WINAPI ZCLDeletePathName(LPCSTR name);
// Kept for old callers: always -1.
ZCLAPI INT WINAPI ZCLOpenPathName(LPCSTR name, INT mode);

// 1 when a file of that name exists (a bare name is searched in the Windows
// file search order), else 0; a null or empty name gives 0.
ZCLAPI BOOL WINAPI ZCLFileExists(LPCSTR name);
ZCLAPI BOOL WINAPI ZCLDllFound(LPCSTR name);

// Wildcard search: -135 when no (further) file matches; close always 0.
ZCLAPI ZERR WINAPI ZCLFileFindFirst(LPCSTR pattern, HANDLE* find, WIN32_FIND_DATAA* data);
ZCLAPI ZERR WINAPI ZCLFileFindNext(HANDLE find, WIN32_FIND_DATAA* data);
ZCLAPI ZERR WINAPI ZCLFileFindClose(HANDLE find);

// Creates a new, uniquely named empty file "ZVR..." in the temporary folder,
// readable and writable by the owner only, and writes its path into `path`
// (at least MAX_PATH characters). -30457 when no file could be made.
ZCLAPI ZERR WINAPI ZCLCreateTmpFile(LPSTR path);

// Renames a file, replacing a file of the new name. Within one file system
// the file is renamed in place; across file systems it is copied in blocks
// of 1024 bytes and the old file deleted. -7 when the old file cannot be
// read, -13 when the new one cannot be created or written, -8 when the old
// one cannot be deleted after the copy.
ZCLAPI ZERR WINAPI ZCLRenameFile(LPCSTR oldName, LPCSTR newName);

// Splits a path after its last ":", "\" or "/": the folder (with that
// character) and the file name. Either out pointer may be null. Always 0.
ZCLAPI ZERR WINAPI ZCLSeparateFile(LPSTR directory, LPSTR fileName, LPCSTR path);

// Reads one text line into buffer (at most size - 1 characters, the rest of
// a longer line dropped). Line ends, Ctrl-Z and blank lines before a line
// are passed over. -24 for a null buffer or size below 1; -83 at the end of
// the file (also for a Ctrl-Z inside a line, which ends the text); -12 when
// a read fails. A last line without line end is delivered with 0 and the end
// of the file comes with the next call.
ZCLAPI ZERR WINAPI ZCLGetLine(HFILE file, LPSTR buffer, INT size);

// Writes the text and CR LF; -13 when either write is short.
ZCLAPI ZERR WINAPI ZCLPutLine(HFILE file, LPCSTR text);

// Loads a library without the system's open-file error box. On failure the
// system error gives the status: 2 -31738, 8 -31737, 11 and 193 -31736,
// others -31735.
ZCLAPI ZERR WINAPI ZCLLoadDll(LPCSTR path, HMODULE* module);

// Loads directory "\" file through ZCLLoadDll: -108 for a null directory or
// name; -32506 when their lengths together exceed 252.
ZCLAPI ZERR WINAPI ZCLLoadLibraryFromPath(LPCSTR directory, LPCSTR fileName, HMODULE* module);

// GetEnvironmentVariable: the length, 0 when not set.
ZCLAPI DWORD WINAPI ZCLGetEnvVar(LPCSTR name, LPSTR buffer, DWORD size);
