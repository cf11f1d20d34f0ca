#pragma once
// The process module's own dialogs, shown through the frame: setting
// 0x800A (uActiveDialog) picks one, message 0x100A shows it.

#include "win/ui/types.h"
#include "zerr.h"

namespace zvrscan {

inline constexpr DWORD kModuleSettingsDialog = 1;
inline constexpr DWORD kModuleMoreDialog = 2;
inline constexpr DWORD kModuleAboutDialog = 4;

// Chooses the module's dialog: the module's status for setting 0x800A.
ZERR choose_module_dialog(DWORD which);
// Shows the chosen dialog owned by `parent`: the module's status.
ZERR show_chosen_module_dialog(HWND parent);
// The first failing status of choosing and showing the dialog, else 0.
ZERR show_module_dialog(DWORD which, HWND parent);

}  // namespace zvrscan
