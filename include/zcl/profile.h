#pragma once
// INI profile access. A file name without a folder means the Windows
// directory, as with the Windows profile functions.

#include "win/types.h"
#include "zcl/export.h"
#include "zerr.h"

// Reads a key (or, with a null section or key, the list of section or key
// names, each NUL-terminated and the list closed by a further NUL) into
// buffer. 0 when nothing was read (the buffer then holds the default);
// -27 when the text filled size - 1 characters (size - 2 for a list), which
// is how a cut shows; else 0.
ZCLAPI ZERR WINAPI ZCLGetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultText, LPSTR buffer, DWORD size,
                                       LPCSTR file);

// The Windows integer read into *out (when out is not null); always 0.
ZCLAPI ZERR WINAPI ZCLGetProfileInt(LPCSTR section, LPCSTR key, INT defaultValue, INT* out, LPCSTR file);

// Reads a key as a decimal long: the default is formatted as text, the key
// read into 128 characters and parsed like ZCLatol. -32502 for a null
// section, key, out or file; -27 when the text was cut (out unchanged).
ZCLAPI ZERR WINAPI ZCLGetProfileLong(LPCSTR section, LPCSTR key, LONG defaultValue, LONG* out, LPCSTR file);

// Writes a key; a null value deletes the key, a null key the section. -13
// when the write fails (also for CR, LF or NUL inside a name or value).
ZCLAPI ZERR WINAPI ZCLSetProfileString(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR file);

// Write a value as signed decimal text; -32502 for a null section, key or file.
ZCLAPI ZERR WINAPI ZCLSetProfileInt(LPCSTR section, LPCSTR key, INT value, LPCSTR file);
ZCLAPI ZERR WINAPI ZCLSetProfileLong(LPCSTR section, LPCSTR key, LONG value, LPCSTR file);

// Delete a key or a whole section. Note that the file comes first here.
ZCLAPI ZERR WINAPI ZCLDeleteProfileEntry(LPCSTR file, LPCSTR section, LPCSTR key);
ZCLAPI ZERR WINAPI ZCLDeleteProfileSection(LPCSTR file, LPCSTR section);

// Lists the section names of an INI file by reading it as text: names one
// after another, each NUL-terminated, closed by two further NULs; a name
// that would reach the buffer's end is cut. *count receives the number of
// names and *length the sum of (name length + 1) plus 2, whatever fitted;
// with a null buffer only the counts are produced. Lines not opening with
// "[" are passed over; the scan ends at the end of the file, at a line of
// white space only, or at a "[" without its "]". -12 when the file cannot be
// opened, or holds more than the profile calls read (zwin::kMostProfileBytes:
// it is read no further); a read failure's status is passed on.
ZCLAPI ZERR WINAPI ZCLGetProfileSections(LPCSTR file, LPSTR buffer, DWORD size, DWORD* count, DWORD* length);
