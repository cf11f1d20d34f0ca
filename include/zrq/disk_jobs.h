#pragma once
// Disk jobs: stored images run through the engine as if they had been
// scanned. ZVDiskOpen reserves the disk peripheral in place of the scanner,
// ZVDiskJob prepares a job, ZVDiskStart hands in one page (the image store
// then collects it as a scanned page), ZVDiskAbort ends the job and
// ZVDiskClose gives the peripheral back.

#include "stgfilter.h"
#include "zrq/scan_jobs.h"
#include "zrq310.h"

#define ZRQ_NOT_BITONAL_DEPTH (-147)   // the image has more than one bit per sample
#define ZRQ_NOT_BITONAL_SAMPLES (-148) // the image has more than one sample per pixel
#define ZRQ_BAD_SIZE (-95)             // "Bad width and/or length specified"

// Every call: -16 not a session, -6 the board is not open.
// ZVDiskOpen: -41 the disk peripheral is reserved already.
ZRQAPI ZERR WINAPI ZVDiskOpen(HANDLE session);
// ZVDiskJob: the annotation font, the chain's job start, the tasks'
// parameter blocks and the flush of the queues; the job is then active.
ZRQAPI ZERR WINAPI ZVDiskJob(HANDLE session, LONG taskFlags);
// ZVDiskStart: sends one page. -17 null image; -110 no job; on the board
// -147/-148 for an image that is not bitonal, -95 for one without lines.
// The annotation record, when given, is filled in and converted to the
// board's byte order in the caller's buffer.
ZRQAPI ZERR WINAPI ZVDiskStart(HANDLE session, ImageDesc image, ZVAnnotationRecord* annotation);
ZRQAPI ZERR WINAPI ZVDiskAbort(HANDLE session);
// ZVDiskClose: the reservation and the scanner state go, also when the
// board is not open.
ZRQAPI ZERR WINAPI ZVDiskClose(HANDLE session);
