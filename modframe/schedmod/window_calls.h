#pragma once
// The window calls of the task-list dialog, made through the platform's
// window library loaded by name on the first of them, and the dialog's
// template registered when the dialog is first wanted: a process that runs
// the chain and never shows the dialog never maps the window library.
// Callers write ui::GetDlgItem(...) where they would write GetDlgItem(...).

#include <windows.h>

#include "late_binding.h"
#include "late_resources.h"

namespace schedmod::ui {

inline zv::LateLibrary window_library{"libzwinui.so"};

ZV_LATE_CALL(window_library, CommDlgExtendedError)
ZV_LATE_CALL(window_library, DialogBoxParamA)
ZV_LATE_CALL(window_library, EndDialog)
ZV_LATE_CALL(window_library, GetDlgItem)
ZV_LATE_CALL(window_library, GetDlgItemTextA)
ZV_LATE_CALL(window_library, GetOpenFileNameA)
ZV_LATE_CALL(window_library, GetSaveFileNameA)
ZV_LATE_CALL(window_library, GetWindowLongPtrA)
ZV_LATE_CALL(window_library, SendDlgItemMessageA)
ZV_LATE_CALL(window_library, SendMessageA)
ZV_LATE_CALL(window_library, SetDlgItemTextA)
ZV_LATE_CALL(window_library, SetWindowLongPtrA)

}  // namespace schedmod::ui
