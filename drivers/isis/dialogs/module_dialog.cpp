// The process module's own dialogs.

#include "module_dialog.h"

#include "process_module.h"

namespace zvrscan {
namespace {

// Picks one of the process module's dialogs by writing a setting, then has the module show it by
// message; choosing comes first because the message carries the parent window but no dialog
// number.
constexpr DWORD kActiveDialog = 0x800A;
constexpr DWORD kShowDialog = 0x100A;

}  // namespace

ZERR choose_module_dialog(DWORD which) {
  ProcessModule module;
  return module.set(kActiveDialog, static_cast<LONG>(which));
}

ZERR show_chosen_module_dialog(HWND parent) {
  return ZPM_CallProcessProc(process_state().module, kShowDialog, 0, 0, static_cast<DWORD_PTR>(parent), 0);
}

ZERR show_module_dialog(DWORD which, HWND parent) {
  if (ZERR status = choose_module_dialog(which)) return status;
  return show_chosen_module_dialog(parent);
}

}  // namespace zvrscan
