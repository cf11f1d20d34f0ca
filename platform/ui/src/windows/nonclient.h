#pragma once
// The frame of a window: its sizes and its painting.

#include "../ui_core.h"

namespace zwin::ui {

// Screen metrics of the look.
constexpr int kCaptionHeight = 19;
constexpr int kSmallCaptionHeight = 15;
constexpr int kBorder = 1;
constexpr int kDialogFrame = 3;
constexpr int kSizingFrame = 4;
constexpr int kEdge = 2;
constexpr int kScrollSize = 16;

// How far the client area lies inside the window rect on each side.
RECT frame_insets(DWORD style, DWORD ex_style);

// Non-client hit test of a point in window coordinates.
LRESULT nc_hit_test(HWND window, POINT screen);

// Paints the frame, caption and scroll bars of a window into a window DC.
void paint_frame(HWND window, HDC dc);

// The rectangles of a window's own scroll bars in window coordinates
// (empty when the bar is not there).
RECT scroll_bar_rect(const Window* w, int bar);

}  // namespace zwin::ui
