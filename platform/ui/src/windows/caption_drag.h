#pragma once
// Moving a top-level window by dragging its caption (DefWindowProc's part).

#include "win/ui/types.h"

namespace zwin::ui {

// A press on the caption at a screen point.
void caption_drag_begin(HWND window, POINT screen);
// A message to a window whose caption may be dragged: true when the drag
// took it. The dispatch asks first (the window's procedure never sees the
// pointer while its caption is dragged, as under a real move loop), and
// DefWindowProc again for a message sent straight to the procedure.
bool caption_drag_takes(HWND window, UINT message, WPARAM wparam);

}  // namespace zwin::ui
