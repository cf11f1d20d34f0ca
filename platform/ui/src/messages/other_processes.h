#pragma once
// Top-level windows of other processes of the same user and Windows root:
// each process that has top-level windows answers on a socket in a folder
// only its user can enter, so FindWindowA finds their windows and
// PostMessageA reaches them (numbers only: wParam and lParam are copied).

#include "win/ui/types.h"

namespace zwin::ui {

// Starts answering for this process's windows (once per process).
void publish_windows();
// A top-level window of another process by class and title; 0 when none.
HWND find_in_other_processes(LPCSTR class_name, LPCSTR title);
// True when `window` names a window of another process; *posted then tells
// whether the post reached it.
bool post_to_other_process(HWND window, UINT message, WPARAM wparam, LPARAM lparam, BOOL* posted);

}  // namespace zwin::ui
