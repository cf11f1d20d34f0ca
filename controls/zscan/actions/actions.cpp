// The put of Action and the actions on the device itself: Reserve,
// Unreserve and Send Custom Command. The job's actions are in
// job_actions.cpp, the INI file's in ini_actions.cpp, the settings
// transfers (Actions 10 and 11) in settings_transfer.cpp.

#include "object/scan_ctrl.h"
#include "settings/session_settings.h"

namespace {

constexpr SHORT kLastAction = 13;
constexpr LONG kScannerDevice = 0;

// bDuplex's capability: 0 none, 2 duplex; any other value leaves it to
// whether a slave board is open.
constexpr DWORD kNoDuplex = 0;
constexpr DWORD kDuplexCapable = 2;

}  // namespace

void CZScanCtrl::OnSetAction(SHORT value) {
  Action = value;
  if (value < 0 || value > kLastAction) ThrowErrorId(ZGERRINVALIDACTION);
  RunAction(value);
  SetModifiedFlag();
}

void CZScanCtrl::RunAction(SHORT value) {
  switch (value) {
    case 1:
      ReserveDevice();
      break;
    case 2:
      UnreserveDevice();
      break;
    case 3:
      ResetEngine();
      break;
    case 4:
      StartDevice();
      break;
    case 5:
      StartDeviceAsync();
      break;
    case 6:
      StopDevice(FALSE);
      break;
    case 7:
      OpenDialog();
      break;
    case 8:
      ReadIni();
      break;
    case 9:
      WriteIni();
      break;
    case 10:
      SetDeviceSettings();
      break;
    case 11:
      GetDeviceSettings(TRUE, FALSE, TRUE);
      break;
    case 12:
      SendCustomCommand();
      break;
    case 13:
      StopDevice(TRUE);
      break;
    default:
      break;
  }
}

// --- Reserve and Unreserve ------------------------------------------------------

void CZScanCtrl::ReserveDevice() {
  if (IsReserved()) ThrowErrorId(ZGERRDEVICEALREADYRESERVED);
  ZivraOcxServices& api = zctl::Services();
  // A board left open by an earlier failure is closed first.
  DWORD open = 0;
  if (api.get_setting(EngineSession, zscan::session::kBoardOpen, &open, sizeof open) == 0 && open != 0)
    api.board_close(EngineSession);
  UpdateActiveDevice();
  ThrowIfFailed(api.board_open(EngineSession));
  if (props.ActiveDevice == kScannerDevice) {
    OpenScanner();
  } else {
    OpenDisk();
  }
  // A failure here leaves the board and the device open: the next Reserve
  // or an Unreserve closes them.
  ThrowIfFailed(api.tasks_open(EngineSession));
  props.DeviceBusy = FALSE;
  StopRequested = FALSE;
  AbortRequested = FALSE;
  GetDeviceSettings(TRUE, TRUE, FALSE);
}

void CZScanCtrl::OpenScanner() {
  ZivraOcxServices& api = zctl::Services();
  const ZERR status = api.scanner_open(EngineSession);
  if (status != 0) {
    api.board_close(EngineSession);
    ThrowIfFailed(status);
  }
  DWORD duplex = 0;
  api.get_cap(EngineSession, zscan::session::kDuplex, &duplex, sizeof duplex);
  if (duplex == kNoDuplex) {
    props.ScanDuplexCap = FALSE;
  } else if (duplex == kDuplexCapable) {
    props.ScanDuplexCap = TRUE;
  } else {
    DWORD slave = 0;
    api.get_setting(EngineSession, zscan::session::kSlaveOpen, &slave, sizeof slave);
    props.ScanDuplexCap = slave != 0 ? TRUE : FALSE;
  }
}

void CZScanCtrl::OpenDisk() {
  ZivraOcxServices& api = zctl::Services();
  props.ScanDuplexCap = FALSE;
  const ZERR status = api.disk_open(EngineSession);
  if (status != 0) {
    api.board_close(EngineSession);
    ThrowIfFailed(status);
  }
}

void CZScanCtrl::UnreserveDevice() {
  if (!IsReserved()) ThrowErrorId(ZGERRDEVICENOTRESERVED);
  if (props.DeviceBusy) AbortRunningJob();
  zctl::Services().board_close(EngineSession);
  SetDefaultCaps();
}

// --- The custom command ------------------------------------------------------------

// Reserved and idle, else 20013 or 20016.
void CZScanCtrl::CheckIdleReserve() {
  if (!IsReserved()) ThrowErrorId(ZGERRDEVICENOTRESERVED);
  if (props.DeviceBusy) ThrowErrorId(ZGERRDEVICEBUSY);
}

// The command goes to the scanner only on the board's path; a software
// source has its settings written and read back.
void CZScanCtrl::SendCustomCommand() {
  CheckIdleReserve();
  ZivraOcxServices& api = zctl::Services();
  DWORD hardware = 0;
  ThrowIfFailed(api.get_setting(EngineSession, zscan::session::kHardware, &hardware, sizeof hardware));
  ThrowIfFailed(SetCustomCommandSettings());
  if (hardware != 0) ThrowIfFailed(api.special(EngineSession));
  ThrowIfFailed(GetCustomCommandSettings());
}
