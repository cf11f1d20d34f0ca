#pragma once
// The file and printer dialogs a person answers while a display is open.

#include "win/ui/automation.h"

namespace zwin::ui {

automation::FileDialogAnswer file_dialog_window(const automation::FileDialogRequest& request);
automation::PrintDialogAnswer print_dialog_window(const automation::PrintDialogRequest& request);

}  // namespace zwin::ui
