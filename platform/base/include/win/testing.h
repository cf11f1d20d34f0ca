#pragma once
// Hooks for tests: failure injection, a settable clock and the answers of
// message boxes. Production code never calls these.

#include "win/types.h"

extern "C" {

// Global memory: the next `count` allocations (GlobalAlloc, and
// GlobalReAlloc when it needs new memory) fail with ERROR_NOT_ENOUGH_MEMORY.
// 0 ends the injection.
WINBASEAPI void zwin_test_fail_global_alloc(DWORD count);

// Global memory: every allocation of more than `bytes` fails; 0 ends it.
WINBASEAPI void zwin_test_fail_global_alloc_above(SIZE_T bytes);

// Clock: from now GetTickCount and timeGetTime return `ticks` and stand
// still; GetLocalTime, GetSystemTime and QueryPerformanceCounter move with
// them; Sleep advances the clock instead of sleeping.
WINBASEAPI void zwin_test_clock_set(DWORD ticks);

// Clock: moves the set clock forward (sets it at the real tick count first
// when it was not set).
WINBASEAPI void zwin_test_clock_advance(DWORD milliseconds);

// Clock: sets the local date and time that GetLocalTime gives from now on
// (the tick count is set too when it was not).
WINBASEAPI void zwin_test_clock_set_local_time(const SYSTEMTIME* local);

// Clock: back to the real clocks.
WINBASEAPI void zwin_test_clock_release(void);

// Version: the Windows GetVersionExA reports from now on, as ZIVRA_WINDOWS
// names it ("NT", "98", "95"); null goes back to ZIVRA_WINDOWS. A library
// that picks its code by the version does so when it loads: set this first.
WINBASEAPI void zwin_test_windows(const char* setting);

// Debug output: every OutputDebugStringA text goes to `sink` as well (null
// ends the capture).
typedef void (*ZwinDebugSink)(const char* text, void* context);
WINBASEAPI void zwin_test_debug_output_sink(ZwinDebugSink sink, void* context);

// Message boxes: answers given in order to the next boxes, before any policy.
WINBASEAPI void zwin_test_message_box_answers(const int* answers, size_t count);

// Message boxes: a policy asked for each box once the queued answers are
// used up (null restores the default: the box's default button). Its result
// is MessageBoxA's.
typedef int (*ZwinMessageBoxPolicy)(const char* text, const char* caption, UINT type, void* context);
WINBASEAPI void zwin_test_message_box_policy(ZwinMessageBoxPolicy policy, void* context);

// Message beeps so far; the last beep's type goes to *last_type when given.
WINBASEAPI DWORD zwin_test_message_beeps(UINT* last_type);

}  // extern "C"

extern "C" {

// Service control manager: the next call of the function named (such as
// "OpenSCManagerA" or "CreateServiceA") fails with `error`; an error of 0
// removes the failure. Each failure is used once.
WINBASEAPI void zwin_test_service_fail(const char* function, DWORD error);

// Service control manager: a running service of that name does not accept a
// stop (its driver cannot be unloaded), or, with FALSE, again does when its
// driver can. Null clears every refusal.
WINBASEAPI void zwin_test_service_refuse_stop(const char* name, BOOL refuse);

// System shutdown: the requests made so far (InitiateSystemShutdownA never
// shuts this machine down), oldest first; the clearing also disables the
// process token's privileges again.
typedef struct ZwinShutdownRequest {
  char message[256];
  DWORD timeout;
  BOOL force_apps_closed;
  BOOL reboot;
} ZwinShutdownRequest;
WINBASEAPI DWORD zwin_test_shutdown_requests(ZwinShutdownRequest* requests, DWORD capacity);
WINBASEAPI void zwin_test_shutdown_clear(void);

}  // extern "C"
