#pragma once
// The X back end's entry point, and its connection and windows for
// benchmarks that set it against plain xcb requests on the same connection.

#include <xcb/xcb.h>

#include <string>

#include "display_backend.h"

extern "C" zwin::ui::display::Backend* zwin_x11_open(const char* name, const zwin::ui::display::Host* host,
                                                     std::string* error);

namespace zwin::ui::display {

// The connection of a back end zwin_x11_open made.
xcb_connection_t* x11_connection(Backend& backend);
// The X window of a top-level window, or 0.
xcb_window_t x11_window(Backend& backend, HWND window);

}  // namespace zwin::ui::display
