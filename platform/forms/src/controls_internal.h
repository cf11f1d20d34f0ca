#pragma once
// What the control kinds' files share.

#include <string>

#include "win/forms/controls.h"

namespace zwin::forms {

// The letter after '&' in a caption, lower case ("&&" is a plain '&'); 0
// for none.
char access_key_of(const std::string& caption);

// A font of a spec at the screen's resolution; the caller deletes it.
HFONT make_font(const FontSpec& font);

// The window class of frames and picture boxes, whose windows name their
// control by a token of the handle table.
const char* surface_window_class();
HANDLE register_surface_window(HWND window, Control* control);
void unregister_surface_window(HWND window, HANDLE token);

}  // namespace zwin::forms
