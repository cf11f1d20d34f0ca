// Action 0 to 3: the dialog library's dialogs for the bound session, and
// the INI file read and written through the exchange routine.

#include "imgp_ctrl.h"
#include "zcl/system.h"

namespace {

constexpr INT kTaskWindows = 100;
// The dialog library's number of each ActiveDialog value.
constexpr LONG kDialogNumbers[] = {2, 5, 6, 7, 21, 8, 22, 23, 24, 30, 25, 26, 37};

}  // namespace

void CZImgpCtrl::SetAction(SHORT value) {
  ActionValue = value;
  switch (value) {
    case 0: break;
    case 1: OpenDialog(); break;
    case 2: ReadIni(); break;
    case 3: WriteIni(); break;
    default: ActionValue = 0; ThrowErrorId(ZGERRINVALIDACTION);
  }
  ActionValue = 0;
  SetModifiedFlag();
}

void CZImgpCtrl::SetActiveDialog(SHORT value) {
  if (value < 0 || value > 12) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  ActiveDialog = value;
  SetModifiedFlag();
}

void CZImgpCtrl::RequireReservedSession() {
  if (Engine == 0) ThrowErrorId(ZGERRCONTROLNOTCONNECTED);
  if (GetSettingLong(zimgp::kReserved) == 0) ThrowErrorId(ZGERRDEVICENOTRESERVED);
}

void CZImgpCtrl::ReadIni() {
  RequireReservedSession();
  CZivraPropExchange px(CZivraPropExchange::kReadIni, IniFileName.c_str(), IniSectionName.c_str());
  ExchangeEntries(px, 0);
  ApplyFontChoice();
}

void CZImgpCtrl::WriteIni() {
  RequireReservedSession();
  CZivraPropExchange px(CZivraPropExchange::kWriteIni, IniFileName.c_str(), IniSectionName.c_str());
  ExchangeEntries(px, 0);
}

// At design time the task windows stay disabled while the dialog is up;
// they are enabled again however it ends.
void CZImgpCtrl::OpenDialog() {
  if (Engine == 0) ThrowErrorId(ZGERRCONTROLNOTCONNECTED);
  // A choice read from a file is not checked on its way in.
  if (ActiveDialog < 0 || ActiveDialog > 12) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  if (ActiveDialog != 0) ApplyFontChoice();
  const bool design = !AmbientUserMode();
  ZCLTaskWindowList windows[kTaskWindows] = {};
  INT count = 0;
  auto reenable = [&] {
    if (design) {
      const ZERR status = ZCLReenableTaskWindows(windows, count);
      if (status != 0) ThrowErrorId(status);
    }
  };
  try {
    if (design) {
      const ZERR status = ZCLDisableTaskWindows(windows, kTaskWindows, &count);
      if (status != 0) ThrowErrorId(status);
    }
    PresentDialog(GetEngineHandle(), kDialogNumbers[ActiveDialog], 0, PrivateUnit);
  } catch (...) {
    m_nDialogResponse = ZGDIALOGRESPONSEERROR;
    reenable();
    throw;
  }
  reenable();
  if (ActiveDialog != 0) ReadFontChoice();
}
