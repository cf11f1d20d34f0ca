#pragma once
// What the forms layer's files share.

#include <vector>

#include "win/handles.h"
#include "windows.h"

namespace zwin::forms {

// Handle-table kinds of the forms layer's objects that windows name.
constexpr uint32_t kFormKind = ZWIN_KIND_LIBRARY_FIRST + 0x70;
constexpr uint32_t kSurfaceKind = ZWIN_KIND_LIBRARY_FIRST + 0x71;
constexpr uint32_t kMenuKind = ZWIN_KIND_LIBRARY_FIRST + 0x72;
constexpr uint32_t kGridKind = ZWIN_KIND_LIBRARY_FIRST + 0x73;

// The thread's keyboard hook of forms (key preview, F1, Enter, Escape and
// access keys), installed once per thread.
void install_keyboard_hook();

// Disables the thread's visible, enabled top-level windows but `keep`; the
// ones it disabled.
std::vector<HWND> disable_other_windows(HWND keep);

}  // namespace zwin::forms
