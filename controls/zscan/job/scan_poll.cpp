// The job's poll: one pass runs the step of the job's state. Passes run back
// to back inside the synchronous start, or one per tick of the timer.

#include "filterhub.h"
#include "ipl/formats.h"
#include "object/scan_ctrl.h"
#include "zctl/services.h"
#include "zrq/image_store.h"
#include "zrq310.h"

namespace {

using zscan::ScanJob;

constexpr DWORD kBitsPerSample = 0x100E000D;  // dwScanBitsPerSamp
constexpr DWORD kSamplesPerPixel = 0x100E000E;  // dwScanSampPerPixel
constexpr DWORD kPedal = 0x10010105;            // ufPedal
constexpr DWORD kPatchStopped = 0x10010106;     // bPatchStoppedScan
constexpr DWORD kStoredBytes = 133;
constexpr ZERR kUserCancelled = -52;
constexpr ZERR kPatchStop = -140;
// The synchronous loop's wait while no page is ready: short beside a page's
// time at the fastest feeder (300 ms), long enough that the passes of a
// paced batch cost little.
constexpr DWORD kIdleWaitMs = 4;

}  // namespace

// --- The pass -------------------------------------------------------------------------

void CALLBACK CZScanCtrl::PollJob(HWND window, UINT, UINT_PTR, DWORD) {
  CZivraTimerWnd* timer = CZivraTimerWnd::FromHandle(window);
  void* slot = nullptr;
  if (timer == nullptr || !timer->GetSlot(0, &slot) || slot == nullptr) return;
  CZScanCtrl& control = *static_cast<CZScanCtrl*>(slot);
  // The pass fires the job's events: the control stays whole through them.
  EventGuard guard(control);
  ScanJob* job = control.Job;
  if (job == nullptr) return;
  if (job->passDepth++ != 0) {
    --job->passDepth;  // a pass of this job is under way
    return;
  }
  control.RunPass(*job);
  // The EndJob step freed the record.
  if (control.Job == job) --job->passDepth;
}

void CZScanCtrl::RunPass(ScanJob& job) {
  try {
    Job = &job;
    if (AbortRequested && job.state != zscan::kEndJob) {
      job.state = zscan::kEndJob;
      ThrowErrorId(ZGERRABORTED);
    }
    if (StopRequested && job.outstanding <= 0) job.state = zscan::kEndJob;
    CurrentJob = &job;
    switch (job.state) {
      case zscan::kWaitPage: PollWaitPage(job); break;
      case zscan::kPageReceived: PollPageReceived(job); break;
      case zscan::kPageFinished: PollPageFinished(job); break;
      case zscan::kPatchRestart: PollPatchRestart(job); break;
      case zscan::kEndJob: PollEndJob(job); break;
      default: break;
    }
  } catch (const CException& e) {
    const WORD id = GetExceptionErrorCode(e);
    if (Job == &job) job.state = zscan::kEndJob;
    FireError(id);
  }
}

// --- WaitPage -----------------------------------------------------------------------------

DWORD CZScanCtrl::DisplayCompression() {
  DWORD bits = 8, samples = 3;
  if (props.ActiveDevice == 0) {
    ThrowIfFailed(zctl::Services().get_setting(EngineSession, kBitsPerSample, &bits, sizeof bits));
    ThrowIfFailed(zctl::Services().get_setting(EngineSession, kSamplesPerPixel, &samples, sizeof samples));
  } else if (props.ActiveDevice != 1) {
    ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  }
  return bits * samples == 1 ? ZGCOMPREE : ZGCOMPPACKDIB;
}

void CZScanCtrl::PollWaitPage(ScanJob& job) {
  auto create = [&](ImageDesc* image) {
    const ZERR status = ZVStorageImageCreate(StorageSession, nullptr, "MEM", FALSE, image);
    if (status != 0) {
      job.state = zscan::kEndJob;
      ThrowIfFailed(status);
    }
  };
  if (job.pageImage == 0) create(&job.pageImage);
  if (zscan::SetAttr(job.pageImage, IMGATTR_COMPFORMAT, job.compression) != 0) ThrowErrorId(ZGERRUNSUPPORTEDCOMPFORMAT);
  const DWORD view = job.displaySide ? job.frontView : job.backView;
  const bool display = props.Display && view != 0;
  if (display && job.displayImage == 0) {
    create(&job.displayImage);
    if (zscan::SetAttr(job.displayImage, IMGATTR_COMPFORMAT, DisplayCompression()) != 0)
      ThrowErrorId(ZGERRUNSUPPORTEDCOMPFORMAT);
  }
  BOOL ready = FALSE;
  const ZERR status = zscan::Engine().image_store(EngineSession, display ? job.displayImage : job.pageImage, &ready);
  if (status == kUserCancelled) {
    job.state = zscan::kEndJob;
    return;
  }
  if (status != 0 && status != kPatchStop && status != ZRQ_NO_MESSAGE) {
    job.state = zscan::kEndJob;
    ThrowIfFailed(status);
  }
  if (!ready) {
    if (!StopRequested && SyncStart) {
      FireIdle();
      // The synchronous loop has no timer between its passes: it waits a
      // moment for the thread's messages (returning at once when one is
      // there) rather than spin on a core while the page is on its way.
      MsgWaitForMultipleObjects(0, nullptr, FALSE, kIdleWaitMs, QS_ALLINPUT);
    }
    return;
  }
  ReceivePage(job);
}

// The page into the output compression, its measures, pedal and patch stop.
void CZScanCtrl::ReceivePage(ScanJob& job) {
  const zscan::JobEngine& e = zscan::Engine();
  auto fail = [&](ZERR status) {
    if (status == 0) return;
    job.state = zscan::kEndJob;
    ThrowIfFailed(status);
  };
  const DWORD view = job.displaySide ? job.frontView : job.backView;
  if (props.Display && view != 0) {
    if (zscan::SetAttr(job.pageImage, IMGATTR_COMPFORMAT, job.compression) != 0) ThrowErrorId(ZGERRUNSUPPORTEDCOMPFORMAT);
    fail(e.image_copy(StorageSession, job.displayImage, job.pageImage));
  } else {
    ImageDesc converted = 0;
    fail(ZVStorageImageCreate(StorageSession, nullptr, "MEM", FALSE, &converted));
    ZERR status = zscan::SetAttr(converted, IMGATTR_COMPFORMAT, job.compression);
    if (status == 0) status = e.image_copy(StorageSession, job.pageImage, converted);
    if (status != 0) ZVStorageImageRemove(StorageSession, converted);
    fail(status);
    ZVStorageImageRemove(StorageSession, job.pageImage);
    job.pageImage = converted;
  }
  ZERR status = 0;
  job.imageSize = GetImageAttr(job.pageImage, kStoredBytes, &status);
  fail(status);
  job.width = GetImageAttr(job.pageImage, IMGATTR_WIDTH, &status) & 0xFFFF;
  fail(status);
  job.height = GetImageAttr(job.pageImage, IMGATTR_HEIGHT, &status) & 0xFFFF;
  fail(status);
  DWORD value = 0;
  if (zctl::Services().get_setting(EngineSession, kPedal, &value, sizeof value) == 0) job.pedal = value;
  if (job.endSide && zctl::Services().get_setting(EngineSession, kPatchStopped, &value, sizeof value) == 0) job.patchStopped = value;
  job.state = zscan::kPageReceived;
}

// --- PageReceived ----------------------------------------------------------------------------

void CZScanCtrl::PollPageReceived(ScanJob& job) {
  try {
    if (job.patchStopped && !job.backPending) {
      AbortEngineJob();
      props.DeviceBusy = FALSE;  // the device is free during this PageEnd
    }
    FirePageEnd(job.fileName, job.endSide, job.imageSize, job.width, job.height, job.pedal);
    if (job.patchStopped) props.DeviceBusy = TRUE;
    if (props.hDCCreate) FirePageAnnotate(job);
    StorePage(job);
    job.state = job.patchStopped ? zscan::kPatchRestart : zscan::kPageFinished;
    if (job.patchStopped) {
      job.backDue = props.ScanDuplex && !job.endSide;
      if (job.backDue) {
        job.backPending = TRUE;
      } else {
        job.backPending = FALSE;
        if (!job.stopIssued) InitJob(job);
      }
    }
    ZVStorageImageRemove(StorageSession, job.pageImage);
    if (job.displayImage != 0) ZVStorageImageRemove(StorageSession, job.displayImage);
    job.pageImage = job.displayImage = 0;
  } catch (...) {
    if (job.pageImage != 0) ZVStorageImageRemove(StorageSession, job.pageImage);
    job.pageImage = 0;
    job.state = zscan::kEndJob;
    throw;
  }
}

// --- PageFinished and PatchRestart ---------------------------------------------------------

void CZScanCtrl::PollPageFinished(ScanJob& job) {
  FirePageDone(0);
  if (job.pagesToStart == 0) {
    job.state = zscan::kEndJob;
  } else if (!StopReached(job)) {
    --job.pagesToStart;
    StartNextPage(job);
  }
  --job.outstanding;
}

void CZScanCtrl::PollPatchRestart(ScanJob& job) {
  try {
    FirePageDone(0);
  } catch (...) {
    job.state = zscan::kEndJob;
    --job.outstanding;
    throw;
  }
  if (job.pagesToStart == 0 || (job.stopIssued && !job.backDue)) {
    job.state = zscan::kEndJob;
  } else if (!StopReached(job)) {
    --job.pagesToStart;
    if (job.backPending) {
      job.state = zscan::kWaitPage;
      props.DeviceBusy = TRUE;
      JobStarting = FALSE;
    } else if (props.DeviceMethod != 1) {
      // This step runs again at the next pass and ends the job.
      props.DeviceBusy = TRUE;
      JobStarting = FALSE;
    } else if (StopRequested) {
      job.state = zscan::kEndJob;
    } else {
      ReopenEngineJob(job);
    }
  }
  --job.outstanding;
}

// After a patch-code stop in batch: the engine job again, with the
// settings sent again, so that the host's changes take effect.
void CZScanCtrl::ReopenEngineJob(ScanJob& job) {
  props.DeviceBusy = FALSE;
  try {
    CheckJobStart();
  } catch (...) {
    props.DeviceBusy = TRUE;
    job.state = zscan::kEndJob;
    --job.outstanding;
    throw;
  }
  job.outstanding = 0;
  try {
    if (props.ActiveDevice == 0 && !props.ScanWithoutSetSettings) SetDeviceSettings();
    OpenEngineJob();
  } catch (...) {
    job.state = zscan::kEndJob;
    throw;
  }
  try {
    PrimePages(job);
  } catch (...) {
    job.state = zscan::kEndJob;
    --job.outstanding;
    throw;
  }
  job.waitPolls = 0;
  job.state = StopRequested ? zscan::kEndJob : zscan::kWaitPage;
  props.DeviceBusy = TRUE;
  JobStarting = FALSE;
}

BOOL CZScanCtrl::StopReached(ScanJob& job) {
  if (!StopRequested) return FALSE;
  if (job.outstanding < 1 || (job.outstanding == 1 && !job.nextStartSide && props.ScanDuplex)) {
    job.state = zscan::kEndJob;
    return TRUE;
  }
  return FALSE;
}

// --- EndJob -------------------------------------------------------------------------------

void CZScanCtrl::PollEndJob(ScanJob& job) {
  FireBatchEnd();
  AbortEngineJob();
  props.DeviceBusy = FALSE;
  const DWORD view = job.displaySide ? job.frontView : job.backView;
  const SHORT page = PEPage;
  FreeJob();
  if (props.Display && view != 0 && page > 0) {
    IUnknown* viewer = Companion(view);
    const LONG none = 0;
    const SHORT refresh = 1;
    SetPropertyByName(viewer, "PrivatePageNum", VT_I2, &page);
    SetPropertyByName(viewer, "PrivateScanHID", VT_I4, &none);
    SetPropertyByName(viewer, "PrivateAction", VT_I2, &refresh);
  }
}

void CZScanCtrl::AbortEngineJob() {
  if (!props.DeviceBusy || EngineSession == 0) return;
  const zscan::JobEngine& e = zscan::Engine();
  if (props.ActiveDevice == 1) {
    e.disk_abort(EngineSession);
  } else {
    e.scan_abort(EngineSession);
  }
  e.tasks_flush(EngineSession);
}
