// The actions around a job: Reset, Start (synchronous, and on timer 57),
// the two stops, Open Dialog, and the abort pass of Unreserve.

#include <strings.h>

#include "object/scan_ctrl.h"
#include "settings/storage_settings.h"
#include "zcl/system.h"
#include "zctl/services.h"
#include "zrq/scripts.h"
#include "zrq310.h"
#include "zvdlg310.h"

namespace {

constexpr const char* kActionSource = "zscanact";
constexpr int kResetLine = 640;
constexpr int kStartLine = 702;
constexpr int kStartAsyncLine = 761;
constexpr int kDialogSettingsLine = 905;

constexpr UINT_PTR kPollTimer = 57;
constexpr DWORD kScriptSize = 4000;
constexpr ZERR kBadBufferSize = -32504;
constexpr DWORD kScanStop = 0x100E0011;  // wfScanStop
constexpr DWORD kStopAtOnce = 4;
constexpr DWORD kStopAfterPage = 2;
constexpr LONG kDiskDevice = 1;
constexpr INT kTaskWindows = 100;

// Dialogs of the dialog library.
enum Dialog : LONG {
  kScannerProperties = 1,
  kAbout = 2,
  kSelectScanner = 3,
  kStorage = 11,
  kReset = 12,
  kAdvanced = 17,
  kSelectEngine = 18,
  kSourceOptions = 19,
  kSelectDiskSource = 34,
  kSelectSource = 35,
};

}  // namespace

// --- Reset --------------------------------------------------------------------------------

void CZScanCtrl::ResetEngine() {
  if (props.DeviceBusy) ThrowErrorId(ZGERRDEVICEBUSY);
  static constexpr LONG kWaits[] = {0, -1, 5, ZD_RESET_NO_WINDOW};
  if (props.ActionResetMode < 0 || props.ActionResetMode > 3) ThrowErrorId(ZGERRBADPARAMETER);
  const LONG wait = kWaits[props.ActionResetMode];
  try {
    UpdateActiveDevice();
    // Building the script stops the OS of some boards (the SCSI probe), and
    // only the Reset dialog loads them again: without the dialog library the
    // reset fails here, before the board is touched.
    if (ZERR status = zctl::Services().bind_dialogs()) {
      m_nDialogResponse = ZGDIALOGRESPONSEERROR;
      ThrowErrorId(MapZerrStatus(status));
    }
    std::string script(kScriptSize, '\0');
    DWORD length = 0;
    ThrowIfFailed(ZVScriptDefault(EngineSession, 1, props.ActiveDevice == kDiskDevice ? 4 : 5, script.data(),
                                  kScriptSize, &length));
    if (length >= kScriptSize) ThrowErrorId(MapZerrStatus(kBadBufferSize));
    ZDResetRequest request = {ZD_RESET_LEADING, script.c_str(), length, wait};
    PresentDialog(EngineSession, kReset, reinterpret_cast<LPARAM>(&request));
    if (m_nDialogResponse != ZGDIALOGRESPONSECANCEL && IsReserved()) SetDeviceSettings();
  } catch (const CException& e) {
    if (GetExceptionErrorCode(e) != ZGERRNOTCAPABLE) throw;
  } catch (...) {
    if (ReportUnhandled(kActionSource, kResetLine)) throw;
  }
}

// --- The starts ------------------------------------------------------------------------------

// A start while a job runs (from one of its own events too) is refused
// at once: the running job, and the events that belong to it, stay as they
// are.
void CZScanCtrl::RefuseStartWhileRunning() {
  if (Job != nullptr || props.DeviceBusy || JobStarting) ThrowErrorId(ZGERRDEVICEBUSY);
}

// Runs the job inside the action; its errors come as events.
void CZScanCtrl::StartDevice() {
  RefuseStartWhileRunning();
  SyncStart = TRUE;
  try {
    StartJob();
  } catch (const CException& e) {
    CleanUpFailedStart();
    FireError(GetExceptionErrorCode(e));
    FireBatchEnd();
    return;
  } catch (...) {
    CleanUpFailedStart();
    if (ReportUnhandled(kActionSource, kStartLine)) throw;
    return;
  }
  TimerWnd.SetSlot(0, this);
  try {
    while (props.DeviceBusy) PollJob(TimerWnd.GetSafeHwnd(), 0, 0, 0);
  } catch (const CException& e) {
    CleanUpFailedStart();
    FireError(GetExceptionErrorCode(e));
  } catch (...) {
    CleanUpFailedStart();
    if (ReportUnhandled(kActionSource, kStartLine)) throw;
  }
}

// Starts the job and polls it on timer 57; start errors are raised.
void CZScanCtrl::StartDeviceAsync() {
  RefuseStartWhileRunning();
  SyncStart = FALSE;
  try {
    StartJob();
  } catch (const CException&) {
    CleanUpFailedStart();
    throw;
  } catch (...) {
    CleanUpFailedStart();
    if (ReportUnhandled(kActionSource, kStartAsyncLine)) throw;
    return;
  }
  TimerWnd.SetSlot(0, this);
  TimerId = static_cast<UINT>(TimerWnd.StartTimer(kPollTimer, static_cast<UINT>(props.AsyncInterval), &PollJob));
  if (TimerId == 0) {
    // A job nothing would poll is ended here, not left running.
    AbortEngineJob();
    CleanUpFailedStart();
    ThrowErrorId(ZGERRVBNOTIMERAVAILABLE);
  }
}

// --- The stops ---------------------------------------------------------------------------------

void CZScanCtrl::StopDevice(BOOL immediate) {
  if (!IsReserved()) ThrowErrorId(ZGERRDEVICENOTRESERVED);
  if (!props.DeviceBusy || StopRequested) return;
  WORD capability = 0;
  ThrowIfFailed(zctl::Services().get_cap(EngineSession, kScanStop, &capability, sizeof capability));
  if (immediate && props.ActiveDevice != kDiskDevice && (capability & kStopAtOnce) != 0) {
    ThrowIfFailed(zctl::Services().set_setting(EngineSession, kScanStop, kStopAtOnce, sizeof capability));
  } else {
    ThrowIfFailed(zctl::Services().set_setting(EngineSession, kScanStop, kStopAfterPage, sizeof capability));
    StopRequested = TRUE;
  }
  DWORD outstanding = 0;
  if (Job != nullptr) {
    Job->stopIssued = TRUE;
    outstanding = static_cast<DWORD>(Job->outstanding);
  }
  zscan::Engine().scanner_stop(EngineSession, &outstanding);
  if (Job != nullptr) Job->outstanding = static_cast<LONG>(outstanding);
}

// --- Unreserve and destruction -------------------------------------------------------------------

void CZScanCtrl::AbortRunningJob() {
  if (!props.DeviceBusy) return;
  AbortRequested = TRUE;
  TimerWnd.SetSlot(0, this);
  PollJob(TimerWnd.GetSafeHwnd(), 0, 0, 0);
}

// A control taken off its form while its job runs (by the job's own
// event too): the job ends at its next pass, reported as aborted.
void CZScanCtrl::OnSetClientSite() {
  CZivraOcx::OnSetClientSite();
  if (GetClientSite() == nullptr && props.DeviceBusy) AbortRequested = TRUE;
}

void CZScanCtrl::DiscardJob() {
  if (Job == nullptr) return;
  if (TimerId != 0) TimerWnd.StopTimer(TimerId);
  TimerId = 0;
  AbortEngineJob();
  props.DeviceBusy = FALSE;
  FreeJob();
}

// --- Open Dialog -----------------------------------------------------------------------------------

void CZScanCtrl::OpenDialog() {
  m_nDialogResponse = ZGDIALOGRESPONSEOK;
  const BOOL design = !AmbientUserMode();
  ZCLTaskWindowList windows[kTaskWindows] = {};
  INT count = 0;
  if (design) ZCLDisableTaskWindows(windows, kTaskWindows, &count);
  try {
    const bool disk = props.ActiveDevice == kDiskDevice;
    switch (props.ActiveDialog) {
      case 0:
        PresentDialog(EngineSession, kAbout, 0);
        break;
      case 1: {
        if (!disk && IsReserved()) ThrowErrorId(ZGERRDEVICEALREADYRESERVED);
        const std::string source = GetDeviceAlias();
        const bool none = source.empty() || strcasecmp(source.c_str(), "(none)") == 0;
        PresentDialog(EngineSession, disk ? (none ? kSelectEngine : kSelectDiskSource)
                                          : (none ? kSelectScanner : kSelectSource), 0);
        break;
      }
      case 2:
      case 4:
      case 5: {
        try {
          SetDeviceSettings();
        } catch (const CException&) {
          // The dialog shows what the device has.
        } catch (...) {
          if (ReportUnhandled(kActionSource, kDialogSettingsLine)) throw;
        }
        static constexpr LONG kScannerDialogs[] = {kScannerProperties, 0, kAdvanced, kSourceOptions};
        LONG number = 0;
        if (props.ActiveDevice == 0) {
          number = kScannerDialogs[props.ActiveDialog - 2];
        } else if (disk) {
          if (props.ActiveDialog != 2) ThrowErrorId(ZGERRCANNOTOPENDIALOG);
          number = kSourceOptions;
        } else {
          ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
        }
        PresentDialog(EngineSession, number, 0);
        break;
      }
      case 3: {
        ThrowIfFailed(zctl::Services().set_setting(StorageSession, zscan::storage::kActiveFilter, ActiveFilter, sizeof(DWORD)));
        PresentDialog(StorageSession, kStorage, 0);
        if (m_nDialogResponse != ZGDIALOGRESPONSECANCEL) {
          DWORD filter = 0;
          ThrowIfFailed(zctl::Services().get_setting(StorageSession, zscan::storage::kActiveFilter, &filter, sizeof filter));
          ActiveFilter = filter;
        }
        break;
      }
      default:
        ThrowErrorId(ZGERRNOTCAPABLE);
    }
  } catch (...) {
    if (design) ZCLReenableTaskWindows(windows, count);
    throw;
  }
  if (design) ZCLReenableTaskWindows(windows, count);
}
