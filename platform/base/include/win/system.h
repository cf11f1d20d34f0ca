#pragma once
// Process environment, system folders and version, debug output, message
// boxes and the pointer checks.

#include "win/types.h"

// Message box types: buttons, icons, default button, modality.
#define MB_OK 0x00000000u
#define MB_OKCANCEL 0x00000001u
#define MB_ABORTRETRYIGNORE 0x00000002u
#define MB_YESNOCANCEL 0x00000003u
#define MB_YESNO 0x00000004u
#define MB_RETRYCANCEL 0x00000005u
#define MB_CANCELTRYCONTINUE 0x00000006u
#define MB_TYPEMASK 0x0000000Fu
#define MB_ICONHAND 0x00000010u
#define MB_ICONERROR MB_ICONHAND
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x00000020u
#define MB_ICONEXCLAMATION 0x00000030u
#define MB_ICONWARNING MB_ICONEXCLAMATION
#define MB_ICONASTERISK 0x00000040u
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_ICONMASK 0x000000F0u
#define MB_DEFBUTTON1 0x00000000u
#define MB_DEFBUTTON2 0x00000100u
#define MB_DEFBUTTON3 0x00000200u
#define MB_DEFBUTTON4 0x00000300u
#define MB_DEFMASK 0x00000F00u
#define MB_APPLMODAL 0x00000000u
#define MB_SYSTEMMODAL 0x00001000u
#define MB_TASKMODAL 0x00002000u
#define MB_SETFOREGROUND 0x00010000u
#define MB_TOPMOST 0x00040000u

// Message box answers.
#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7
#define IDTRYAGAIN 10
#define IDCONTINUE 11

#define VER_PLATFORM_WIN32s 0
#define VER_PLATFORM_WIN32_WINDOWS 1
#define VER_PLATFORM_WIN32_NT 2

typedef struct _OSVERSIONINFOA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
} OSVERSIONINFOA, *POSVERSIONINFOA, *LPOSVERSIONINFOA;

typedef struct _OSVERSIONINFOEXA {
  DWORD dwOSVersionInfoSize;
  DWORD dwMajorVersion;
  DWORD dwMinorVersion;
  DWORD dwBuildNumber;
  DWORD dwPlatformId;
  CHAR szCSDVersion[128];
  WORD wServicePackMajor;
  WORD wServicePackMinor;
  WORD wSuiteMask;
  BYTE wProductType;
  BYTE wReserved;
} OSVERSIONINFOEXA, *POSVERSIONINFOEXA, *LPOSVERSIONINFOEXA;

static_assert(sizeof(OSVERSIONINFOA) == 148 && sizeof(OSVERSIONINFOEXA) == 156);

extern "C" {

// Reads a variable of the process environment; the name matches without
// regard to ASCII case when no exact spelling is set. Returns the length
// without the NUL when value and NUL fit in `size` bytes, else the size
// needed with the NUL (the buffer is then untouched); 0 with
// ERROR_ENVVAR_NOT_FOUND when it is not set (an empty value also gives 0,
// with the last error cleared).
WINBASEAPI DWORD GetEnvironmentVariableA(LPCSTR name, LPSTR buffer, DWORD size);

// Sets a variable (replacing one spelled in another case), or removes it for
// a null value. FALSE with ERROR_INVALID_PARAMETER for a null or empty name
// or one holding '='.
// Left out: environment blocks of other processes.
WINBASEAPI BOOL SetEnvironmentVariableA(LPCSTR name, LPCSTR value);

// "C:\WINDOWS" (its folder is made under the root when missing). Returns the
// length without the NUL, or the size needed with the NUL when the buffer is
// too small (nothing is written then).
WINBASEAPI UINT GetWindowsDirectoryA(LPSTR buffer, UINT size);

// "C:\WINDOWS\SYSTEM32", with the same rules as GetWindowsDirectoryA.
WINBASEAPI UINT GetSystemDirectoryA(LPSTR buffer, UINT size);

WINBASEAPI DWORD GetCurrentProcessId(void);
// The pseudo-handle of the calling process ((HANDLE)-1), which names it in
// OpenProcessToken; it needs no closing.
WINBASEAPI HANDLE GetCurrentProcess(void);

// The kernel's id of the calling thread.
WINBASEAPI DWORD GetCurrentThreadId(void);

// Reports the Windows the machine is set to be (ZIVRA_WINDOWS): "NT" or
// unset, Windows NT 5.0 (build 2195, VER_PLATFORM_WIN32_NT); "98", 4.10
// build 1998, and "95", 4.0 build 950, both VER_PLATFORM_WIN32_WINDOWS with
// the version in the build number's high word, as those systems give it.
// Fills an OSVERSIONINFOA or OSVERSIONINFOEXA; FALSE with
// ERROR_INSUFFICIENT_BUFFER when dwOSVersionInfoSize is neither size,
// ERROR_NOACCESS for null.
WINBASEAPI BOOL GetVersionExA(LPOSVERSIONINFOA info);

// Writes the text to stderr when ZIVRA_DEBUG_OUTPUT is set and not empty
// (tests can capture it, win/testing.h). A null text is ignored.
WINBASEAPI void OutputDebugStringA(LPCSTR text);

// A message box that never blocks: its answer comes from the test queue or
// policy (win/testing.h), else it is the box's default button and the box is
// logged to stderr. The owner window is not used. 0 with
// ERROR_INVALID_PARAMETER for an unknown set of buttons.
WINBASEAPI int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type);

// Plays no sound; counted for tests. Always TRUE.
WINBASEAPI BOOL MessageBeep(UINT type);

// Pointer checks. They never fault: the kernel copies at most 8 bytes of each
// page checked (the string check then reads up to the terminator), nothing
// is written. Write and execute rights come from a table of the process's
// mappings, read again when it does not confirm a right; a range whose rights
// were taken away after the table was read may still be reported good, and
// any answer can be stale when another thread changes the mapping at the
// same time, as on Windows.
//
// TRUE when any of the `bytes` bytes at `pointer` cannot be read (a null
// pointer counts as unreadable); FALSE for 0 bytes.
WINBASEAPI BOOL IsBadReadPtr(LPCVOID pointer, UINT_PTR bytes);

// TRUE when any of the bytes cannot be written; FALSE for 0 bytes. Nothing
// is written.
WINBASEAPI BOOL IsBadWritePtr(LPVOID pointer, UINT_PTR bytes);

// TRUE when the string cannot be read up to its NUL or `max` characters,
// whichever comes first; FALSE for max 0.
WINBASEAPI BOOL IsBadStringPtrA(LPCSTR text, UINT_PTR max);

// TRUE when the address is not in executable memory.
WINBASEAPI BOOL IsBadCodePtr(FARPROC code);

}  // extern "C"

// The names without the A suffix, as system code writes them.
#define GetEnvironmentVariable GetEnvironmentVariableA
#define SetEnvironmentVariable SetEnvironmentVariableA
#define GetWindowsDirectory GetWindowsDirectoryA
#define GetSystemDirectory GetSystemDirectoryA
#define GetVersionEx GetVersionExA
#define OutputDebugString OutputDebugStringA
#define MessageBox MessageBoxA
#define IsBadStringPtr IsBadStringPtrA
typedef OSVERSIONINFOA OSVERSIONINFO;
typedef LPOSVERSIONINFOA LPOSVERSIONINFO;
typedef OSVERSIONINFOEXA OSVERSIONINFOEX;
