#pragma once
// The dialog manager's internals shared by its files and the automation.

#include "../ui_core.h"
#include "win/ui/dialog.h"

namespace zwin::ui {

// The dialog record of a window of the dialog class (made on first use), or
// null for other windows. Caller holds the lock.
DialogState* dialog_state(HWND dialog);
bool is_dialog(HWND window);

// Makes a dialog from a template; 0 (last error set) on failure.
HWND create_dialog(HINSTANCE instance, const ZwinDialogTemplate* tmpl, HWND owner, DLGPROC proc, LPARAM param,
                   bool modal);

// The innermost dialog whose window or a child of it gets the message.
HWND dialog_of(HWND window);

// Called when a modal loop runs out of messages: runs a test script or the
// unattended answer. true when it did something.
bool automation_modal_idle(HWND dialog);

}  // namespace zwin::ui
