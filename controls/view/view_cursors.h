#pragma once
// The view control's own cursors.

#include "windows.h"

namespace zview {

inline constexpr UINT kHandCursor = 1003;
inline constexpr UINT kMoveCursor = 1006;
inline constexpr UINT kCreateCursor = 1007;

// A cursor of the control's resources (shared: never destroyed).
HCURSOR LoadViewCursor(UINT id);

}  // namespace zview
