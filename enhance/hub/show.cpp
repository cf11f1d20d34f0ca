// Show: the plug-in for the page's trap (or the correction dialog), with
// the task windows disabled and a message filter that keeps this thread's
// messages flowing, then the operator's choice carried out.

#include <cstdint>

#include "duvizurez.h"
#include "message_filter.h"
#include "zcl/system.h"

namespace ospreyhub {
namespace {

// Runs one operator intervention from start to end. Show disables the task windows, registers the
// message filter, marks the UI as displayed and picks the action from the hint's trap; after
// run_action it undoes that set-up, also when a step failed. For the intervention and interactive
// actions run_action passes on to handle_return_code, where carry_out turns the operator's code
// into rescans, image releases and board writes. errorPresent, set by Show, decides later how the
// current image is let go, and the backups saved before the tab dialog are restored or dropped in
// carry_out.
constexpr INT kTaskWindows = 100;
constexpr LONG kNormal = Osprey_ShowMode_Normal;
constexpr LONG kHide = Osprey_ShowMode_Hide;
constexpr LONG kWindowValue = 2;

// The scan error in the hint's low 16 bits; a missing or non-numeric hint
// is none.
WORD hint_error(const VARIANT& hint) {
  VARIANT number;
  VariantInit(&number);
  // VT_ERROR is how automation marks an omitted optional argument, so it is sorted out before the
  // conversion.
  if (hint.vt == VT_ERROR || FAILED(VariantChangeType(&number, const_cast<VARIANT*>(&hint), 0, VT_I4))) return 0;
  return static_cast<WORD>(number.lVal & 0xFFFF);
}

HRESULT show(IOspreyAll* plugin, LONG mode, VARIANT& hint) {
  if (plugin == nullptr) return E_POINTER;
  return plugin->Show(static_cast<eOsprey_ShowMode>(mode), kWindowValue, hint);
}

// Keeps the first failure.
void keep(ZERR& status, ZERR next) {
  if (status == ZERR_OK) status = next;
}

}  // namespace

STDMETHODIMP CDuvizurEZ::Show(eOsprey_ShowMode, LONG, VARIANT vHint) {
  interventionRunning = 0;
  const HWND foreground = GetForegroundWindow();
  ZCLTaskWindowList windows[kTaskWindows] = {};
  INT used = 0;
  const bool disabled = ZCLDisableTaskWindows(windows, kTaskWindows, &used) == ZERR_OK;
  IMessageFilter* previous = nullptr;
  auto* filter = new CMessageFilter;
  filter->AddRef();
  HRESULT failure = CoRegisterMessageFilter(filter, &previous);
  filter->Release();  // the registration keeps it
  const bool registered = SUCCEEDED(failure);
  ZERR status = ZERR_OK;
  // Without the filter no plug-in is shown, but the clean-up below still runs and the
  // registration's failure is returned.
  if (registered) {
    status = set_long(Osprey_SettingID_UIDisplayed, 1);
    if (status == ZERR_OK) {
      set_long(Osprey_SettingID_AutoBrightnessOverride, 0);
      set_long(Osprey_SettingID_AutoContrastOverride, 0);
      VARIANT hint;
      VariantInit(&hint);
      hint.vt = VT_I4;
      LONG action = Osprey_TrapAction_Interactive;
      const WORD error = hint_error(vHint);
      errorPresent = error != 0;
      if (errorPresent) {
        // Error 5 gives 0x20005, an id in the trap group, and the same number becomes the
        // plug-ins' hint. Without an error the hint stays 0 and the action Interactive.
        hint.lVal = static_cast<LONG>(0x20000u | error);
        status = traps.GetField(static_cast<DWORD>(hint.lVal), 0, Osprey_SettingField_TrapAction, &action);
      }
      if (status == ZERR_OK) failure = run_action(action, hint, status);
    }
  }
  if (disabled) ZCLReenableTaskWindows(windows, used);
  // Comes after the re-enabling, because this window may be one of those disabled above and a
  // disabled window takes no input.
  if (foreground != 0) SetForegroundWindow(foreground);
  keep(status, set_long(Osprey_SettingID_UIDisplayed, 0));
  if (registered) {
    // Puts the earlier filter back; the reference COM handed out with previous has to be released
    // here.
    CoRegisterMessageFilter(previous, nullptr);
    if (previous != nullptr) previous->Release();
  }
  // A failing HRESULT from the registration or a plug-in takes precedence over the folded status.
  return FAILED(failure) ? failure : fold(status);
}

// The plug-ins of the trap's action; a failing plug-in call ends it.
HRESULT CDuvizurEZ::run_action(LONG action, VARIANT& hint, ZERR& status) {
  switch (action) {
    case Osprey_TrapAction_AutoResolve:
      return show(autoResolve, kNormal, hint);
    case Osprey_TrapAction_Intervention: {
      interventionRunning = 1;
      const HRESULT applied = Apply();
      interventionRunning = 0;
      // Only S_OK counts: after S_FALSE or an error the viewer is neither shown nor hidden, while
      // auto-resolve still runs.
      const bool viewed = applied == S_OK;
      if (viewed) {
        if (HRESULT hr = show(viewer, kNormal, hint); FAILED(hr)) return hr;
      }
      if (HRESULT hr = show(autoResolve, kNormal, hint); FAILED(hr)) return hr;
      if (viewed) {
        if (HRESULT hr = show(viewer, kHide, hint); FAILED(hr)) return hr;
      }
      status = handle_return_code();
      return S_OK;
    }
    case Osprey_TrapAction_Interactive: {
      Apply();
      // Must precede the dialog: carry_out goes back to these values for codes 0, 1, 3 and 4, and
      // drops them for code 2.
      settings.Map().SaveBackupAll(0);
      if (HRESULT hr = show(tabDialog, kNormal, hint); FAILED(hr)) return hr;
      if (HRESULT hr = show(tabDialog, kHide, hint); FAILED(hr)) return hr;
      status = handle_return_code();
      return S_OK;
    }
    default:
      return S_OK;
  }
}

// The operator's choice in DialogReturnCode, carried out.
ZERR CDuvizurEZ::handle_return_code() {
  ZERR status = ZERR_OK;
  const LONG code = get_long(Osprey_SettingID_DialogReturnCode, &status);
  // Kept apart because status is overwritten below, while the last write needs to know whether
  // code was really read.
  const ZERR read = status;
  // Code 5 skips both the action and the rotation reset, yet the image and override clean-up below
  // still runs.
  if (read == ZERR_OK && code != 5) {
    DWORD duplex = 0, front = 0;
    const bool duplex_front = errorPresent && board_read(0x100F0001, &duplex) == ZERR_OK && duplex != 0 &&
                              board_read(0x100F081B, &front) == ZERR_OK && front != 0;
    status = carry_out(code, duplex_front ? 2 : 1, duplex_front);
    if (status == ZERR_OK) status = reset_rotation();
  }
  if (errorPresent) {
    currentImage = 0;
  } else {
    drop_current_image();
  }
  set_long(Osprey_SettingID_AutoBrightnessOverride, 0);
  set_long(Osprey_SettingID_AutoContrastOverride, 0);
  keep(status, set_long(Osprey_SettingID_DialogReturnCode, read == ZERR_OK ? code : 0));
  return status;
}

ZERR CDuvizurEZ::carry_out(LONG code, LONG second_type, bool duplex_front) {
  switch (code) {
    case 0: {  // apply to the page
      // The rescan comes before the restore, so it runs while the operator's changes still stand;
      // case 1 restores first and so rescans with the earlier settings.
      ZERR status = rescan(1);
      if (status == ZERR_OK) status = restore_backups();
      if (status != ZERR_OK || !duplex_front) return status;
      DWORD image = 0;
      if (status = board_read(0x800B, &image); status != ZERR_OK) return status;
      currentImage = 0;  // the board takes it back
      if (status = board_write(0x100F081C, image); status != ZERR_OK) return status;
      return rescan(2);
    }
    case 1: {  // ignore
      const ZERR status = restore_backups();
      return status != ZERR_OK ? status : rescan(second_type);
    }
    case 2: {  // apply to the batch
      // With the backups gone there is nothing to go back to, and the changed settings stay in
      // force after this page.
      settings.Map().DropBackupAll(0);
      const ZERR status = rescan(second_type);
      return status != ZERR_OK ? status : set_long(Osprey_SettingID_PolarRotateDir, 1);
    }
    case 3: {  // rescan
      ZERR status = free_scheduler_image(true);
      if (status == ZERR_OK) status = restore_backups();
      if (status == ZERR_OK && duplex_front) status = board_write(0x100F0821, 1);
      return status;
    }
    case 4: {  // abort
      ZERR status = restore_backups();
      if (status == ZERR_OK && duplex_front) status = board_write(0x100F0821, 1);
      return status != ZERR_OK ? status : free_scheduler_image(true);
    }
    default:
      // Codes outside 0 to 4 fail; 5 has been filtered out by handle_return_code.
      return -1;
  }
}

ZERR CDuvizurEZ::restore_backups() {
  const ZERR status = settings.Map().RestoreBackupAll(0);
  return status != ZERR_OK ? status : settings.ApplyAll(0);
}

// The scheduler's image freed and its handle cleared, so that no module
// keeps a freed handle.
ZERR CDuvizurEZ::free_scheduler_image(bool clear) {
  DWORD image = 0;
  const ZERR status = board_read(0x800B, &image);
  if (status != ZERR_OK) return status;
  // A zero handle means there is nothing to delete, but the board value is still cleared.
  if (image != 0) DeleteImageDesc(static_cast<ImageDesc>(image));
  return clear ? board_write(0x800B, 0) : ZERR_OK;
}

// Sets the four rotation settings in turn, 0 for all but PolarRotateDir, which gets 1, and stops
// at the first failure.
ZERR CDuvizurEZ::reset_rotation() {
  ZERR status = set_long(Osprey_SettingID_RotateEnable, 0);
  if (status == ZERR_OK) status = set_long(Osprey_SettingID_RotateAngle, 0);
  if (status == ZERR_OK) status = set_long(Osprey_SettingID_PolarRotateEnable, 0);
  if (status == ZERR_OK) status = set_long(Osprey_SettingID_PolarRotateDir, 1);
  return status;
}

}  // namespace ospreyhub
