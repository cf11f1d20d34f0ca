#pragma once
// Libraries loaded by name. The system's libraries are ELF shared objects
// that live, with every deliverable, in one output folder.
//
// Kept: a bare name gets ".DLL" when it has no extension (a trailing '.'
// means none); it is searched in the module folder (zwin::module_directory_
// native()), the executable's folder, the system folder and the Windows
// folder, every name matched without regard to case; loading a loaded library
// again gives the same HMODULE and counts, FreeLibrary unloads at 0;
// GetProcAddress finds only the library's own exports, and for a decorated
// name "_Name@N" that is not exported falls back to "Name".
// Errors: ERROR_FILE_NOT_FOUND when no such file exists (the number the
// system's loader wrappers read as "file not found"), ERROR_MOD_NOT_FOUND when
// a library it needs is missing, ERROR_BAD_EXE_FORMAT for a file that is not
// a loadable library of this machine, ERROR_PROC_NOT_FOUND for an entry that
// is missing (also when a library needs one that nothing provides).
// Left out: ordinals, resources, LoadLibraryEx flags, the current folder and
// PATH in the search, entry-point notifications (a library's constructors
// and destructors run at load and unload).

#include "win/types.h"

#define SEM_FAILCRITICALERRORS 0x0001u
#define SEM_NOGPFAULTERRORBOX 0x0002u
#define SEM_NOALIGNMENTFAULTEXCEPT 0x0004u
#define SEM_NOOPENFILEERRORBOX 0x8000u

extern "C" {

// Loads a library by Windows or native path, or by bare name (see above).
// 0 on failure with the last error set.
WINBASEAPI HMODULE LoadLibraryA(LPCSTR name);

// Counts a load down and unloads at 0. FALSE with ERROR_INVALID_HANDLE for a
// handle that is not a loaded library. The program's own handle stays.
WINBASEAPI BOOL FreeLibrary(HMODULE module);

// An export of the library by name; null with ERROR_PROC_NOT_FOUND, or
// ERROR_INVALID_HANDLE for a bad module. Ordinals (values below 0x10000)
// are not supported and give ERROR_PROC_NOT_FOUND.
WINBASEAPI FARPROC GetProcAddress(HMODULE module, LPCSTR name);

// The handle of a library already in the process, by name as LoadLibraryA
// takes it (without loading or counting); null gives the program's own
// handle. 0 with ERROR_MOD_NOT_FOUND when none is loaded.
WINBASEAPI HMODULE GetModuleHandleA(LPCSTR name);

// The native path of a library's file (the program's for 0), absolute and
// without symbolic links, as resolved when the library was loaded (callers
// may compare it with other resolved paths as it is). Returns its
// length; when it does not fit, the path is cut to size - 1 characters and
// NUL-terminated, `size` is returned and the last error is
// ERROR_INSUFFICIENT_BUFFER. 0 with ERROR_MOD_NOT_FOUND for a bad module.
WINBASEAPI DWORD GetModuleFileNameA(HMODULE module, LPSTR buffer, DWORD size);

// The modules of the calling process (the process GetCurrentProcess()
// names): the program's first, then every library loaded by name or found
// by GetModuleHandleA, in the order they came. Fills as many handles as
// `bytes` holds and sets *needed to the bytes that all of them take; a
// caller whose array was too small calls again with a larger one. FALSE
// with ERROR_INVALID_PARAMETER for a null `needed`, or for a null array
// when `bytes` is not 0; ERROR_ACCESS_DENIED for any other process.
WINBASEAPI BOOL EnumProcessModules(HANDLE process, HMODULE* modules, DWORD bytes, LPDWORD needed);

// Records the error mode and returns the previous one; it has no effect,
// as no error boxes are ever shown.
WINBASEAPI UINT SetErrorMode(UINT mode);

}  // extern "C"

// The names without the A suffix, as system code writes them.
#define LoadLibrary LoadLibraryA
#define GetModuleHandle GetModuleHandleA
#define GetModuleFileName GetModuleFileNameA
