#pragma once
// Scan jobs: a run of pages from the open scanner. ZVScanJob prepares it
// (the annotation font on the boards, the page count, the tasks' parameter
// blocks, the start message to each board's scan task); ZVScanStart starts
// each page with its annotation and endorser texts; ZVScanAbort ends the
// job; ZVScannerStop asks the scanner to stop after the current page;
// ZVScannerReset reserves the scanner again and sends its settings again.
// The pages come back through the image store; nothing here waits for them.
//
// Every call starts with the scanner check: -16 not a session, -6 no board
// open, -31739 no source, -112 no scanner reserved.

#include "win/types.h"
#include "zerr.h"
#include "zrq/export.h"

#pragma pack(push, 1)
// A page's annotation, printed by the board into the image: position, the
// board's font (filled by the call), direction and raster operation (from
// the settings), the text.
typedef struct ZVAnnotationRecord {
  WORD x;
  WORD y;
  DWORD fontRegistration;
  WORD direction;
  BYTE rasterOp;
  BYTE spare;
  char text[80];
} ZVAnnotationRecord;

// A page's endorsement, printed by the scanner: position, kind (3 for the
// automatic endorser), the text.
typedef struct ZVEndorserRecord {
  WORD x;
  WORD y;
  DWORD kind;
  char text[80];
} ZVEndorserRecord;
#pragma pack(pop)
static_assert(sizeof(ZVAnnotationRecord) == 92);
static_assert(sizeof(ZVEndorserRecord) == 88);

#define ZRQ_STOP_PENDING (-254)  // "Scanner stopped syncronous"

// ZVScanJob: prepares a job of `pages` pages (-1: until the feeder is
// empty; doubled when the scanner turns each page itself). Font, task and
// board statuses as they come.
ZRQAPI ZERR WINAPI ZVScanJob(HANDLE session, LONG pages);
// ZVScanStart: starts the next page side. On a job over two boards the
// first call of a pair starts nothing and the second starts both.
ZRQAPI ZERR WINAPI ZVScanStart(HANDLE session, ZVAnnotationRecord* annotation, ZVEndorserRecord* endorser);
// ZVScanAbort: ends the job. -254 while an earlier stop is not answered.
ZRQAPI ZERR WINAPI ZVScanAbort(HANDLE session);
// ZVScannerStop: asks the scanner to stop after the current page; a software
// source puts 12 in *value (may be null). -254 while an earlier stop is not
// answered.
ZRQAPI ZERR WINAPI ZVScannerStop(HANDLE session, DWORD* value);
// ZVScannerReset: reserves the scanner again and sends its settings again.
ZRQAPI ZERR WINAPI ZVScannerReset(HANDLE session);
