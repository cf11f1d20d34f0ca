#pragma once
// Access tokens, privileges and the system shutdown.
//
// The process has one token with the privileges a Windows administrator's
// token holds, all disabled at first. OpenProcessToken gives a handle to it
// (CloseHandle closes it); AdjustTokenPrivileges enables and disables
// privileges of the process token and sets the last error to ERROR_SUCCESS,
// or ERROR_NOT_ALL_ASSIGNED when a privilege is not held. Only
// "SeShutdownPrivilege" and a few others are known.
//
// InitiateSystemShutdownA never shuts down or restarts the machine it runs
// on: it checks the shutdown privilege (ERROR_PRIVILEGE_NOT_HELD when it is
// not enabled), records the request (win/testing.h reads the record) and
// logs it on stderr.
// Left out: other machines (RPC_S_SERVER_UNAVAILABLE), the previous-state
// output of AdjustTokenPrivileges beyond the privileges changed, token
// groups, owners and security descriptors, the shutdown's dialog and
// countdown.

#include "win/types.h"

#define TOKEN_ASSIGN_PRIMARY 0x0001
#define TOKEN_DUPLICATE 0x0002
#define TOKEN_IMPERSONATE 0x0004
#define TOKEN_QUERY 0x0008
#define TOKEN_QUERY_SOURCE 0x0010
#define TOKEN_ADJUST_PRIVILEGES 0x0020
#define TOKEN_ADJUST_GROUPS 0x0040
#define TOKEN_ADJUST_DEFAULT 0x0080
#define TOKEN_ALL_ACCESS 0xF01FF

#define SE_PRIVILEGE_ENABLED_BY_DEFAULT 0x00000001L
#define SE_PRIVILEGE_ENABLED 0x00000002L
#define SE_PRIVILEGE_REMOVED 0x00000004L

#define SE_SHUTDOWN_NAME "SeShutdownPrivilege"
#define SE_DEBUG_NAME "SeDebugPrivilege"
#define SE_BACKUP_NAME "SeBackupPrivilege"
#define SE_RESTORE_NAME "SeRestorePrivilege"
#define SE_LOAD_DRIVER_NAME "SeLoadDriverPrivilege"
#define SE_REMOTE_SHUTDOWN_NAME "SeRemoteShutdownPrivilege"

#define ERROR_NO_SUCH_PRIVILEGE 1313L
#define ERROR_PRIVILEGE_NOT_HELD 1314L
#define ERROR_NOT_ALL_ASSIGNED 1300L
#ifndef RPC_S_SERVER_UNAVAILABLE
#define RPC_S_SERVER_UNAVAILABLE 1722L
#endif

typedef struct _LUID {
  DWORD LowPart;
  LONG HighPart;
} LUID, *PLUID;

typedef struct _LUID_AND_ATTRIBUTES {
  LUID Luid;
  DWORD Attributes;
} LUID_AND_ATTRIBUTES, *PLUID_AND_ATTRIBUTES;

typedef struct _TOKEN_PRIVILEGES {
  DWORD PrivilegeCount;
  LUID_AND_ATTRIBUTES Privileges[1];
} TOKEN_PRIVILEGES, *PTOKEN_PRIVILEGES;

extern "C" {

// A token handle of the process (only GetCurrentProcess()'s pseudo-handle
// names a process here; another handle gives ERROR_INVALID_HANDLE).
WINBASEAPI BOOL WINAPI OpenProcessToken(HANDLE process, DWORD access, PHANDLE token);
// The local id of a privilege by name (a null or empty system name only);
// ERROR_NO_SUCH_PRIVILEGE for an unknown name.
WINBASEAPI BOOL WINAPI LookupPrivilegeValueA(LPCSTR system, LPCSTR name, PLUID luid);
// Enables (SE_PRIVILEGE_ENABLED) or disables the privileges of `state`, or
// disables them all. The token needs TOKEN_ADJUST_PRIVILEGES, and
// TOKEN_QUERY when `previous` is asked for. TRUE also when not every
// privilege was held: the last error then reads ERROR_NOT_ALL_ASSIGNED.
WINBASEAPI BOOL WINAPI AdjustTokenPrivileges(HANDLE token, BOOL disable_all, PTOKEN_PRIVILEGES state,
                                             DWORD previous_size, PTOKEN_PRIVILEGES previous,
                                             LPDWORD returned_size);
// Records a shutdown (or restart) of the local machine; see above.
WINBASEAPI BOOL WINAPI InitiateSystemShutdownA(LPSTR machine, LPSTR message, DWORD timeout,
                                               BOOL force_apps_closed, BOOL reboot);

}  // extern "C"

#define LookupPrivilegeValue LookupPrivilegeValueA
#define InitiateSystemShutdown InitiateSystemShutdownA
