#pragma once
// The scan control's job: the record of one run from the start action to its
// end, its states, the page's annotation as PageStart leaves it, and the
// table of scanning-API entries the job calls (a test puts a recorder in
// front of them through the library's export "ZScanJobEngine").

#include "stgfilter.h"
#include "windows.h"
#include "zerr.h"
#include "zrq/scan_jobs.h"
#include "zvstg310.h"

class CZScanCtrl;

namespace zscan {

enum JobState : DWORD {
  kWaitPage = 0,      // waits for the next finished page
  kPageReceived = 1,  // PageEnd, PageAnnotate, store, hand-off
  kPageFinished = 3,  // PageDone, next page or end
  kPatchRestart = 4,  // PageDone after a patch-code stop, continue or reopen
  kEndJob = 5,        // ends the job
};

// The page's file name holds at most 255 characters.
constexpr size_t kFileNameSize = 256;

struct ScanJob {
  CZScanCtrl* control = nullptr;
  DWORD passDepth = 0;
  DWORD compression = 0;
  UINT filterIndex = 0;
  ImageDesc pageImage = 0;
  ImageDesc displayImage = 0;
  BOOL displaySide = TRUE;
  BOOL nextStartSide = TRUE;
  BOOL endSide = TRUE;
  LONG outstanding = 0;
  LONG pagesToStart = 0;
  DWORD waitPolls = 0;
  char fileName[kFileNameSize] = {};
  DWORD state = kWaitPage;
  DWORD imageSize = 0;
  DWORD width = 0;
  DWORD height = 0;
  BOOL patchStopped = FALSE;
  BOOL backPending = FALSE;
  BOOL stopIssued = FALSE;
  BOOL backDue = FALSE;
  DWORD pedal = 0;
  DWORD frontView = 0;
  DWORD backView = 0;
  DWORD hostImage = 0;
};

// What PageStart leaves for the page about to start.
struct PageAnnotationRecord {
  char annotateText[80] = {};
  char endorseText[80] = {};
  LONG annotateLeft = 0;
  LONG annotateTop = 0;
  LONG endorseLeft = 0;
  LONG endorseTop = 0;
  BOOL annotate = FALSE;
  BOOL endorse = FALSE;
};

// The scanning-API entries of a job.
struct JobEngine {
  ZERR(WINAPI* scan_job)(HANDLE session, LONG pages);
  ZERR(WINAPI* disk_job)(HANDLE session, LONG flags);
  ZERR(WINAPI* scan_start)(HANDLE session, ZVAnnotationRecord* annotation, ZVEndorserRecord* endorser);
  ZERR(WINAPI* disk_start)(HANDLE session, ImageDesc image, ZVAnnotationRecord* annotation);
  ZERR(WINAPI* image_store)(HANDLE session, ImageDesc image, BOOL* done);
  ZERR(WINAPI* scan_abort)(HANDLE session);
  ZERR(WINAPI* disk_abort)(HANDLE session);
  ZERR(WINAPI* tasks_flush)(HANDLE session);
  ZERR(WINAPI* scanner_stop)(HANDLE session, DWORD* outstanding);
  ZERR(WINAPI* create_doc)(ZVStorageHandle storage, LPCSTR name, DWORD page, DWORD mode, DocDesc* document,
                           ImageDesc* image, DWORD* pages);
  ZERR(WINAPI* image_copy)(ZVStorageHandle storage, ImageDesc source, ImageDesc destination);
  ZERR(WINAPI* close_doc)(ZVStorageHandle storage, DocDesc* document, ImageDesc* image);
  ZERR(WINAPI* remove_doc_image)(ZVStorageHandle storage, DocDesc document, ImageDesc image);
};

// An image attribute's put; the filter's status.
ZERR SetAttr(ImageDesc image, DWORD id, LPARAM value);

// The library's table (the real entries unless a test replaced them).
JobEngine& Engine();
const JobEngine& DefaultEngine();

}  // namespace zscan
