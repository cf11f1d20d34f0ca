// The scanning-API entries a job calls, in one table, so that a test can put
// a recorder in front of them (export "ZScanJobEngine").

#include "filterhub.h"
#include "job/scan_job.h"
#include "win/export.h"
#include "zrq/disk_jobs.h"
#include "zrq/image_store.h"
#include "zrq/storage.h"
#include "zrq/tasks.h"

namespace zscan {
namespace {

constexpr JobEngine kDefaults = {&ZVScanJob,     &ZVDiskJob,    &ZVScanStart,  &ZVDiskStart, &ZRQ_ImageStore,
                                 &ZVScanAbort,   &ZVDiskAbort,  &ZVTasksFlush, &ZVScannerStop, &ZVCreateDoc,
                                 &ZVStorageImageCopy, &ZVCloseDoc, &ZVStorageDocRemoveImage};

}  // namespace

JobEngine& Engine() {
  static JobEngine engine = kDefaults;
  return engine;
}

const JobEngine& DefaultEngine() { return kDefaults; }

ZERR SetAttr(ImageDesc image, DWORD id, LPARAM value) {
  ZERR status = 0;
  SetImageAttr(image, id, value, &status);
  return status;
}

}  // namespace zscan

ZEXPORT zscan::JobEngine* ZScanJobEngine() { return &zscan::Engine(); }
