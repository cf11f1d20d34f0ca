#pragma once
// What the forms layer's files share.

#include <functional>
#include <vector>

#include "win/handles.h"
#include "windows.h"

namespace zwin::forms {

// Handle-table kinds of the forms layer's objects that windows name.
constexpr uint32_t kFormKind = ZWIN_KIND_LIBRARY_FIRST + 0x70;
constexpr uint32_t kSurfaceKind = ZWIN_KIND_LIBRARY_FIRST + 0x71;
constexpr uint32_t kMenuKind = ZWIN_KIND_LIBRARY_FIRST + 0x72;
constexpr uint32_t kGridKind = ZWIN_KIND_LIBRARY_FIRST + 0x73;

class Surface;
class Control;

// Every control of a surface and of the surfaces inside it, until `visit`
// answers true (then *stop is set).
void each_control(Surface& surface, const std::function<bool(Control&)>& visit, bool* stop);
// The control of a surface (or of one inside it) whose window it is.
Control* find_control(Surface& surface, HWND window);

// Posted to a form when one of its controls got (wParam 1) or lost (0) the
// focus; lParam is the control's window.
constexpr UINT kFocusEventMessage = WM_USER + 0x3F1;
// The thread's hook that tells forms of focus moves, installed once per
// thread.
void install_focus_hook();

// The thread's keyboard hook of forms (key preview, F1, Enter, Escape and
// access keys), installed once per thread.
void install_keyboard_hook();

// Disables the thread's visible, enabled top-level windows but `keep`; the
// ones it disabled.
std::vector<HWND> disable_other_windows(HWND keep);

}  // namespace zwin::forms
