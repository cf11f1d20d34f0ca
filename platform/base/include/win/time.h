#pragma once
// Clocks: wall time, the millisecond tick count and the performance counter.
//
// Kept: GetTickCount and timeGetTime count milliseconds since boot and wrap
// at 2^32 (about 49.7 days); the performance counter runs at 10 MHz; Sleep(0)
// gives up the rest of the time slice.
// Left out: timeBeginPeriod resolution changes (the tick is always 1 ms) and
// alertable sleeps.
//
// Tests can set the clock (win/testing.h): while set, the tick count,
// timeGetTime, the performance counter and the wall clock stand still except
// where the test moves them, and Sleep advances them instead of sleeping.

#include "win/types.h"

typedef union _LARGE_INTEGER {
  struct {
    DWORD LowPart;
    LONG HighPart;
  } u;
  LONGLONG QuadPart;
} LARGE_INTEGER, *PLARGE_INTEGER;

#ifndef INFINITE
#define INFINITE 0xFFFFFFFFu
#endif

extern "C" {

// The local date and time (the TZ rules of the process).
WINBASEAPI void GetLocalTime(LPSYSTEMTIME time);

// The date and time in UTC.
WINBASEAPI void GetSystemTime(LPSYSTEMTIME time);

// Milliseconds since boot, wrapping at 2^32.
WINBASEAPI DWORD GetTickCount(void);

// The multimedia timer: the same milliseconds as GetTickCount.
WINBASEAPI DWORD timeGetTime(void);

// Suspends the thread for `milliseconds` (INFINITE for ever).
WINBASEAPI void Sleep(DWORD milliseconds);

// The performance counter; FALSE (ERROR_NOACCESS) for a null pointer.
WINBASEAPI BOOL QueryPerformanceCounter(LARGE_INTEGER* count);

// Counts per second of the performance counter (10,000,000).
WINBASEAPI BOOL QueryPerformanceFrequency(LARGE_INTEGER* frequency);

}  // extern "C"
