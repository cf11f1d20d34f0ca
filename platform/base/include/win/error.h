#pragma once
// The last-error value of the calling thread and the error numbers the
// platform sets.
//
// Kept: one value per thread; a function that fails sets it, and a few set
// it on success too where callers read it then (GlobalUnlock clears it when
// a block ends unlocked; CreateFileA reports ERROR_ALREADY_EXISTS when it
// opened an existing file for OPEN_ALWAYS or CREATE_ALWAYS).
// Left out: FormatMessage texts and the full table of numbers; only those the
// platform reports are named.

#include "win/types.h"

#define NO_ERROR 0L
#define ERROR_SUCCESS 0L
#define ERROR_INVALID_FUNCTION 1L
#define ERROR_FILE_NOT_FOUND 2L
#define ERROR_PATH_NOT_FOUND 3L
#define ERROR_TOO_MANY_OPEN_FILES 4L
#define ERROR_ACCESS_DENIED 5L
#define ERROR_INVALID_HANDLE 6L
#define ERROR_NOT_ENOUGH_MEMORY 8L
#define ERROR_BAD_FORMAT 11L
#define ERROR_INVALID_DATA 13L
#define ERROR_NOT_SAME_DEVICE 17L
#define ERROR_NO_MORE_FILES 18L
#define ERROR_NOT_READY 21L
#define ERROR_GEN_FAILURE 31L
#define ERROR_SHARING_VIOLATION 32L
#define ERROR_HANDLE_EOF 38L
#define ERROR_FILE_EXISTS 80L
#define ERROR_DEV_NOT_EXIST 55L
#define ERROR_NOT_SUPPORTED 50L
#define ERROR_INVALID_PARAMETER 87L
#define ERROR_BUFFER_OVERFLOW 111L
#define ERROR_DISK_FULL 112L
#define ERROR_INSUFFICIENT_BUFFER 122L
#define ERROR_INVALID_NAME 123L
#define ERROR_INVALID_FLAGS 1004L
#define ERROR_MOD_NOT_FOUND 126L
#define ERROR_PROC_NOT_FOUND 127L
#define ERROR_NEGATIVE_SEEK 131L
#define ERROR_DIR_NOT_EMPTY 145L
#define ERROR_DISCARDED 157L
#define ERROR_NOT_LOCKED 158L
#define ERROR_ALREADY_EXISTS 183L
#define ERROR_BAD_EXE_FORMAT 193L
#define ERROR_ENVVAR_NOT_FOUND 203L
#define ERROR_FILENAME_EXCED_RANGE 206L
#define ERROR_MORE_DATA 234L
#define ERROR_NO_MORE_ITEMS 259L
#define ERROR_DIRECTORY 267L
#define ERROR_OPERATION_ABORTED 995L
#define ERROR_NOACCESS 998L
#define ERROR_BADDB 1009L
#define ERROR_BADKEY 1010L
#define ERROR_CANTREAD 1012L
#define ERROR_CANTWRITE 1013L
#define ERROR_KEY_DELETED 1018L
#define ERROR_IO_DEVICE 1117L
#define ERROR_DEVICE_NOT_CONNECTED 1167L
#define ERROR_NO_SYSTEM_RESOURCES 1450L
#define ERROR_TIMEOUT 1460L

extern "C" {

// The calling thread's last error.
WINBASEAPI DWORD GetLastError(void);

// Sets the calling thread's last error.
WINBASEAPI void SetLastError(DWORD error);

}  // extern "C"

namespace zwin {

// The Windows error number for an errno value (ERROR_GEN_FAILURE when none
// fits). ENOENT gives ERROR_FILE_NOT_FOUND; callers that can tell a missing
// folder apart use error_for_missing().
WINBASEAPI DWORD error_from_errno(int error);

// ERROR_PATH_NOT_FOUND when the folder of a native path does not exist,
// else ERROR_FILE_NOT_FOUND: how Windows reports a missing file.
WINBASEAPI DWORD error_for_missing(const char* path);

// Sets the last error from errno (with the missing-folder rule for ENOENT
// when a path is given) and returns FALSE, for one-line failure returns.
WINBASEAPI BOOL fail_errno(int error, const char* path = nullptr);

// Sets the last error and returns FALSE.
inline BOOL fail(DWORD error) {
  SetLastError(error);
  return FALSE;
}

}  // namespace zwin
