// The start of a job and of its pages: the checks, the record, the engine
// job, the pages kept started ahead, and each page's start (scanner, disk
// file or the host's image).

#include <cstring>

#include "filterhub.h"
#include "object/scan_ctrl.h"
#include "settings/storage_settings.h"
#include "zctl/services.h"
#include "zrq/disk_jobs.h"
#include "zrq/tasks.h"
#include "zrq310.h"

namespace {

using zscan::ScanJob;

constexpr const char* kSource = "zscanstm";
constexpr int kStartLine = 188;
constexpr int kPrimeLine = 431;
constexpr int kNextPageLine = 515;

constexpr DWORD kBarEnable = 0x100A0001;  // bBarEnable
constexpr DWORD kBarLearn = 0x100A0002;   // bBarLearn
constexpr DWORD kAnnotateCompression = IMGATTR_COMPFORMAT;
constexpr ZERR kNotCapable = -33;
constexpr LONG kDiskDevice = 1;
constexpr DWORD kMemKind = IMGATTR_MEMKIND;
constexpr DWORD kMemImage = IMGATTR_MEMIMAGE;
constexpr DWORD kKindBitmap = 32;
constexpr DWORD kKindDib = 64;

// The text of a record, at most `size` - 1 characters and its NUL.
template <size_t N>
void copy_text(char (&to)[N], const char* from) {
  // Clearing first supplies the NUL and zeroes the rest of the record. strnlen stops at N - 1, so
  // a source without a NUL is not read beyond that.
  std::memset(to, 0, N);
  std::memcpy(to, from, strnlen(from, N - 1));
}

}  // namespace

// --- The start ------------------------------------------------------------------------

void CZScanCtrl::StartJob() {
  // Two layers of undoing: the inner one takes back DeviceBusy and the job record once they may
  // exist, the outer one ends JobStarting on every way out.
  try {
    CheckJobStart();
    Job = new ScanJob{};
    Job->control = this;
    Job->state = zscan::kWaitPage;
    try {
      InitJob(*Job);
      if (!props.ScanWithoutSetSettings) SetDeviceSettings();
      // Set before BatchStart is fired, so that a handler which tries to start another job is
      // refused by CheckJobStart with ZGERRDEVICEBUSY.
      props.DeviceBusy = TRUE;
      OpenEngineJob();
      FireBatchStart();
      // The first PageStart comes from here, so BatchStart always precedes it and the engine job
      // is already open.
      PrimePages(*Job);
    } catch (const CException&) {
      props.DeviceBusy = FALSE;
      FreeJob();
      throw;
    }
  } catch (const CException&) {
    JobStarting = FALSE;
    throw;
  } catch (...) {
    JobStarting = FALSE;
    // The result of ReportUnhandled decides whether the exception goes on to the caller.
    if (ReportUnhandled(kSource, kStartLine)) throw;
  }
  JobStarting = FALSE;
}

void CZScanCtrl::CheckJobStart() {
  if (!IsReserved()) ThrowErrorId(ZGERRDEVICENOTRESERVED);
  if (props.DeviceBusy || JobStarting) ThrowErrorId(ZGERRDEVICEBUSY);
  // A disk job has no back sides; the page counts and side switching below rely on this being off.
  if (props.ActiveDevice == kDiskDevice) props.ScanDuplex = FALSE;
  SendAllSettings();
  // Set last of the checks and held until StartJob ends, so that a second start from inside an
  // event is refused. Stop and abort requests of an earlier job are dropped with it.
  JobStarting = TRUE;
  StopRequested = FALSE;
  AbortRequested = FALSE;
}

// Pages = -1 in batch (until the feeder is empty), else 1.
void CZScanCtrl::OpenEngineJob() {
  const LONG pages = props.DeviceMethod == 1 ? -1 : 1;
  const zscan::JobEngine& e = zscan::Engine();
  ThrowIfFailed(props.ActiveDevice == kDiskDevice ? e.disk_job(EngineSession, pages) : e.scan_job(EngineSession, pages));
}

void CZScanCtrl::InitJob(ScanJob& job) {
  // TRUE stands for the front. Each of the three is switched on its own, since starting, receiving
  // and displaying a page happen at different times.
  job.displaySide = job.nextStartSide = job.endSide = TRUE;
  ThrowIfFailed(zctl::Services().get_setting(StorageSession, zscan::storage::kCompression, &job.compression, sizeof job.compression));
  // The output compression must be one the in-memory filter takes.
  ImageDesc probe = 0;
  // An empty memory image serves as the test: if it refuses the compression, the job fails now and
  // not at its first page.
  const ZERR created = ZVStorageImageCreate(StorageSession, nullptr, "MEM", FALSE, &probe);
  const ZERR format = created == 0 ? zscan::SetAttr(probe, kAnnotateCompression, job.compression) : 0;
  // Removed before either status is thrown, so that no path leaves the probe behind.
  if (probe != 0) ZVStorageImageRemove(StorageSession, probe);
  ThrowIfFailed(created);
  if (format != 0) ThrowErrorId(ZGERRUNSUPPORTEDCOMPFORMAT);
  SetTaskLinks();
  if (props.Display) BindJobDisplays(job);
  // Noted for WritePage, so that a later change of ActiveFilter does not affect the pages of this
  // job.
  job.filterIndex = ActiveFilter;
  job.displayImage = 0;
}

// The board's tasks for this source; a barcode learn run needs time.
void CZScanCtrl::SetTaskLinks() {
  ThrowIfFailed(zctl::Services().task_set_default_links(EngineSession, props.ActiveDevice == kDiskDevice ? TRUE : FALSE, FALSE));
  DWORD enabled = 0;
  if (zctl::Services().get_setting(EngineSession, kBarEnable, &enabled, sizeof enabled) == kNotCapable) return;
  DWORD learn = 0;
  zctl::Services().get_setting(EngineSession, kBarLearn, &learn, sizeof learn);
  // Only a timeout of 0 is replaced; a value the host has chosen stays.
  if (enabled != 0 && learn != 0 && props.DeviceTimeout == 0) props.DeviceTimeout = 180;
}

void CZScanCtrl::BindJobDisplays(ScanJob& job) {
  if (slots_[zscan::kDisplay1] != 0) job.frontView = slots_[zscan::kDisplay1];
  if (slots_[zscan::kDisplay2] != 0) {
    job.backView = slots_[zscan::kDisplay2];
  } else if (slot_names_[zscan::kDisplay2].empty()) {
    // No second display is named, so front and back pages share the first view.
    job.backView = job.frontView;
  } else {
    try {
      SetSlotName(zscan::kDisplay2, slot_names_[zscan::kDisplay2]);
    } catch (const CException&) {
      // Not in the container (yet): the back pages go nowhere.
    }
  }
}

// --- Pages started ahead ------------------------------------------------------------

void CZScanCtrl::PrimePages(ScanJob& job) {
  const BOOL duplex = props.ScanDuplex;
  if (props.DeviceMethod == 1) {
    // One page is in work and DeviceCache more wait, each twice in duplex: a cache of 3 starts 4
    // pages, or 8 in duplex.
    job.pagesToStart = (props.DeviceCache + 1) * (duplex ? 2 : 1);
  } else {
    job.pagesToStart = duplex ? 2 : 1;
  }
  for (LONG i = job.pagesToStart; i > 0; --i) {
    try {
      StartPage(job);
    } catch (const CException& e) {
      // A stop during PageStart ends the loop without an error; the pages already started still
      // count as outstanding.
      if (GetExceptionErrorCode(e) == ZGERRABORTED || StopRequested) break;
      throw;
    } catch (...) {
      if (ReportUnhandled(kSource, kPrimeLine)) throw;
    }
    // StartDiskPage can return normally without having started a page, with StopRequested set;
    // such a page must not be counted.
    if (StopRequested) break;
    ++job.outstanding;
    if (duplex) job.nextStartSide = !job.nextStartSide;
  }
  // From here the field has another meaning: -1 in batch, 2 for a single duplex sheet, 0 for a
  // single page. StartNextPage tests it for 0 and 1.
  job.pagesToStart = props.DeviceMethod == 1 ? -1 : (duplex ? 2 : 0);
  job.waitPolls = 0;
}

// --- One page -----------------------------------------------------------------------

void CZScanCtrl::StartPage(ScanJob& job) {
  // Cleared before the event, so that an image given for the previous page is not read again.
  job.hostImage = 0;
  zscan::PageAnnotationRecord page;
  FirePageStart(job.nextStartSide, job.fileName, page);
  // The handler may have asked for a stop. The callers know this error as a quiet end, not as a
  // failure.
  if (StopRequested) ThrowErrorId(ZGERRABORTED);
  // 0 tells apply_switch to leave the flag alone, so both switches start neutral.
  props.PEBitSex = 0;
  props.PEColor = 0;
  ZVAnnotationRecord annotation{};
  ZVEndorserRecord endorsement{};
  if (page.annotate) {
    annotation.x = static_cast<WORD>(page.annotateLeft);
    annotation.y = static_cast<WORD>(page.annotateTop);
    copy_text(annotation.text, page.annotateText);
  }
  if (page.endorse) {
    endorsement.x = static_cast<WORD>(page.endorseLeft);
    endorsement.y = static_cast<WORD>(page.endorseTop);
    endorsement.kind = 3;
    copy_text(endorsement.text, page.endorseText);
  }
  ZVAnnotationRecord* annotate = page.annotate ? &annotation : nullptr;
  if (props.ActiveDevice == kDiskDevice) {
    StartDiskPage(job, annotate);
    return;
  }
  // The endorsement goes to the scanner only. FirePageStart asks for it on front pages alone, so a
  // back page passes null.
  ThrowIfFailed(zscan::Engine().scan_start(EngineSession, annotate, page.endorse ? &endorsement : nullptr));
}

// A page of a disk job: page PSPage of the named file, or the host's image.
// An empty name without an image stops the job.
void CZScanCtrl::StartDiskPage(ScanJob& job, ZVAnnotationRecord* annotation) {
  const zscan::JobEngine& e = zscan::Engine();
  if (job.fileName[0] == '\0' && job.hostImage == 0) {
    StopRequested = TRUE;
    // With pages still outstanding the method returns normally, so that they can be received; the
    // callers then see StopRequested. With none left there is nothing to wait for, and the error
    // ends the start.
    if (job.outstanding <= 0) ThrowErrorId(ZGERRABORTED);
    return;
  }
  DocDesc document = 0;
  ImageDesc image = 0;
  if (job.hostImage == 0) {
    DWORD pages = 0;
    const ZERR status = ZVStorageDocImageOpen(StorageSession, job.fileName, static_cast<DWORD>(PSPage), &pages,
                                              &document, &image);
    if (status != 0) {
      e.close_doc(StorageSession, &document, &image);
      ThrowErrorId(MapZerrStatus(status));
    }
  } else if (props.HImageFormat == 0) {
    // The host's own descriptor is used, not a copy, and is closed or removed below like that of
    // an opened page.
    image = static_cast<ImageDesc>(job.hostImage);
  } else {
    ThrowIfFailed(ZVStorageImageCreate(StorageSession, nullptr, "MEM", FALSE, &image));
    const DWORD kind = props.HImageFormat == 1 ? kKindBitmap : kKindDib;
    // The kind must be known before the handle is put in, or a DIB could be taken for a bitmap.
    ZERR status = zscan::SetAttr(image, kMemKind, kind);
    if (status == 0) status = zscan::SetAttr(image, kMemImage, static_cast<LPARAM>(job.hostImage));
    if (status == 0) status = zscan::SetAttr(image, kMemKind, kind);
    if (status == 0) status = zscan::SetAttr(image, kMemImage, 0);
    if (status != 0) {
      ZVStorageImageRemove(StorageSession, image);
      ThrowErrorId(MapZerrStatus(status));
    }
  }
  // The result is held back until document and image are closed, so that a failed start leaves
  // neither open.
  const ZERR started = e.disk_start(EngineSession, image, annotation);
  const ZERR closed = e.close_doc(StorageSession, &document, &image);
  if (closed != 0 && image != 0) ZVStorageImageRemove(StorageSession, image);
  ThrowIfFailed(started);
}

void CZScanCtrl::StartNextPage(ScanJob& job) {
  // Stands if an exception leaves the method; apart from the finished duplex sheet below, each
  // normal return changes it to kWaitPage.
  job.state = zscan::kEndJob;
  // A single duplex sheet had its sides started by PrimePages. At 0 the job stops and stays in
  // kEndJob; at 1 it waits for a page without starting another.
  if (props.DeviceMethod != 1 && props.ScanDuplex) {
    if (job.pagesToStart == 0) {
      StopRequested = TRUE;
      return;
    }
    if (job.pagesToStart == 1) {
      job.state = zscan::kWaitPage;
      return;
    }
  }
  // Nothing new is started after a stop, but the state goes to waiting, so that outstanding pages
  // can still arrive.
  if (StopRequested || AbortRequested) {
    job.state = zscan::kWaitPage;
    return;
  }
  try {
    StartPage(job);
  } catch (const CException& e) {
    const WORD id = GetExceptionErrorCode(e);
    if (id == ZGERRABORTED || StopRequested) {
      job.state = zscan::kWaitPage;
      return;
    }
    if (id != 0) throw;
  } catch (...) {
    if (ReportUnhandled(kSource, kNextPageLine)) throw;
  }
  // As in PrimePages: StartDiskPage came back without a page, so the count and the side stay as
  // they are.
  if (StopRequested) {
    job.state = zscan::kWaitPage;
    return;
  }
  ++job.outstanding;
  if (props.ScanDuplex) job.nextStartSide = !job.nextStartSide;
  job.state = zscan::kWaitPage;
}

// --- The record ---------------------------------------------------------------------

void CZScanCtrl::FreeJob() {
  ScanJob* job = Job;
  if (job == nullptr) return;
  if (job->pageImage != 0) ZVStorageImageRemove(StorageSession, job->pageImage);
  // Not 0 only while the copy still belongs to the job; HandPageToDisplay clears it when the view
  // takes over.
  if (job->displayImage != 0) ZVStorageImageRemove(StorageSession, job->displayImage);
  // The PageEnd getters test CurrentJob for null, so it must not go on pointing to the deleted
  // record.
  if (CurrentJob == job) CurrentJob = nullptr;
  Job = nullptr;
  delete job;
}

// Can be called at any point of a start, since FreeJob does nothing when there is no record.
void CZScanCtrl::CleanUpFailedStart() {
  props.DeviceBusy = FALSE;
  JobStarting = FALSE;
  FreeJob();
}

// 0 means that no view is bound and gives null, without a lookup.
IUnknown* CZScanCtrl::Companion(DWORD number) { return number == 0 ? nullptr : ControlOfNumber(number); }
