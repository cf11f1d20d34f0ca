#pragma once
// The board tasks of a session: the pipeline of tasks on each board that
// scans, processes and hands pages to the host, its links, the parameter
// blocks written before a job and the draining of the task queues. On a
// software source there are no board tasks; the calls keep only the
// bookkeeping that the settings read.
//
// Task types: 0 scan, 1 rotation, 2 compression, 3 scaling, 4 barcode, 5 and
// 6 the page outputs of image kinds 5 and 6, 7 unused, 8 deskew, 9
// decompression, 10 patch code. The calls act on the master and, when the
// slave is open, on the slave too.

#include "win/types.h"
#include "zerr.h"
#include "zrq/export.h"

// Statuses of the task calls.
#define ZRQ_TASK_LIST_FULL (-114)         // "Task list full"
#define ZRQ_NO_ADAPTOR_MEMORY (-50)       // "Insufficient adaptor memory"
#define ZRQ_ROTATION_LONG_SCAN (-199)     // "Invalid rotation/long scan combination"
#define ZRQ_PROCESSING_LONG_SCAN (-200)   // "Invalid image processing/long scan combination"

// ZVTasksInit: clears the open and active flags of the tasks. -16 not a
// session.
ZRQAPI ZERR WINAPI ZVTasksInit(HANDLE session);
// ZVTasksOpen: opens every task type; a type that does not open is
// unlinked. 0 for a session, -16 otherwise.
ZRQAPI ZERR WINAPI ZVTasksOpen(HANDLE session);
// ZVTasksClose: closes every task type (their parameter blocks are given
// back to the board; the board objects stay open until the board closes).
ZRQAPI ZERR WINAPI ZVTasksClose(HANDLE session);
// ZVTaskOpen: opens the board object of the type, gives it a parameter
// block and asks it for its version; a task that answers is open and active
// and its enable setting and capability become 1. -25 type above 10.
ZRQAPI ZERR WINAPI ZVTaskOpen(HANDLE session, DWORD type);
// ZVTaskClose: gives the parameter block back. -25 type above 10.
ZRQAPI ZERR WINAPI ZVTaskClose(HANDLE session, DWORD type);
// ZVTaskLink: makes `to` a receiver of `from` in the first free of its five
// link slots. -25 either is not open; -114 five slots in use.
ZRQAPI ZERR WINAPI ZVTaskLink(HANDLE session, DWORD from, DWORD to);
// ZVTaskUnlink: frees the five link slots of the type. -25 not open.
ZRQAPI ZERR WINAPI ZVTaskUnlink(HANDLE session, DWORD type);
// ZVTaskSetDefaultLinks: builds the pipeline from the current settings, for
// a disk source (starting at decompression) or the scanner, with or without
// a scaled second image. -199 and -200 for processing that a long scan does
// not allow.
ZRQAPI ZERR WINAPI ZVTaskSetDefaultLinks(HANDLE session, BOOL diskSource, BOOL scaledSecondImage);
// ZVTasksUpdate: fills and writes the parameter block of every enabled task
// for a job of `pages` pages (-1: until the feeder is empty). -108 an open
// task without a block; -50 the board memory cannot hold the reserve or a
// page; -33 an unknown convolver.
ZRQAPI ZERR WINAPI ZVTasksUpdate(HANDLE session, LONG pages);
// ZVTasksFlush: drains the queues of the job's boards, giving back the page
// records and page data left on the board. 0 for a session.
ZRQAPI ZERR WINAPI ZVTasksFlush(HANDLE session);
