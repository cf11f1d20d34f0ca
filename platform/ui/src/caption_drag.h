#pragma once
// Moving a top-level window by dragging its caption (DefWindowProc's part).

#include "win/ui/types.h"

namespace zwin::ui {

// A press on the caption at a screen point.
void caption_drag_begin(HWND window, POINT screen);
// DefWindowProc's look at a message while a drag may run; true when the
// drag took it.
bool caption_drag_message(HWND window, UINT message, WPARAM wparam);

}  // namespace zwin::ui
