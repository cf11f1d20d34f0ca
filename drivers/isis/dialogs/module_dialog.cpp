// The process module's own dialogs.

#include "module_dialog.h"

#include "process_module.h"

namespace zvrscan {
namespace {

constexpr DWORD kActiveDialog = 0x800A;
constexpr DWORD kShowDialog = 0x100A;

}  // namespace

ZERR show_module_dialog(DWORD which, HWND parent) {
  ProcessModule module;
  if (ZERR status = module.set(kActiveDialog, static_cast<LONG>(which))) return status;
  return ZPM_CallProcessProc(process_state().module, kShowDialog, 0, 0, static_cast<DWORD_PTR>(parent), 0);
}

}  // namespace zvrscan
