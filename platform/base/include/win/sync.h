#pragma once
// Events and threads, waited for with WaitForSingleObject (and, with a
// thread's messages, MsgWaitForMultipleObjects of the user interface).
//
// Kept: manual- and auto-reset events, their initial state; a wait on an
// auto-reset event takes its signal, so one waiter wakes per SetEvent; a
// thread's handle is signalled once the thread has returned, and holds its
// exit code. Left out: named events (a name gives
// ERROR_INVALID_PARAMETER), suspended creation, thread priorities,
// TerminateThread, waits for several objects without messages.

#include "win/export.h"
#include "win/time.h"
#include "win/types.h"

#define WAIT_OBJECT_0 0x00000000u
#define WAIT_TIMEOUT 0x00000102u
#define WAIT_FAILED 0xFFFFFFFFu
#define STILL_ACTIVE 259u

typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID parameter);
typedef struct _SECURITY_ATTRIBUTES* LPSECURITY_ATTRIBUTES;

extern "C" {

// An event; 0 with the last error when it cannot be made.
WINBASEAPI HANDLE CreateEventA(LPSECURITY_ATTRIBUTES security, BOOL manual_reset, BOOL initial_state, LPCSTR name);
WINBASEAPI BOOL SetEvent(HANDLE event);
WINBASEAPI BOOL ResetEvent(HANDLE event);
// Runs `start` (parameter) on a new thread; its id to *thread_id when
// asked. Flags and stack size are not used.
WINBASEAPI HANDLE CreateThread(LPSECURITY_ATTRIBUTES security, SIZE_T stack_size, LPTHREAD_START_ROUTINE start,
                               LPVOID parameter, DWORD flags, LPDWORD thread_id);
WINBASEAPI BOOL GetExitCodeThread(HANDLE thread, LPDWORD code);
// WAIT_OBJECT_0 once the event or thread is signalled (an auto-reset event
// is reset by it), WAIT_TIMEOUT after `milliseconds` of real time
// (INFINITE: never), WAIT_FAILED with ERROR_INVALID_HANDLE for a handle of
// another kind.
WINBASEAPI DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

}  // extern "C"

#define CreateEvent CreateEventA

namespace zwin {

// For waits that watch descriptors (the user interface's message wait): the
// descriptor that is readable while the event or thread is signalled, or -1
// with ERROR_INVALID_HANDLE.
WINBASEAPI int sync_descriptor(HANDLE handle);
// Takes the signal when it is there (resetting an auto-reset event); false
// when not signalled or not such a handle.
WINBASEAPI bool sync_try_take(HANDLE handle);

}  // namespace zwin
