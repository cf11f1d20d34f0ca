#pragma once
// The scheduler's task-list dialog: the project file the chain is loaded
// from and saved to, and the chain itself, edited in place.

#include "zpm310.h"

namespace schedmod {

inline constexpr int kTaskDialog = 6100;

// Controls of the dialog.
inline constexpr int kUpButton = 6101;
inline constexpr int kDownButton = 6102;
inline constexpr int kAddButton = 6103;
inline constexpr int kRemoveButton = 6104;
inline constexpr int kSettingsButton = 6105;
inline constexpr int kBrowseButton = 6106;
inline constexpr int kProjectFileEdit = 6107;  // the scheduler's 0x8014
inline constexpr int kTaskList = 6108;         // the chain, in running order
inline constexpr int kSaveAsButton = 6109;

// Runs the dialog modally over `parent` for the scheduler `instance`, whose
// settings and chain it reaches only through `proc`. Every button acts on
// the chain at once; OK also writes the project file name to 0x8014. 0 after
// OK, -52 after Cancel; -24 when the module has no library instance, -32250
// when the dialog cannot be made.
ZERR run_task_dialog(void* instance, ZPMProcessProc proc, HWND parent);

}  // namespace schedmod
