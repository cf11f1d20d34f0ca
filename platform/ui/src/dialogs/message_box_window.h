#pragma once
// A message box as a modal dialog a person answers (the message-box policy
// of platform/base while a display is open).

#include "win/ui/types.h"

namespace zwin::ui {

// MessageBoxA's answer, as ZwinMessageBoxPolicy gives it.
int message_box_window(const char* text, const char* caption, UINT type, void* context);

}  // namespace zwin::ui
