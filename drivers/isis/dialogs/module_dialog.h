#pragma once
// The process module's own dialogs, shown through the frame: setting
// 0x800A (uActiveDialog) picks one, message 0x100A shows it.

#include "win/ui/types.h"
#include "zerr.h"

namespace zvrscan {

inline constexpr DWORD kModuleSettingsDialog = 1;
inline constexpr DWORD kModuleMoreDialog = 2;
inline constexpr DWORD kModuleAboutDialog = 4;

// The first failing status of choosing and showing the dialog, else 0.
ZERR show_module_dialog(DWORD which, HWND parent);

}  // namespace zvrscan
