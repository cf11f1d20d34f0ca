#pragma once
// Kernel services: spin locks, events and waits on the platform clock,
// deferred procedure calls, interrupts, threads and stalls.
//
// Kept: spin locks raise the thread to DISPATCH_LEVEL and are not
// recursive; notification events wake every waiter and stay signalled,
// synchronization events wake one waiter and reset; a negative timeout is
// relative in 100-ns units, a positive one absolute system time, zero a
// test; a DPC queued twice before it runs runs once, after the interrupt
// service routine that queued it, at DISPATCH_LEVEL on the host's DPC thread.
// A waiting thread sleeps: no wait spins a core.
// Left out: mutexes, semaphores, timers and wait on several objects, APCs,
// thread priorities, processor numbers other than 0, alertable waits.
//
// Time runs on the platform clock (win/clock.h). While a test has set it,
// the clock jumps to the earliest deadline once every thread of the kernel
// host waits, so a 600-second wait costs no real time; KeStallExecutionProcessor
// moves it by the stall.

#include "win/kernel/ntdef.h"

// Objects a thread can wait for; the header opens every such object.
typedef struct _DISPATCHER_HEADER {
  UCHAR Type;
  UCHAR Reserved[3];
  LONG SignalState;
  LIST_ENTRY WaitListHead;
} DISPATCHER_HEADER;

typedef enum _EVENT_TYPE { NotificationEvent = 0, SynchronizationEvent = 1 } EVENT_TYPE;

typedef struct _KEVENT {
  DISPATCHER_HEADER Header;
} KEVENT, *PKEVENT, *PRKEVENT;

typedef enum _KWAIT_REASON { Executive = 0, Suspended = 5, UserRequest = 6 } KWAIT_REASON;

struct _KDPC;
typedef void (*PKDEFERRED_ROUTINE)(struct _KDPC* dpc, PVOID context, PVOID argument1, PVOID argument2);

typedef struct _KDPC {
  UCHAR Type;
  UCHAR Importance;
  volatile USHORT Number;
  LIST_ENTRY DpcListEntry;
  PKDEFERRED_ROUTINE DeferredRoutine;
  PVOID DeferredContext;
  PVOID SystemArgument1;
  PVOID SystemArgument2;
  volatile PVOID DpcData;  // non-null while queued
} KDPC, *PKDPC, *PRKDPC;

// The kernel's thread object; its address is the thread's identity.
typedef struct _KTHREAD* PKTHREAD;
typedef struct _KTHREAD* PRKTHREAD;

// Interrupt objects are the host's own.
typedef struct _KINTERRUPT* PKINTERRUPT;
typedef BOOLEAN (*PKSERVICE_ROUTINE)(PKINTERRUPT interrupt, PVOID context);
typedef BOOLEAN (*PKSYNCHRONIZE_ROUTINE)(PVOID context);

typedef enum _KINTERRUPT_MODE { LevelSensitive = 0, Latched = 1 } KINTERRUPT_MODE;

// Spin locks.
NTKERNELAPI void KeInitializeSpinLock(PKSPIN_LOCK lock);
NTKERNELAPI KIRQL KfAcquireSpinLock(PKSPIN_LOCK lock);
NTKERNELAPI void KfReleaseSpinLock(PKSPIN_LOCK lock, KIRQL old_irql);
NTKERNELAPI void KeAcquireSpinLockAtDpcLevel(PKSPIN_LOCK lock);
NTKERNELAPI void KeReleaseSpinLockFromDpcLevel(PKSPIN_LOCK lock);
inline void KeAcquireSpinLock(PKSPIN_LOCK lock, PKIRQL old_irql) { *old_irql = KfAcquireSpinLock(lock); }
inline void KeReleaseSpinLock(PKSPIN_LOCK lock, KIRQL old_irql) { KfReleaseSpinLock(lock, old_irql); }
NTKERNELAPI KIRQL KeGetCurrentIrql(void);

// Events and waits.
NTKERNELAPI void KeInitializeEvent(PRKEVENT event, EVENT_TYPE type, BOOLEAN state);
NTKERNELAPI LONG KeSetEvent(PRKEVENT event, LONG increment, BOOLEAN wait);
NTKERNELAPI LONG KeResetEvent(PRKEVENT event);
NTKERNELAPI void KeClearEvent(PRKEVENT event);
NTKERNELAPI LONG KeReadStateEvent(PRKEVENT event);
// STATUS_SUCCESS when the object was signalled, STATUS_TIMEOUT when the
// timeout passed first; a null timeout waits for ever.
NTKERNELAPI NTSTATUS KeWaitForSingleObject(PVOID object, KWAIT_REASON reason, KPROCESSOR_MODE mode, BOOLEAN alertable,
                                           PLARGE_INTEGER timeout);

// Deferred procedure calls.
NTKERNELAPI void KeInitializeDpc(PRKDPC dpc, PKDEFERRED_ROUTINE routine, PVOID context);
// TRUE when queued, FALSE when it was queued already.
NTKERNELAPI BOOLEAN KeInsertQueueDpc(PRKDPC dpc, PVOID argument1, PVOID argument2);
NTKERNELAPI BOOLEAN KeRemoveQueueDpc(PRKDPC dpc);

// Interrupts: runs `routine` holding the interrupt's lock, as its service
// routine runs.
NTKERNELAPI BOOLEAN KeSynchronizeExecution(PKINTERRUPT interrupt, PKSYNCHRONIZE_ROUTINE routine, PVOID context);

// Threads and time.
NTKERNELAPI PKTHREAD KeGetCurrentThread(void);
// Busy wait of the processor; here the thread sleeps, or the set clock moves.
NTKERNELAPI void KeStallExecutionProcessor(ULONG microseconds);
// 100-ns units since 1601, on the platform clock.
NTKERNELAPI void KeQuerySystemTime(PLARGE_INTEGER time);
