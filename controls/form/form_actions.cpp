// Action of CZFormCtrl: the template actions, the dialogs and the settings
// INI section.

#include "form_ctrl.h"
#include "zcl/system.h"

namespace {

// Carries out the control's Action property. SetAction checks the value, the connection and the
// session before it passes control to one method for each action. The dialogs and the settings INI
// section are handled here; both INI directions run through ExchangeSettings, so they share one
// list of keys.
enum ActionValue : SHORT {
  kNone = 0,
  kCreate = 1,
  kDelete = 2,
  kDeleteAll = 3,
  kLearn = 4,
  kOpenDialog = 5,
  kReadIni = 6,
  kWriteIni = 7,
  kReadTemplates = 8,
  kWriteTemplates = 9,
  kReadActive = 10,
  kWriteActive = 11,
};

constexpr LONG kAboutDialog = 2;
constexpr LONG kSettingsDialog = 27;
constexpr INT kTaskWindows = 100;

}  // namespace

void CZFormCtrl::SetAction(SHORT value) {
  if (value < kNone || value > kWriteActive) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  // Returns before the connection check, so setting 0 works on an unconnected control and does not
  // mark it modified.
  if (value == kNone) return;
  if (Engine == 0) ThrowErrorId(ZGERRCONTROLNOTCONNECTED);
  // Opening a dialog is exempt because the about dialog needs no session; OpenDialog reserves one
  // itself for the settings dialog.
  if (value != kOpenDialog) RequireReservedSession();
  switch (value) {
    // With 3 templates present the new one gets number 4.
    case kCreate: CreateTemplate(GetTemplateCount() + 1); break;
    case kDelete: DeleteTemplate(TemplateActive); break;
    case kDeleteAll: DeleteAllTemplates(); break;
    case kLearn: LearnTemplates(); break;
    case kOpenDialog: OpenDialog(); break;
    case kReadIni: ReadIni(); break;
    case kWriteIni: WriteIni(); break;
    case kReadTemplates: ReadTemplateFile(); break;
    case kWriteTemplates: WriteTemplateFile(); break;
    case kReadActive: ReadActiveTemplate(); break;
    case kWriteActive: WriteActiveTemplate(); break;
    default: break;
  }
  SetModifiedFlag();
}

void CZFormCtrl::SetActiveDialog(SHORT value) {
  if (value != 0 && value != 1) ThrowErrorId(ZGERRVBINVALIDPROPERTYVALUE);
  ActiveDialog = value;
  SetModifiedFlag();
}

// In design mode the task's windows are disabled while the dialog is up, so each way out must
// enable them again.
void CZFormCtrl::OpenDialog() {
  const bool design = !AmbientUserMode();
  ZCLTaskWindowList windows[kTaskWindows] = {};
  INT count = 0;
  if (design) ThrowIfFailed(ZCLDisableTaskWindows(windows, kTaskWindows, &count));
  try {
    if (ActiveDialog == 0) {
      PresentDialog(GetEngineHandle(), kAboutDialog, 0, PrivateUnit);
    } else {
      RequireReservedSession();
      PresentDialog(GetEngineHandle(), kSettingsDialog, 0, PrivateUnit);
    }
  } catch (...) {
    // Has to come before the rethrow, or a failed dialog would leave the windows disabled.
    if (design) ThrowIfFailed(ZCLReenableTaskWindows(windows, count));
    throw;
  }
  if (design) ThrowIfFailed(ZCLReenableTaskWindows(windows, count));
}

// The recorded error (a failing key, or a capability that could not be
// read) is raised once the section is read.
void CZFormCtrl::ReadIni() {
  CZivraPropExchange px(CZivraPropExchange::kReadIni, IniFileName.c_str(), IniSectionName.c_str());
  // Comes before the exchange, so a failure here leaves the properties unchanged.
  px.Validate();
  ExchangeSettings(px);
  ThrowErrorId(px.GetTag());
}

void CZFormCtrl::WriteIni() {
  CZivraPropExchange px(CZivraPropExchange::kWriteIni, IniFileName.c_str(), IniSectionName.c_str());
  px.Validate();
  ExchangeSettings(px);
}
