#pragma once
// Files: the handle functions (CreateFileA ...), the old HFILE functions
// (_lopen ..., OpenFile), whole-file operations, searches and temporary files.
//
// Names are Windows or native paths mapped by zwin::native_path (every
// component matched without regard to case).
//
// Kept: creation dispositions and their errors; share modes between all
// opens of a file, of this process and of other processes of the platform
// (a conflicting open fails with ERROR_SHARING_VIOLATION, and a file open
// without FILE_SHARE_DELETE cannot be deleted or renamed; a file system
// without open-file-description locks keeps them within the process); the
// Windows search order of OpenFile for a bare name; wildcard searches with *
// and ? without regard to case, in name order.
// Left out: overlapped I/O, security attributes, 8.3 short names, device
// names ("\\.\..." opens fail with ERROR_FILE_NOT_FOUND), file times other
// than the last write.
//
// HFILE values are small positive numbers that resolve only through the
// platform's table of HFILEs; a closed or made-up HFILE fails. They are not
// HANDLEs: pass them only to the HFILE functions.

#include "win/types.h"

#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define GENERIC_EXECUTE 0x20000000u
#define GENERIC_ALL 0x10000000u

#define FILE_SHARE_READ 0x00000001u
#define FILE_SHARE_WRITE 0x00000002u
#define FILE_SHARE_DELETE 0x00000004u

#define CREATE_NEW 1
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define OPEN_ALWAYS 4
#define TRUNCATE_EXISTING 5

#define FILE_ATTRIBUTE_READONLY 0x00000001u
#define FILE_ATTRIBUTE_HIDDEN 0x00000002u
#define FILE_ATTRIBUTE_SYSTEM 0x00000004u
#define FILE_ATTRIBUTE_DIRECTORY 0x00000010u
#define FILE_ATTRIBUTE_ARCHIVE 0x00000020u
#define FILE_ATTRIBUTE_NORMAL 0x00000080u
#define FILE_ATTRIBUTE_TEMPORARY 0x00000100u
#define INVALID_FILE_ATTRIBUTES 0xFFFFFFFFu

#define FILE_FLAG_WRITE_THROUGH 0x80000000u
#define FILE_FLAG_OVERLAPPED 0x40000000u
#define FILE_FLAG_RANDOM_ACCESS 0x10000000u
#define FILE_FLAG_SEQUENTIAL_SCAN 0x08000000u

#define FILE_BEGIN 0
#define FILE_CURRENT 1
#define FILE_END 2
#define INVALID_SET_FILE_POINTER 0xFFFFFFFFu
#define INVALID_FILE_SIZE 0xFFFFFFFFu

// _lopen, _lcreat and OpenFile styles.
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000

#define OFS_MAXPATHNAME 128

typedef struct _OFSTRUCT {
  BYTE cBytes;
  BYTE fFixedDisk;
  WORD nErrCode;
  WORD Reserved1;
  WORD Reserved2;
  CHAR szPathName[OFS_MAXPATHNAME];
} OFSTRUCT, *POFSTRUCT, *LPOFSTRUCT;

typedef struct _SECURITY_ATTRIBUTES {
  DWORD nLength;
  LPVOID lpSecurityDescriptor;
  BOOL bInheritHandle;
} SECURITY_ATTRIBUTES, *PSECURITY_ATTRIBUTES, *LPSECURITY_ATTRIBUTES;

typedef struct _OVERLAPPED {
  ULONG_PTR Internal;
  ULONG_PTR InternalHigh;
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
} OVERLAPPED, *LPOVERLAPPED;

typedef struct _WIN32_FIND_DATAA {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  CHAR cFileName[MAX_PATH];
  CHAR cAlternateFileName[14];
} WIN32_FIND_DATAA, *PWIN32_FIND_DATAA, *LPWIN32_FIND_DATAA;

static_assert(sizeof(OFSTRUCT) == 136);

extern "C" {

// ---- Handles --------------------------------------------------------------

// Opens or creates a file. `access` is GENERIC_READ and/or GENERIC_WRITE (0
// asks for no data access); `share` FILE_SHARE_*; `disposition` CREATE_NEW
// (ERROR_FILE_EXISTS when it exists), CREATE_ALWAYS, OPEN_EXISTING,
// OPEN_ALWAYS or TRUNCATE_EXISTING (needs GENERIC_WRITE). After opening an
// existing file for CREATE_ALWAYS or OPEN_ALWAYS the last error is
// ERROR_ALREADY_EXISTS, else 0. FILE_ATTRIBUTE_READONLY makes a new file
// read-only; other attributes, flags, security and template are ignored.
// INVALID_HANDLE_VALUE on failure (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
// ERROR_ACCESS_DENIED also for a folder, ERROR_SHARING_VIOLATION ...).
WINBASEAPI HANDLE CreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                              DWORD disposition, DWORD flags, HANDLE template_file);

// Reads up to `bytes` at the file pointer; TRUE with 0 bytes read at the end.
// `overlapped` must be null. ERROR_ACCESS_DENIED without read access,
// ERROR_NOACCESS for a buffer the system cannot write.
WINBASEAPI BOOL ReadFile(HANDLE file, LPVOID buffer, DWORD bytes, LPDWORD read, LPOVERLAPPED overlapped);

// Writes `bytes` at the file pointer. `overlapped` must be null.
WINBASEAPI BOOL WriteFile(HANDLE file, LPCVOID buffer, DWORD bytes, LPDWORD written, LPOVERLAPPED overlapped);

// Moves the file pointer by a signed distance (64 bits when `high` is given,
// which then receives the high half of the new position) from FILE_BEGIN,
// FILE_CURRENT or FILE_END. Returns the low 32 bits of the new position and
// clears the last error; INVALID_SET_FILE_POINTER with ERROR_NEGATIVE_SEEK
// before the start, ERROR_INVALID_PARAMETER when a position beyond 32 bits is
// asked without `high`.
WINBASEAPI DWORD SetFilePointer(HANDLE file, LONG distance, PLONG high, DWORD method);

// The file's size (low 32 bits; the high half to `high` when given), with
// the last error cleared; INVALID_FILE_SIZE on failure.
WINBASEAPI DWORD GetFileSize(HANDLE file, LPDWORD high);

// Closes a handle of any kernel object (file, mapping, event, thread ...).
// FALSE with ERROR_INVALID_HANDLE for anything else: global memory, modules
// and searches have their own functions.
WINBASEAPI BOOL CloseHandle(HANDLE handle);

// ---- HFILE functions ------------------------------------------------------

// Opens an existing file with OF_READ, OF_WRITE or OF_READWRITE and an
// OF_SHARE_* mode (compatibility mode shares reading and writing).
// HFILE_ERROR on failure.
WINBASEAPI HFILE _lopen(LPCSTR name, int style);

// Creates a file or empties an existing one, opened for reading and writing.
// Attribute 1 makes a new file read-only (the HFILE can still write).
WINBASEAPI HFILE _lcreat(LPCSTR name, int attribute);

// 0, or HFILE_ERROR for an HFILE that is not open.
WINBASEAPI HFILE _lclose(HFILE file);

// Bytes read (0 at the end), or HFILE_ERROR as a UINT.
WINBASEAPI UINT _lread(HFILE file, LPVOID buffer, UINT bytes);

// Bytes written, or HFILE_ERROR as a UINT. Writing 0 bytes writes nothing
// (the old rule that it cuts the file there is left out).
WINBASEAPI UINT _lwrite(HFILE file, LPCSTR buffer, UINT bytes);

// Moves the pointer (origin 0 start, 1 current, 2 end); the new position, or
// HFILE_ERROR (ERROR_NEGATIVE_SEEK before the start, ERROR_INVALID_PARAMETER
// past 2^31-1; the pointer then stays).
WINBASEAPI LONG _llseek(HFILE file, LONG offset, int origin);

// Opens, creates, tests or deletes a file by style: OF_READ, OF_WRITE,
// OF_READWRITE with OF_SHARE_*; OF_CREATE (create or empty); OF_EXIST (open
// and close: 1 when it exists); OF_DELETE (1 when deleted). A name without a
// folder is searched in the current folder, the executable's folder, the
// system folder, the Windows folder and the folders of PATH (except with
// OF_CREATE, which makes it in the current folder). `info` receives the path
// found (native, cut to fit), the error number and its own size.
// OF_PARSE only fills `info` and returns 0. HFILE_ERROR on failure.
// Left out: OF_REOPEN (ERROR_INVALID_PARAMETER), OF_VERIFY and prompting
// (OF_VERIFY, OF_PROMPT and OF_CANCEL are ignored).
WINBASEAPI HFILE OpenFile(LPCSTR name, LPOFSTRUCT info, UINT style);

// ---- Whole files and folders ----------------------------------------------

// Deletes a file; ERROR_ACCESS_DENIED for a folder, ERROR_SHARING_VIOLATION
// while it is open without FILE_SHARE_DELETE.
WINBASEAPI BOOL DeleteFileA(LPCSTR name);

// Renames a file or folder; ERROR_ALREADY_EXISTS when the new name exists.
// A file is copied and deleted when the new name is on another file system.
WINBASEAPI BOOL MoveFileA(LPCSTR existing, LPCSTR new_name);

// MoveFileA with flags: MOVEFILE_REPLACE_EXISTING replaces a file of the new
// name (atomically within one file system); without MOVEFILE_COPY_ALLOWED a
// move to another file system fails with ERROR_NOT_SAME_DEVICE.
#define MOVEFILE_REPLACE_EXISTING 0x00000001
#define MOVEFILE_COPY_ALLOWED 0x00000002
WINBASEAPI BOOL MoveFileExA(LPCSTR existing, LPCSTR new_name, DWORD flags);

// Copies a file with its last write time and read-only attribute.
// With `fail_if_exists`, ERROR_FILE_EXISTS when the new name exists. The copy
// is written beside its name and renamed into place, so a failed copy leaves
// no partial file.
WINBASEAPI BOOL CopyFileA(LPCSTR existing, LPCSTR new_name, BOOL fail_if_exists);

// Makes one folder; ERROR_ALREADY_EXISTS, ERROR_PATH_NOT_FOUND when its
// parent is missing. Security is ignored.
WINBASEAPI BOOL CreateDirectoryA(LPCSTR name, LPSECURITY_ATTRIBUTES security);

// FILE_ATTRIBUTE_DIRECTORY for a folder, FILE_ATTRIBUTE_READONLY when no one
// may write, FILE_ATTRIBUTE_NORMAL for a plain file; INVALID_FILE_ATTRIBUTES
// when missing (ERROR_FILE_NOT_FOUND or ERROR_PATH_NOT_FOUND).
WINBASEAPI DWORD GetFileAttributesA(LPCSTR name);

// ---- Searches ---------------------------------------------------------------

// Starts a search for "folder\pattern" (* any run, ? one character, without
// regard to case; a trailing ".*" also matches names without a dot) and
// gives the first match. INVALID_HANDLE_VALUE with ERROR_FILE_NOT_FOUND when
// nothing matches, ERROR_PATH_NOT_FOUND when the folder is missing. The names
// are taken when the search starts and given in name order. A name that
// starts with a dot (other than "." and "..") carries FILE_ATTRIBUTE_HIDDEN.
WINBASEAPI HANDLE FindFirstFileA(LPCSTR pattern, LPWIN32_FIND_DATAA data);

// The next match; FALSE with ERROR_NO_MORE_FILES at the end.
WINBASEAPI BOOL FindNextFileA(HANDLE search, LPWIN32_FIND_DATAA data);

// Ends a search.
WINBASEAPI BOOL FindClose(HANDLE search);

// ---- Temporary files --------------------------------------------------------

// The TEMP environment variable, else "/tmp", with a separator at the end.
// Length without the NUL, or the size needed with the NUL when it does not fit.
WINBASEAPI DWORD GetTempPathA(DWORD size, LPSTR buffer);

// Writes "<path>\<first 3 characters of prefix><hex number>.TMP" into
// `name` (MAX_PATH bytes). With unique 0 it picks a number whose file does not
// exist and creates that file (exclusively, empty, readable and writable by
// the owner only, as a file in a user's temporary folder is); otherwise it only forms
// the name from the low 16 bits of `unique`. Returns the number used; 0 with
// ERROR_DIRECTORY when the folder is missing, ERROR_BUFFER_OVERFLOW when the
// name would not fit in MAX_PATH.
WINBASEAPI UINT GetTempFileNameA(LPCSTR path, LPCSTR prefix, UINT unique, LPSTR name);

}  // extern "C"

namespace zwin {

// One state of an open file: which file it is, its size and its last change
// to the nanosecond. Two reads of the same state mean no one wrote the file
// in between, provided the stamp was set by stamp_file (a write's own stamp
// comes from the file system's coarse clock, which two writes within one
// tick share).
struct FileState {
  uint64_t device = 0;
  uint64_t inode = 0;
  uint64_t size = 0;
  int64_t changed_seconds = 0;
  int64_t changed_nanoseconds = 0;
  bool operator==(const FileState&) const = default;
};

// The state of the file behind a handle; false when it is no file.
WINBASEAPI bool file_state(HANDLE file, FileState* state);

// Stamps the file's last change with the present read from the fine clock,
// which no later write can give it again, and hands back the state that
// follows. False, and nothing to rely on, when the stamp cannot be set
// (a file of another owner) or the file system does not keep it exactly.
WINBASEAPI bool stamp_file(HANDLE file, FileState* state);

// ReadFile and WriteFile at a byte offset, in one system call where the file
// allows it, leaving the file pointer where it is. A read past the end reads
// what there is (*done tells); false with the last error set on failure.
WINBASEAPI bool read_file_at(HANDLE file, uint64_t offset, void* buffer, DWORD bytes, DWORD* done);
WINBASEAPI bool write_file_at(HANDLE file, uint64_t offset, const void* buffer, DWORD bytes, DWORD* done);

}  // namespace zwin

// The names without the A suffix, as system code writes them.
#define CreateFile CreateFileA
#define DeleteFile DeleteFileA
#define MoveFile MoveFileA
#define MoveFileEx MoveFileExA
#define CopyFile CopyFileA
#define CreateDirectory CreateDirectoryA
#define GetFileAttributes GetFileAttributesA
#define FindFirstFile FindFirstFileA
#define FindNextFile FindNextFileA
#define GetTempPath GetTempPathA
#define GetTempFileName GetTempFileNameA
typedef WIN32_FIND_DATAA WIN32_FIND_DATA;
typedef LPWIN32_FIND_DATAA LPWIN32_FIND_DATA;
