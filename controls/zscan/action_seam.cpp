// The put of Action for the job actions, and the settings a job start sends.
// The device settings transfer and the other actions replace this file.

#include "scan_ctrl.h"
#include "storage_settings.h"
#include "zrq310.h"

void CZScanCtrl::SetAction(SHORT action) {
  Action = action;
  switch (action) {
    case 3: ResetEngine(); break;
    case 4: StartDevice(); break;
    case 5: StartDeviceAsync(); break;
    case 6: StopDevice(FALSE); break;
    case 7: OpenDialog(); break;
    case 13: StopDevice(TRUE); break;
    default:
      if (action < 0 || action > 13) ThrowErrorId(ZGERRINVALIDACTION);
      break;
  }
  SetModifiedFlag();
}

// Pages are written with the control's active filter.
void CZScanCtrl::SendAllSettings() {
  ThrowIfFailed(ZVSetSetting(StorageSession, zscan::storage::kActiveFilter, ActiveFilter, sizeof(DWORD)));
}

void CZScanCtrl::SetDeviceSettings() {}
